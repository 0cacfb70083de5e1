// The design sidecar through the browser's design-file helpers, as other
// windows use them on a browser object of their own: the raw record at its
// offsets, short and empty sidecars, the laser colour file beside it, the
// names it keeps terminated, and the stitch budget summed from sidecars.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "machine/qv_embinfo.h"
#include "machine/qv_laser_color.h"
#include "qv_win/win_pattern_udisk.h"
#include "tests/common/test_root.h"

namespace
{

// Calls the browser's file helpers directly, without showing a window, and checks the bytes they
// leave under the test root. A design NAME.EXT has its record in NAME.EXT.inf and its laser
// colours in NAME.EXT.lci; writeembinfo() produces both and readembinfo() takes back the record.
// The later tests cover opening, reading, counting, copying and deleting, where failure is
// reported by a false, null or zero result. The working record and its laser colours are globals,
// so the test that changes them sets them back at its end.
const char* const k_emb = "/mnt/emb/";

// Every byte gets the same value, so a test can tell afterwards which bytes a helper wrote. The
// record takes 83504 bytes and is therefore kept on the heap.
std::unique_ptr<_EMB_INFO> record(uint8_t fill)
{
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO);
    memset(r.get(), fill, sizeof(*r));
    return r;
}

uint32_t u32_at(const std::string& s, size_t off)
{
    // memcpy reads from any offset without alignment trouble. The caller must make sure that four
    // bytes follow off.
    uint32_t v = 0;
    memcpy(&v, s.data() + off, 4);
    return v;
}

}  // namespace

TEST(PatternSidecar, TheRecordIsWrittenWholeAtItsOffsets)
{
    qv_test::make_dirs(k_emb);
    auto rec = record(0);
    InitEmbInfo(1, rec.get());
    // The two counts differ in every byte, so exchanged fields or a wrong offset would show.
    rec->emb_base.src_stitches = 0x11223344;
    rec->emb_count.stitch_count = 0x55667788;
    rec->color[0] = 0xAB;
    rec->image[0] = 0xCD;
    win_pattern_udisk helper;
    ASSERT_TRUE(helper.writeembinfo(k_emb, "ABC.DST", rec.get()));
    const std::string f = qv_test::read_file("/mnt/emb/ABC.DST.inf");
    // Size and offsets are plain numbers, not sizeof or offsetof, so a change in the struct's
    // layout fails here even if writer and reader still agree. The two names take 128 bytes each,
    // which puts emb_base at 256; src_stitches lies 72 bytes into it, at 328.
    ASSERT_EQ(f.size(), 83504u);
    EXPECT_EQ(f.substr(0, 10), std::string("/mnt/emb/\0", 10));
    EXPECT_EQ(f.substr(128, 8), std::string("ABC.DST\0", 8));
    // The memory number has 16 bits; the mask drops the two bytes that follow it.
    EXPECT_EQ(u32_at(f, 256) & 0xFFFF, 1u) << "emb_base: its memory number";
    EXPECT_EQ(u32_at(f, 328), 0x11223344u) << "src_stitches";
    EXPECT_EQ(u32_at(f, 456), 0x55667788u) << "emb_count";
    EXPECT_EQ((uint8_t)f[584], 0xAB) << "the colours";
    EXPECT_EQ((uint8_t)f[1584], 0xCD) << "the picture";
    // Summed before the second sidecar is written. The total is src_stitches and not stitch_count,
    // which was given another value above.
    EXPECT_EQ(win_pattern_udisk::calculate_totalStitches(k_emb), 0x11223344u);
    // A.DSB beside it has a sidecar of its own
    ASSERT_TRUE(helper.writeembinfo(k_emb, "ABC.DSB", rec.get()));
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ABC.DSB.inf").size(), 83504u);
}

TEST(PatternSidecar, AShortSidecarRestoresOnlyItsLeadingPart)
{
    auto full = record(0x5A);
    const std::string bytes(reinterpret_cast<const char*>(full.get()), sizeof(_EMB_INFO));
    struct {
        size_t size;
        bool read;
        // 456 bytes end exactly where emb_count begins, so the names and emb_base are restored and
        // the rest keeps what the caller had.
        size_t restored;  // leading bytes taken from the file
    } cases[] = {{83504, true, 83504}, {456, true, 456}, {0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        qv_test::write_file("/mnt/emb/S.DST.inf", bytes.substr(0, c.size));
        auto rec = record(0x11);
        EXPECT_EQ(win_pattern_udisk::readembinfo(k_emb, "S.DST", rec.get()), c.read);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rec.get());
        size_t wrong = 0;
        for (size_t i = 0; i < sizeof(_EMB_INFO); i++) {
            // The file's 0x5A fill holds no terminator, so a successful read has to put a zero at
            // the end of both 128-byte names itself.
            const bool name_end = i == 127 || i == 255;  // the names end within their fields
            // With the 456-byte file, byte 127 must be 0, byte 300 must be 0x5A from the file and
            // byte 500 must still be 0x11. The empty file must leave even the name ends at 0x11.
            const uint8_t want = name_end && c.read ? 0 : i < c.restored ? 0x5A : 0x11;
            // Counted instead of checked one by one, so a wrong layout gives one failure and not
            // thousands.
            wrong += p[i] != want;
        }
        EXPECT_EQ(wrong, 0u);
    }
    // no sidecar at all
    auto rec = record(0x22);
    EXPECT_FALSE(win_pattern_udisk::readembinfo(k_emb, "NONE.DST", rec.get()));
    EXPECT_EQ(rec->emb_base.mem_No, 0x2222);
}

TEST(PatternSidecar, TheWorkingRecordWritesItsLaserColoursOthersTheDefaults)
{
    qv_test::make_dirs(k_emb);
    InitEmbInfo(1, &g_emb_info);
    InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    // Entry 3 gets values of its own, so the file of the working record can be told from one with
    // defaults. Both records are set up by InitEmbInfo(1), so what decides is which record is
    // passed.
    g_laser_color_info[3] = {800, 200, 500, 100};
    ASSERT_TRUE(win_pattern_udisk::writeembinfo(k_emb, "WORK.DST", &g_emb_info));
    auto other = record(0);
    InitEmbInfo(1, other.get());
    ASSERT_TRUE(win_pattern_udisk::writeembinfo(k_emb, "OTHER.DST", other.get()));
    _LASER_COLOR_INFO back[LASER_COLOR_ITEMS];
    ASSERT_TRUE(ReadLaserColorInfoFile(k_emb, "WORK.DST", back, LASER_COLOR_ITEMS));
    EXPECT_EQ(back[3].lasermaxlight, 800);
    ASSERT_TRUE(ReadLaserColorInfoFile(k_emb, "OTHER.DST", back, LASER_COLOR_ITEMS));
    _LASER_COLOR_INFO defaults[LASER_COLOR_ITEMS];
    InitLaserColorInfoDefault(defaults, LASER_COLOR_ITEMS);
    EXPECT_EQ(memcmp(back, defaults, sizeof(back)), 0);
    // Later tests in this process would otherwise start with the changed colours and record.
    InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    InitEmbInfo(0, &g_emb_info);
}

TEST(PatternSidecar, FileHelpersJoinAndCheckTheirTransfers)
{
    qv_test::write_file("/mnt/emb/J.DST", "12345");
    win_pattern_udisk helper;
    // a folder with its "/" and a name beginning with one
    FILE* f = helper.file_open(k_emb, "/J.DST", "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_TRUE(win_pattern_udisk::file_read(f, buf, 5));
    // All five bytes have been read, so even one more is a short transfer, and that counts as
    // failure.
    EXPECT_FALSE(win_pattern_udisk::file_read(f, buf, 1)) << "past the end";
    // The position counts from the start of the file: after "12" the three bytes "345" remain.
    EXPECT_TRUE(win_pattern_udisk::file_seek(f, 2));
    EXPECT_TRUE(win_pattern_udisk::file_read(f, buf, 3));
    EXPECT_EQ(std::string(buf, 3), "345");
    EXPECT_TRUE(win_pattern_udisk::file_exist(k_emb, "J.DST"));
    EXPECT_FALSE(win_pattern_udisk::file_exist(k_emb, "K.DST"));
    // The folder's 9 characters and 250 more make 259, so the path is refused.
    EXPECT_EQ(helper.file_open(k_emb, std::string(250, 'x').c_str(), "rb"), nullptr)
        << "longer than 255 bytes";
    EXPECT_FALSE(win_pattern_udisk::file_read(nullptr, buf, 1));
    EXPECT_FALSE(win_pattern_udisk::file_write(nullptr, buf, 1));
}

TEST(PatternFiles, StitchesAreCountedUpToTheFirstEndRecord)
{
    // Counting begins after these 512 bytes; a file that ends with them or sooner has no stitches.
    const std::string header(512, ' ');
    std::string records;
    // One stitch takes three bytes, so the 300 bytes made here count as 100.
    for (int i = 0; i < 100; i++)
        records += std::string("\x01\x02\x03", 3);
    // The length is given because the record starts with zero bytes; from the bare literal the
    // string would be empty.
    const std::string end("\x00\x00\xF3", 3);
    struct {
        const char* name;
        std::string file;
        uint32_t stitches;
    } cases[] = {
        {"HUNDRED.DST", header + records + end + "\x1a", 100},
        {"NOEND.DST", header + records + "\x1a", 100},  // the last byte is never a record
        {"HEAD.DST", header, 0},
        {"SHORT.DST", std::string(300, ' '), 0},
        // an end record early: what follows it, in this chunk or the next, is not counted
        {"EARLY.DST", header + records.substr(0, 30) + end + std::string(3000, '\x01') + "\x1a", 10},
        {"HUNDRED.DSB", header + std::string(300, '\x80') + "\xf8" + std::string(2, 0), 100},
    };
    win_pattern_udisk helper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv_test::write_file(std::string("/mnt/udisk/") + c.name, c.file);
        EXPECT_EQ(helper.GetStitchCountFromFile("/mnt/udisk/", c.name), c.stitches);
    }
    // A missing file gives the same 0 as a design without stitches, so the result alone does not
    // tell them apart.
    EXPECT_EQ(helper.GetStitchCountFromFile("/mnt/udisk/", "MISSING.DST"), 0u);
    // one chunk alone is counted afresh: records after an end in another chunk
    const std::string after(30, '\x01');
    // The parser keeps nothing between calls: 30 bytes are 10 records, whatever an earlier chunk
    // contained.
    EXPECT_EQ(win_pattern_udisk::ParseStitchesFromBuffer(reinterpret_cast<const uint8_t*>(after.data()), 30,
                                                         0, 2048, 9000),
              10u);
    EXPECT_EQ(win_pattern_udisk::ParseStitchesFromBuffer(reinterpret_cast<const uint8_t*>(after.data()), 30,
                                                         7, 0, 9000),
              0u)
        << "no such layout";
}

TEST(PatternFiles, ACopyThatFailsLeavesWhatWasThere)
{
    qv_test::write_file("/mnt/udisk/C.DST", std::string(20000, 'n'));
    qv_test::write_file("/mnt/emb/C.DST", "old design");
    // Starts as true, so the false expected below has to come from the copy.
    bool copied = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        4096, [] { return win_pattern_udisk::file_copy("/mnt/udisk/", "/mnt/emb/", "C.DST"); }, &copied));
    EXPECT_FALSE(copied) << "the disk full";
    // The 20000 bytes break off at the 4096 limit, yet the old file is whole: the target may be
    // replaced only once the new data is complete.
    EXPECT_EQ(qv_test::read_file("/mnt/emb/C.DST"), "old design");
    EXPECT_FALSE(win_pattern_udisk::file_copy("/mnt/udisk/", "/mnt/emb/", "GONE.DST"));
    EXPECT_FALSE(win_pattern_udisk::file_copy("/mnt/udisk/", "/mnt/emb/none/", "C.DST"));
    ASSERT_TRUE(win_pattern_udisk::file_copy("/mnt/udisk/", "/mnt/emb/", "C.DST"));
    EXPECT_EQ(qv_test::read_file("/mnt/emb/C.DST"), std::string(20000, 'n'));
    // deleting: the design and its sidecar, not its laser colours; gone files are no failure
    qv_test::write_file("/mnt/emb/C.DST.inf", "i");
    qv_test::write_file("/mnt/emb/C.DST.lci", "l");
    EXPECT_TRUE(win_pattern_udisk::file_delete("/mnt/emb/", "C.DST"));
    // An empty read stands for a file that is gone; both files had contents before the call.
    EXPECT_EQ(qv_test::read_file("/mnt/emb/C.DST"), "");
    EXPECT_EQ(qv_test::read_file("/mnt/emb/C.DST.inf"), "");
    EXPECT_EQ(qv_test::read_file("/mnt/emb/C.DST.lci"), "l");
    EXPECT_TRUE(win_pattern_udisk::file_delete("/mnt/emb/", "C.DST"));
}
