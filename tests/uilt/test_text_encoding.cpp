// Text encodings: the code page tables (size, order, every pair found both
// ways), GBK and Unicode in both directions, UTF-8 to Unicode with its
// room rule and broken input, Unicode to UTF-8, and shortening for display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "uilt/cp936_table.h"
#include "uilt/text_encoding.h"

namespace
{

// Writes each unit low byte first, so 0x4E2D becomes 2D 4E.
std::string units(std::initializer_list<uint16_t> list)
{
    std::string s;
    for (uint16_t u : list) {
        s += static_cast<char>(u & 0xFF);
        s += static_cast<char>(u >> 8);
    }
    return s;
}

std::string gbk_to_unicode(const std::string& gbk)
{
    // Each input byte gives at most one two-byte unit, so this is room enough with two bytes
    // spare.
    std::string out(2 * gbk.size() + 2, '\x55');
    // If the converter left n unset, substr would return the whole filled buffer and the
    // comparison would fail.
    int n = -1;
    GBKToUnicode(gbk.data(), static_cast<unsigned>(gbk.size()), &out[0], &n);
    return out.substr(0, static_cast<size_t>(n));
}

std::string unicode_to_gbk(const std::string& uni)
{
    // A two-byte unit gives at most two GBK bytes, so the output is no longer than the input.
    std::string out(uni.size() + 2, '\x55');
    int n = -1;
    UnicodeToGBK(uni.data(), static_cast<unsigned>(uni.size()), &out[0], &n);
    return out.substr(0, static_cast<size_t>(n));
}

std::string unicode_to_utf8(const std::string& uni)
{
    // A unit of two bytes can grow to three in UTF-8, hence the factor 3/2.
    std::string out(uni.size() * 3 / 2 + 2, '\x55');
    int n = -1;
    UnicodeToUTF8(uni.data(), static_cast<unsigned>(uni.size()), &out[0], &n);
    return out.substr(0, static_cast<size_t>(n));
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

}  // namespace

TEST(CodePage, TablesAreSortedClosedAndEveryPairIsFoundBothWays)
{
    EXPECT_EQ(k_cp936_pairs, 21792u);
    for (unsigned i = 0; i < k_cp936_pairs; i++) {
        if (i > 0) {
            // Strict order in both tables also excludes duplicate keys.
            ASSERT_LT(k_cp936_by_gbk[i - 1][0], k_cp936_by_gbk[i][0]) << i;
            ASSERT_LT(k_cp936_by_uni[i - 1][0], k_cp936_by_uni[i][0]) << i;
        }
        // Direction 1 goes from GBK to Unicode, 0 from Unicode to GBK.
        ASSERT_EQ(ff_convert(k_cp936_by_gbk[i][0], 1), k_cp936_by_gbk[i][1]) << "GBK index " << i;
        ASSERT_EQ(ff_convert(k_cp936_by_uni[i][0], 0), k_cp936_by_uni[i][1]) << "Unicode index " << i;
        // This holds only if no two GBK codes share a Unicode value.
        ASSERT_EQ(ff_convert(k_cp936_by_gbk[i][1], 0), k_cp936_by_gbk[i][0]) << "round trip " << i;
    }
    // Index k_cp936_pairs is one past the last pair: each table has an extra closing entry, so its
    // array is one row longer than the count.
    EXPECT_EQ(k_cp936_by_gbk[k_cp936_pairs][0], 0);
    EXPECT_EQ(k_cp936_by_uni[k_cp936_pairs][1], 0);
    // ASCII passes through unchanged in both directions, while a code the page lacks gives 0.
    EXPECT_EQ(ff_convert(0x41, 0), 0x41);
    EXPECT_EQ(ff_convert(0x7F, 1), 0x7F);
    EXPECT_EQ(ff_convert(0xFFFF, 1), 0) << "above every code";
    EXPECT_EQ(ff_convert(0x8040, 1), 0) << "between codes";
}

TEST(GbkUnicode, ConversionsBothWays)
{
    // Each row is run in both directions, so the table holds only text that survives the round
    // trip.
    const struct {
        const char* what;
        std::string gbk;
        std::string uni;
    } cases[] = {
        {"中", "\xD6\xD0", units({0x4E2D})},
        {"ASCII", "Ab1", units({'A', 'b', '1'})},
        {"mixed", "a\xD6\xD0\xCE\xC4z", units({'a', 0x4E2D, 0x6587, 'z'})},
        {"e acute", "\xA8\xA6", units({0x00E9})},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbk_to_unicode(c.gbk), c.uni) << c.what;
        EXPECT_EQ(unicode_to_gbk(c.uni), c.gbk) << c.what;
    }
    // 0x80 0x41 is one code the page lacks; a lead byte at the end is dropped
    EXPECT_EQ(gbk_to_unicode("\x80\x41"), units({0}));
    EXPECT_EQ(gbk_to_unicode("a\xD6"), units({'a'}));
    // a unit the page lacks gives two zero bytes; an odd last byte is ignored
    EXPECT_EQ(unicode_to_gbk(units({0x0E01, 'x'})), std::string("\0\0x", 3));
    EXPECT_EQ(unicode_to_gbk(units({'x'}) + "\x41"), "x");
}

TEST(Utf8ToUnicode, CharactersUnitsAndTheClosingZero)
{
    // Broken input ends the conversion but keeps the characters before it, still closed with a
    // zero. The four-byte row encodes 0x1F600, of which 0xF600 remains.
    const struct {
        const char* what;
        std::string utf8;
        // Units converted, without the closing zero that uni includes.
        int count;
        std::string uni;  // units written, the closing zero included
    } cases[] = {
        {"ASCII", "ok", 2, units({'o', 'k', 0})},
        {"ya", "\xD0\xAF", 1, units({0x042F, 0})},
        {"e acute", "\xC3\xA9", 1, units({0x00E9, 0})},
        {"three bytes", "\xE4\xB8\xAD!", 2, units({0x4E2D, '!', 0})},
        {"four bytes keep the low 16 bits", "\xF0\x9F\x98\x80", 1, units({0xF600, 0})},
        {"stray continuation stops", "ab\x80z", 2, units({'a', 'b', 0})},
        {"missing continuation stops", "a\xE4\xB8z", 1, units({'a', 0})},
        {"0xFE is no lead byte", "a\xFE", 1, units({'a', 0})},
        {"empty", "", 0, units({0})},
    };
    for (const auto& c : cases) {
        char out[64];
        memset(out, 0x55, sizeof(out));
        EXPECT_EQ(utf8_to_unicode(c.utf8.c_str(), out, sizeof(out)), c.count) << c.what;
        EXPECT_EQ(std::string(out, c.uni.size()), c.uni) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(out[c.uni.size()]), 0x55) << c.what << ": nothing more written";
    }
}

TEST(Utf8ToUnicode, RoomForEveryUnitAndOneMore)
{
    // Four bytes more than the size passed below, so an overrun would show.
    char out[260];
    const std::string mid = "\xE4\xB8\xAD";
    memset(out, 0x55, sizeof(out));
    // 127 units and the closing zero take 128 x 2 = 256 bytes, an exact fit.
    ASSERT_EQ(utf8_to_unicode(repeat(mid, 127).c_str(), out, 256), 127);
    EXPECT_EQ(std::string(out + 252, 4), units({0x4E2D, 0}));
    EXPECT_EQ(static_cast<unsigned char>(out[256]), 0x55);

    memset(out, 0x55, sizeof(out));
    // 128 units and the zero would need 258 bytes. The text is refused whole: it is not cut, and
    // not even a closing zero is written, so the buffer is no valid text after a result of 0.
    EXPECT_EQ(utf8_to_unicode(repeat("a", 128).c_str(), out, 256), 0);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x55) << "nothing written";
}

TEST(UnicodeToUtf8, OneToThreeBytesAUnit)
{
    // One byte below 0x80, two below 0x800 and three from there on, up to the largest unit.
    EXPECT_EQ(unicode_to_utf8(units({'A', 0x00E9, 0x042F, 0x4E2D, 0xFFFF})),
              "A\xC3\xA9\xD0\xAF\xE4\xB8\xAD\xEF\xBF\xBF");
    // a surrogate pair becomes two three-byte sequences
    EXPECT_EQ(unicode_to_utf8(units({0xD83D, 0xDE00})), "\xED\xA0\xBD\xED\xB8\x80");
    // an uploaded GBK name back to UTF-8
    EXPECT_EQ(unicode_to_utf8(gbk_to_unicode("\xD6\xD0\xCE\xC4.dst")), "中文.dst");
}

TEST(TruncateUtf8, CutsAtCharactersWithAnEllipsis)
{
    const std::string ten = "一二三四五六七八九十";  // 10 characters of 3 bytes
    // max_chars counts characters, dest_size counts bytes including the terminator. "abc..." needs
    // 7; at 6 the ellipsis is dropped and the text fills the size instead, giving five letters
    // although three were asked for. That fill can split a character: at size 8 the seven bytes
    // are two characters and the first byte of the third.
    const struct {
        const char* what;
        std::string src;
        int max_chars;
        int dest_size;
        std::string out;
    } cases[] = {
        {"cut", ten, 6, 128, "一二三四五六..."},
        {"exactly all", ten, 10, 128, ten},
        {"more than all", ten, 20, 128, ten},
        {"ASCII", "abcdefghij", 3, 128, "abc..."},
        {"ellipsis just fits", "abcdefghij", 3, 7, "abc..."},
        {"no room for the ellipsis", "abcdefghij", 3, 6, "abcde"},
        {"whole text cut at the size", ten, 20, 8, "一二\xE4"},
        {"cut short character", "ab\xE4", 5, 128, "ab\xE4"},
        {"empty", "", 4, 128, ""},
    };
    for (const auto& c : cases) {
        char out[130];
        memset(out, 0x55, sizeof(out));
        truncate_utf8_string(c.src.c_str(), out, c.max_chars, c.dest_size);
        EXPECT_EQ(std::string(out), c.out) << c.what;
    }
    char one[1] = {'q'};
    // Size 1 has room for the terminator alone.
    truncate_utf8_string("abc", one, 2, 1);
    EXPECT_EQ(one[0], '\0');
    // A null source and a size of 0 are accepted; the test asks no more than that these calls
    // return.
    truncate_utf8_string(nullptr, one, 2, 1);
    truncate_utf8_string("abc", one, 2, 0);
}
