// zmk_fontgen <output folder> <list of common hanzi> key=font-file ...
//
// Writes the eleven lettering fonts. Keys: sans, sans_bold, serif,
// serif_bold, mono, mono_bold (Latin and Cyrillic faces), cjk (Chinese),
// arabic. Prints what each font covers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "zmk_fontgen_face.h"

using namespace zmkgen;

namespace
{

// The font file: a 512-byte header (u32 fields: font, size, map entries,
// coordinate, em height, width, type, scrambling), a map of 8-byte entries
// (code, position) and the glyph records.
constexpr size_t HEADER = 512;
// Byte offsets of the header fields. The coordinate and scrambling fields have no constant here,
// so write_font leaves them zero.
constexpr size_t HEADER_FONT = 0, HEADER_SIZE = 4, HEADER_CHARS = 8, HEADER_HIGH = 16, HEADER_WIDTH = 20,
                 HEADER_TYPE = 24;
constexpr size_t FILE_MAX = 1048576;  // the font area of the panel
constexpr size_t MAP_MAX = 4096;
constexpr size_t GLYPH_MAX = 32768;
constexpr int KINDS = 11;

constexpr double EM = 1000;           // m_High of every font
// Sets the pixels per outline unit for the whole face, so other glyphs come out taller or shorter
// in proportion to the reference letter.
constexpr double REF_PX = 160;        // raster height of the reference letter
constexpr int PAD = 3;                // blank pixels around a raster
// glyph() divides EM by factor x LETTER x wide, so that the builder's multiplication by the same
// numbers cancels out and the reference letter ends at the requested height.
constexpr double LETTER = 0.72;       // the builder's scale: height x factor x 0.72
constexpr double WIDE_SCRIPT = 1.35;  // and x 1.35 for Chinese, Arabic and Cyrillic

enum class cover { latin, cyrillic, arabic, chinese };

struct kind_spec {
    const char* name;  // the font file
    const char* face;  // key of the outline font
    bool outline;      // the running-outline font
    double factor;     // the builder's size factor for the kind
    double wide;       // 1.35 for kinds 8 to 10
    double condense;   // extra horizontal scale
    cover chars;
    uint32_t ref;  // the letter whose height is the nominal letter height
};

// clang-format off
const kind_spec s_kinds[KINDS] = {
    /* 0 */  {"ZMKN_0",  "sans_bold",  false, 2.2214,    1,           1,   cover::latin,    'H'},
    /* 1 */  {"ZMKN_1",  "serif_bold", false, 2.385,     1,           1,   cover::latin,    'H'},
    /* 2 */  {"ZMKN_2",  "mono_bold",  false, 2.123,     1,           1,   cover::latin,    'H'},
    /* 3 */  {"ZMKN_3",  "sans_bold",  true,  1.9,       1,           1,   cover::latin,    'H'},
    /* 4 */  {"ZMKN_4",  "sans",       false, 1.91,      1,           1,   cover::latin,    'H'},
    /* 5 */  {"ZMKN_5",  "serif",      false, 3.173428,  1,           1,   cover::latin,    'H'},
    /* 6 */  {"ZMKN_6",  "mono",       false, 3.6616483, 1,           1,   cover::latin,    'H'},
    /* 7 */  {"ZMKN_7",  "sans_bold",  false, 2.309,     1,           0.8, cover::latin,    'H'},
    /* 8 */  {"ZMK_CHI", "cjk",        false, 1.388,     WIDE_SCRIPT, 1,   cover::chinese,  0x56FD},
    /* 9 */  {"ZMK_ARA", "arabic",     false, 2.2214,    WIDE_SCRIPT, 1,   cover::arabic,   0x0627},
    /* 10 */ {"ZMK_RUS", "sans_bold",  false, 2.2214,    WIDE_SCRIPT, 1,   cover::cyrillic, 'H'},
};
// clang-format on

struct range {
    // Both ends are included.
    uint32_t first, last;
};

const range s_ascii[] = {{0x21, 0x7E}};
// Leaves out 0xA0 and 0xAD, the no-break space and the soft hyphen. The last entry is the euro
// sign.
const range s_latin[] = {{0x21, 0x7E}, {0xA1, 0xAC}, {0xAE, 0xFF}, {0x100, 0x17F}, {0x20AC, 0x20AC}};
const range s_cyrillic[] = {{0x21, 0x7E}, {0x400, 0x45F}, {0x490, 0x491}};
// The last range holds the ready-shaped presentation forms. Codes in it that the face does not map
// are dropped later by glyph().
const range s_arabic[] = {{0x21, 0x7E},   {0x60C, 0x60C}, {0x61B, 0x61F},
                          {0x621, 0x64A}, {0x660, 0x669}, {0xFE70, 0xFEFC}};
const range s_chinese_marks[] = {{0x3001, 0x3002}, {0xFF01, 0xFF01}, {0xFF0C, 0xFF0C}, {0xFF1F, 0xFF1F}};

// Appends without looking for duplicates, so the ranges of one table must not overlap.
void add(std::vector<uint32_t>& codes, const range* r, size_t n)
{
    for (size_t i = 0; i < n; i++)
        for (uint32_t c = r[i].first; c <= r[i].last; c++)
            codes.push_back(c);
}

// Code points of a UTF-8 text, each once, in order.
std::vector<uint32_t> utf8_codes(const std::string& s)
{
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = (uint8_t)s[i];
        // The leading bits of the first byte give the sequence length: 110 means two bytes, 1110
        // three, 11110 four.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // Keeps the payload bits of the lead byte; each following byte adds six. E5 9B BD has
        // length 3 and mask 0x0F, which gives 5, then 0x15B, then 0x56FD. The bound on i + k stops
        // a sequence cut off by the end of the text from reading past it.
        uint32_t v = len == 1 ? c : c & (0xFF >> (len + 1));
        for (int k = 1; k < len && i + k < s.size(); k++)
            v = v << 6 | ((uint8_t)s[i + k] & 0x3F);
        i += len;
        // ASCII is dropped, so line breaks and blanks in the list never become characters;
        // codes_of adds the printable ASCII itself.
        if (v > 0x7F && seen.insert(v).second)
            out.push_back(v);
    }
    return out;
}

bool read_text(const char* path, std::string& text)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    return fclose(f) == 0;
}

// The order is a priority: make_kind stops at the first glyph that no longer fits, so what stands
// last is lost first. For Chinese, ASCII and punctuation therefore come before the hanzi, which
// keep the order of the list file.
std::vector<uint32_t> codes_of(cover c, const std::vector<uint32_t>& hanzi)
{
    std::vector<uint32_t> codes;
    switch (c) {
    case cover::latin: add(codes, s_latin, sizeof(s_latin) / sizeof(s_latin[0])); break;
    case cover::cyrillic: add(codes, s_cyrillic, sizeof(s_cyrillic) / sizeof(s_cyrillic[0])); break;
    case cover::arabic: add(codes, s_arabic, sizeof(s_arabic) / sizeof(s_arabic[0])); break;
    case cover::chinese:
        add(codes, s_ascii, 1);
        add(codes, s_chinese_marks, sizeof(s_chinese_marks) / sizeof(s_chinese_marks[0]));
        codes.insert(codes.end(), hanzi.begin(), hanzi.end());
        break;
    }
    return codes;
}

// ---- glyph records -----------------------------------------------------------------------------

struct record {
    // Both words start as placeholders: the record builders count w[1] up, and bytes() fills in
    // w[0]. A record without strokes is thus 4 bytes long, which make_kind takes as empty.
    std::vector<int16_t> w{0, 0};  // length, strokes

    // Clamps before the cast, so a coordinate out of range sticks at the limit instead of wrapping
    // to the other side.
    void word(double v) { w.push_back((int16_t)std::lround(std::max(-32768.0, std::min(32767.0, v)))); }
    // Three words per point. Kind 0 is a point on the curve, 1 a cubic handle.
    void point(pt p, int kind)
    {
        word(kind);
        word(p.x);
        word(p.y);
    }
    // a polyline as a chain of straight cubic segments
    void polyline(const std::vector<pt>& line)
    {
        // Handles at the thirds keep each segment straight and evenly paced: from (0,0) to (30,0)
        // they lie at 10 and 20. n points become 3(n-1)+1, the count satin_record writes ahead of
        // them.
        for (size_t i = 0; i < line.size(); i++) {
            if (i > 0) {
                const pt d = line[i] - line[i - 1];
                point(line[i - 1] + d * (1.0 / 3), 1);
                point(line[i - 1] + d * (2.0 / 3), 1);
            }
            point(line[i], 0);
        }
    }
    std::vector<uint8_t> bytes()
    {
        // The length is in bytes and includes the two leading words. One contour of 4 points takes
        // 2 + 1 + 12 = 15 words, so 30 is stored. Call this last, as words added later would not
        // be counted.
        w[0] = (int16_t)(w.size() * 2);
        std::vector<uint8_t> b(w.size() * 2);
        memcpy(b.data(), w.data(), b.size());
        return b;
    }
};

std::vector<pt> to_fu(const std::vector<pt>& line, const frame& fr)
{
    std::vector<pt> out;
    for (const pt& p : line)
        out.push_back(fr.px_to_fu(p));
    return out;
}

// Each column is written as the lead's point count, the lead, the rail point count, rail 1 and
// rail 2. The rail count is written once, so both rails must have the same number of points.
std::vector<uint8_t> satin_record(const std::vector<column>& cols, const frame& fr)
{
    record rec;
    for (const column& c : cols) {
        // Skipped before the stroke count goes up, so w[1] matches the columns really written.
        if (c.rail1.size() < 2)
            continue;
        rec.w[1]++;
        // A lead of fewer than two points is written as a bare count of 0, which keeps the layout
        // of the column fixed.
        rec.word(c.lead.size() >= 2 ? 3.0 * (c.lead.size() - 1) + 1 : 0);
        if (c.lead.size() >= 2)
            rec.polyline(to_fu(c.lead, fr));
        rec.word(3.0 * (c.rail1.size() - 1) + 1);
        rec.polyline(to_fu(c.rail1, fr));
        rec.polyline(to_fu(c.rail2, fr));
    }
    return rec.bytes();
}

std::vector<uint8_t> outline_record(const std::vector<std::vector<pt>>& contours)
{
    record rec;
    for (const std::vector<pt>& c : contours) {
        rec.w[1]++;
        rec.word((double)c.size());
        // Relies on chains of 3k+1 points, where every third point from the first lies on the
        // curve and the two between are handles.
        for (size_t i = 0; i < c.size(); i++)
            rec.point(c[i], i % 3 == 0 ? 0 : 1);
    }
    return rec.bytes();
}

// ---- one face ----------------------------------------------------------------------------------

struct face {
    // Borrowed from main; only the face f is released here. make_kind's local face is gone before
    // main calls FT_Done_FreeType, which would otherwise take the face down first.
    FT_Library lib = nullptr;
    FT_Face f = nullptr;
    ~face()
    {
        if (f)
            FT_Done_Face(f);
    }
};

// Leaves the glyph in the face's single slot, so the next load overwrites it. Coordinates stay in
// font units. Glyphs without points, such as a space, count as failures.
bool load_unscaled(FT_Face f, FT_UInt gid)
{
    return FT_Load_Glyph(f, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
           f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && f->glyph->outline.n_points > 0;
}

// The raster of the loaded glyph, and the frame's raster placement.
raster rasterise(FT_Library lib, FT_Outline* src, frame& fr)
{
    raster img;
    FT_Outline o;
    if (FT_Outline_New(lib, src->n_points, src->n_contours, &o) != 0)
        return img;
    // The copy brings over the tags and contour ends; its points are then recomputed from the
    // source, which stays in font units.
    FT_Outline_Copy(src, &o);
    for (int i = 0; i < o.n_points; i++) {
        // FreeType's rasteriser takes 26.6 fixed point, hence the 64. Condensing happens before
        // the skeleton is taken, so stroke widths are measured on the final shape; px_to_fu
        // divides the factor out again before units_to_fu applies it.
        o.points[i].x = std::lround(src->points[i].x * fr.px_per_unit * fr.condense * 64);
        o.points[i].y = std::lround(src->points[i].y * fr.px_per_unit * 64);
    }
    FT_BBox cb;
    FT_Outline_Get_CBox(&o, &cb);
    // Rounds outwards to whole pixels and adds the blank border. With xMin = -130, -2.03 becomes
    // -3 and x0 is -6; with xMax = 6400 the width is 100 + 3 + 6 = 109. The border gives
    // distance_map background on all sides of the ink.
    fr.x0 = (int)floor(cb.xMin / 64.0) - PAD;
    fr.y0 = (int)floor(cb.yMin / 64.0) - PAD;
    img.w = (int)ceil(cb.xMax / 64.0) + PAD - fr.x0;
    img.h = (int)ceil(cb.yMax / 64.0) + PAD - fr.y0;
    fr.rows = img.h;
    FT_Outline_Translate(&o, -fr.x0 * 64, -fr.y0 * 64);
    std::vector<uint8_t> gray((size_t)img.w * img.h, 0);
    FT_Bitmap bm{};
    bm.rows = (unsigned)img.h;
    bm.width = (unsigned)img.w;
    // A positive pitch puts the top row first, while outline y points up. px_to_fu undoes this
    // flip with fr.rows.
    bm.pitch = img.w;
    bm.buffer = gray.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(lib, &o, &bm);
    FT_Outline_Done(lib, &o);
    img.ink.resize(gray.size());
    // A pixel is ink when at least about half of it is covered.
    for (size_t i = 0; i < gray.size(); i++)
        img.ink[i] = gray[i] >= 128;
    return img;
}

// The record of one character, empty when the face lacks it.
std::vector<uint8_t> glyph(const face& fc, const kind_spec& k, double ref_units, uint32_t code)
{
    // Index 0 is FreeType's answer for a character the face does not map.
    const FT_UInt gid = FT_Get_Char_Index(fc.f, code);
    if (gid == 0 || !load_unscaled(fc.f, gid))
        return {};
    FT_Outline* src = &fc.f->glyph->outline;
    FT_BBox cb;
    FT_Outline_Get_CBox(src, &cb);
    // For kind 0 this is 1000 / (2.2214 x 0.72) = 625.2 units for the height of the H; for kind 10
    // the extra 1.35 brings it to 463.1.
    const double nominal = EM / (k.factor * LETTER * k.wide);
    frame fr{nominal / ref_units, k.condense, (double)cb.xMin, EM};
    // Outline kinds use the vector contours directly, so the raster fields of the frame stay zero
    // and px_to_fu must not be called on it.
    if (k.outline)
        return outline_record(contours_of(src, fr));
    fr.px_per_unit = REF_PX / ref_units;
    const raster img = rasterise(fc.lib, src, fr);
    if (img.w == 0)
        return {};
    return satin_record(columns_of(skeleton_of(img), img), fr);
}

// ---- font files --------------------------------------------------------------------------------

bool write_font(const std::string& path, int kind, bool outline,
                const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& glyphs)
{
    // The whole map is reserved first, so positions count from the start of the file. With two
    // glyphs the first record lies at 512 + 16 = 528, and if it has 30 bytes the second lies at
    // 558.
    std::vector<uint8_t> file(HEADER + 8 * glyphs.size(), 0);
    // Looks up the address on every call, because the inserts below may move the buffer.
    auto put = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
    for (size_t i = 0; i < glyphs.size(); i++) {
        put(HEADER + 8 * i, glyphs[i].first);
        put(HEADER + 8 * i + 4, (uint32_t)file.size());
        file.insert(file.end(), glyphs[i].second.begin(), glyphs[i].second.end());
    }
    put(HEADER_FONT, (uint32_t)kind);
    // Must follow the loop, since the size is final only once all records are appended.
    put(HEADER_SIZE, (uint32_t)file.size());
    put(HEADER_CHARS, (uint32_t)glyphs.size());
    put(HEADER_HIGH, (uint32_t)EM);
    put(HEADER_WIDTH, (uint32_t)EM);
    put(HEADER_TYPE, outline ? 1 : 2);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(file.data(), file.size(), 1, f) == 1;
    // fclose comes first in the test so that the file is closed even after a failed write; it also
    // reports data that could not be flushed.
    return fclose(f) == 0 && ok;
}

// Glyphs of the kind in the order of its character list while the file
// stays within the font area and the map within its limit.
bool make_kind(FT_Library lib, const std::map<std::string, std::string>& fonts, int kind,
               const std::vector<uint32_t>& hanzi, const std::string& out)
{
    const kind_spec& k = s_kinds[kind];
    const auto path = fonts.find(k.face);
    face fc;
    fc.lib = lib;
    if (path == fonts.end() || FT_New_Face(lib, path->second.c_str(), 0, &fc.f) != 0) {
        fprintf(stderr, "zmk_fontgen: no font for %s\n", k.face);
        return false;
    }
    FT_BBox rb{};
    const FT_UInt rg = FT_Get_Char_Index(fc.f, k.ref);
    if (rg == 0 || !load_unscaled(fc.f, rg))
        return false;
    FT_Outline_Get_CBox(&fc.f->glyph->outline, &rb);
    // Only the height of the reference letter sets the scale, and it holds for the whole face, so
    // the proportions between characters are kept.
    const double ref_units = (double)(rb.yMax - rb.yMin);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> glyphs;
    // Runs along with the size write_font will produce: the header, then 8 map bytes plus the
    // record for each glyph.
    size_t size = HEADER, cjk = 0;
    for (uint32_t code : codes_of(k.chars, hanzi)) {
        std::vector<uint8_t> rec = glyph(fc, k, ref_units, code);
        // A missing, empty or oversized glyph is skipped on its own and the list goes on, unlike
        // the limits below, which end it.
        if (rec.size() <= 4 || rec.size() > GLYPH_MAX)
            continue;
        // Tested before the glyph is added, so neither limit is ever passed.
        if (size + 8 + rec.size() > FILE_MAX || glyphs.size() + 1 > MAP_MAX)
            break;
        size += 8 + rec.size();
        cjk += code >= 0x4E00 && code <= 0x9FFF;
        glyphs.push_back({code, std::move(rec)});
    }
    const std::string file = out + "/" + k.name;
    if (!write_font(file, kind, k.outline, glyphs)) {
        fprintf(stderr, "zmk_fontgen: cannot write %s\n", file.c_str());
        return false;
    }
    printf("%-8s %4zu characters (%zu hanzi), %7zu bytes, from %s\n", k.name, glyphs.size(), cjk, size,
           path->second.c_str());
    return true;
}

}  // namespace

// Returns 2 when arguments, list or FreeType fail, and 1 when a font cannot be made.
int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: zmk_fontgen <output folder> <hanzi list> key=font ...\n");
        return 2;
    }
    std::map<std::string, std::string> fonts;
    for (int i = 3; i < argc; i++) {
        // Splits at the first '=', so the path may contain more of them. Arguments without one are
        // ignored, and a repeated key takes the last path.
        const char* eq = strchr(argv[i], '=');
        if (eq)
            fonts[std::string(argv[i], eq - argv[i])] = eq + 1;
    }
    std::string text;
    if (!read_text(argv[2], text)) {
        fprintf(stderr, "zmk_fontgen: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::vector<uint32_t> hanzi = utf8_codes(text);
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0)
        return 2;
    int rc = 0;
    // Stops at the first kind that fails; font files written before it stay in the folder.
    for (int kind = 0; kind < KINDS && rc == 0; kind++)
        rc = make_kind(lib, fonts, kind, hanzi, argv[1]) ? 0 : 1;
    FT_Done_FreeType(lib);
    return rc;
}
