/*
 * Builds lettering test data in memory and turns stitch streams back into pixels for viewing.
 * Point lists pass through chain or corners to become cubic control points, the glyph functions
 * encode those as 16-bit words, and font_file puts a header and an offset map in front of the
 * finished records. The work memory and the design buffer are shared by the whole process, so a
 * design has to be copied out with design_bytes before something else overwrites it. draw_stitches
 * goes the other way, from relative stitch words to absolute moves to lines.
 */
#include "tests/design/zmk_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "design/qv_stitch.h"
#include "tests/common/test_root.h"

#ifndef QV_ZMK_FONT_DIR
#error "QV_ZMK_FONT_DIR names the generated fonts"
#endif

namespace zmk_fixture
{

namespace
{

// Appends the low 16 bits of v in the host's byte order; a value outside that range wraps without
// notice.
void word(std::string& s, int v)
{
    const int16_t w = (int16_t)v;
    s.append((const char*)&w, 2);
}

void put_points(std::string& s, const points& p)
{
    for (size_t i = 0; i < p.size(); i++) {
        // Every third point, starting with the first, lies on the curve and gets flag 0; the two
        // handles between get 1. This relies on the 3n+1 layout that chain and corners produce.
        word(s, i % 3 == 0 ? 0 : 1);
        word(s, p[i].x);
        word(s, p[i].y);
    }
}

std::string finish(std::string body, int strokes)
{
    std::string r;
    // The size word counts itself and the stroke count, hence the 4. One contour of 4 points has a
    // body of 2 + 4 * 6 = 26 bytes and stores 30.
    word(r, (int)body.size() + 4);
    word(r, strokes);
    return r + body;
}

alignas(16) uint8_t s_mem[ZMK_MEM_SIZE];
alignas(16) uint8_t s_load_mem[ZMK_LOAD_MEM_SIZE];

}  // namespace

// Needs at least one point; n points give 3n - 2. Division truncates, so a step from 0 to 10 puts
// its handles at 3 and 6.
points chain(const points& through)
{
    points out{through[0]};
    for (size_t i = 1; i < through.size(); i++) {
        const P a = through[i - 1], b = through[i];
        out.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3});
        out.push_back({a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3});
        out.push_back(b);
    }
    return out;
}

points corners(const points& through)
{
    points out{through[0]};
    for (size_t i = 1; i < through.size(); i++) {
        out.push_back(through[i - 1]);
        out.push_back(through[i]);
        out.push_back(through[i]);
    }
    return out;
}

std::string outline_glyph(const std::vector<points>& contours)
{
    std::string body;
    for (const points& c : contours) {
        word(body, (int)c.size());
        put_points(body, c);
    }
    return finish(body, (int)contours.size());
}

std::string satin_glyph(const std::vector<satin_stroke>& strokes)
{
    std::string body;
    for (const satin_stroke& s : strokes) {
        word(body, (int)s.lead.size());
        put_points(body, s.lead);
        word(body, (int)s.rail1.size());
        // One count serves both rails, so rail2 must have as many points as rail1 or the words
        // after it are misread.
        put_points(body, s.rail1);
        put_points(body, s.rail2);
    }
    return finish(body, (int)strokes.size());
}

std::string font_file(int high, const std::vector<glyph_entry>& glyphs)
{
    std::string map, records;
    const size_t base = ZMK_HEADER_SIZE + 8 * glyphs.size();
    for (const glyph_entry& g : glyphs) {
        // Offsets count from the start of the file. With a first record of 30 bytes the second
        // entry holds base + 30.
        const FONT_MAP_TABLE e{g.code, (int32_t)(base + records.size())};
        map.append((const char*)&e, 8);
        records += g.record;
    }
    CEFontHeader h{};
    h.m_Size = (uint32_t)(base + records.size());
    h.m_CharNum = (uint32_t)glyphs.size();
    h.m_High = (uint32_t)high;
    return std::string((const char*)&h, sizeof(h)) + map + records;
}

void setup_memory()
{
    init_zmk_mem(s_mem, sizeof(s_mem), s_load_mem, sizeof(s_load_mem));
}

std::string generated_fonts()
{
    const std::string dir = "/opt/QV3KA90N/resources/new_zmk/";
    qv_test::make_dirs(dir);
    for (const char* name : g_zmk_font_names) {
        FILE* f = fopen((std::string(QV_ZMK_FONT_DIR) + "/" + name).c_str(), "rb");
        std::string data;
        char buf[65536];
        size_t n;
        while (f && (n = fread(buf, 1, sizeof(buf), f)) > 0)
            data.append(buf, n);
        if (f)
            fclose(f);
        qv_test::write_file(dir + name, data);
    }
    return dir;
}

_ZMK_PARAM request(const std::u16string& text, int kind)
{
    _ZMK_PARAM p;
    init_zmk_param(&p);
    // Each character is stored low byte first, and text past 100 characters is dropped.
    for (size_t i = 0; i < text.size() && i < 100; i++) {
        p.character[2 * i] = (uint8_t)(text[i] & 0xFF);
        p.character[2 * i + 1] = (uint8_t)(text[i] >> 8);
    }
    p.zmk_type = (uint8_t)kind;
    return p;
}

std::string design_bytes(uint32_t size)
{
    return std::string((const char*)g_zmk_emb_buff, size);
}

// ---- pictures ----------------------------------------------------------------------------------

namespace
{

struct move {
    bool sew;
    int x, y;  // position after the move
};

std::vector<move> moves_of(const std::vector<uint16_t>& words)
{
    std::vector<move> m;
    int x = 0, y = 0;
    for (size_t i = 0; i < words.size() && words[i] != ST_END; i++) {
        bool sew = true;
        if (st_is_code(words[i])) {
            sew = false;
            // A code word takes the next word as its jump, so a stream ending on a code has no
            // move left to read.
            if (++i >= words.size())
                break;
        }
        int16_t xy[2];
        GetXYFromData(words[i], xy);
        x += xy[0], y += xy[1];
        m.push_back({sew, x, y});
    }
    return m;
}

void line(picture& pic, double x0, double y0, double x1, double y1, uint32_t c)
{
    // The extra step keeps n at 1 or more, so a zero-length stitch does not divide by zero.
    const int n = (int)std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int k = 0; k <= n; k++) {
        const int x = (int)(x0 + (x1 - x0) * k / n), y = (int)(y0 + (y1 - y0) * k / n);
        if (x >= 0 && y >= 0 && x < pic.w && y < pic.h)
            pic.px[(size_t)y * pic.w + x] = c;
    }
}

}  // namespace

picture draw_stitches(const std::vector<uint16_t>& words, int width, int height)
{
    picture pic;
    pic.w = width, pic.h = height;
    pic.px.assign((size_t)width * height, 0xFFFFFFFF);
    const std::vector<move> m = moves_of(words);
    // The bounds start at the origin, because the first move starts there.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const move& v : m) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const double margin = 10;
    // The tighter axis sets one scale for both, which keeps the proportions. A 200 x 100 design in
    // 400 x 300 pixels gets min(1.9, 2.8) = 1.9.
    const double k =
        std::min((width - 2 * margin) / std::max(1, x1 - x0), (height - 2 * margin) / std::max(1, y1 - y0));
    auto px = [&](int x) { return margin + (x - x0) * k; };
    // Design y grows upwards while picture rows grow downwards, so y is flipped.
    auto py = [&](int y) { return height - margin - (y - y0) * k; };
    int cx = 0, cy = 0;
    for (const move& v : m) {
        if (v.sew)
            line(pic, px(cx), py(cy), px(v.x), py(v.y), 0xFF1A237E);
        // Jumps advance the position too, otherwise the next stitch would start from the wrong
        // place.
        cx = v.x, cy = v.y;
    }
    return pic;
}

}  // namespace zmk_fixture
