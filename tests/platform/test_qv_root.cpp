/*
 * Checks how absolute system paths are moved under the test root and back, and how a whole tree is
 * deleted. Mapping must be reversible and harmless to repeat, so relative, empty and already
 * mapped paths pass unchanged. The deletion is given names and links that would lead it astray.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"

TEST(QvRoot, MapsEverySystemFolderUnderTheRoot)
{
    const std::string r = qv_test::root();
    ASSERT_FALSE(r.empty());
    EXPECT_FALSE(qv_on_panel());
    const char* paths[] = {
        "/opt/QV3KA90N_param/param_emb.xml", "/mnt/emb/", "/tmp/qv_app_is_ready", "/dev/ttyO1",
        "/etc/qv_touch_adjust.dat",          "/proc/mtd", "/sys/class/rtc"};
    for (const char* p : paths) {
        EXPECT_EQ(qv_path(p), r + p) << p;
        EXPECT_EQ(qv_unpath(qv_path(p)), p) << p;
    }
}

TEST(QvRoot, LeavesRelativeAndMappedPathsAlone)
{
    EXPECT_EQ(qv_path("resources/db/"), "resources/db/");
    EXPECT_EQ(qv_path(""), "");
    const std::string mapped = qv_path("/opt/x.log");
    EXPECT_EQ(qv_path(mapped), mapped);
}

// A tree with a name a shell would split or run, a symbolic link to a file
// outside it, nested folders: all of it goes, the link's target stays.
TEST(QvRoot, RemovesATreeWithoutFollowingLinks)
{
    const std::string tree = qv_path("/tmp/a tree $(touch pwned)");
    const std::string outside = qv_path("/tmp/outside.txt");
    qv_test::write_file("/tmp/outside.txt", "keep");
    qv_test::write_file("/tmp/a tree $(touch pwned)/deep/er/file.txt", "x");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/deep/link").c_str()), 0);
    // This link points to the folder that holds the tree itself, so following it would delete
    // outside.txt as well.
    ASSERT_EQ(symlink(qv_path("/tmp").c_str(), (tree + "/folder_link").c_str()), 0);
    EXPECT_TRUE(qv_remove_tree(tree));
    struct stat st;
    // lstat looks at the name itself and follows no link.
    EXPECT_NE(lstat(tree.c_str(), &st), 0);
    EXPECT_EQ(qv_test::read_file("/tmp/outside.txt"), "keep");
    // A shell given the name would have created this file in the working directory.
    EXPECT_NE(access("pwned", F_OK), 0);
    EXPECT_TRUE(qv_remove_tree(tree)) << "nothing left to remove";
    // A missing tree counts as removed, but an empty path is an error.
    EXPECT_FALSE(qv_remove_tree(""));
}
