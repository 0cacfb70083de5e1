// Lettering layout: the builder of a lettering design, the slant of a
// glyph and the fit statistics shared with the size fitting.
//
// Each character's image is produced after the unflushed tail of the
// assembly area; whole 1024-byte blocks then move to the design area and the
// tail moves back to the start of the assembly area.
#include "design/qv_zmklayout.h"

#include <cmath>
#include <cstring>

#include "design/qv_embdecode.h"
#include "uilt/log.h"

namespace
{

constexpr int TEXT_UNITS = 100;
constexpr uint16_t SPACE = 0x0020;
constexpr uint32_t FLUSH_BLOCK = 1024;
constexpr uint32_t WALK_SECTION = 1536;
constexpr int KIND_OUTLINE = 3;
constexpr float OUTLINE_STEP = 2.0f;  // mm, running stitch of the outline font
constexpr float WIDE_SCRIPT = 1.35f;  // kinds 8, 9 and 10

// a character image and the tail before it always fit the assembly area
static_assert(DST_HEADER_SIZE + 3 * ZMK_STN_POINTS + ZMK_END_BYTES + FLUSH_BLOCK < ZMK_BORROW_BUFF_SIZE,
              "assembly area too small");

// Size factor by font kind; kinds 9, 10 and any other use the first.
// clang-format off
const float s_size_factor[] = {
    2.2214f,     // 0
    2.385f,      // 1
    2.123f,      // 2
    1.9f,        // 3
    1.91f,       // 4
    3.173428f,   // 5
    3.6616483f,  // 6
    2.309f,      // 7
    1.388f,      // 8
};
// clang-format on

float s_fit_fmaxy = -10000000, s_fit_fminy = 10000000, s_fit_last_zoom = 1;

// ---- one build ---------------------------------------------------------------------------------

struct build {
    MAC_MEM_INFO op{};
    int stroke = ZMK_STROKE_SATIN;
    int height = 0, gap = 0, angle = 0;
    bool color = false;
    uint16_t text[TEXT_UNITS];
    int count = 0;
    int last_built = -1;  // the last character that has a glyph
    FONT_FILE_HEADER head{};
    const FONT_MAP_TABLE* map = nullptr;

    uint8_t* design = nullptr;
    uint32_t dlen = 0;
    uint8_t* asmb = nullptr;
    uint32_t tail = 0;

    bool first = true;
    int spaces = 0;
    int ref_left = 0, max_right = -100000;
    int prev_plain_w = 0, prev_slant_w = 0;
    POINT prev_end{0, 0};  // the previous character's last point after its shift
    SPOINTS origpos{};
};

float size_factor(int kind)
{
    return kind >= 0 && kind < (int)(sizeof(s_size_factor) / sizeof(s_size_factor[0])) ? s_size_factor[kind]
                                                                                       : s_size_factor[0];
}

void set_parameters(build& b, const _ZMK_PARAM& p, float zoom_fix)
{
    b.op.ch_num = 1;
    b.op.density = p.density / 10.0f;
    b.op.high = p.height * size_factor(p.zmk_type) * zoom_fix * 0.72f / 10;
    b.op.concour = p.marginbottom / 10.0f;
    b.op.repair = p.improve / 10.0f;
    if (p.zmk_type == KIND_OUTLINE) {
        b.stroke = ZMK_STROKE_OUTLINE;
        b.op.density = OUTLINE_STEP;
    }
    if (p.zmk_type >= e_zmk8 && p.zmk_type <= e_zmk10)
        b.op.high *= WIDE_SCRIPT;
    b.height = p.height, b.gap = p.gap, b.angle = p.angle;
    b.color = p.color != 0;
}

// The code units up to the first zero, trailing and then leading spaces dropped.
void read_text(build& b, const _ZMK_PARAM& p)
{
    int n = 0;
    while (n < TEXT_UNITS) {
        const uint16_t u = (uint16_t)(p.character[2 * n] | p.character[2 * n + 1] << 8);
        if (u == 0)
            break;
        b.text[n++] = u;
    }
    while (n > 0 && b.text[n - 1] == SPACE)
        n--;
    int lead = 0;
    while (lead < n && b.text[lead] == SPACE)
        lead++;
    memmove(b.text, b.text + lead, sizeof(uint16_t) * (n - lead));
    b.count = n - lead;
}

// The header and the map of the loaded font, staged; false when unusable.
bool stage_font(build& b)
{
    const uint32_t size = get_zmk_file_size();
    if (size < ZMK_HEADER_SIZE)
        return false;
    get_appoin_zmk_file_data((uint8_t*)&b.head, 0, ZMK_HEADER_SIZE);
    if (b.head.char_num < 0 || b.head.char_num > (int)ZMK_MAP_MAX || b.head.high <= 0 ||
        ZMK_HEADER_SIZE + 8ull * b.head.char_num > size)
        return false;
    get_appoin_zmk_file_data(g_zmk_ret1_buff, ZMK_HEADER_SIZE, 8 * b.head.char_num);
    b.map = (const FONT_MAP_TABLE*)g_zmk_ret1_buff;
    b.op.orig = (float)b.head.high;
    return true;
}

bool has_glyph(const build& b, uint16_t code)
{
    uint32_t pos, len;
    return code != SPACE && zmk_find_glyph(&b.head, b.map, code, &pos, &len);
}

// Whole blocks of the assembly area to the design area; false when full.
bool flush(build& b, bool all)
{
    const uint32_t bytes =
        all ? b.tail : (b.tail > FLUSH_BLOCK ? (b.tail - 1) / FLUSH_BLOCK * FLUSH_BLOCK : 0);
    if (b.dlen + bytes > ZMK_EMB_BUFF_SIZE) {
        log::d("BuildFontFlower_new: design larger than %u bytes", ZMK_EMB_BUFF_SIZE);
        return false;
    }
    memcpy(b.design + b.dlen, b.asmb, bytes);
    b.dlen += bytes;
    memmove(b.asmb, b.asmb + bytes, b.tail - bytes);
    b.tail -= bytes;
    return true;
}

struct char_image {
    int size = 0;
    RECT plain{}, box{};
    POINT first{}, end{};
};

// The plain and the slanted image of character i at the tail.
bool build_images(build& b, int i, char_image& img)
{
    uint32_t pos, len;
    zmk_find_glyph(&b.head, b.map, b.text[i], &pos, &len);
    if (len > ZMK_GLYPH_MAX) {
        log::d("BuildFontFlower_new: glyph of 0x%04X is %u bytes long", b.text[i], len);
        return false;
    }
    get_appoin_zmk_file_data(g_zmk_data_buff, pos, len);
    b.op.str = b.text[i];
    b.op.font = g_zmk_data_buff;
    b.op.ft_len = (int32_t)len;
    SPOINTS next{255, 0, 0};
    if (b.stroke == ZMK_STROKE_OUTLINE && i + 1 < b.count)
        GetFontFirstPoint(&b.head, b.map, g_zmk_ret2_buff, b.text[i + 1], &next);
    uint8_t* at = b.asmb + b.tail;
    memset(at, ' ', ZMK_BORROW_BUFF_SIZE - b.tail);
    POINT f, e;
    int points;
    if (!trans_sti_to_dst(&b.op, at, &f, &e, &points, &img.plain, b.stroke, &b.origpos, b.first, next))
        return false;
    ShapeAt(b.stroke, g_zmk_data_buff, b.angle, b.head.high);
    zmk_fit_reset();
    img.size = trans_sti_to_dst(&b.op, at, &img.first, &img.end, &points, &img.box, b.stroke, &b.origpos,
                                b.first, next);
    return img.size > 0;
}

// Where character i goes: its shift from where it was built.
int place(build& b, const char_image& img)
{
    const int width = img.box.right - img.box.left;
    int left = img.box.left;
    if (b.first)
        b.ref_left = left;
    else
        left = b.max_right + b.gap + (b.prev_plain_w - b.prev_slant_w);
    b.prev_plain_w = img.plain.right - img.plain.left;
    b.prev_slant_w = width;
    if (left + width > b.max_right)
        b.max_right = left + width;
    return (left - b.ref_left) + (b.spaces * b.height) / 2;
}

// The image of character i at the tail into the design, behind its jump path.
bool emit(build& b, int i, const char_image& img, int shift)
{
    uint8_t* at = b.asmb + b.tail;
    uint32_t bytes = (uint32_t)img.size;
    if (!b.first) {
        const uint32_t records = bytes - DST_HEADER_SIZE;
        const size_t room = ZMK_BORROW_BUFF_SIZE - b.tail - records;
        const POINT to{img.first.x + shift, img.first.y};
        // the jump records go first, into the room the header leaves and beyond
        long jump = zmk_jump_records(b.prev_end, to, g_zmk_temp1_buff, ZMK_LIST_BUFF_SIZE);
        if (jump < 0 || (size_t)jump > room)
            return false;
        memmove(at + jump, at + DST_HEADER_SIZE, records);
        memcpy(at, g_zmk_temp1_buff, (size_t)jump);
        bytes = (uint32_t)jump + records;
    }
    if (i != b.last_built) {
        if (b.color) {
            bytes -= 1;
            at[bytes - 1] = DST_REC_COLOR;  // the end record becomes a colour change
        } else {
            bytes -= ZMK_END_BYTES;
        }
    }
    b.tail += bytes;
    b.prev_end = POINT{img.end.x + shift, img.end.y};
    return flush(b, false);
}

bool build_characters(build& b)
{
    for (int i = 0; i < b.count; i++) {
        if (b.text[i] == SPACE) {
            b.spaces++;
            continue;
        }
        if (!has_glyph(b, b.text[i])) {
            log::d("BuildFontFlower_new: the font has no character 0x%04X, left out like a space", b.text[i]);
            b.spaces++;
            continue;
        }
        char_image img;
        if (!build_images(b, i, img))
            return false;
        const int shift = place(b, img);
        if (!emit(b, i, img, shift))
            return false;
        b.first = false;
    }
    return flush(b, true);
}

void walk(const build& b, _ZMK_EMB* emb)
{
    GetZmkFlowerInfo(nullptr, 0, emb);
    for (uint32_t off = DST_HEADER_SIZE; off < b.dlen; off += WALK_SECTION) {
        const uint32_t n = b.dlen - off < WALK_SECTION ? b.dlen - off : WALK_SECTION;
        if (GetZmkFlowerInfo(b.design + off, (uint16_t)n, emb))
            break;
    }
}

// Moves the design so that its box is centred on its start point.
bool centre(build& b, _ZMK_EMB* emb)
{
    const int32_t xn = abs(emb->xn), xp = abs(emb->xp), yn = abs(emb->yn), yp = abs(emb->yp);
    const POINT target{xn - (xp + xn) / 2 - (xn < emb->xp ? 1 : 0),
                       yn - (yp + yn) / 2 - (yn < emb->yp ? 1 : 0)};
    uint8_t* jumps = g_zmk_temp1_buff;
    const long j = zmk_jump_records(POINT{0, 0}, target, jumps, ZMK_LIST_BUFF_SIZE);
    if (j < 0 || b.dlen + (uint32_t)j > ZMK_EMB_BUFF_SIZE)
        return false;
    memmove(b.design + DST_HEADER_SIZE + j, b.design + DST_HEADER_SIZE, b.dlen - DST_HEADER_SIZE);
    memcpy(b.design + DST_HEADER_SIZE, jumps, (size_t)j);
    b.dlen += (uint32_t)j;
    return true;
}

}  // namespace

void zmk_fit_reset()
{
    s_fit_fmaxy = -10000000;
    s_fit_fminy = 10000000;
}

void zmk_fit_get(float* fmaxy, float* fminy)
{
    *fmaxy = s_fit_fmaxy;
    *fminy = s_fit_fminy;
}

void zmk_fit_note(float maxy, float miny)
{
    s_fit_fmaxy = maxy > s_fit_fmaxy ? maxy : s_fit_fmaxy;
    s_fit_fminy = miny < s_fit_fminy ? miny : s_fit_fminy;
}

float zmk_fit_last_zoom()
{
    return s_fit_last_zoom;
}

int zmk_fit_round(double v)
{
    return (int)(v >= 0 ? v + 0.5 : v - 0.5);
}

void ShapeAt(int stroke, uint8_t* rchr_data, int angle, int bottom)
{
    if (bottom == 0)
        return;
    float offsize = bottom * tanf(angle * 3.1415925f / 180);
    if (angle == 45)
        offsize = (float)bottom;
    if (angle == -45)
        offsize = (float)-bottom;
    zmk_words rd = zmk_record(rchr_data);
    int strokes;
    if (!rd.next(&strokes))
        return;
    // the point lists of a stroke: one contour, or lead path and both rails
    const int lists = stroke == ZMK_STROKE_OUTLINE ? 1 : 2;
    for (int s = 0; s < strokes; s++) {
        for (int l = 0; l < lists; l++) {
            int n;
            if (!rd.next(&n) || n < 0)
                return;
            const int points = (stroke == ZMK_STROKE_OUTLINE || l == 0) ? n : 2 * n;
            for (int k = 0; k < points && rd.off + 6 <= rd.len; k++, rd.off += 6) {
                int16_t v[3];
                memcpy(v, rd.rec + rd.off, 6);
                float x = v[1] + fabsf((float)v[2] - bottom) * offsize / bottom;
                x = x > 32767 ? 32767 : (x < -32768 ? -32768 : x);
                v[1] = (int16_t)x;
                memcpy(rchr_data + rd.off, v, 6);
            }
        }
    }
}

uint32_t BuildFontFlower_new(_ZMK_PARAM zmk_param, _ZMK_EMB* zmk_emb, float zoom_fix)
{
    build b;
    b.design = g_zmk_emb_buff;
    b.asmb = g_zmk_borrow_buff;
    zmk_emb->file_buff = g_zmk_emb_buff;
    if (!b.design)
        return 0;
    memset(b.asmb, 0, ZMK_BORROW_BUFF_SIZE);
    zmk_fit_reset();
    set_parameters(b, zmk_param, zoom_fix);
    read_text(b, zmk_param);
    if (!stage_font(b)) {
        log::d("BuildFontFlower_new: no usable font loaded");
        return 0;
    }
    for (int i = 0; i < b.count; i++)
        b.last_built = has_glyph(b, b.text[i]) ? i : b.last_built;
    if (b.last_built < 0) {
        log::d("BuildFontFlower_new: nothing to build");
        return 0;
    }
    if (!build_characters(b))
        return 0;
    walk(b, zmk_emb);
    if (!centre(b, zmk_emb))
        return 0;
    walk(b, zmk_emb);
    SetZmkHeader(b.design, zmk_emb);
    s_fit_last_zoom = zoom_fix;
    return b.dlen;
}
