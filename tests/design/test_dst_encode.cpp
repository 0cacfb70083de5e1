// The DST writer: stitch words into DST records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "tests/design/dst_fixture.h"
#include "uilt/busy_hook.h"

using namespace dst_fixture;
using words = std::vector<uint16_t>;

namespace
{

// What one writer call gave: the bytes it wrote and how many words its start pointer moved
// forward.
struct encoded {
    std::string bytes;
    size_t consumed;
};

// Runs the writer on a private copy of the words, because the call takes a writable pointer and
// advances it. A negative result gives empty bytes, while consumed still tells how far the pointer
// got.
encoded encode(words w, size_t end_at = SIZE_MAX)
{
    // Room for a sequin code at its longest: 0xFF2F writes 15 records of 3 bytes, which is 45. The
    // 8 extra bytes keep the buffer from being empty when there are no words.
    std::vector<uint8_t> out(w.size() * 45 + 8);
    uint16_t* start = w.data();
    const uint16_t* end = w.data() + std::min(end_at, w.size());
    long n = DecodeToDstFile(&start, end, out.data());
    return {std::string((const char*)out.data(), n < 0 ? 0 : n), (size_t)(start - w.data())};
}

words decode(const std::string& file)
{
    // A fixed capacity of 1,048,576 words, cut down afterwards to the count returned. A refused
    // file comes back as an empty list.
    words out(1 << 20);
    long n = read_design_image(FILE_DST, (const uint8_t*)file.data(), (uint32_t)file.size(), out.data(),
                               (uint32_t)out.size());
    out.resize(n < 0 ? 0 : n);
    return out;
}

// Jumps, colour changes, sequin mode with runs longer than 15 drops, and
// every step value, over several blocks.
std::vector<stitch> mixed_design()
{
    // 41 and 67 share no factor with 243, so each axis takes all values from -121 to 121 within
    // 243 steps; x starts -121, -80, -39. The 900 steps repeat this more than three times, so the
    // entries overwritten below lose no value.
    std::vector<stitch> s;
    for (int i = 0; i < 900; i++) {
        const int x = (i * 41) % 243 - 121, y = (i * 67) % 243 - 121;
        kind k = kind::stitch;
        if (i % 13 == 5)
            k = kind::jump;
        // Set after the jump so that the colour change wins where both match, as at i = 395 (395 %
        // 13 = 5, 395 % 97 = 7). This gives ten colour changes, none of them among the overwritten
        // entries 160 to 182.
        if (i % 97 == 7)
            k = kind::color;
        s.push_back({k, x, y});
    }
    // sequin mode over the edge of blocks 1 and 2, with 1 + 19 drops
    s[160] = {kind::sequin, 0, 0};
    // The first drop carries a move and the 19 after it have none, so the run of 20 is too long
    // for one sequin code.
    s[161] = {kind::jump, 4, -4};
    for (int i = 162; i < 181; i++)
        s[i] = {kind::jump, 0, 0};
    s[181] = {kind::jump, 2, 2};
    s[182] = {kind::sequin, 1, 0};
    return s;
}

}  // namespace

TEST(DstEncode, DstToWordsToDstGivesIdenticalRecords)
{
    for (bool tail : {true, false}) {
        const std::string file = dst_file(mixed_design(), {true, tail});
        const words w = decode(file);
        ASSERT_FALSE(w.empty());
        const encoded e = encode(w);
        std::string records = file.substr(512);
        // The writer ends its output with 0x1A even when the source file had none, so the expected
        // bytes need it added.
        if (!tail)
            records += '\x1A';
        EXPECT_EQ(e.bytes, records);
        EXPECT_EQ(e.consumed, w.size());
        EXPECT_EQ(e.bytes.substr(e.bytes.size() - 4), std::string("\x00\x00\xF3\x1A", 4));
    }
}

TEST(DstEncode, EveryStepValueOnEachAxis)
{
    for (int v = -ST_MAX_STEP; v <= ST_MAX_STEP; v++) {
        const encoded ex = encode({st_move(v, 0), ST_END});
        // Compares the first 3-byte record and leaves out the end record that follows it.
        ASSERT_EQ(ex.bytes.substr(0, 3), dst_record(kind::stitch, v, 0)) << v;
        const encoded ey = encode({ST_JUMP, st_move(0, v), ST_END});
        ASSERT_EQ(ey.bytes.substr(0, 3), dst_record(kind::jump, 0, v)) << v;
    }
}

TEST(DstEncode, CodesSetTheRecordKind)
{
    struct row {
        const char* name;
        words w;
        std::string expect;
    };
    // The length is given because the literal starts with zero bytes, which would otherwise end
    // the string at once.
    const std::string end = std::string("\x00\x00\xF3\x1A", 4);
    const std::string zero_jump = std::string("\x00\x00\x83", 3);
    // In the sequin rows the low digit of the code is the number of jump records: 0xFF23 puts the
    // move (5, 0) in the first and leaves two empty. An unknown code is dropped but its move is
    // still written, and a component of 127 becomes 0 while the other one is kept.
    const row rows[] = {
        {"stitch", {st_move(3, -2), ST_END}, dst_record(kind::stitch, 3, -2) + end},
        {"jump", {ST_JUMP, st_move(-40, 7), ST_END}, dst_record(kind::jump, -40, 7) + end},
        {"colour change", {ST_COLOR, 0, ST_END}, dst_record(kind::color, 0, 0) + end},
        {"sequin mode", {ST_SEQUIN_MODE, st_move(1, 1), ST_END}, dst_record(kind::sequin, 1, 1) + end},
        {"three sequins",
         {0xFF23, 0x0005, ST_END},
         dst_record(kind::jump, 5, 0) + zero_jump + zero_jump + end},
        {"one sequin", {0xFF21, 0x0005, ST_END}, dst_record(kind::jump, 5, 0) + end},
        {"unknown code", {0xFF44, st_move(2, 2), ST_END}, dst_record(kind::stitch, 2, 2) + end},
        {"component out of range", {st_move(127, 3), ST_END}, dst_record(kind::stitch, 0, 3) + end},
        {"end only", {ST_END}, end},
    };
    for (const row& r : rows)
        EXPECT_EQ(encode(r.w).bytes, r.expect) << r.name;
}

TEST(DstEncode, StopsAtTheEndOfTheWordsGiven)
{
    // no end word: every move up to end, nothing more
    encoded e = encode({st_move(1, 0), st_move(2, 0), st_move(3, 0)}, 2);
    // Running into end writes no end record, so the output of several calls can be joined.
    EXPECT_EQ(e.bytes, dst_record(kind::stitch, 1, 0) + dst_record(kind::stitch, 2, 0));
    EXPECT_EQ(e.consumed, 2u);
    // the drops of a sequin code just before end are still written
    e = encode({0xFF23, 0x0005, st_move(9, 9)}, 2);
    EXPECT_EQ(e.bytes, dst_record(kind::jump, 5, 0) + std::string("\x00\x00\x83\x00\x00\x83", 6));
    EXPECT_EQ(e.consumed, 2u);
    // a code whose move lies past end is left for the next call
    e = encode({st_move(1, 0), ST_JUMP, st_move(4, 0)}, 2);
    EXPECT_EQ(e.bytes, dst_record(kind::stitch, 1, 0));
    // The start pointer stays on the jump code, so a later call sees the code together with its
    // move.
    EXPECT_EQ(e.consumed, 1u);
    // words after the end word are not read
    e = encode({ST_END, st_move(1, 0)});
    EXPECT_EQ(e.consumed, 1u);
    EXPECT_EQ(e.bytes.size(), 4u);
}

TEST(DstEncode, BoundedOutputIsNeverOverrun)
{
    const words w = {0xFF2F, 0x0005, st_move(1, 1), ST_END};
    // 15 drops, one stitch and the 4-byte end make 52 bytes. The sizes below fall short within the
    // first record, right after it, inside the drops and on the last byte.
    const size_t need = 15 * 3 + 3 + 4;
    for (size_t size : {size_t(1), size_t(3), size_t(44), need - 1}) {
        std::vector<uint8_t> out(size);
        words copy = w;
        uint16_t* start = copy.data();
        EXPECT_EQ(DecodeToDstFile(&start, copy.data() + copy.size(), out.data(), size), -1) << size;
    }
    std::vector<uint8_t> out(need);
    words copy = w;
    uint16_t* start = copy.data();
    EXPECT_EQ(DecodeToDstFile(&start, copy.data() + copy.size(), out.data(), need), (long)need);
}

TEST(DstEncode, AnimatesOncePerRecord)
{
    // Static, so that the lambda can count without a capture and still convert to a plain function
    // pointer.
    static int calls;
    calls = 0;
    g_p_pop_gif_repaint = [] { calls++; };
    encode({0xFF23, 0x0005, st_move(1, 0), ST_END});
    g_p_pop_gif_repaint = nullptr;
    // Three drops, one stitch and the end record.
    EXPECT_EQ(calls, 5);
}

TEST(DstEncode, HeaderAndRecordsReadBack)
{
    const words w = decode(dst_file(mixed_design()));
    _FLOWER_INFO info = {};
    info.st = 901;
    info.co = 10;
    // One extent must be above zero, because the header check refuses a design without any.
    info.xp = 1;
    uint8_t h[512];
    // The writer leaves some positions untouched, so the caller has to blank the buffer first.
    memset(h, ' ', sizeof(h));
    SetDstDsbHeader(&info, h);
    const std::string file = std::string((const char*)h, 512) + encode(w).bytes;
    EXPECT_EQ(decode(file), w);
}
