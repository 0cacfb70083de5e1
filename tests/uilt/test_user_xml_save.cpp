// Saving a parameter file: the ".bak" twin first, then the file, identical
// bytes, one element a line; failures reported; a kill at any moment
// leaves both copies whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/user_xml.h"
#include "uilt/xml.h"

using param_fixture::row;

namespace
{

const std::string k_emb = "/opt/QV3KA90N_param/param_emb.xml";

std::vector<row> rows(int n)
{
    std::vector<row> out;
    for (int i = 0; i < n; i++)
        out.push_back({"行" + std::to_string(i),
                       "val=\"" + std::to_string(i) + "\" default=\"0\" min=\"0\" max=\"9\""});
    out.push_back(
        {"断线检测",
         "val=\"1\" min=\"0\" max=\"1\"",
         {"hex=\"0000\" type=\"dbid\" val=\"49001\"", "hex=\"0001\" type=\"string\" val=\"关闭\""}});
    return out;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Rows of a file on disk, -1 when it does not parse.
int row_count(const std::string& sys_path)
{
    xml* doc = xml::load(sys_path);
    if (!doc)
        return -1;
    int n = xml_node(doc->root()).child_count();
    delete doc;
    return n;
}

// "val" of a row of a file on disk, -1 when the file does not parse.
int val_of(const std::string& sys_path, const std::string& tag)
{
    xml* doc = xml::load(sys_path);
    if (!doc)
        return -1;
    int v = atoi(xml_node(doc->root()).child_find(tag).attr("val", "-1").c_str());
    delete doc;
    return v;
}

class UserXmlSave : public ::testing::Test
{
protected:
    void SetUp() override { param_fixture::fill_g(); }
    user_xml* open_emb(int n)
    {
        param_fixture::write_param(k_emb, rows(n));
        return user_xml::Inst(e_param_emb);
    }
    void TearDown() override
    {
        if (user_xml::s_p_inst)
            user_xml::Release();
    }
};

}  // namespace

TEST_F(UserXmlSave, WritesTheSameBytesToTheTwinAndTheFile)
{
    user_xml* u = open_emb(3);
    ASSERT_NE(u, nullptr);
    u->set_val("行1", "val", 7);
    u->add_tag("新行");
    u->set_val("新行", "val", "a b");
    ASSERT_TRUE(u->save());
    const std::string file = qv_test::read_file(k_emb);
    EXPECT_EQ(qv_test::read_file(k_emb + ".bak"), file);
    EXPECT_EQ(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<data>\n"
                    "  <行0 val=\"0\" default=\"0\" min=\"0\" max=\"9\"/>\n"
                    "  <行1 val=\"7\" default=\"0\" min=\"0\" max=\"9\"/>\n"
                    "  <行2 val=\"2\" default=\"0\" min=\"0\" max=\"9\"/>\n"
                    "  <断线检测 val=\"1\" min=\"0\" max=\"1\">\n"
                    "    <value hex=\"0000\" type=\"dbid\" val=\"49001\"/>\n"
                    "    <value hex=\"0001\" type=\"string\" val=\"关闭\"/>\n"
                    "  </断线检测>\n"
                    "  <新行 val=\"a b\"/>\n"
                    "</data>\n");
    // the boot launcher finds every row's value on the row's own line
    for (const std::string& l : lines_of(file)) {
        if (l.find("<行") != std::string::npos) {
            EXPECT_NE(l.find(" val=\""), std::string::npos) << l;
        }
    }
    EXPECT_FALSE(access(qv_path(k_emb + ".tmp").c_str(), F_OK) == 0) << "no temporary left";
}

TEST_F(UserXmlSave, KeepsThePermissionsOfTheFile)
{
    user_xml* u = open_emb(1);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(chmod(qv_path(k_emb).c_str(), 0777), 0);
    ASSERT_TRUE(u->save());
    struct stat st;
    ASSERT_EQ(stat(qv_path(k_emb).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
}

// The twin cannot be written: the failure is reported, and the file still
// takes the change (it is replaced whole, so it never depends on the twin).
TEST_F(UserXmlSave, TwinNotWritableIsReportedAndTheFileStillSaved)
{
    user_xml* u = open_emb(2);
    ASSERT_NE(u, nullptr);
    qv_test::make_dirs(k_emb + ".bak/blocker");  // a folder in the way of the twin
    u->set_val("行0", "val", 5);
    EXPECT_FALSE(u->save());
    EXPECT_NE(qv_test::read_file(k_emb).find("<行0 val=\"5\""), std::string::npos);
    EXPECT_NE(qv_test::log_text().find("user_xml::save() fail,backup not written,path=" + k_emb),
              std::string::npos);
    EXPECT_EQ(row_count(k_emb), 3);
}

TEST_F(UserXmlSave, FileNotWritableIsReportedAfterTheTwin)
{
    user_xml* u = open_emb(2);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(unlink(qv_path(k_emb).c_str()), 0);
    qv_test::make_dirs(k_emb + "/blocker");
    u->set_val("行0", "val", 5);
    EXPECT_FALSE(u->save());
    EXPECT_NE(qv_test::read_file(k_emb + ".bak").find("<行0 val=\"5\""), std::string::npos)
        << "twin written first";
}

TEST_F(UserXmlSave, RemovedUdiskFolderIsReported)
{
    param_fixture::write_param("/mnt/udisk/QV3KA90N/param_mac.xml", rows(1));
    user_xml* u = user_xml::Inst(e_param_udisk_mac);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(u->save());
    ASSERT_TRUE(qv_remove_tree(qv_path("/mnt/udisk/QV3KA90N")));
    EXPECT_FALSE(u->save());
    user_xml::Release();
}

// A full disk: the process may not grow files past a limit, far below the
// document's size, while the log file stays under it.
TEST_F(UserXmlSave, FullDiskIsReportedAndBothCopiesStayWhole)
{
    user_xml* u = open_emb(4000);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(u->save());
    const std::string before = qv_test::read_file(k_emb);
    ASSERT_GT(before.size(), 200000u);
    u->set_val("行0", "val", 9);

    bool ok = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        128 * 1024, [u] { return u->save(); }, &ok));

    EXPECT_FALSE(ok);
    EXPECT_EQ(qv_test::read_file(k_emb), before);
    EXPECT_EQ(qv_test::read_file(k_emb + ".bak"), before);
    EXPECT_FALSE(access(qv_path(k_emb + ".bak.tmp").c_str(), F_OK) == 0) << "partial temporary removed";
}

// A child process saves over and over and is killed at a different moment
// of a save each round; afterwards the file and its twin must both parse
// with every row, and the twin may be ahead of the file but never behind
// it (it is written first; each save stores a larger number). The child
// only saves (no logging), so it is safe to fork.
TEST_F(UserXmlSave, KillDuringSavesLeavesBothCopiesWhole)
{
    const int k_rows = 1500;
    const int k_rounds = 40;
    user_xml* u = open_emb(k_rows);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(u->save());
    const int expected = row_count(k_emb);
    ASSERT_EQ(expected, k_rows + 1);

    int killed_mid_run = 0;
    int twin_ahead = 0;
    for (int round = 0; round < k_rounds; round++) {
        // the first save begins, then runs a varying while
        bool killed = qv_test::kill_while_running(
            [u, round](int i) {
                u->set_val("行0", "val", round * 100000 + i);
                return u->save();
            },
            (round * 211) % 4000);
        if (killed)
            killed_mid_run++;
        else
            ADD_FAILURE() << "child ended by itself, round " << round;
        ASSERT_EQ(row_count(k_emb), expected) << "file broken after round " << round;
        ASSERT_EQ(row_count(k_emb + ".bak"), expected) << "twin broken after round " << round;
        const int file_val = val_of(k_emb, "行0");
        const int twin_val = val_of(k_emb + ".bak", "行0");
        EXPECT_GE(twin_val, file_val) << "file saved before its twin, round " << round;
        if (twin_val != file_val)
            twin_ahead++;
    }
    EXPECT_EQ(killed_mid_run, k_rounds);
    // how many kills fell between the two writes of a save
    RecordProperty("twin_ahead", twin_ahead);
}
