// Move words and the colour of a colour number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"

// Each byte of a move word is a sign bit and seven bits of magnitude, x in the low byte and y in
// the high: in 0x0285 the 0x85 gives -5 and the 0x02 gives 2. A byte of 0x80 is a negative zero
// and must read as 0.
TEST(StitchWord, MoveWordsDecodeAsSignAndMagnitude)
{
    struct row {
        uint16_t w;
        int x, y;
    };
    // clang-format off
    const row rows[] = {
        {0x0285,  -5,    2},
        {0x8005,   5,    0},
        {0x8000,   0,    0},
        {0x0000,   0,    0},
        {0x7979, 121,  121},
        {0xF9F9, -121, -121},
        {0x7F80,   0,  127},
    };
    // clang-format on
    for (const row& r : rows) {
        // Start values that no row expects, so a coordinate left unwritten fails the checks.
        int16_t xy[2] = {99, 99};
        GetXYFromData(r.w, xy);
        EXPECT_EQ(xy[0], r.x) << std::hex << r.w;
        EXPECT_EQ(xy[1], r.y) << std::hex << r.w;
    }
    EXPECT_EQ(st_move(-5, 2), 0x0285);
    EXPECT_EQ(st_move(5, 0), 0x0005);
    EXPECT_TRUE(st_is_code(0xFF08));
    // Only a high byte of 0xFF marks a code; 0xFE08 is still a move, with y at -126.
    EXPECT_FALSE(st_is_code(0xFE08));
    EXPECT_TRUE(st_is_sequin_drop(0xFF21));
    EXPECT_TRUE(st_is_sequin_drop(0xFF2F));
    EXPECT_FALSE(st_is_sequin_drop(0xFF20));
    EXPECT_FALSE(st_is_sequin_drop(0xFF30));
}

TEST(StitchWord, StitchesCountMovesAndTheEndAsTheTrackDoes)
{
    // a stitch, a jump with its move, a colour change with its zero move, a stitch, the end
    const uint16_t w[] = {st_move(3, 0), ST_JUMP,       st_move(40, 0), ST_COLOR,
                          0x0000,        st_move(0, 5), ST_END,         0x0101};
    const uint32_t n = sizeof(w) / sizeof(w[0]);
    // Between words 5 and 6 the count goes from 3 to 5: one for the move at word 5, one for the
    // end word itself. The word after the end adds nothing.
    const struct {
        uint32_t at, stitches;
    } rows[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {6, 5}, {7, 5}, {100, 5}};
    for (const auto& r : rows)
        EXPECT_EQ(st_stitches_at(w, n, r.at), r.stitches) << "word " << r.at;
    EXPECT_EQ(st_stitches_at(w, 3, 100), 2u) << "bounded by the words given";
    EXPECT_EQ(st_stitches_at(nullptr, 0, 5), 0u);
}

namespace
{

struct design {
    uint16_t mem_No;
    std::vector<uint8_t> colors;
    uint16_t cur_colors;
    int8_t repeat_type;
    uint8_t xrepeat, yrepeat;
};

void load(const design& d)
{
    // This has to clear what an earlier row left: the row with an empty sequence expects 0.
    InitEmbInfo(d.mem_No, &g_emb_info);
    std::copy(d.colors.begin(), d.colors.end(), g_emb_info.color);
    g_emb_info.emb_base.cur_colors = d.cur_colors;
    g_emb_info.emb_base.repeat_type = d.repeat_type;
    g_emb_info.emb_base.xrepeat = d.xrepeat;
    g_emb_info.emb_base.yrepeat = d.yrepeat;
}

}  // namespace

// The sequence repeats after its own length or the colours per copy, whichever is smaller: 12
// colours over 2 x 3 copies give 2, so colour 2 takes the first entry again. A zero repeat, or a
// share that comes to zero, counts as 1.
TEST(StitchColor, ColourOfEachColourNumber)
{
    struct row {
        const char* name;
        design d;
        std::vector<int> expect;  // colours 0, 1, 2 ...
    };
    const row rows[] = {
        {"sequence shorter than the colours", {1, {3, 5}, 4, 0, 1, 1}, {3, 5, 3, 5}},
        {"sequence cut to the colours", {1, {3, 5, 7, 9}, 3, 0, 1, 1}, {3, 5, 7, 3}},
        {"2 x 3 repeats, 12 colours: 2 a copy",
         {1, {10, 20, 30, 40}, 12, 0, 2, 3},
         {10, 20, 10, 20, 10, 20, 10, 20}},
        {"mirrored repeats, 8 colours: 4 a copy",
         {1, {1, 2, 3, 4, 5, 6}, 8, 1, 2, 2},
         {1, 2, 3, 4, 1, 2, 3, 4}},
        {"no design", {0, {3, 5}, 4, 0, 1, 1}, {0, 0, 0}},
        {"no colour sequence", {1, {}, 4, 0, 1, 1}, {0, 0}},
        {"fewer colours than copies", {1, {6, 8}, 2, 0, 3, 1}, {6, 6, 6}},
        {"zero repeats", {1, {6, 8}, 2, 0, 0, 0}, {6, 8, 6}},
        {"no colours", {1, {6, 8}, 0, 1, 1, 1}, {6, 6}},
    };
    for (const row& r : rows) {
        load(r.d);
        for (size_t k = 0; k < r.expect.size(); k++)
            EXPECT_EQ(GetColorOfStitch((int)k), r.expect[k]) << r.name << ", colour " << k;
    }
}

TEST(StitchColor, AFullSequenceIsBounded)
{
    // No zero ends this sequence and 60000 colours exceed it, so the array's size alone sets where
    // it repeats.
    design d{1, std::vector<uint8_t>(EMB_INFO_COLORS, 9), 60000, 0, 1, 1};
    load(d);
    // Colours 999 and 1999 both land on this last entry, and 1000 on the first.
    d.colors[EMB_INFO_COLORS - 1] = 4;
    memcpy(g_emb_info.color, d.colors.data(), d.colors.size());
    EXPECT_EQ(GetColorOfStitch(999), 4);
    EXPECT_EQ(GetColorOfStitch(1999), 4);
    EXPECT_EQ(GetColorOfStitch(1000), 9);
}
