// The global directories object.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/qv_gob.h"

TEST(QvGob, FoldersFromTheProgramPath)
{
    qv_gob gob;
    // qv_path puts the test root in front; the folder names expected below come without it.
    std::string arg0 = qv_path("/opt/QV3KA90N/QV3KA90N");  // started from its place in the tree
    char* argv[] = {&arg0[0], nullptr};
    gob.get_process_dir(1, argv);
    EXPECT_EQ(gob.project_name, "QV3KA90N");
    EXPECT_EQ(gob.dir_app, "/opt/QV3KA90N/");
    EXPECT_EQ(gob.dir_db, "/opt/QV3KA90N/resources/db/");
    EXPECT_EQ(gob.dir_zmk_new, "/opt/QV3KA90N/resources/new_zmk/");
    EXPECT_EQ(gob.dir_other, "/opt/QV3KA90N/resources/other/");
    EXPECT_EQ(gob.dir_dst, "/mnt/emb/");
    EXPECT_EQ(gob.dir_param, "/opt/QV3KA90N_param/");
    EXPECT_EQ(gob.dir_user, "/opt/QV3KA90N_user/");
    EXPECT_TRUE(gob.dir_tool.empty());
    struct stat st;
    // The call also creates the parameter and user folders. Exactly 0777 is expected, which mkdir
    // alone would not give under a usual umask of 022.
    ASSERT_EQ(stat(qv_path("/opt/QV3KA90N_param").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    ASSERT_EQ(stat(qv_path("/opt/QV3KA90N_user").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
}

TEST(QvGob, BareProgramNameIsARelativeFolder)
{
    qv_gob gob;
    char arg0[] = "QV3KA90N";
    char* argv[] = {arg0, nullptr};
    gob.get_process_dir(1, argv);
    EXPECT_EQ(gob.project_name, "QV3KA90N");
    // With no slash in the argument, the name serves as both project name and folder.
    EXPECT_EQ(gob.dir_app, "QV3KA90N/");
}

// A root and a program name that a shell would split or run: the folders
// are made where the paths say, nothing else is created and nothing runs.
TEST(QvGob, FoldersOfPathsWithBlanksAndShellCharacters)
{
    const std::string outer = qv_test::root();
    const std::string odd = outer + "/a root $(touch pwned)";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    // Set before qv_path is called, so that arg0 lies under the odd root.
    qv_set_root(odd);
    qv_gob gob;
    std::string arg0 = qv_path("/opt/QV `touch pwned2`/QV $(touch pwned3)");
    char* argv[] = {&arg0[0], nullptr};
    gob.get_process_dir(1, argv);
    // Restored before the checks, since a failed ASSERT leaves the test at once and later tests
    // need the usual root.
    qv_set_root(outer);
    // The last path component names the project, so the parent folder's backquotes do not appear
    // here.
    EXPECT_EQ(gob.dir_param, "/opt/QV $(touch pwned3)_param/");
    struct stat st;
    ASSERT_EQ(stat((odd + "/opt/QV $(touch pwned3)_param").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    ASSERT_EQ(stat((odd + "/opt/QV $(touch pwned3)_user").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    // Relative names, because a touch run by a shell would leave its file in the current
    // directory.
    for (const char* stray : {"pwned", "pwned2", "pwned3"})
        EXPECT_NE(access(stray, F_OK), 0) << stray;
    EXPECT_NE(access((outer + "/a").c_str(), F_OK), 0) << "a root split at its blank";
    // An option taken for a path would leave a folder of this name.
    EXPECT_NE(access("-p", F_OK), 0);
    EXPECT_TRUE(qv_remove_tree(odd));
}
