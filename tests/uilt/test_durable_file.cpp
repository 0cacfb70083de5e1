// Files written together by a durable group (new ones and replaced ones),
// their order under a kill, and whole replacement through a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/durable_file.h"

namespace
{

const std::string k_old = "/opt/group_old";  // there before the group
const std::string k_new = "/opt/group_new";  // made by the group
const std::string k_source = "/mnt/udisk/group_source";
const std::string k_written = "/opt/group_written.dat";  // written whole by the caller
const std::string k_spare = "/opt/group_spare";          // one the group can do without

bool present(const std::string& sys_path)
{
    struct stat st;
    return lstat(qv_path(sys_path).c_str(), &st) == 0;
}

unsigned mode_of(const std::string& sys_path)
{
    struct stat st;
    return stat(qv_path(sys_path).c_str(), &st) == 0 ? (st.st_mode & 07777) : 01000000;
}

int number_in(const std::string& sys_path)
{
    const std::string t = qv_test::read_file(sys_path);
    return t.empty() ? -1 : std::stoi(t);
}

class DurableGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        qv_test::write_file(k_old, "old");
        ASSERT_EQ(chmod(qv_path(k_old).c_str(), 0640), 0);
        qv_test::write_file(k_source, "copied");
        ASSERT_EQ(chmod(qv_path(k_source).c_str(), 0604), 0);
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const std::string& p : {k_old, k_new, k_source, k_written, k_spare})
            for (const std::string& f : {p, p + ".tmp"})
                if (unlink(qv_path(f).c_str()) != 0)
                    rmdir(qv_path(f).c_str());
    }
};

}  // namespace

TEST_F(DurableGroup, AGroupThatFailsOrIsDroppedLeavesTheOldFilesAndMakesNoNewOne)
{
    const struct {
        const char* what;
        const char* blocked;  // a folder in the place of this temporary
        bool copy_missing;    // the copied file's source is missing
        bool commit;
    } cases[] = {
        {"the new file cannot be written", "/opt/group_new.tmp", false, true},
        {"the replaced file cannot be written", "/opt/group_old.tmp", false, true},
        {"the copy's source is missing", nullptr, true, true},
        {"dropped before its commit", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.blocked) {
            ASSERT_EQ(mkdir(qv_path(c.blocked).c_str(), 0700), 0);
        }
        {
            durable_group g;
            g.add(k_old, "new", 3);
            g.add_copy(c.copy_missing ? "/mnt/udisk/missing" : k_source, k_new);
            if (c.commit) {
                EXPECT_FALSE(g.commit());
            }
        }
        if (c.blocked) {
            ASSERT_EQ(rmdir(qv_path(c.blocked).c_str()), 0);
        }
        EXPECT_EQ(qv_test::read_file(k_old), "old");
        EXPECT_FALSE(present(k_new));
        EXPECT_FALSE(present(k_old + ".tmp"));
        EXPECT_FALSE(present(k_new + ".tmp"));
    }
    durable_group g;
    ASSERT_TRUE(g.add(k_old, "new", 3));
    ASSERT_TRUE(g.add_copy(k_source, k_new));
    ASSERT_TRUE(g.commit());
    EXPECT_EQ(qv_test::read_file(k_old), "new");
    EXPECT_EQ(mode_of(k_old), 0640u) << "a replaced file keeps its bits";
    EXPECT_EQ(qv_test::read_file(k_new), "copied");
    EXPECT_EQ(mode_of(k_new), 0604u) << "a copy takes its source's bits";
}

// A file the caller wrote itself is synced and renamed with the group, and
// removed with it when the group fails; a file the group can do without
// that cannot be written is left out and the others still go into place.
TEST_F(DurableGroup, AFileWrittenBesideGoesWithTheGroupAndASpareOneMayBeLeftOut)
{
    ASSERT_EQ(mkdir(qv_path(k_spare + ".tmp").c_str(), 0700), 0);  // the spare cannot be written
    for (const bool spoilt : {true, false}) {
        SCOPED_TRACE(spoilt ? "a later add fails" : "committed");
        qv_test::write_file(k_written, "written beside");
        if (spoilt) {
            ASSERT_EQ(mkdir(qv_path(k_old + ".tmp").c_str(), 0700), 0);
        }
        durable_group g;
        EXPECT_FALSE(g.add_if_written(k_spare, "spare", 5));
        ASSERT_TRUE(g.add_written(k_written, k_new));
        EXPECT_EQ(g.add(k_old, "new", 3), !spoilt);
        EXPECT_EQ(g.commit(), !spoilt);
        if (spoilt) {
            ASSERT_EQ(rmdir(qv_path(k_old + ".tmp").c_str()), 0);
        }
        EXPECT_FALSE(present(k_written)) << "the caller's temporary is renamed or removed";
        EXPECT_FALSE(present(k_spare));
        EXPECT_EQ(present(k_new), !spoilt);
        EXPECT_EQ(qv_test::read_file(k_old), spoilt ? "old" : "new");
    }
    EXPECT_EQ(qv_test::read_file(k_new), "written beside");
    durable_group g;
    EXPECT_FALSE(g.add_written("/opt/no_such_file", k_new)) << "a missing temporary spoils the group";
    EXPECT_FALSE(g.commit());
    EXPECT_EQ(qv_test::read_file(k_new), "written beside") << "a file the group did not replace stays";
}

// A child process writes the two files as a group over and over, each time a
// larger number, and is killed at a different moment each round: both stay
// whole, and the file added first is never behind the other (it is renamed
// into place first). The child only writes (no logging), so it is safe to
// fork.
TEST_F(DurableGroup, KilledAtAnyMomentTheFilesAddedFirstAreNeverBehind)
{
    qv_test::write_file(k_new, "0");
    qv_test::write_file(k_old, "0");
    const int k_rounds = 40;
    int killed = 0, first_ahead = 0;
    for (int round = 0; round < k_rounds; round++) {
        const bool ok = qv_test::kill_while_running(
            [round](int i) {
                const std::string v = std::to_string(round * 100000 + i + 1);
                durable_group g;
                return g.add(k_new, v.data(), v.size()) && g.add(k_old, v.data(), v.size()) && g.commit();
            },
            (round * 173) % 2500);
        killed += ok ? 1 : 0;
        const int first = number_in(k_new), second = number_in(k_old);
        ASSERT_GE(first, 0) << "round " << round;
        ASSERT_GE(second, 0) << "round " << round;
        EXPECT_GE(first, second) << "the second file renamed before the first, round " << round;
        first_ahead += first != second ? 1 : 0;
    }
    EXPECT_EQ(killed, k_rounds);
    RecordProperty("first_ahead", first_ahead);
}

TEST(DurableFile, ASymbolicLinkStaysAndTheFileItPointsToIsReplaced)
{
    qv_test::make_dirs("/etc/net");
    qv_test::make_dirs("/tmp/run");
    const struct {
        const char* what;
        const char* link;
        std::string target;  // as written in the link
        std::string file;    // the system path of the file it names
        bool file_there;
    } cases[] = {
        {"an absolute target", "/etc/net/abs.conf", "/tmp/run/abs.conf", "/tmp/run/abs.conf", true},
        {"a relative target", "/etc/net/rel.conf", "../../tmp/run/rel.conf", "/tmp/run/rel.conf", true},
        {"a target not made yet", "/etc/net/new.conf", "/tmp/run/new.conf", "/tmp/run/new.conf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file_there)
            qv_test::write_file(c.file, "old");
        ASSERT_EQ(symlink(c.target.c_str(), qv_path(c.link).c_str()), 0);
        ASSERT_TRUE(durable_replace(c.link, "nameserver 10.0.0.1\n"));
        struct stat st;
        ASSERT_EQ(lstat(qv_path(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(qv_test::read_file(c.file), "nameserver 10.0.0.1\n");
        EXPECT_FALSE(present(c.file + ".tmp"));
        unlink(qv_path(c.link).c_str());
        unlink(qv_path(c.file).c_str());
    }
}
