// Production statistics: the record's bytes in the file, the ring of 128
// slots and its start slot, long paths, reading short and missing files,
// and writes that fail or are killed leaving every record whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "machine/qv_statistic.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace
{

const std::string k_file = "/mnt/factory/qv_statistic.dat";

uint32_t le32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A packed field by value (the checks take their arguments by reference).
template <class T>
T value(T field)
{
    return field;
}

void new_build(const std::string& path)
{
    Statistic_NewBuild(reinterpret_cast<const uint8_t*>(path.c_str()), 2025, 3, 14, 15, 9);
}

class Statistic : public testing::Test
{
protected:
    void SetUp() override
    {
        qv_test::make_dirs("/mnt/factory");
        unlink(qv_path(k_file).c_str());
        Statistic_Init();
    }
};

}  // namespace

TEST_F(Statistic, RecordBytesInTheFile)
{
    EXPECT_EQ(Statistic_GetCur(), 0u);
    EXPECT_EQ(Statistic_GetStartIndex(), 0u);
    new_build("/mnt/emb/rose.dst");
    Statistic_SavCompletes(0x01020304);
    Statistic_SavStitches(123456);
    Statistic_SavBreaklines(7);
    ASSERT_TRUE(write_statistic_to_flash());

    const std::string f = qv_test::read_file(k_file);
    ASSERT_EQ(f.size(), 130560u);
    EXPECT_EQ(std::string(f.c_str()), "/mnt/emb/rose.dst");
    EXPECT_EQ(f.substr(17, 256 - 17), std::string(256 - 17, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(f[256]) | (static_cast<uint8_t>(f[257]) << 8), 2025);
    EXPECT_EQ(f.substr(258, 4), std::string("\x03\x0E\x0F\x09", 4));
    EXPECT_EQ(le32(f, 262), 1u) << "sort_no";
    EXPECT_EQ(le32(f, 266), 0x01020304u) << "completes";
    EXPECT_EQ(le32(f, 270), 123456u) << "stitches";
    EXPECT_EQ(le32(f, 274), 7u) << "breaklines";
    EXPECT_EQ(f.substr(278), std::string(130560 - 278, '\0')) << "reserve and the unused slots";

    Statistic_Init();
    ASSERT_TRUE(read_statistic_from_flash());
    EXPECT_EQ(Statistic_GetCur(), 1u);
    EXPECT_EQ(value(Statistic_GetHandle(0)->stitches), 123456u);
    EXPECT_EQ(Statistic_GetHandle(128), nullptr);
}

TEST_F(Statistic, TheRingKeepsTheLatest128)
{
    Statistic_SavStitches(5);  // no record yet: nothing to store into
    EXPECT_EQ(Statistic_GetCur(), 0u);
    for (int i = 1; i <= 128; i++) {
        new_build("/mnt/emb/d" + std::to_string(i) + ".dst");
        Statistic_SavStitches(static_cast<uint32_t>(i));
    }
    EXPECT_EQ(Statistic_GetCur(), 128u);
    EXPECT_EQ(Statistic_GetStartIndex(), 0u);
    EXPECT_EQ(value(Statistic_GetHandle(127)->sort_no), 128u);

    new_build("/mnt/emb/d129.dst");
    Statistic_SavBreaklines(3);
    const _STATISTIC* s0 = Statistic_GetHandle(0);
    EXPECT_EQ(value(s0->sort_no), 129u);
    EXPECT_STREQ(s0->path, "/mnt/emb/d129.dst");
    EXPECT_EQ(value(s0->stitches), 0u) << "counters start at zero";
    EXPECT_EQ(value(s0->breaklines), 3u);
    EXPECT_EQ(Statistic_GetCur(), 129u);
    EXPECT_EQ(Statistic_GetStartIndex(), 1u);
    EXPECT_EQ(value(Statistic_GetHandle(1)->stitches), 2u) << "the second record is now the oldest";

    for (int i = 130; i <= 300; i++)
        new_build("/mnt/emb/d" + std::to_string(i) + ".dst");
    EXPECT_EQ(Statistic_GetCur(), 300u);
    EXPECT_EQ(Statistic_GetStartIndex(), 300u % 128);
    EXPECT_STREQ(Statistic_GetHandle((300 - 1) % 128)->path, "/mnt/emb/d300.dst");
}

TEST_F(Statistic, PathsAreCutAt255Bytes)
{
    std::string path = "/mnt/emb/";
    while (path.size() < 300)
        path += static_cast<char>('a' + path.size() % 26);
    new_build(path);
    const _STATISTIC* s = Statistic_GetHandle(0);
    EXPECT_EQ(std::string(s->path, 255), path.substr(0, 255));
    EXPECT_EQ(s->path[255], '\0');
    EXPECT_EQ(value(s->time.year), 2025);
    EXPECT_EQ(value(s->time.minute), 9);
}

TEST_F(Statistic, MissingAndShortFiles)
{
    new_build("/mnt/emb/kept.dst");
    EXPECT_FALSE(read_statistic_from_flash());
    EXPECT_STREQ(Statistic_GetHandle(0)->path, "/mnt/emb/kept.dst") << "records stay as they were";

    // a file of one record and a bit changes only the bytes it holds
    _STATISTIC other;
    memset(&other, 0, sizeof(other));
    strcpy(other.path, "/mnt/emb/other.dst");
    other.sort_no = 40;
    std::string bytes(reinterpret_cast<const char*>(&other), sizeof(other));
    qv_test::write_file(k_file, bytes + std::string(200, '\0'));
    new_build("/mnt/emb/second.dst");
    ASSERT_TRUE(read_statistic_from_flash());
    EXPECT_STREQ(Statistic_GetHandle(0)->path, "/mnt/emb/other.dst");
    EXPECT_EQ(value(Statistic_GetHandle(1)->sort_no), 2u) << "beyond the 200 bytes of slot 1 in the file";
    EXPECT_STREQ(Statistic_GetHandle(1)->path, "");
}

// A damaged file whose path fields hold no zero: each path read ends within
// its own field, never running on into the counters or the next record.
TEST_F(Statistic, PathsReadFromADamagedFileEndInTheirField)
{
    std::string bytes(k_statistic_file_size, 'x');
    qv_test::write_file(k_file, bytes);
    ASSERT_TRUE(read_statistic_from_flash());
    for (uint32_t i : {0u, 1u, 127u}) {
        const _STATISTIC* s = Statistic_GetHandle(i);
        EXPECT_EQ(strlen(s->path), 255u) << i;
        EXPECT_EQ(std::string(s->path), std::string(255, 'x')) << i;
    }
}

// A full disk: the process may not grow files past a limit below the
// file's size (the log file stays under it); the write fails and the
// previous file stays whole.
TEST_F(Statistic, FailedWriteLeavesThePreviousFileWhole)
{
    new_build("/mnt/emb/first.dst");
    ASSERT_TRUE(write_statistic_to_flash());
    const std::string before = qv_test::read_file(k_file);
    new_build("/mnt/emb/second.dst");

    bool ok = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        100 * 1024, [] { return write_statistic_to_flash(); }, &ok));

    EXPECT_FALSE(ok);
    EXPECT_EQ(qv_test::read_file(k_file), before);
    EXPECT_NE(access(qv_path(k_file + ".tmp").c_str(), F_OK), 0) << "partial temporary removed";
    EXPECT_TRUE(write_statistic_to_flash()) << "room again";
}

// A child starts and writes records over and over and is killed at a
// different moment each round: the file is always whole, and holds every
// record from the first up to the last one written, none lost or torn.
TEST_F(Statistic, KillDuringWritesLosesNoRecord)
{
    const int k_rounds = 20;
    for (int round = 0; round < k_rounds; round++) {
        bool killed = qv_test::kill_while_running(
            [](int) {
                uint32_t next = Statistic_GetCur() + 1;
                new_build("/mnt/emb/n" + std::to_string(next) + ".dst");
                Statistic_SavStitches(next * 10);
                return write_statistic_to_flash();
            },
            (round * 397) % 3000);
        ASSERT_TRUE(killed) << "child ended by itself, round " << round;

        Statistic_Init();
        if (!read_statistic_from_flash())
            continue;  // killed before its first file was in place
        ASSERT_EQ(qv_test::read_file(k_file).size(), k_statistic_file_size);
        uint32_t cur = Statistic_GetCur();
        uint32_t first = cur > 128 ? cur - 127 : 1;
        for (uint32_t no = first; no <= cur; no++) {
            const _STATISTIC* s = Statistic_GetHandle((no - 1) % 128);
            ASSERT_EQ(value(s->sort_no), no) << "round " << round;
            ASSERT_EQ(value(s->stitches), no * 10) << "round " << round;
            ASSERT_EQ(std::string(s->path), "/mnt/emb/n" + std::to_string(no) + ".dst") << "round " << round;
        }
    }
}
