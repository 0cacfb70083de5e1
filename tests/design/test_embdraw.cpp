// The design's two index maps, drawn from the last stitch to the first:
// the same entries as every line of the design drawn forwards with the
// line primitives at the maps' scales and offsets, with colour changes,
// jumps, moves of no length, a colour count that wraps, an end word and a
// design record whose extents are too small for the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "design/qv_embdraw.h"
#include "design/qv_render.h"
#include "design/qv_stitch.h"
#include "design/qv_track.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "tests/design/design_fixture.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

// A map's scale and the pixel of the design's left and top edge.
struct fit {
    uint32_t rate;
    int32_t left, top;
};

POINT at(const fit& f, const emb_extent& e, int32_t x, int32_t y)
{
    return {(int32_t)((((int64_t)x + e.xnegative) * f.rate) >> 20) + f.left,
            (int32_t)((((int64_t)y + e.yplusa) * f.rate) >> 20) + f.top};
}

// The track map: the live track's scale and centring; the hoop-preview map:
// the larger of hoop and design fitted to 596 x 396, one pixel in.
void fits_of(const emb_extent& e, fit* track, fit* move)
{
    _EMB_TRACK t;
    track_fit(&t, e.xplusa, e.xnegative, e.yplusa, e.ynegative);
    *track = {t.x_rate, t.screenxfloat + 2 - TRACK_OFFSET, t.screenyfloat + 2 - TRACK_OFFSET};
    const _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type % FRAME_TYPE_COUNT];
    const int w = std::max(hoop.x_size * 10, e.xplusa + e.xnegative),
              h = std::max(hoop.y_size * 10, e.yplusa + e.ynegative);
    const float s = std::min(596.0f / (float)std::max(w, 1), 396.0f / (float)std::max(h, 1));
    *move = {(uint32_t)(s * (float)(1u << 20)), 1, 1};
}

// Both maps with every line drawn forwards, colour number + 1 per line.
void draw_forwards(const words& d, const emb_extent& e, int if3D, std::vector<uint16_t>* track,
                   std::vector<uint16_t>* move)
{
    fit f[2];
    fits_of(e, &f[0], &f[1]);
    std::vector<uint16_t>* maps[2] = {track, move};
    const RECT area = {0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1};
    int32_t x = 0, y = 0;
    uint16_t entry = 1;
    for (size_t i = 0; i < d.size() && d[i] != ST_END; i++) {
        if (d[i] == ST_COLOR)
            entry = (uint16_t)(entry % 0x0FFF + 1);
        int16_t xy[2];
        if (st_is_code(d[i]))
            continue;
        GetXYFromData(d[i], xy);
        if (xy[0] == 0 && xy[1] == 0)
            continue;
        for (int k = 0; k < 2; k++) {
            const POINT a = at(f[k], e, x, y), b = at(f[k], e, x + xy[0], y - xy[1]);
            if (if3D == 1)
                Mem3DLine2(a, b, &area, maps[k]->data(), entry);
            else
                MemLine2(a, b, &area, maps[k]->data(), entry);
        }
        x += xy[0];
        y -= xy[1];
    }
}

// A fill of short stitches that wanders over the field, with jumps, moves
// of no length and colour changes (some thousands of them).
words random_design(uint32_t seed, int stitches)
{
    uint32_t r = seed;
    auto rnd = [&](int lo, int hi) {
        r = r * 1103515245u + 12345u;
        return lo + (int)((r >> 8) % (uint32_t)(hi - lo + 1));
    };
    words d;
    int x = 0, y = 0;
    for (int i = 0; i < stitches; i++) {
        const int kind = rnd(0, 99);
        if (kind < 8) {
            d.push_back(ST_COLOR);
            d.push_back(mv(0, 0));
        }
        int dx = rnd(-30, 30), dy = rnd(-8, 8);
        if (kind >= 8 && kind < 10) {
            d.push_back(ST_JUMP);
            dx = rnd(-121, 121);
            dy = rnd(-121, 121);
        }
        if (kind == 10)
            dx = dy = 0;
        // stay in a field of 2000 x 1200 (0.1 mm) above and right of the start
        dx = x + dx < 0 || x + dx > 2000 ? -dx : dx;
        dy = y + dy < 0 || y + dy > 1200 ? -dy : dy;
        d.push_back(mv(dx, dy));
        x += dx;
        y += dy;
    }
    d.push_back(ST_END);
    d.push_back(mv(50, 50));  // past the end: not drawn
    return d;
}

}  // namespace

TEST(EmbDraw, MapsDrawnFromTheLastStitchMatchForwardLines)
{
    design_fixture::reset_all();
    _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type % FRAME_TYPE_COUNT];
    hoop.x_size = 300;  // mm
    hoop.y_size = 200;
    const words d = random_design(99, 60000);  // over 4,095 colour changes
    struct row {
        const char* what;
        emb_extent ext;
        int if3D;
        uint32_t nwords;
    };
    const row rows[] = {
        {"shaded", {2000, 0, 1200, 0}, 1, (uint32_t)d.size()},
        {"1-pixel", {2000, 0, 1200, 0}, 0, (uint32_t)d.size()},
        {"extents too small, lines cut at the border", {1950, 0, 1170, 0}, 1, (uint32_t)d.size()},
        {"stopped before the end word", {2000, 0, 1200, 0}, 1, 40001},
    };
    for (const row& r : rows) {
        const words part(d.begin(), d.begin() + std::min<size_t>(r.nwords, d.size()));
        std::vector<uint16_t> track(CANVAS_PIXELS, 0), move(CANVAS_PIXELS, 0);
        draw_forwards(part, r.ext, r.if3D, &track, &move);
        emb_draw_index_maps(d.data(), r.nwords, r.ext, r.if3D);
        EXPECT_TRUE(std::equal(track.begin(), track.end(), MEM_EMB_IMAGE_BASE)) << r.what;
        EXPECT_TRUE(std::equal(move.begin(), move.end(), MEM_EMB_MOVE_BASE)) << r.what;
    }
}
