// Reading DST, DSB and maker-format files into stitch words.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;
using words = std::vector<uint16_t>;

namespace
{

// The whole file decoded; empty when refused.
words decode(const std::string& file, int type = FILE_DST, uint32_t cap = 1 << 20)
{
    // The buffer has exactly cap words, so cap is both the room told to the reader and the real
    // end of the memory.
    words out(cap);
    long n = read_design_image(type, (const uint8_t*)file.data(), (uint32_t)file.size(), out.data(), cap);
    // A refused file and one that does not fit both come back empty. That cannot be mistaken for a
    // decoded design, because even an empty design yields its end word.
    if (n < 0)
        return {};
    out.resize(n);
    return out;
}

// Words of a design without sequin mode or consecutive colour changes.
words plain_words(const std::vector<stitch>& stitches)
{
    // This builds the expected words without the decoder. A jump or colour change becomes a code
    // word followed by its move, while a stitch is the move alone, so a design takes one word per
    // record, one more per jump or colour change, and one for the end.
    words w;
    for (const stitch& s : stitches) {
        if (s.k == kind::jump)
            w.push_back(ST_JUMP);
        if (s.k == kind::color)
            w.push_back(ST_COLOR);
        w.push_back(st_move(s.x, s.y));
    }
    w.push_back(ST_END);
    return w;
}

// 700 records over six blocks: every step value, jumps and colour changes on
// the records that straddle block edges (170, 341, 682) and around them.
std::vector<stitch> long_design()
{
    std::vector<stitch> s;
    // 37 and 53 share no factor with 243, so both coordinates run through the whole range
    // -121..121 within the first 243 records. Record 0 is (-121, -121).
    for (int i = 0; i < 700; i++)
        s.push_back({kind::stitch, (i * 37) % 243 - 121, (i * 53) % 243 - 121});
    // With a 512-byte header and 3-byte records, record 170 covers body bytes 510 to 512 and so
    // has two bytes in one block and one in the next. Record 341 covers 1023 to 1025 and splits
    // the other way, one byte and then two.
    for (int i : {0, 169, 170, 341, 511, 512, 600})
        s[i].k = kind::jump;
    for (int i : {171, 342, 513, 682})
        s[i].k = kind::color;
    return s;
}

}  // namespace

TEST(DstDecode, RecordBitsWeighAsTheTableGives)
{
    struct row {
        int byte, bit, x, y;
    };
    // clang-format off
    const row rows[] = {
        {0, 0,   1,   0}, {0, 1,  -1,   0}, {0, 2,   9,   0}, {0, 3,  -9,   0},
        {0, 4,   0,  -9}, {0, 5,   0,   9}, {0, 6,   0,  -1}, {0, 7,   0,   1},
        {1, 0,   3,   0}, {1, 1,  -3,   0}, {1, 2,  27,   0}, {1, 3, -27,   0},
        {1, 4,   0, -27}, {1, 5,   0,  27}, {1, 6,   0,  -3}, {1, 7,   0,   3},
        {2, 2,  81,   0}, {2, 3, -81,   0}, {2, 4,   0, -81}, {2, 5,   0,  81},
        {2, 6,   0,   0}, {2, 7,   0,   0},
    };
    // clang-format on
    for (const row& r : rows) {
        // The two low bits of the third byte are set from the start, as in an ordinary stitch
        // record, which is why the table has no rows for them. Bits 6 and 7 of that byte are
        // listed with a zero move because they mark the record's kind, not a distance.
        uint8_t rec[3] = {0, 0, 0x03};
        rec[r.byte] |= (uint8_t)(1 << r.bit);
        // 99 is no result in the table, so an output that DstDecode leaves unwritten fails the
        // comparison.
        int16_t x = 99, y = 99;
        DstDecode(rec, &x, &y);
        EXPECT_EQ(x, r.x) << "byte " << r.byte << " bit " << r.bit;
        EXPECT_EQ(y, r.y) << "byte " << r.byte << " bit " << r.bit;
    }
    // These bytes set the positive bits of both axes together: 1 + 9 + 3 + 27 + 81 = 121, the
    // largest move one record can hold.
    const uint8_t all_plus[3] = {0xA5, 0xA5, 0x27};
    int16_t x, y;
    DstDecode(all_plus, &x, &y);
    EXPECT_EQ(x, 121);
    EXPECT_EQ(y, 121);
}

TEST(DstDecode, LongDesignDecodesExactlyAcrossBlockEdges)
{
    const std::vector<stitch> s = long_design();
    const words expect = plain_words(s);
    // The same words must come out with or without the closing byte, and FILE_QVP must read this
    // body just as FILE_DST does. The size check makes sure the design really crosses several
    // block edges.
    for (bool tail : {true, false}) {
        const std::string file = dst_file(s, {true, tail});
        ASSERT_GT(file.size(), 4u * 512u);
        EXPECT_EQ(decode(file, FILE_DST), expect) << "trailing 0x1A " << tail;
        EXPECT_EQ(decode(file, FILE_QVP), expect) << "trailing 0x1A " << tail;
    }
}

TEST(DstDecode, BlockByBlockWithTheCallersBuffer)
{
    const std::string file = dst_file(long_design());
    // CopyToMemory moves cur forward by the words it writes, so one pointer has to be passed
    // through the whole run. The room is counted in blocks, eight here for a file of six.
    words out(COPY_BLOCK_MAX_WORDS * 8);
    uint16_t* cur = out.data();
    int rc = 1;
    uint32_t n = 0;
    for (; rc == 1; n++) {
        // The buffer is cleared for each block, so the last, partly filled one has zeros after the
        // file's bytes instead of leftovers from the block before.
        uint8_t block[DST_BLOCK_BUFFER_SIZE] = {};
        size_t off = (size_t)n * 512;
        if (off < file.size())
            memcpy(block, file.data() + off, std::min<size_t>(512, file.size() - off));
        // Blocks go in order from number 0, the header, because a record cut by a block edge is
        // finished by the following call. The result 1 asks for another block and 0 means the
        // design has ended.
        rc = CopyToMemory(FILE_DST, &cur, block, n, (uint32_t)file.size());
    }
    EXPECT_EQ(rc, 0);
    // 512 header bytes, 700 records of 3 bytes, the end record and 0x1A make 2616 bytes, which is
    // five full blocks and part of a sixth.
    EXPECT_EQ(n, 6u);
    out.resize(cur - out.data());
    EXPECT_EQ(out, plain_words(long_design()));
}

TEST(DstDecode, EndRecordAloneGivesTheEndWord)
{
    // A design without moves is valid and decodes to its end word alone, not to a refusal.
    std::string file = header({1, 0, 10, 0, 0, 0, 0, 0}) + dst_end_record;
    EXPECT_EQ(decode(file), words{0xFF08});
    file += "\x1A";
    EXPECT_EQ(decode(file), words{0xFF08});
    // records after the end record do not belong to the design
    file = header({1, 0, 10, 0, 0, 0, 0, 0}) + dst_end_record + dst_record(kind::stitch, 1, 1);
    EXPECT_EQ(decode(file), words{0xFF08});
}

TEST(DstDecode, TheLastRealRecordIsKeptHoweverTheFileEnds)
{
    // record 200 lies in block 2 (records 170..340), where the file-size
    // rule once ended the design one record early
    for (int n : {150, 201, 341, 400}) {
        // The lengths put the last record in different places. With 341 records and only the 0x1A
        // after them, the body is 1024 bytes and the file stops exactly on a block edge, so the
        // end must be found from the size with no further block to read.
        std::vector<stitch> s;
        for (int i = 0; i < n; i++)
            s.push_back({kind::stitch, i % 5, 1});
        const words expect = plain_words(s);
        EXPECT_EQ(decode(dst_file(s, {true, true})), expect) << n << " with end and 0x1A";
        EXPECT_EQ(decode(dst_file(s, {true, false})), expect) << n << " with end, no 0x1A";
        EXPECT_EQ(decode(dst_file(s, {false, true})), expect) << n << " no end, 0x1A";
        EXPECT_EQ(decode(dst_file(s, {false, false})), expect) << n << " no end, no 0x1A";
        // one or two bytes of a cut record are not a record
        EXPECT_EQ(decode(dst_file(s, {false, false}) + "\x01\x02"), expect) << n << " cut record";
    }
}

TEST(DstDecode, SequinModeAndSequinRuns)
{
    // A sequin record switches the mode: the first turns it on, the next turns it off. While it is
    // on, jumps are read as sequin drops.
    auto seq_on = stitch{kind::sequin, 0, 0};
    auto zero_jump = stitch{kind::jump, 0, 0};
    struct row {
        const char* name;
        std::vector<stitch> s;
        words expect;
    };
    // The moving jump is the first drop and the fourteen zero jumps add to it, giving 15 = 0xF in
    // the low digit of 0xFF2F, the most one code word counts.
    std::vector<stitch> fifteen = {seq_on, {kind::jump, 5, 0}};
    for (int i = 0; i < 14; i++)
        fifteen.push_back(zero_jump);
    // One drop more no longer fits in that digit, so a second run starts with 0xFF21 and a zero
    // move of its own.
    std::vector<stitch> sixteen = fifteen;
    sixteen.push_back(zero_jump);
    // In a move word the low byte is x and the high byte is y, each with 0x80 as its sign, so (-3,
    // 2) is 0x0283. In a row of colour changes the second keeps only its move and loses its code,
    // and the third gets a code again.
    const row rows[] = {
        {"three drops in place",
         {seq_on, {kind::jump, 5, 0}, zero_jump, zero_jump},
         {0xFF06, 0x0000, 0xFF23, 0x0005, 0xFF08}},
        {"fifteen drops", fifteen, {0xFF06, 0x0000, 0xFF2F, 0x0005, 0xFF08}},
        {"sixteenth opens a run", sixteen, {0xFF06, 0x0000, 0xFF2F, 0x0005, 0xFF21, 0x0000, 0xFF08}},
        {"a moving jump opens a run",
         {seq_on, {kind::jump, 5, 0}, {kind::jump, -3, 2}},
         {0xFF06, 0x0000, 0xFF21, 0x0005, 0xFF21, 0x0283, 0xFF08}},
        {"first zero jump opens a run",
         {seq_on, zero_jump, zero_jump},
         {0xFF06, 0x0000, 0xFF22, 0x0000, 0xFF08}},
        {"a stitch closes the run",
         {seq_on, {kind::jump, 5, 0}, {kind::stitch, 1, 1}, zero_jump},
         {0xFF06, 0x0000, 0xFF21, 0x0005, 0x0101, 0xFF21, 0x0000, 0xFF08}},
        {"a colour change closes the run",
         {seq_on, {kind::jump, 5, 0}, {kind::color, 0, 0}, zero_jump},
         {0xFF06, 0x0000, 0xFF21, 0x0005, 0xFF02, 0x0000, 0xFF21, 0x0000, 0xFF08}},
        {"sequin mode off: plain jumps",
         {seq_on, {kind::jump, 3, 0}, {kind::sequin, 0, 0}, zero_jump},
         {0xFF06, 0x0000, 0xFF21, 0x0003, 0xFF06, 0x0000, 0xFF01, 0x0000, 0xFF08}},
        {"two colour changes in a row",
         {{kind::color, 0, 0}, {kind::color, 1, 0}},
         {0xFF02, 0x0000, 0x0001, 0xFF08}},
        {"three colour changes in a row",
         {{kind::color, 0, 0}, {kind::color, 1, 0}, {kind::color, 2, 0}},
         {0xFF02, 0x0000, 0x0001, 0xFF02, 0x0002, 0xFF08}},
    };
    for (const row& r : rows)
        EXPECT_EQ(decode(dst_file(r.s)), r.expect) << r.name;
}

TEST(DstDecode, StateCarriesAcrossBlockEdges)
{
    // a sequin run over the edge of blocks 1 and 2 (record 170 straddles),
    // and two colour changes over the edge of blocks 2 and 3 (record 341)
    std::vector<stitch> s(400, stitch{kind::stitch, 1, 0});
    // The drop at 168 and the four zero jumps at 169 to 172 must end up as the single word 0xFF25,
    // although the last of them are read from the next block. The sequin record at 173 then turns
    // the mode off, so what follows is plain again.
    s[167] = {kind::sequin, 0, 0};
    s[168] = {kind::jump, 7, 0};
    for (int i = 169; i <= 172; i++)
        s[i] = {kind::jump, 0, 0};
    s[173] = {kind::sequin, 0, 0};
    s[340] = {kind::color, 0, 0};
    // This change follows directly on the one at 340, so only its move 0x0200 is expected. If the
    // decoder forgot the previous record at the block edge, a second 0xFF02 would appear here.
    s[341] = {kind::color, 0, 2};
    words expect(167, 0x0001);
    for (uint16_t w : {0xFF06, 0x0000, 0xFF25, 0x0007, 0xFF06, 0x0000})
        expect.push_back(w);
    expect.insert(expect.end(), 340 - 174, 0x0001);
    for (uint16_t w : {0xFF02, 0x0000, 0x0200})
        expect.push_back(w);
    expect.insert(expect.end(), 400 - 342, 0x0001);
    expect.push_back(ST_END);
    EXPECT_EQ(decode(dst_file(s)), expect);
}

TEST(DstDecode, ANewFileStartsWithFreshState)
{
    // the first file ends in sequin mode right after a colour change
    EXPECT_FALSE(decode(dst_file({{kind::sequin, 0, 0}, {kind::color, 0, 0}})).empty());
    // State left over from the first file would show twice: the colour change would lose its
    // 0xFF02 as the second in a row, and the jump would become the drop 0xFF21 instead of 0xFF01.
    EXPECT_EQ(decode(dst_file({{kind::color, 0, 0}, {kind::jump, 0, 0}})),
              (words{0xFF02, 0x0000, 0xFF01, 0x0000, 0xFF08}));
}

TEST(DsbDecode, RecordsIntoWords)
{
    struct row {
        const char* name;
        std::vector<dsb_record> r;
        words expect;
    };
    // A DSB record is control, y, x. The high digit of the control gives the signs and the low
    // digit the kind. A move that is too long sheds steps of 60 as jumps, and the remainder
    // carries the record's own kind: 200 becomes 60, 60 and 80. An axis that needs no split moves
    // wholly in the last piece.
    const row rows[] = {
        {"stitch, both positive", {{0x80, 5, 3}}, {0x0503, 0xFF08}},
        {"x negative", {{0xA0, 5, 3}}, {0x0583, 0xFF08}},
        {"y negative", {{0xC0, 5, 3}}, {0x8503, 0xFF08}},
        {"both negative", {{0xE0, 5, 3}}, {0x8583, 0xFF08}},
        {"other high nibble is positive", {{0x50, 5, 3}}, {0x0503, 0xFF08}},
        {"jump", {{0x81, 0, 4}}, {0xFF01, 0x0004, 0xFF08}},
        {"ignored record", {{0x87, 9, 9}, {0x80, 1, 1}}, {0x0101, 0xFF08}},
        {"colour change", {{0x82, 0, 0}}, {0xFF02, 0x0000, 0xFF08}},
        {"colour change, any other kind", {{0x8C, 0, 1}}, {0xFF02, 0x0001, 0xFF08}},
        {"long jump split", {{0xC1, 130, 20}}, {0xFF01, 0xBC00, 0xFF01, 0xC614, 0xFF08}},
        {"long stitch split", {{0x80, 0, 130}}, {0xFF01, 0x003C, 0x0046, 0xFF08}},
        {"long colour change split", {{0xA2, 0, 150}}, {0xFF01, 0x00BC, 0xFF02, 0x00DA, 0xFF08}},
        {"split twice", {{0x80, 200, 0}}, {0xFF01, 0x3C00, 0xFF01, 0x3C00, 0x5000, 0xFF08}},
        {"0xF8 ends", {{0x80, 1, 0}, {0xF8, 0, 0}, {0x80, 2, 0}}, {0x0100, 0xFF08}},
    };
    for (const row& r : rows)
        EXPECT_EQ(decode(dsb_file(r.r), FILE_DSB), r.expect) << r.name;
}

TEST(DsbDecode, NoComponentExceedsTheLargestStep)
{
    for (int c : {0x80, 0x81, 0x82, 0xE0, 0xE1}) {
        // The values lie around the points where one more piece is needed: 181 - 60 is 121, but
        // 182 - 60 is 122. As x gets 255 - m, 122 also gives 133 on the other axis, so both are
        // split at once.
        for (int m : {121, 122, 181, 182, 200, 241, 255}) {
            const words w = decode(dsb_file({{(uint8_t)c, (uint8_t)m, (uint8_t)(255 - m)}}), FILE_DSB);
            ASSERT_FALSE(w.empty());
            int sx = 0, sy = 0;
            for (uint16_t v : w) {
                if (st_is_code(v))
                    continue;
                int16_t xy[2];
                GetXYFromData(v, xy);
                EXPECT_LE(abs(xy[0]), ST_MAX_STEP);
                EXPECT_LE(abs(xy[1]), ST_MAX_STEP);
                sx += xy[0];
                sy += xy[1];
            }
            // Splitting may change the number of words but not the distance, so the pieces must
            // add up to the record's full move on both axes.
            EXPECT_EQ(abs(sx), 255 - m) << "control " << c << " magnitude " << m;
            EXPECT_EQ(abs(sy), m) << "control " << c << " magnitude " << m;
        }
    }
}

TEST(DsbDecode, ThumbnailRecordDecoder)
{
    // DsbDecode takes one record by itself and applies the signs without splitting. A control of
    // 0x00 or the end mark 0xF8 gives a zero move, which still has to overwrite the 99s.
    struct row {
        uint8_t c, dy, dx;
        int x, y;
    };
    // clang-format off
    const row rows[] = {
        {0x80, 7, 3,  3,  7},
        {0xA1, 7, 3, -3,  7},
        {0xC2, 7, 3,  3, -7},
        {0xE0, 7, 3, -3, -7},
        {0x00, 7, 3,  0,  0},
        {0xF8, 7, 3,  0,  0},
    };
    // clang-format on
    for (const row& r : rows) {
        const uint8_t rec[3] = {r.c, r.dy, r.dx};
        int16_t x = 99, y = 99;
        DsbDecode(rec, &x, &y);
        EXPECT_EQ(x, r.x) << std::hex << (int)r.c;
        EXPECT_EQ(y, r.y) << std::hex << (int)r.c;
    }
}

TEST(DesignRead, MalformedFilesAreRefused)
{
    const std::string good = dst_file({{kind::stitch, 1, 1}});
    std::string bad_label = good;
    // Offset 20 is the first letter of the second header label, right after the 20-byte name
    // field. Offset 43 below falls among the digits of the first extent.
    bad_label[20] = 'X';
    std::string bad_extent = good;
    bad_extent[43] = 'k';
    struct row {
        const char* name;
        std::string file;
        int type;
    };
    const row rows[] = {
        {"empty", "", FILE_DST},
        {"one byte", "L", FILE_DST},
        {"header cut", good.substr(0, 511), FILE_DST},
        {"bad label", bad_label, FILE_DST},
        {"bad extent", bad_extent, FILE_DSB},
        {"garbage", std::string(2000, '\xA5'), FILE_QVP},
        {"unknown type", good, 3},
        {"negative type", good, -1},
    };
    for (const row& r : rows) {
        // The filler shows that a refusal comes before anything is written, so a caller's buffer
        // keeps its contents.
        words out(64, 0xABCD);
        EXPECT_EQ(
            read_design_image(r.type, (const uint8_t*)r.file.data(), (uint32_t)r.file.size(), out.data(), 64),
            -1)
            << r.name;
        EXPECT_EQ(out, words(64, 0xABCD)) << r.name;
    }
    uint8_t block[DST_BLOCK_BUFFER_SIZE] = {};
    uint16_t w = 0xABCD;
    uint16_t* cur = &w;
    // The block decoder checks the type for itself, and on failure the caller's write pointer must
    // stay where it was.
    EXPECT_EQ(CopyToMemory(5, &cur, block, 1, 2000), -1);
    EXPECT_EQ(cur, &w);
}

TEST(DesignRead, ADesignLargerThanTheRoomIsRefusedInBounds)
{
    const std::string file = dst_file(long_design());
    const size_t need = plain_words(long_design()).size();
    // A lack of room returns -2, unlike the -1 of a malformed file. The design needs 712 words:
    // 700 moves, 7 jump codes, 4 colour codes and the end, so need - 1 lacks room for just the end
    // word.
    for (size_t cap : {size_t(0), size_t(1), size_t(100), need - 1}) {
        // exactly cap words: any write past them is caught by the sanitizer
        std::vector<uint16_t> out(cap + 1);
        EXPECT_EQ(read_design_image(FILE_DST, (const uint8_t*)file.data(), (uint32_t)file.size(), out.data(),
                                    (uint32_t)cap),
                  -2)
            << cap;
        // The vector has one element beyond the cap given to the reader, and a nonzero word
        // written there shows up here.
        EXPECT_EQ(out[cap], 0) << cap;
    }
    words out(need);
    EXPECT_EQ(read_design_image(FILE_DST, (const uint8_t*)file.data(), (uint32_t)file.size(), out.data(),
                                (uint32_t)need),
              (long)need);
}

TEST(DesignRead, ADesignThatFillsTheRoomExactlyIsRead)
{
    auto seq_on = stitch{kind::sequin, 0, 0};
    auto zero_jump = stitch{kind::jump, 0, 0};
    struct row {
        const char* name;
        std::string file;
        int type;
    };
    // These endings need fewer words than a fixed allowance per record would suggest. A sequin
    // dropped in place only raises a count already written, and a second colour change adds one
    // word, not two. A reader that demanded spare room before each record would wrongly refuse
    // them.
    const row rows[] = {
        {"ends on a sequin dropped in place", dst_file({seq_on, {kind::jump, 5, 0}, zero_jump}), FILE_DST},
        {"fifteen drops", dst_file({seq_on, {kind::jump, 5, 0}, zero_jump, zero_jump, zero_jump}), FILE_QVP},
        {"two colour changes", dst_file({{kind::color, 0, 0}, {kind::color, 1, 0}}), FILE_DST},
        {"split DSB stitch", dsb_file({{0x80, 0, 200}}), FILE_DSB},
    };
    for (const row& r : rows) {
        // The first decoding has plenty of room and sets both the expected words and the exact
        // size for the second.
        const words expect = decode(r.file, r.type);
        ASSERT_FALSE(expect.empty()) << r.name;
        // exactly the words the design needs: any write past them is caught
        words out(expect.size());
        EXPECT_EQ(read_design_image(r.type, (const uint8_t*)r.file.data(), (uint32_t)r.file.size(),
                                    out.data(), (uint32_t)out.size()),
                  (long)expect.size())
            << r.name;
        EXPECT_EQ(out, expect) << r.name;
    }
}

TEST(DesignRead, RandomBodiesGiveBoundedWellFormedWords)
{
    // The fixed seed repeats the same bodies on each run, so a failing n can be reproduced.
    std::mt19937 rng(4);
    for (int n = 0; n < 300; n++) {
        const int type = n % 3;
        std::string file = header({100, 1, 5, 5, 5, 5, 0, 0});
        const size_t body = rng() % 3000;
        for (size_t i = 0; i < body; i++)
            file += (char)(rng() & 0xFF);
        // The header is valid, and fewer than 3000 body bytes cannot fill 300000 words, so an
        // empty result would be a real failure. Even an empty body must give the end word.
        const words w = decode(file, type, 300000);
        ASSERT_FALSE(w.empty()) << n;
        EXPECT_EQ(w.back(), ST_END) << n;
        for (size_t i = 0; i + 1 < w.size(); i++) {
            const uint16_t v = w[i];
            if (st_is_code(v)) {
                EXPECT_TRUE(v == ST_JUMP || v == ST_COLOR || v == ST_SEQUIN_MODE || st_is_sequin_drop(v))
                    << v;
                // The word after a code has to come before the end word, so a body that breaks off
                // anywhere never leaves a code with no move behind it.
                ASSERT_LT(i + 1, w.size() - 1) << "a code without its move";
                continue;
            }
            int16_t xy[2];
            GetXYFromData(v, xy);
            EXPECT_LE(abs(xy[0]), ST_MAX_STEP);
            EXPECT_LE(abs(xy[1]), ST_MAX_STEP);
        }
    }
}
