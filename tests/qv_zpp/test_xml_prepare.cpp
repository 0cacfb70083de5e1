// Start-up preparation of the parameter and user folders from the defaults
// shipped in the program folder, and the repair of a whole folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/qv_root.h"
#include "qv_param_xml/param_repair.h"
#include "qv_zpp/qv_xml_prepare.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/qv_gob.h"

namespace
{

// Builds a program folder of default files with their .bak twins, puts the parameter and user
// folders into a chosen state, runs prepare_param_folders() and compares the contents afterwards.
// The text of a file tells where it came from: shipped() returns the default, while the "kept"
// markers show a file that was there before. The fixture must ship the defaults first, since they
// are both the source of the copying and the expected result. The last test works on a folder of
// its own and calls check_file_xml() directly.
unsigned mode_of(const std::string& sys_path)
{
    struct stat st;
    // The value for a missing file lies outside the 0777 mask, so it can never equal a real mode.
    return stat(qv_path(sys_path).c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

bool exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

// The program folder as shipped: every default file and its twin,
// generated from the built-in tables.
class Prepare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fills in the folder names in g, which the lines after it build their paths from.
        param_fixture::fill_g();
        qv_test::make_dirs(g.dir_app);
        for (const char* name : dir_param_fn)
            ship(name);
        // Only the first user name is shipped, because the user list names the twin as an entry of
        // its own and ship() writes that twin anyway.
        ship(dir_user_fn[0]);
    }
    static void ship(const std::string& name)
    {
        ASSERT_TRUE(recovery_xml(g.dir_app + name));
        // The twin is a byte copy, so shipped(name) serves as the expected text for both.
        qv_test::write_file(g.dir_app + name + ".bak", qv_test::read_file(g.dir_app + name));
    }
    // Fills the parameter folder with marked copies, so that a file rewritten
    // from the program folder can be told from one left alone.
    static void fill_marked()
    {
        // File and twin get different texts, so a twin rewritten from its file shows. Neither is
        // XML: the tests that expect them back rely on preparation looking at which files exist,
        // not at whether they parse.
        for (const char* name : dir_param_fn) {
            qv_test::write_file(g.dir_param + name, std::string("kept ") + name);
            qv_test::write_file(g.dir_param + name + ".bak", std::string("kept twin ") + name);
        }
        for (const char* name : dir_user_fn)
            qv_test::write_file(g.dir_user + name, std::string("kept ") + name);
    }
    static std::string shipped(const std::string& name) { return qv_test::read_file(g.dir_app + name); }
};

}  // namespace

TEST_F(Prepare, AFreshPanelGetsTheWholeSet)
{
    prepare_param_folders();
    for (const char* name : dir_param_fn) {
        EXPECT_EQ(qv_test::read_file(g.dir_param + name), shipped(name)) << name;
        EXPECT_EQ(qv_test::read_file(g.dir_param + name + ".bak"), shipped(name)) << name;
        EXPECT_EQ(mode_of(g.dir_param + name), 0777u) << name;
    }
    for (const char* name : dir_user_fn) {
        EXPECT_TRUE(exists(g.dir_user + name)) << name;
        EXPECT_FALSE(exists(g.dir_param + name)) << "no user file in the parameter folder";
    }
    EXPECT_TRUE(qv_test::log_has("add_new_xml add param_axis.xml"));
}

TEST_F(Prepare, OneDeletedFileRestoresOnlyIt)
{
    fill_marked();
    // param_emb.xml loses only the file, param_foot.xml the file and its twin.
    unlink(qv_path(g.dir_param + "param_emb.xml").c_str());
    unlink(qv_path(g.dir_param + "param_foot.xml").c_str());
    unlink(qv_path(g.dir_param + "param_foot.xml.bak").c_str());
    prepare_param_folders();
    for (const char* name : dir_param_fn) {
        const std::string n = name;
        // param_emb.xml comes back from the program folder, although its twin was still there to
        // copy from.
        EXPECT_EQ(qv_test::read_file(g.dir_param + name), n == "param_emb.xml" || n == "param_foot.xml"
                                                              ? shipped(name)
                                                              : std::string("kept ") + name);
        // The twin of param_foot.xml returns together with its file, so the twin set is complete
        // again and is not rewritten as a whole.
        EXPECT_EQ(qv_test::read_file(g.dir_param + name + ".bak"),
                  n == "param_foot.xml" ? shipped(name) : std::string("kept twin ") + name)
            << "a twin that is there is kept";
    }
    EXPECT_EQ(qv_test::read_file(g.dir_user + "param_user.xml"), "kept param_user.xml");
}

TEST_F(Prepare, OneMissingTwinRewritesAllThirteen)
{
    fill_marked();
    unlink(qv_path(g.dir_param + "param_curve.xml.bak").c_str());
    prepare_param_folders();
    for (const char* name : dir_param_fn) {
        EXPECT_EQ(qv_test::read_file(g.dir_param + name), std::string("kept ") + name);
        // The twins are made from the files in the parameter folder, not from the defaults: "kept
        // twin" becomes "kept", also for the twins that were not missing.
        EXPECT_EQ(qv_test::read_file(g.dir_param + name + ".bak"), std::string("kept ") + name) << name;
    }
    EXPECT_TRUE(qv_test::log_has("have_folder_param_bak false"));
}

TEST_F(Prepare, AMissingUserTwinCopiesBothUserFiles)
{
    fill_marked();
    unlink(qv_path(g.dir_user + "param_user.xml.bak").c_str());
    prepare_param_folders();
    // Unlike a parameter file, the user file that was still present is overwritten by the default
    // when its twin is missing.
    EXPECT_EQ(qv_test::read_file(g.dir_user + "param_user.xml"), shipped("param_user.xml"));
    EXPECT_EQ(qv_test::read_file(g.dir_user + "param_user.xml.bak"), shipped("param_user.xml.bak"));
    EXPECT_TRUE(qv_test::log_has("have_folder_user false"));
}

TEST_F(Prepare, WholeFolderRepairAfterAnImport)
{
    const std::string dir = "/mnt/import_check/";
    qv_test::make_dirs(dir);
    EXPECT_FALSE(check_file_xml(dir)) << "an empty folder";
    EXPECT_FALSE(check_file_xml("/mnt/no_such_folder/"));

    // One text serves under two names, since the check turns on whether a file parses, not on
    // which parameters it holds.
    const std::string good = shipped("param_mac.xml");
    const std::map<std::string, std::string> files = {
        {"param_mac.xml", "<broken"}, {"param_mac.xml.bak", good},   // file restored from its twin
        {"param_emb.xml", good},      {"param_emb.xml.bak", "<x"},   // twin refreshed from the file
        {"param_foot.xml", "<a"},     {"param_foot.xml.bak", "<b"},  // both broken: left, logged
    };
    for (const auto& f : files)
        qv_test::write_file(dir + f.first, f.second);
    // True does not mean that every file is good: the param_foot.xml pair stays broken and is only
    // logged.
    EXPECT_TRUE(check_file_xml(dir));
    EXPECT_EQ(qv_test::read_file(dir + "param_mac.xml"), good);
    EXPECT_EQ(qv_test::read_file(dir + "param_emb.xml.bak"), good);
    EXPECT_EQ(qv_test::read_file(dir + "param_foot.xml"), "<a");
    EXPECT_TRUE(qv_test::log_has("warn : flash file param_mac.xml fail ... "));
    EXPECT_TRUE(qv_test::log_has("some xml open wrong! path = " + dir + "param_foot.xml.bak"));
}
