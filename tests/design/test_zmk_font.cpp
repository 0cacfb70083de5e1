// Lettering fonts: loading by kind, the lettering request's defaults, the
// carving of the work memory, glyph lookups and the preview placement.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_zmkfont.h"
#include "tests/common/test_root.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

const std::string k_dir = "/opt/QV3KA90N/resources/new_zmk/";

// A font whose header carries a mark in m_Font and whose glyph 'A' starts
// at (mark, 2 x mark).
std::string marked_font(int mark)
{
    std::string f = font_file(1000, {{'A', outline_glyph({corners({{mark, 2 * mark}, {mark + 10, 0}})})}});
    const uint32_t m = (uint32_t)mark;
    // The mark overwrites the first four bytes of the image, the same four that loaded_mark()
    // reads back.
    memcpy(&f[0], &m, 4);
    return f;
}

// Tells which test font now fills the font area without parsing it.
uint32_t loaded_mark()
{
    uint32_t m;
    memcpy(&m, get_zmk_file(), 4);
    return m;
}

// The header is a copy, but map points into the font area itself, so it holds only until another
// font is loaded there.
struct staged {
    FONT_FILE_HEADER head;
    const FONT_MAP_TABLE* map;
};

staged stage_loaded()
{
    staged s;
    memcpy(&s.head, get_zmk_file(), sizeof(s.head));
    s.map = (const FONT_MAP_TABLE*)(get_zmk_file() + ZMK_HEADER_SIZE);
    return s;
}

}  // namespace

// All the files are written before any is loaded, each with its own mark, so opening the wrong one
// shows up: kind 8 must read back 108.
TEST(ZmkFont, EachKindLoadsItsOwnFileFromTheFolder)
{
    setup_memory();
    for (int k = 0; k < ZMK_FONT_KINDS; k++)
        qv_test::write_file(k_dir + g_zmk_font_names[k], marked_font(100 + k));
    // clang-format off
    const struct { int kind; const char* name; } rows[] = {
        {0, "ZMKN_0"}, {3, "ZMKN_3"}, {7, "ZMKN_7"}, {8, "ZMK_CHI"}, {9, "ZMK_ARA"}, {10, "ZMK_RUS"},
    };
    // clang-format on
    for (const auto& r : rows) {
        EXPECT_STREQ(g_zmk_font_names[r.kind], r.name);
        ASSERT_TRUE(load_zmk_file_ex_new(k_dir, r.kind)) << r.name;
        EXPECT_EQ(loaded_mark(), 100u + r.kind) << r.name;
        // The mark changes values in the font but not its length, so the size of any marked font
        // will do for the comparison.
        EXPECT_EQ(get_zmk_file_size(), marked_font(0).size());
    }
}

// Every bad file goes in as ZMKN_2 while the font marked 41 is loaded. The oversized, cut and
// long-map files carry marks 42 to 44, so a loader that copied before checking would leave one of
// those in the font area.
TEST(ZmkFont, AFailedLoadKeepsTheFontThatWasLoaded)
{
    setup_memory();
    qv_test::write_file(k_dir + "ZMKN_1", marked_font(41));
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 1));
    std::string big(ZMK_FILE_BUFF_SIZE + 1, '\0');
    // The first 512 bytes are a valid header, which leaves the size, one byte over the area, as
    // the thing wrong with this file.
    memcpy(&big[0], marked_font(42).data(), 512);
    std::string short_map = marked_font(43);
    short_map.resize(520);  // the header promises one 8-byte map entry and more
    const uint32_t many = 5000;
    std::string long_map = marked_font(44);
    // The number of map entries sits at byte 8 of the header; 5000 is over the 4096 allowed.
    memcpy(&long_map[8], &many, 4);
    // clang-format off
    const struct { const char* what; std::string data; } rows[] = {
        {"larger than the font area", big},
        {"shorter than its map",      short_map.substr(0, 515)},
        {"a map over 4096 entries",   long_map},
        {"no header",                 "LA:"},
    };
    // clang-format on
    for (const auto& r : rows) {
        qv_test::write_file(k_dir + "ZMKN_2", r.data);
        EXPECT_FALSE(load_zmk_file_ex_new(k_dir, 2)) << r.what;
        EXPECT_EQ(loaded_mark(), 41u) << r.what;
    }
    EXPECT_FALSE(load_zmk_file_ex_new(k_dir + "missing/", 1));
    EXPECT_FALSE(load_zmk_file_ex_new(k_dir, 11));
    EXPECT_EQ(loaded_mark(), 41u);
}

TEST(ZmkFont, APlainFontIsUsedAsStoredAndAScrambledOneIsRestored)
{
    setup_memory();
    const std::string plain =
        font_file(1000, {{'A', outline_glyph({corners({{1, 2}, {30, 40}, {5, 60}})})},
                         {'B', satin_glyph({{{}, chain({{0, 0}, {0, 500}}), chain({{90, 0}, {90, 500}})}})}});
    qv_test::write_file(k_dir + "ZMKN_4", plain);
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 4));
    EXPECT_EQ(std::string((const char*)get_zmk_file(), plain.size()), plain);

    // the scrambling is its own inverse: run on the plain image with m_cipher set, it scrambles
    std::string marked = plain;
    const uint32_t cipher = 7;
    // The key has to be in the header before the scrambling runs, because DecodezmkFile takes it
    // from there.
    memcpy(&marked[offsetof(CEFontHeader, m_cipher)], &cipher, 4);
    std::string scrambled = marked;
    DecodezmkFile((uint8_t*)&scrambled[0], (uint32_t)scrambled.size());
    // If the body came out unchanged, the round trip below would prove nothing. The header must
    // stay readable, since the loader finds m_cipher in it.
    ASSERT_NE(scrambled.substr(512), marked.substr(512));
    EXPECT_EQ(scrambled.substr(0, 512), marked.substr(0, 512));
    qv_test::write_file(k_dir + "ZMKN_5", scrambled);
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 5));
    // The comparison is with marked, not plain: restoring the body leaves the 7 in the header.
    EXPECT_EQ(std::string((const char*)get_zmk_file(), marked.size()), marked);
}

// 'A' is in the map twice, with first points (11, 12) and (21, 22). The second must win, so a
// lookup that stopped at the first match would fail.
TEST(ZmkFont, FirstPointLookupTakesTheLastEntryAndLeavesAMissingCodeAlone)
{
    setup_memory();
    const std::string a1 = outline_glyph({corners({{11, 12}, {50, 50}})});
    const std::string a2 = outline_glyph({corners({{21, 22}, {50, 50}})});
    const std::string b = outline_glyph({corners({{31, 32}, {50, 50}})});
    qv_test::write_file(k_dir + "ZMKN_3", font_file(1000, {{'A', a1}, {'B', b}, {'A', a2}}));
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 3));
    const staged s = stage_loaded();
    static uint8_t rbuff[ZMK_GLYPH_MAX];
    // clang-format off
    const struct { int code; int kind; float x, y; } rows[] = {
        {'A', 1,   21,  22},  // the repeated entry: the last one
        {'B', 1,   31,  32},
        {'C', 255, -5,  -6},  // not in the map: the caller's point stays
    };
    // clang-format on
    for (const auto& r : rows) {
        // The point is filled afresh for each row with values that no glyph here has, so one left
        // alone can be told from one written.
        SPOINTS p{255, -5, -6};
        GetFontFirstPoint(&s.head, s.map, rbuff, r.code, &p);
        EXPECT_EQ(p.func_type, r.kind) << (char)r.code;
        EXPECT_EQ(p.x, r.x) << (char)r.code;
        EXPECT_EQ(p.y, r.y) << (char)r.code;
    }
}

TEST(ZmkFont, TheRequestStartsFromItsDefaults)
{
    _ZMK_PARAM p;
    // The fill makes any byte that init_zmk_param() does not set show up as a difference.
    memset(&p, 0xA5, sizeof(p));
    init_zmk_param(&p);
    _ZMK_PARAM want;
    // memcmp also compares padding, so the expected request is cleared byte by byte before its
    // fields are set.
    memset(&want, 0, sizeof(want));
    want.height = 200;
    want.density = 5;
    want.marginbottom = 9;
    want.envelopetype = 1;
    EXPECT_EQ(memcmp(&p, &want, sizeof(p)), 0);
}

// Each area starts where the one before it ends: the font takes 1048576 bytes, so the design area
// begins there and runs to 8388608. The exception is the data and image areas, which share one
// offset, so writing one overwrites the other.
TEST(ZmkFont, TheWorkMemoryIsCarvedIntoAreasOfTheirSizes)
{
    static uint8_t mem[ZMK_MEM_SIZE], load[ZMK_LOAD_MEM_SIZE];
    memset(mem, 0x5A, sizeof(mem));
    init_zmk_mem(mem, sizeof(mem), load, sizeof(load));
    // clang-format off
    const struct { uint8_t* area; uint32_t offset; } rows[] = {
        {g_zmk_file_buff,   0},
        {g_zmk_emb_buff,    1048576},
        {g_zmk_data_buff,   8388608},
        {g_zmk_image_buff,  8388608},
        {g_zmk_borrow_buff, 8421376},
        {g_zmk_sti_buff,    8495104},
        {g_zmk_stn_buff,    8609792},
        {g_zmk_ctrl1_buff,  8724480},
        {g_zmk_ctrl2_buff,  8773632},
        {g_zmk_temp1_buff,  8822784},
        {g_zmk_temp2_buff,  8871936},
        {g_zmk_jump_buff,   8921088},
        {g_zmk_ret1_buff,   8970240},
        {g_zmk_ret2_buff,   9003008},
        {g_zmk_ret3_buff,   9035776},
    };
    // clang-format on
    for (const auto& r : rows)
        EXPECT_EQ(r.area - mem, (ptrdiff_t)r.offset);
    EXPECT_EQ(g_zmk_load_image_buff, load);
    // The memory was filled with 0x5A, so a zero in the last byte shows that the clearing reaches
    // the very end.
    EXPECT_EQ(mem[sizeof(mem) - 1], 0);
    setup_memory();  // back to the fixture's memory
}

// The rate is in 1/1048576 and the expected values leave 4 pixels spare on each axis. For 1000 x
// 500 in 700 x 300 the height decides: 296 / 500 = 0.592, or 620757. The drawing is then 592 wide,
// and (700 - 592) / 2 - 2 = 52. A design without size gets the largest rate in place of a division
// by zero.
TEST(ZmkFont, ADesignIsPlacedCentredInItsPicture)
{
    setup_memory();
    // clang-format off
    const struct { int xs, ys; uint16_t w, h; uint32_t rate; float sx, sy; } rows[] = {
        {700, 300, 1000, 500, 620757,      52,  0},
        {125, 153, 0,    0,   0xFFFFFFFFu, 60,  74},  // the empty preview
        {125, 153, 400,  400, 317194,      0,   14},
    };
    // clang-format on
    for (const auto& r : rows) {
        _ZMK_IMAGE im;
        init_zmk_image(&im, r.xs, r.ys, r.w, r.h);
        EXPECT_EQ(im.rate, r.rate) << r.w;
        EXPECT_EQ(im.sx_float, r.sx) << r.w;
        EXPECT_EQ(im.sy_float, r.sy) << r.w;
        // The right and bottom edges are the last pixels inside the picture, hence one less than
        // its size.
        EXPECT_EQ(im.scr_rect.right, r.xs - 1);
        EXPECT_EQ(im.scr_rect.bottom, r.ys - 1);
        EXPECT_EQ(im.img_size, (uint32_t)(r.xs * r.ys * 4));
        EXPECT_EQ((uint8_t*)im.img_addr, get_zmk_image());
    }
    _ZMK_IMAGE thumb;
    init_zmk_load_image(&thumb, 125, 153, 400, 400);
    EXPECT_EQ((uint8_t*)thumb.img_addr, g_zmk_load_image_buff);
    init_zmk_load_image(&thumb, 400, 400, 400, 400);  // larger than the thumbnail area
    // A picture that does not fit gets a null address, so the address must be checked before
    // drawing into it.
    EXPECT_EQ(thumb.img_addr, nullptr);
}
