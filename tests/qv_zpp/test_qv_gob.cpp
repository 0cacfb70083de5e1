// The global directories object.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/qv_root.h"
#include "qv_zpp/qv_gob.h"

// Checks the folders that get_process_dir() derives from argv[0]: the last path part becomes the
// project name, what precedes it the program folder, and the param and user folders lie beside
// that one and are created on disk.
TEST(QvGob, FoldersFromTheProgramPath)
{
    qv_gob gob;
    // The path carries the prefix of qv_path(), which must not appear in the folder strings.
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
    ASSERT_EQ(stat(qv_path("/opt/QV3KA90N_param").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // mkdir() alone would have its mode reduced by the umask; all nine bits must be set.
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
    EXPECT_EQ(gob.dir_app, "QV3KA90N/");
}
