// The colour-sequence byte and the used length of a colour sequence.
#include <gtest/gtest.h>

#include <vector>

#include "design/qv_colorseg.h"

// The top two bits of the byte are the f and l flags and the low six bits the needle, so 0xC3 sets
// both flags and leaves needle 3. 0x00 is not valid, while 0xF5, 0xF6 and 0xF7 are types of their
// own whose bits are not split. 0xF4 and 0xF8 lie just outside that range and must still split,
// into needles 52 and 56.
TEST(ColorSeg, EveryByteParses)
{
    struct row {
        uint8_t c;
        Color_Seg_Type type;
        uint8_t needle;
        bool f, l, valid;
    };
    // clang-format off
    const row rows[] = {
        {0x00, SEG_NONE,   0,  false, false, false},
        {0xF5, SEG_TOWEL,  0,  false, false, true},
        {0xF6, SEG_TAPE,   0,  false, false, true},
        {0xF7, SEG_LASER,  0,  false, false, true},
        {0x83, SEG_NORMAL, 3,  true,  false, true},
        {0x43, SEG_NORMAL, 3,  false, true,  true},
        {0xC3, SEG_NORMAL, 3,  true,  true,  true},
        {0xF4, SEG_NORMAL, 52, true,  true,  true},
        {0xF8, SEG_NORMAL, 56, true,  true,  true},
        {0x80, SEG_NORMAL, 0,  true,  false, true},
        {0x3F, SEG_NORMAL, 63, false, false, true},
    };
    // clang-format on
    for (const row& r : rows) {
        const Color_Seg_Meta m = ParseColorSegByte(r.c);
        EXPECT_EQ(m.raw, r.c);
        EXPECT_EQ(m.type, r.type) << std::hex << (int)r.c;
        EXPECT_EQ(m.needle_id, r.needle) << std::hex << (int)r.c;
        EXPECT_EQ(m.mode_f, r.f) << std::hex << (int)r.c;
        EXPECT_EQ(m.mode_l, r.l) << std::hex << (int)r.c;
        EXPECT_EQ(m.valid, r.valid) << std::hex << (int)r.c;
    }
    EXPECT_FALSE(color_seg_usable_needle(ParseColorSegByte(0x80)));  // needle 0 falls back
    EXPECT_TRUE(color_seg_usable_needle(ParseColorSegByte(0x83)));
}

TEST(ColorSeg, UsedLengthEndsAtTheFirstZero)
{
    // The 7 behind the zero does not count. Without a zero the size passed in bounds the result,
    // and a null pointer gives 0.
    const uint8_t seq[] = {3, 5, 0, 7};
    EXPECT_EQ(color_seq_used_length(seq, 4), 2);
    std::vector<uint8_t> full(1000, 9);
    EXPECT_EQ(color_seq_used_length(full.data(), 1000), 1000);
    EXPECT_EQ(color_seq_used_length(nullptr, 1000), 0);
}
