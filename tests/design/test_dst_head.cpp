// The design-file header: check, summary, writer, and the file suffix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "design/qv_embdecode.h"
#include "tests/design/dst_fixture.h"
#include "uilt/busy_hook.h"

using dst_fixture::header;
using dst_fixture::header_fields;

namespace
{

// In order: stitches, colours, +X, -X, +Y, -Y, then the end point. The digit counts differ to show
// the alignment, and 99999 fills its five-character field completely.
const header_fields s_fields = {1234, 7, 500, 41, 1203, 99999, -25, 310};

// No length is passed, so the string must hold a whole header.
int judge(const std::string& h, _FLOWER_INFO* info)
{
    return JudgeDstDsbHead((const uint8_t*)h.data(), info);
}

// Blanks the buffer before the call, since the writer skips the positions in front of a number.
std::string written(const _FLOWER_INFO& info)
{
    uint8_t h[512];
    memset(h, ' ', sizeof(h));
    SetDstDsbHeader(&info, h);
    return std::string((const char*)h, sizeof(h));
}

// Shared by the whole file, so a test has to set it to 0 before it installs the hook.
int s_repaints = 0;
void count_repaint()
{
    s_repaints++;
}

}  // namespace

TEST(DstHead, APublishedHeaderReadsIntoTheSummary)
{
    _FLOWER_INFO info;
    // Filled with a non-zero pattern so that the zero end point checked below proves the call
    // cleared those fields.
    memset(&info, 0x55, sizeof(info));
    ASSERT_EQ(judge(header(s_fields), &info), 1);
    EXPECT_EQ(info.st, 1234);
    EXPECT_EQ(info.co, 7);
    EXPECT_EQ(info.xp, 500);
    EXPECT_EQ(info.xn, 41);
    EXPECT_EQ(info.yp, 1203);
    EXPECT_EQ(info.yn, 99999);
    // the end point is not read
    EXPECT_EQ(info.lastx, 0);
    EXPECT_EQ(info.lasty, 0);
}

TEST(DstHead, EachLabelAndExtentPositionIsChecked)
{
    // Each label is two characters and a colon, so three bytes are spoiled one at a time.
    const int labels[] = {0, 20, 31, 38, 47, 56, 65, 74, 84, 94, 104, 114};
    for (int off : labels) {
        for (int i = 0; i < 3; i++) {
            std::string h = header(s_fields);
            h[off + i] = '?';
            _FLOWER_INFO info;
            EXPECT_EQ(judge(h, &info), -1) << "label at " << off << " byte " << i;
        }
    }
    // The five digits of an extent start three bytes after its label: +X has its label at 38 and
    // its digits at 41 to 45.
    for (int first : {41, 50, 59, 68}) {
        for (int i = first; i < first + 5; i++) {
            std::string h = header(s_fields);
            h[i] = 'x';
            _FLOWER_INFO info;
            EXPECT_EQ(judge(h, &info), -1) << "extent byte " << i;
        }
    }
    // the label text, the end point and the rest are not checked
    std::string h = header(s_fields);
    // These three bytes lie in the text after LA, in the AX number and in the filler behind the
    // fields.
    h[5] = '\0';
    h[80] = 'q';
    h[300] = '\xFF';
    _FLOWER_INFO info;
    EXPECT_EQ(judge(h, &info), 1);
}

TEST(DstHead, BlanksInsideANumberAreSkipped)
{
    std::string h = header(s_fields);
    // The digits on both sides of a blank join into one number: "  1 2" reads as 12, and "0 0 0 9"
    // as 9.
    memcpy(&h[41], "  1 2", 5);
    memcpy(&h[23], "0 0 0 9", 7);
    _FLOWER_INFO info;
    ASSERT_EQ(judge(h, &info), 1);
    EXPECT_EQ(info.xp, 12);
    EXPECT_EQ(info.st, 9);
}

TEST(DstHead, NoStitchesOrNoExtentIsRefused)
{
    struct row {
        const char* name;
        header_fields f;
        int expect;
    };
    // One non-zero extent out of four is enough. An end point of (3, 3) does not make up for
    // missing extents, and a colour count of 0 is accepted.
    const row rows[] = {
        {"no stitches", {0, 1, 10, 10, 10, 10, 0, 0}, -1},
        {"no extent", {50, 1, 0, 0, 0, 0, 3, 3}, -1},
        {"only -Y", {50, 1, 0, 0, 0, 1, 0, 0}, 1},
        {"only +X", {50, 0, 1, 0, 0, 0, 0, 0}, 1},
    };
    for (const row& r : rows) {
        _FLOWER_INFO info;
        EXPECT_EQ(judge(header(r.f), &info), r.expect) << r.name;
    }
}

TEST(DstHead, WriterMatchesThePublishedLayout)
{
    _FLOWER_INFO info = {};
    info.st = s_fields.st;
    info.co = (int16_t)s_fields.co;
    info.xp = s_fields.xp;
    info.xn = s_fields.xn;
    info.yp = s_fields.yp;
    info.yn = s_fields.yn;
    info.lastx = s_fields.ax;
    info.lasty = s_fields.ay;
    const std::string h = written(info);
    // Compares all 512 bytes with the fixture's header; the checks after it pin single positions
    // independently of the fixture.
    EXPECT_EQ(h, header(s_fields));
    // last digits of ST, CO, +X, -X, +Y, -Y
    EXPECT_EQ(h.substr(26, 4), "1234");
    EXPECT_EQ(h[36], '7');
    EXPECT_EQ(h.substr(43, 3), "500");
    EXPECT_EQ(h.substr(53, 2), "41");
    EXPECT_EQ(h.substr(60, 4), "1203");
    EXPECT_EQ(h.substr(68, 5), "99999");
    // lastx -25
    EXPECT_EQ(h[77], '-');
    EXPECT_EQ(h.substr(78, 3), "   ");
    EXPECT_EQ(h.substr(81, 2), "25");
    EXPECT_EQ(h[124], '\x1A');
    EXPECT_EQ(h.substr(125), std::string(387, ' '));

    _FLOWER_INFO back;
    ASSERT_EQ(JudgeDstDsbHead((const uint8_t*)h.data(), &back), 1);
    EXPECT_EQ(back.st, info.st);
    EXPECT_EQ(back.yn, info.yn);
}

TEST(DstHead, WriterZeroAndTooWideNumbers)
{
    _FLOWER_INFO info = {};
    // One digit more than each field holds: eight for the seven of ST, six for the five of +X, and
    // seven for the five of AY.
    info.st = 12345678;
    info.xp = 100000;
    info.lastx = 0;
    info.lasty = -1000000;
    const std::string h = written(info);
    // Zero takes a plus sign and still writes one digit.
    EXPECT_EQ(h[77], '+');
    EXPECT_EQ(h.substr(78, 5), "    0");
    // the field's largest number; the CR after each field stays
    EXPECT_EQ(h.substr(20, 11), "ST:9999999\r");
    EXPECT_EQ(h.substr(38, 9), "+X:99999\r");
    EXPECT_EQ(h.substr(84, 10), "AY:-99999\r");
    EXPECT_EQ(h.substr(31, 7), "CO:  0\r");
}

TEST(DstHead, WriterKeepsTheUnwrittenPositions)
{
    uint8_t h[512];
    // A fill other than blank shows which bytes the writer leaves alone.
    memset(h, '#', sizeof(h));
    _FLOWER_INFO info = {};
    info.st = 5;
    info.xp = 3;
    SetDstDsbHeader(&info, h);
    const std::string s((const char*)h, sizeof(h));
    // MX and MY get a sign and a final 0, and the four places between keep the caller's bytes.
    EXPECT_EQ(s.substr(94, 10), "MX:+####0\r");
    EXPECT_EQ(s.substr(104, 10), "MY:+####0\r");
    EXPECT_EQ(s.substr(114, 11), "PD:******\r\x1A");
    // The design name is different: its 16 places are blanked by the writer itself.
    EXPECT_EQ(s.substr(0, 20), "LA:                \r");
    EXPECT_EQ(s.substr(20, 11), "ST:######5\r");
    EXPECT_EQ(s[125], '#');
}

TEST(DstHead, WriterAnimatesOncePerDigit)
{
    _FLOWER_INFO info = {};
    info.st = 123;     // 3 digits
    info.co = 4;       // 1
    info.xp = 4567;    // 4, the other extents 1 each
    info.lastx = -25;  // 2, lasty 1
    s_repaints = 0;
    g_p_pop_gif_repaint = count_repaint;
    written(info);
    g_p_pop_gif_repaint = nullptr;
    // 14 in total. A zero counts as one digit, while the minus sign of -25 and the fixed zeros of
    // MX and MY add nothing.
    EXPECT_EQ(s_repaints, 3 + 1 + 4 + 3 + 2 + 1);
}

TEST(FileSuffix, LastFourCharactersUpperCased)
{
    // No dot is needed: "name_dst" gives "_DST". A name shorter than four characters gives an
    // empty suffix.
    struct row {
        const char* name;
        const char* suffix;
    };
    // clang-format off
    const row rows[] = {
        {"rose.dst",      ".DST"},
        {"ROSE.Dsb",      ".DSB"},
        {"photo.qvp",     ".QVP"},
        {"a.b1z",         ".B1Z"},
        {".dst",          ".DST"},
        {"name_dst",      "_DST"},
        {"花.dst",        ".DST"},
        {"abc",           ""},
        {"",              ""},
    };
    // clang-format on
    for (const row& r : rows) {
        // Four characters and the terminator. Starting with no zero byte makes a missing
        // terminator show up.
        char suffix[5] = {'x', 'x', 'x', 'x', 'x'};
        GetFileSuffix(r.name, suffix);
        EXPECT_STREQ(suffix, r.suffix) << r.name;
    }
}
