// The keyboards' shared text rules and the Arabic shaping, over tables of
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qv_pop/kb_ara_text.h"
#include "qv_pop/kb_arabic_shape.h"
#include "qv_pop/kb_text.h"

namespace
{

typedef std::vector<uint8_t> bytes;
typedef std::vector<uint16_t> units;

TEST(KbText, Utf16leExportTakesOneToThreeByteCharactersAndSkipsEveryOtherByte)
{
    struct {
        const char* utf8;
        bytes le;
    } cases[] = {
        {"при", {0x3F, 0x04, 0x40, 0x04, 0x38, 0x04}},
        {"", {0x00, 0x00}},
        {"a1", {0x61, 0x00, 0x31, 0x00}},
        {"你好", {0x60, 0x4F, 0x7D, 0x59}},
        {"\xD9\x84\xD8\xA7", {0x44, 0x06, 0x27, 0x06}},  // lam alef
        {"\x80"
         "a",
         {0x61, 0x00}},  // stray continuation byte
        {"\xD0", {}},    // cut short: no unit, no zero
        {"A\xE4\xBD"
         "B",
         {0x41, 0x00, 0x42, 0x00}},  // three-byte sequence cut short
        {"\xF0\x9F\x98\x80"
         "z",
         {0x7A, 0x00}},              // four-byte sequence skipped byte by byte
        {"\xC3\x28", {0x28, 0x00}},  // lead byte without its continuation
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_to_utf16le(c.utf8), c.le) << c.utf8;
}

TEST(KbText, DeleteTakesAWholeCharacterAndCountsCharactersByLeadBytes)
{
    struct {
        const char* before;
        const char* after;
        int chars;
    } cases[] = {
        {"при", "пр", 3},
        {"abc", "ab", 3},
        {"你好", "你", 2},
        {"a", "", 1},
        {"", "", 0},
        {"\x80\x80", "", 2},
        {"x\xF0\x9F\x98\x80", "x", 2},
    };
    for (const auto& c : cases) {
        std::string s = c.before;
        EXPECT_EQ(getUtf8CharCount(s), c.chars) << c.before;
        removeLastUtf8Char(s);
        EXPECT_EQ(s, c.after) << c.before;
    }
}

TEST(KbText, MaskingHidesEveryCharacterButTheLast)
{
    EXPECT_EQ(mask_but_last_char("secret"), "*****t");
    EXPECT_EQ(mask_but_last_char("ключ"), "***ч");
    EXPECT_EQ(mask_but_last_char("a"), "a");
    EXPECT_EQ(mask_but_last_char(""), "");
}

TEST(KbText, TheArabicTextTurnsToReadingOrderCharacterByCharacter)
{
    struct {
        const char* display;
        const char* reading;
    } cases[] = {
        {"الب", "بلا"}, {" ال", "لا "}, {"ﻻب", "بﻻ"},  // the lam-alef key's one character
        {"1ب", "ب1"},   {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kb_ara_text::reading_order(c.display), c.reading) << c.display;
        EXPECT_EQ(kb_ara_text::reading_order(c.reading), c.display) << c.reading;
    }
}

units shape(const units& in, size_t src_units, size_t dst_units)
{
    std::vector<uint8_t> src(in.size() * 2 + 2), dst(dst_units * 2 + 8, 0xEE);
    if (!in.empty())
        memcpy(src.data(), in.data(), in.size() * 2);
    const uint16_t n = arabic_format(src.data(), src_units, dst.data(), dst_units);
    units out(n);
    if (n)
        memcpy(out.data(), dst.data(), n * 2u);
    for (size_t i = n * 2u; i < dst.size(); i++)
        EXPECT_EQ(dst[i], 0xEE) << "written past the units returned";
    return out;
}

units shape(units in)
{
    in.push_back(0);
    return shape(in, in.size(), in.size());
}

TEST(ArabicShaping, LettersTakeTheirFormFromTheirNeighbours)
{
    struct {
        units in, out;
    } cases[] = {
        {{0x0644, 0x0627}, {0xFEFB}},                          // lam alef alone
        {{0x0628, 0x0644, 0x0627}, {0xFE91, 0xFEFC}},          // after a joining letter
        {{0x0628, 0x0628, 0x0628}, {0xFE91, 0xFE92, 0xFE90}},  // initial medial final
        {{0x0627, 0x0628}, {0xFE8D, 0xFE8F}},                  // alef does not join on
        {{0x0628, 0x0020, 0x0628}, {0xFE8F, 0x0020, 0xFE8F}},  // a blank breaks the join
        {{0x0628, 0x0629}, {0xFE91, 0xFE94}},                  // teh marbuta final
        {{0x0628, 0x0629, 0x0628}, {0xFE91, 0xFE94, 0xFE8F}},  // ... also before a letter
        {{0x0031, 0x0041, 0x0628}, {0x0031, 0x0041, 0xFE8F}},  // digits and Latin pass
        {{0x0644, 0x0622}, {0xFEF5}},                          // the other alefs
        {{0x0646, 0x0644, 0x0623}, {0xFEE7, 0xFEF8}},
        {{0x0644, 0x0625, 0x0628}, {0xFEF9, 0xFE8F}},
        {{0x0621, 0x0628}, {0xFE80, 0xFE8F}},  // hamza has one form
        {{0x0644}, {0xFEDD}},                  // lam at the end
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(c.in), c.out);
}

TEST(ArabicShaping, SourceLengthAndDestinationRoomBoundTheWork)
{
    // no terminating zero: the source length ends the text
    EXPECT_EQ(shape({0x0628, 0x0628, 0x0628}, 3, 3), (units{0xFE91, 0xFE92, 0xFE90}));
    // a shorter source length sees only the first two letters
    EXPECT_EQ(shape({0x0628, 0x0628, 0x0628}, 2, 3), (units{0xFE91, 0xFE90}));
    // room for two units: the third is not written
    EXPECT_EQ(shape({0x0628, 0x0628, 0x0628, 0}, 4, 2), (units{0xFE91, 0xFE92}));
    EXPECT_EQ(shape({0x0628, 0}, 2, 0), (units{}));
    // a zero unit ends the text before the source length does
    EXPECT_EQ(shape({0x0628, 0, 0x0628}, 3, 3), (units{0xFE8F}));
    EXPECT_EQ(arabic_format(nullptr, 3, nullptr, 3), 0);
}

TEST(ArabicShaping, FormTableFollowsThePresentationFormsBlock)
{
    // both-way letters: final X+1, initial X+2, medial X+3; right-joining
    // letters: initial and isolated X, final and medial X+1
    for (uint16_t u : theSet1) {
        const uint16_t* r = Arbic_Position[u - ARABIC_FIRST];
        EXPECT_EQ(r[FORM_FINAL], r[FORM_ISOLATED] + 1) << std::hex << u;
        EXPECT_EQ(r[FORM_INITIAL], r[FORM_ISOLATED] + 2) << std::hex << u;
        EXPECT_EQ(r[FORM_MEDIAL], r[FORM_ISOLATED] + 3) << std::hex << u;
    }
    for (uint16_t u : theSet2) {
        const uint16_t* r = Arbic_Position[u - ARABIC_FIRST];
        EXPECT_GE(r[FORM_ISOLATED], 0xFE80) << std::hex << u;
    }
}

}  // namespace
