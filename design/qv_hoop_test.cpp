// The rounded-corner hoop test: does the needle position or a design pixel
// lie beyond one of the four corner arcs of the hoop rectangle?
#include "design/qv_render.h"

namespace
{

// Decides whether the needle position or a drawn design pixel has reached past a rounded hoop
// corner. IsOutFrame sets up one arc per corner, MidpointCircle walks the points of an arc, and
// mputdot tests a point against the position and the picture; the first hit ends the search.
// Either test drops out when its pointer is null.
constexpr uint32_t ALPHA_FLAT_MASK = 0xFE000000;  // grid and cross-hair have these bits set

struct corner {
    int dx, dy;  // the arc points of the quadrant: centre + (dx a, dy b)
    uint8_t quadrant;
};

const corner s_corners[4] = {
    {.dx = 1, .dy = -1, .quadrant = QUADRANT_UP_RIGHT},
    {.dx = -1, .dy = -1, .quadrant = QUADRANT_UP_LEFT},
    {.dx = -1, .dy = 1, .quadrant = QUADRANT_DOWN_LEFT},
    {.dx = 1, .dy = 1, .quadrant = QUADRANT_DOWN_RIGHT},
};

bool in_rect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

bool mputdot(POINT p, const POINT* emb_org, const uint32_t* memaddr, int memxlen, uint8_t angarea,
             const RECT* probe_area)
{
    // A position counts when it shares the arc point's column or row and lies on the outer side:
    // for the upper-left point (19, 0), position (19, -1) is beyond.
    if (emb_org) {
        const bool up = angarea & (QUADRANT_UP_RIGHT | QUADRANT_UP_LEFT);
        const bool right = angarea & (QUADRANT_UP_RIGHT | QUADRANT_DOWN_RIGHT);
        if (emb_org->x == p.x && (up ? emb_org->y < p.y : emb_org->y > p.y))
            return true;
        if (emb_org->y == p.y && (right ? emb_org->x > p.x : emb_org->x < p.x))
            return true;
    }
    // The row has no upper bound of its own here, so probe_area must not reach past the buffer's
    // last row.
    if (!memaddr || !probe_area || memxlen <= 0 || !in_rect(*probe_area, p) || p.x < 0 || p.x >= memxlen ||
        p.y < 0)
        return false;
    const uint32_t v = memaddr[(int64_t)p.y * memxlen + p.x];
    // 0x80123456 counts as design; 0xFE123456 does not, as all the mask bits are set.
    return v != 0 && (v & ALPHA_FLAT_MASK) != ALPHA_FLAT_MASK;
}

bool MidpointCircle(POINT circle, const POINT* emb_org, int r, const uint32_t* memaddr, int memxlen,
                    uint8_t angarea, const RECT* probe_area)
{
    float d = 1.25f - (float)r;
    // Only an eighth of the circle is computed: r = 3 gives (0, 3), (1, 3) and (2, 2), and
    // swapping x and y completes the quadrant.
    for (int x = 0, y = r; x <= y; x++) {
        for (const corner& c : s_corners) {
            if (!(angarea & c.quadrant))
                continue;
            const POINT a = {circle.x + c.dx * x, circle.y + c.dy * y};
            const POINT b = {circle.x + c.dx * y, circle.y + c.dy * x};
            if (mputdot(a, emb_org, memaddr, memxlen, c.quadrant, probe_area))
                return true;
            if (x != y && mputdot(b, emb_org, memaddr, memxlen, c.quadrant, probe_area))
                return true;
        }
        if (d < 0) {
            d += 2.0f * x + 3.0f;
        } else {
            d += 2.0f * (x - y) + 5.0f;
            y--;
        }
    }
    return false;
}

bool IsOutFrame(RECT show_rc, const RECT* area_rc, const POINT* emb_org, const uint32_t* memaddr, int memxlen,
                int Rounded)
{
    const int R = Rounded;
    if (R <= 0)
        return false;
    const int width = show_rc.right - show_rc.left + 1;
    const int height = show_rc.bottom - show_rc.top + 1;
    struct arc {
        POINT centre;
        uint8_t quadrant;
    };
    // Centres sit R - 1 inside the edges, so arcs of radius R - 1 touch them: for columns 0 to 99
    // and R = 20 they are at 19 and 80, reaching 0 and 99.
    const arc arcs[4] = {
        {{show_rc.left + R - 1, show_rc.top + R - 1}, QUADRANT_UP_LEFT},
        {{show_rc.left + width - R, show_rc.top + R - 1}, QUADRANT_UP_RIGHT},
        {{show_rc.left + width - R, show_rc.top + height - R}, QUADRANT_DOWN_RIGHT},
        {{show_rc.left + R - 1, show_rc.top + height - R}, QUADRANT_DOWN_LEFT},
    };
    for (const arc& a : arcs)
        if (MidpointCircle(a.centre, emb_org, R - 1, memaddr, memxlen, a.quadrant, area_rc))
            return true;
    return false;
}
