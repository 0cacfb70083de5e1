// The file layer over real folders: the browser's listing and its order,
// pictures that do not read, the design-file listing and counts, the design
// volume's size from the panel's df output, the browser's two orders, name
// checks, and lower-case extensions on case-sensitive and FAT-like disks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/picture_fixture.h"
#include "tests/common/test_root.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"

namespace
{

// Builds small folders under the test root and checks what the file layer reports about them.
// Paths are written as on the panel, and qv_path turns them into real ones wherever a system call
// is made directly. A listing takes two steps: an open call builds the list and returns its
// length, then an inf call copies out one entry by index, so an index belongs to the latest open.
// The rename tests put their own rename function into the layer with fs_set_rename, which stays in
// force for the whole program until it is set back.
void set_mtime(const std::string& sys_path, long sec, long nsec = 0)
{
    // The first element is the access time and the second the modification time; both get the same
    // value. With AT_SYMLINK_NOFOLLOW a link would be stamped itself, not its target.
    struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, qv_path(sys_path).c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << sys_path;
}

// Writes first and stamps second, because writing the data sets the modification time to now and
// would undo the stamp.
void file_at(const std::string& sys_path, const std::string& data, long sec, long nsec = 0)
{
    qv_test::write_file(sys_path, data);
    set_mtime(sys_path, sec, nsec);
}

std::string name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

// Reads entries 0 to n - 1 through the given inf function, so one helper serves both listings. n
// must not be negative: the cast to size_t would ask for a huge vector.
std::vector<FILINFO> listed(int n, int (*inf)(int, FILINFO*))
{
    std::vector<FILINFO> out(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        EXPECT_EQ(inf(i, &out[static_cast<size_t>(i)]), 1);
    return out;
}

std::vector<std::string> names(const std::vector<FILINFO>& list)
{
    std::vector<std::string> out;
    for (const FILINFO& f : list)
        out.push_back(name_of(f));
    return out;
}

// Builds an entry in memory for tests that need no file on disk. A name longer than the field is
// cut, and the last byte stays zero as its end.
FILINFO entry(const char* name, uint8_t type, int32_t sec, int32_t nsec)
{
    FILINFO f;
    // Clears the whole record first: strncpy below never writes the last byte of the name, and the
    // later memcmp reads fields that are not set here.
    memset(&f, 0, sizeof(f));
    strncpy(reinterpret_cast<char*>(f.fname), name, sizeof(f.fname) - 1);
    f.fattrib = type;
    f.st_mtim.tv_sec = sec;
    f.st_mtim.tv_nsec = nsec;
    return f;
}

}  // namespace

// The expected list fixes the order: the two folders, then files from 1000000500 down to
// 999999999. Both folders carry the same seconds, so "b" before "a" does not come from a
// difference in those.
TEST(DirOpen, FoldersFirstThenNewestFirstWithUnreadablePicturesLeftOut)
{
    const std::string dir = "/mnt/emb/list/";
    qv_test::make_dirs(dir + "b");
    qv_test::make_dirs(dir + "a");
    file_at(dir + "old.txt", "12345", 1000000000);
    file_at(dir + "new.dst", std::string(100, 'x'), 1000000500);
    // Two files within the same second: same2 with 100 ns is expected before same1 with 900 ns, so
    // "newest first" holds for whole seconds here and not for the nanoseconds.
    file_at(dir + "same1.txt", "1", 1000000200, 900);
    file_at(dir + "same2.txt", "2", 1000000200, 100);
    file_at(dir + "photo.JPG", picture_fixture::jpeg(8, 8), 1000000100);
    // The text under .JPG and .jpeg must drop out of the list, while the same kind of text under
    // .png stays, because that name is not checked by reading the content.
    file_at(dir + "fake.JPG", "a text, not a picture", 1000000300);
    file_at(dir + "fake.jpeg", "a text, not a picture", 1000000300);
    file_at(dir + "fake.png", "only JPEG names are read", 1000000050);
    // The boundary of the name length: 127 characters are listed, 128 are left out and not
    // shortened.
    file_at(dir + std::string(127, 'n'), "", 999999999);
    qv_test::write_file(dir + std::string(128, 'l'), "name too long to fit");
    // Neither the pipe nor the symbolic link may show up, although the link leads to a regular
    // file that is listed itself.
    ASSERT_EQ(mkfifo(qv_path(dir + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("old.txt", qv_path(dir + "link").c_str()), 0);
    struct stat dir_st;
    // Taken after the last entry was made, since adding an entry to a folder changes the folder's
    // own modification time.
    ASSERT_EQ(stat(qv_path(dir).c_str(), &dir_st), 0);

    int n = dir_open(dir.c_str());
    std::vector<FILINFO> got = listed(n, dir_inf);
    const std::vector<std::string> expected = {"b",         "a",         "new.dst",
                                               "same2.txt", "same1.txt", "photo.JPG",
                                               "fake.png",  "old.txt",   std::string(127, 'n')};
    EXPECT_EQ(names(got), expected);
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < 2; i++) {
        // Folder entries do not report their own size or time: the size is 0 and the time is that
        // of the folder being listed.
        EXPECT_EQ(got[i].fattrib, k_fattrib_dir);
        EXPECT_EQ(got[i].fsize, 0u);
        EXPECT_EQ(got[i].st_mtim.tv_sec, static_cast<int32_t>(dir_st.st_mtim.tv_sec))
            << "the listed folder's time";
    }
    // Index 7 is old.txt with its five bytes "12345" and the time given to it above; index 3
    // further down is same2.txt.
    EXPECT_EQ(got[7].fattrib, 8);
    EXPECT_EQ(got[7].fsize, 5u);
    EXPECT_EQ(got[7].st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(got[3].st_mtim.tv_nsec, 100);

    // A failed read must leave the caller's record as it was, so a filled one is passed in and
    // compared byte by byte afterwards. The indexes n and -1 lie just outside the list on both
    // sides.
    FILINFO untouched = entry("keep", 8, 1, 2);
    FILINFO out = untouched;
    EXPECT_EQ(dir_inf(n, &out), 0);
    EXPECT_EQ(dir_inf(-1, &out), 0);
    EXPECT_EQ(memcmp(&out, &untouched, sizeof(out)), 0);
    // Index 0 is valid here, so the 0 comes from the null target alone.
    EXPECT_EQ(dir_inf(0, nullptr), 0);

    // a copy stays valid after the next listing, which replaces the list
    qv_test::make_dirs("/mnt/emb/empty/");
    EXPECT_EQ(dir_open("/mnt/emb/empty/"), 0);
    // The empty folder has replaced the list of nine entries, so even index 0 is now out of range.
    EXPECT_EQ(dir_inf(0, &out), 0);
    EXPECT_EQ(name_of(got[2]), "new.dst");
    // A folder that does not exist gives the same 0 as an empty one; the caller cannot tell them
    // apart by the count.
    EXPECT_EQ(dir_open("/mnt/emb/missing/"), 0);
}

// Two of the eight entries are designs. The others fail for one reason each: mixed-case extension,
// a further extension after it, nothing before the dot, another type, a folder, and a file one
// level down.
TEST(DirOpenEmb, OnlyDesignFilesWithTheirSizesAndTheCountsByExtension)
{
    const std::string dir = "/mnt/emb/designs/";
    qv_test::write_file(dir + "a.dst", std::string(10, 'a'));
    qv_test::write_file(dir + "b.DSB", std::string(20, 'b'));
    qv_test::write_file(dir + "c.Dst", "mixed case");
    qv_test::write_file(dir + "d.dst.bak", "backup");
    qv_test::write_file(dir + ".dst", "bare extension");
    qv_test::write_file(dir + "f.txt", "text");
    qv_test::make_dirs(dir + "e.dsb");
    qv_test::write_file(dir + "sub/g.dst", "one level down");

    int n = dir_open_emb(reinterpret_cast<const uint8_t*>(dir.c_str()));
    std::vector<FILINFO> got = listed(n, dir_inf_emb);
    // Sorted by name here so that the test does not depend on the order in which the design
    // listing returns its files.
    std::sort(got.begin(), got.end(),
              [](const FILINFO& x, const FILINFO& y) { return name_of(x) < name_of(y); });
    ASSERT_EQ(names(got), (std::vector<std::string>{"a.dst", "b.DSB"}));
    EXPECT_EQ(got[0].fsize, 10u);
    EXPECT_EQ(got[1].fsize, 20u);
    // The design listing gives the size but leaves the time at 0, even though the file has just
    // been written. Code that sorts by time cannot use these entries.
    EXPECT_EQ(got[0].st_mtim.tv_sec, 0);
    EXPECT_EQ(dir_inf_emb(n, &got[0]), 0);

    // every entry directly inside whose name ends in one of them, folders too
    const char* const exts[] = {"dst", "dsb", "DST", "DSB"};
    EXPECT_EQ(dir_file_tol_no_sub(dir.c_str(), exts, 4), 4u);  // a.dst, b.DSB, .dst, e.dsb
    // With a count of 1 just "dst" is compared, which leaves a.dst and .dst. The match is on exact
    // letters, so c.Dst is in neither total.
    EXPECT_EQ(dir_file_tol_no_sub(dir.c_str(), exts, 1), 2u);
    EXPECT_EQ(dir_file_tol_no_sub("/mnt/emb/missing/", exts, 4), 0u);
}

// Decided by the name alone. The last extension counts, so "a.dst.dst" passes and "x.dst.bak" does
// not; something must stand before the dot, and the letters must be all lower or all upper case.
TEST(DesignFileName, ExtensionsAsWritten)
{
    const struct {
        const char* name;
        bool emb;
    } cases[] = {
        {"rose.dst", true}, {"ROSE.DST", true},  {"a.dsb", true},      {"leaf.DSB", true},
        {".dst", false},    {"x.Dst", false},    {"x.dst.bak", false}, {"x.dstx", false},
        {"dst", false},     {"a.dst.dst", true}, {"x.qvp", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b_is_emb_file(c.name), c.emb) << c.name;
}

// The panel's df prints the design volume's device padded to its column;
// the stand-in df prints this output while df.out is present.
TEST(FsGetInfo, DesignVolumeSizesFromThePanelsDfOutput)
{
    // The sizes come out as whole megabytes with the fraction dropped: 197.5M gives 197 and 177.4M
    // gives 177. An expected 7 or 9 means that the value was left untouched. With "1.2G" free the
    // total is still set to 197 while the spare stays 9, so the two results are filled
    // independently.
    const std::string head = "Filesystem                Size      Used Available Use% Mounted on\n";
    const std::string root = "ubi0:rootfs             243.0M     92.5M    150.5M  38% /\n";
    const std::string tmp = "tmpfs                    61.5M         0     61.5M   0% /tmp\n";
    const std::string emb = "/dev/ubi2_0             197.5M     20.1M    177.4M  10% /mnt/emb\n";
    const struct {
        const char* what;
        std::string out;
        uint32_t tol, spare;
    } cases[] = {
        {"panel", head + root + emb + tmp, 197, 177},
        {"design volume first", emb + root, 197, 177},
        {"no design volume", head + root + tmp, 7, 9},
        {"other padding", head + "/dev/ubi2_0   197.5M     20.1M    177.4M  10% /mnt/emb\n", 7, 9},
        {"free space not in M",
         head + root + "/dev/ubi2_0             197.5M     20.1M      1.2G  10% /mnt/emb\n", 197, 9},
        {"no output", "", 7, 9},
    };
    const std::string out_file = "/.standin/df.out";
    for (const auto& c : cases) {
        qv_test::write_file(out_file, c.out);
        // Set anew for each case, so that a result left from the case before cannot pass for a
        // fresh one.
        uint32_t tol = 7, spare = 9;
        fs_get_info(&tol, &spare);
        EXPECT_EQ(tol, c.tol) << c.what;
        EXPECT_EQ(spare, c.spare) << c.what;
    }
    // Must go before the last call, which is meant to run the machine's own df and not the
    // prepared text.
    ASSERT_EQ(unlink((qv_test::root() + out_file).c_str()), 0);
    // this machine's own df has no design volume
    uint32_t tol = 7, spare = 9;
    fs_get_info(&tol, &spare);
    EXPECT_EQ(tol, 7u);
    EXPECT_EQ(spare, 9u);
}

// Both orders put folders before files. By time, gamma with 9 seconds leads the files; of the
// three with 5 seconds, the two with 2 ns come before beta with 1 ns, and their tie ends with
// ALPHA1 before Alpha2, the reverse of their input order.
TEST(BrowserOrders, ByNameIgnoringCaseAndByTimeNewestFirst)
{
    const std::vector<FILINFO> all = {
        entry("beta", 8, 5, 1),   entry("Zeta", k_fattrib_dir, 3, 0),
        entry("gamma", 8, 9, 0),  entry("alpha", k_fattrib_dir, 1, 0),
        entry("Alpha2", 8, 5, 2), entry("ALPHA1", 8, 5, 2),
    };
    std::vector<FILINFO> v = all;
    std::sort(v.begin(), v.end(), compare_filinfo_cpp);
    EXPECT_EQ(names(v), (std::vector<std::string>{"alpha", "Zeta", "ALPHA1", "Alpha2", "beta", "gamma"}));
    // Starts again from the unsorted entries, so the second result owes nothing to the order left
    // by the first sort.
    v = all;
    std::sort(v.begin(), v.end(), compare_filinfo_mtime_desc);
    EXPECT_EQ(names(v), (std::vector<std::string>{"Zeta", "alpha", "gamma", "ALPHA1", "Alpha2", "beta"}));
}

// Position matters for some characters: a blank is refused at either end but accepted inside, and
// a dot is refused at the end but accepted inside. Letters outside ASCII pass, and an empty name
// does not.
TEST(FileNameCheck, RefusedCharactersAndBlanks)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"rose", true},   {"my rose", true}, {"rose.", false}, {" rose", false},
        {"rose ", false}, {"ro(se", false},  {"ro)se", false}, {"a&b", false},
        {"", false},      {"a<b", false},    {"a>b", false},   {"a:b", false},
        {"a\"b", false},  {"a/b", false},    {"a\\b", false},  {"a|b", false},
        {"a?b", false},   {"a*b", false},    {"a;b", false},   {"a=b", false},
        {"a$b", false},   {"a`b", false},    {"花.dst", true}, {"v1.2-final_x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFileName(c.name), c.ok) << c.name;
}

// The returned path is the one to open afterwards, so on a refusal or a failure it must still be
// the old name.
TEST(LowercaseExtension, RenamesOnceAndNeverOverAnotherFile)
{
    const std::string dir = "/mnt/udisk/pics/";
    qv_test::write_file(dir + "a.png", "a");
    qv_test::write_file(dir + "B.PNG", "b");
    // Both names exist side by side, so this test needs a folder that tells upper from lower case.
    qv_test::write_file(dir + "C.PNG", "upper");
    qv_test::write_file(dir + "C.png", "lower, another picture");

    EXPECT_EQ(ensure_lowercase_extension(dir + "a.png"), dir + "a.png");
    EXPECT_EQ(ensure_lowercase_extension("a.B"), "a.B");

    EXPECT_EQ(ensure_lowercase_extension(dir + "B.PNG"), dir + "B.png");
    EXPECT_EQ(qv_test::read_file(dir + "B.png"), "b");
    // A rename and not a copy: the old name must be gone.
    EXPECT_NE(access(qv_path(dir + "B.PNG").c_str(), F_OK), 0);
    EXPECT_TRUE(qv_test::log_has("Renamed directly: " + dir + "B.PNG -> " + dir + "B.png"));

    // A plain rename would replace C.png without a word. The function must notice the other file
    // first, so both contents are read back below.
    EXPECT_EQ(ensure_lowercase_extension(dir + "C.PNG"), dir + "C.PNG");
    EXPECT_EQ(qv_test::read_file(dir + "C.PNG"), "upper");
    EXPECT_EQ(qv_test::read_file(dir + "C.png"), "lower, another picture");
    EXPECT_TRUE(
        qv_test::log_has("Rename refused: " + dir + "C.png is another file; keeping " + dir + "C.PNG"));

    EXPECT_EQ(ensure_lowercase_extension(dir + "none.JPG"), dir + "none.JPG");
    EXPECT_TRUE(qv_test::log_has("Rename failed hard. Error: No such file or directory (2)"));
}

// A FAT-formatted U-disk compares names without letter case: renaming a
// file to its own name in other letters is refused with EEXIST.
namespace
{

// Holds the attempts in order, refused ones included, because fat_rename records a call before it
// decides on it.
std::vector<std::pair<std::string, std::string>> s_fat_calls;
// While true, the second step of the two-step rename fails but the way back still works.
bool s_fat_fail_to_lower = false;

// Works on panel paths for its decisions and records, so the tests can compare them with the paths
// they passed in; the real rename at the end gets the unchanged arguments.
int fat_rename(const char* from, const char* to)
{
    std::string f = qv_unpath(from), t = qv_unpath(to);
    s_fat_calls.emplace_back(f, t);
    // D.PNG to D.png differs in case alone and is refused. D.PNG to D.PNG_tmp is another name even
    // without case and goes through.
    if (f != t && strcasecmp(f.c_str(), t.c_str()) == 0) {
        errno = EEXIST;
        return -1;
    }
    // Takes the "_tmp" off the source and compares the rest with the target: E.JPG_tmp to E.jpg
    // fails, E.JPG_tmp to E.JPG is the way back and passes. The length test comes first because
    // size() - 4 would wrap on a shorter name.
    if (s_fat_fail_to_lower && f.size() > 4 && f.compare(f.size() - 4, 4, "_tmp") == 0 &&
        t != f.substr(0, f.size() - 4)) {
        errno = EIO;
        return -1;
    }
    return rename(from, to);
}

}  // namespace

TEST(LowercaseExtension, CaseBlindDiskGoesThroughATemporaryName)
{
    const std::string dir = "/mnt/udisk/fat/";
    qv_test::write_file(dir + "D.PNG", "d");
    qv_test::write_file(dir + "E.JPG", "e");
    fs_set_rename(fat_rename);

    s_fat_calls.clear();
    EXPECT_EQ(ensure_lowercase_extension(dir + "D.PNG"), dir + "D.png");
    EXPECT_EQ(qv_test::read_file(dir + "D.png"), "d");
    // The direct rename is tried first and refused with EEXIST; that refusal is what starts the
    // detour through the temporary name.
    const std::vector<std::pair<std::string, std::string>> two_steps = {{dir + "D.PNG", dir + "D.png"},
                                                                        {dir + "D.PNG", dir + "D.PNG_tmp"},
                                                                        {dir + "D.PNG_tmp", dir + "D.png"}};
    EXPECT_EQ(s_fat_calls, two_steps);
    EXPECT_TRUE(qv_test::log_has("Hit FAT32 case-insensitive issue (errno=17). Trying 2-step rename."));
    EXPECT_TRUE(qv_test::log_has("2-step rename success: " + dir + "D.PNG -> " + dir + "D.png"));

    // the second step fails: the file goes back to its name, and the lower
    // case path, which finds it on such a disk, is returned
    s_fat_calls.clear();
    s_fat_fail_to_lower = true;
    EXPECT_EQ(ensure_lowercase_extension(dir + "E.JPG"), dir + "E.jpg");
    // The folder under test does tell case apart, so the file is read under its old name here,
    // while the returned path has the lower-case extension.
    EXPECT_EQ(qv_test::read_file(dir + "E.JPG"), "e");
    // The last attempt must be the rollback, or the picture would be left under its _tmp name.
    EXPECT_EQ(s_fat_calls.back(), std::make_pair(dir + "E.JPG_tmp", dir + "E.JPG"));
    EXPECT_TRUE(qv_test::log_has("Step 2 failed! Rolling back."));
    EXPECT_TRUE(
        qv_test::log_has("Rename failed but FS is case-insensitive. Forcing return of lowercase path."));

    // The flag and the rename hook are shared by the whole program; left set, they would reach
    // into later tests.
    s_fat_fail_to_lower = false;
    fs_set_rename(nullptr);
}

// A kill during a durable write leaves "<name>.tmp" behind (about half the
// kills in a loop of writes): no listing or count shows one, and the
// start-up sweep removes each such file, keeping a folder of such a name.
TEST(FsTemporaries, NoListingShowsOneAndTheSweepRemovesThem)
{
    const std::string dir = "/mnt/emb_tmp_test/";
    qv_test::make_dirs(dir + "sub.tmp");
    file_at(dir + "ROSE.DST", "design", 1000);
    file_at(dir + "ROSE.DST.tmp", "half a design", 1001);
    file_at(dir + "ROSE.DST.inf.tmp", "half a sidecar", 1002);
    // the kill lands in a write of a large file, or between two of them
    int tries = 0;
    // Kills the writer again and again until a temporary is left. The last argument runs from 200
    // to 2150 in steps of 50 and starts over after 40 tries, so the kills fall at different points
    // of the write.
    const bool killed = qv_test::eventually(
        [&] { return access(qv_path(dir + "BIG.DST.tmp").c_str(), F_OK) == 0; },
        [&] {
            qv_test::kill_while_running(
                [&](int) { return durable_replace(dir + "BIG.DST", std::string(1 << 20, 'x')); },
                200 + (tries++ % 40) * 50);
        });
    EXPECT_TRUE(killed) << "no kill left a temporary";

    // This vector hides the helper function of the same name, so the entries are read in a loop of
    // its own.
    std::vector<std::string> listed;
    for (int i = 0, n = dir_open(dir.c_str()); i < n; i++) {
        FILINFO f;
        ASSERT_EQ(dir_inf(i, &f), 1);
        listed.push_back(name_of(f));
    }
    // The name must be longer than the ending itself. Of the names in this folder that end in
    // .tmp, just the folder sub.tmp may remain.
    EXPECT_EQ(
        std::count_if(listed.begin(), listed.end(),
                      [](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".tmp"; }),
        1)
        << "only the folder";
    EXPECT_NE(std::find(listed.begin(), listed.end(), "sub.tmp"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "ROSE.DST"), listed.end());
    // Looks for temporaries and not for a fixed list, because BIG.DST itself may or may not be
    // there, depending on where the kills fell.
    for (int i = 0, n = dir_open_emb(dir.c_str()); i < n; i++) {
        FILINFO f;
        ASSERT_EQ(dir_inf_emb(i, &f), 1);
        EXPECT_FALSE(durable_is_temporary(reinterpret_cast<const char*>(f.fname))) << name_of(f);
    }
    const char* const exts[] = {"tmp"};
    EXPECT_EQ(dir_file_tol_no_sub(dir.c_str(), exts, 1), 1u) << "the folder only";

    // Three files: the two ROSE temporaries written above and BIG.DST.tmp. If no kill left one,
    // two remain to be removed.
    EXPECT_EQ(durable_sweep(dir), killed ? 3 : 2);
    EXPECT_NE(access(qv_path(dir + "ROSE.DST.tmp").c_str(), F_OK), 0);
    EXPECT_NE(access(qv_path(dir + "ROSE.DST.inf.tmp").c_str(), F_OK), 0);
    EXPECT_NE(access(qv_path(dir + "BIG.DST.tmp").c_str(), F_OK), 0);
    EXPECT_EQ(access(qv_path(dir + "ROSE.DST").c_str(), F_OK), 0);
    EXPECT_EQ(access(qv_path(dir + "sub.tmp").c_str(), F_OK), 0) << "a folder is no temporary";
    EXPECT_TRUE(qv_test::log_has("durable_sweep() removed the stale temporary " + dir + "ROSE.DST.inf.tmp"));
    EXPECT_EQ(durable_sweep(dir), 0) << "nothing the second time";
    qv_remove_tree(qv_path(dir));
}
