// The parameter merge after an update, on parameter files of the shipped
// set and small hand-made ones: what is carried over, what is left, what
// is written, and what counts as a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_update2/param_restore.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"
#include "uilt/log.h"

using namespace tool;

namespace
{

// Merges a folder of backed-up parameter files, /opt/bk, into a new program folder, /opt/P, and
// checks the files and the log that result. The fixture fills both folders with the same shipped
// set before each test, so a test changes only the files it is about and then calls restore. Lines
// logged through ::log reach stderr by way of forward, which SetUp installs as the sink. A test
// that looks at the log therefore opens its stderr_capture before calling restore.
const char* const k_names[] = {"param_emb.xml",  "param_mac.xml",  "param_foot.xml",   "param_gold.xml",
                               "param_axis.xml", "param_bead.xml", "param_cord.xml",   "param_laser.xml",
                               "param_x.xml",    "param_y.xml",    "param_config.xml", "param_curve.xml",
                               "param_frame.xml"};

// Handing on the std::string picks the text form of tool::log::d, so a percent sign in the line is
// not taken for a format.
void forward(const std::string& line)
{
    tool::log::d(line);
}

// root_attrs has to bring its own leading space, as in " ver=\"2\"", because it is joined directly
// to "<data". An empty body gives a root without any parameter.
std::string doc(const std::string& root_attrs, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data" + root_attrs + ">\n" + body + "</data>\n";
}

ino_t inode(const std::string& path)
{
    // A file written anew and renamed over the old one gets another inode number even when its
    // bytes are the same, which comparing contents would not show. 0 means that stat failed.
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Restore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::log::set_sink(forward);
        // Clears what an earlier test merged or spoiled before both folders are filled again.
        shell::cmd("rm -rf " + shell::arg("/opt"));
        tool_test::ship_param_files(m_backup);
        tool_test::ship_param_files(m_target);
    }
    void TearDown() override { ::log::set_sink(nullptr); }
    // both files of a name given
    void put(const std::string& name, const std::string& backup, const std::string& target)
    {
        // Only the main file of the backup is replaced; its .bak stays as SetUp left it. On the
        // target side both are written, so the twin starts out equal to the main file.
        tool_test::write(m_backup + "/" + name, backup);
        tool_test::write(m_target + "/" + name, target);
        tool_test::write(m_target + "/" + name + ".bak", target);
    }
    // The program is given by its folder name and the backup by its plain path, while m_backup and
    // m_target hold the mapped paths for direct access. The result is the number of files that
    // failed, 0 when all went well.
    int restore() { return run_parameter_restore("P", "/opt/bk"); }
    const std::string m_backup = qv_path("/opt/bk");
    const std::string m_target = qv_path("/opt/P");
};

}  // namespace

TEST_F(Restore, IdenticalFilesWriteNothing)
{
    std::map<std::string, ino_t> before;
    // The comma operator makes both assignments one statement, so the loop without braces records
    // the main file and its .bak for every name.
    for (const char* n : k_names)
        before[n] = inode(m_target + "/" + n),
        before[std::string(n) + ".bak"] = inode(m_target + "/" + n + ".bak");
    tool_test::stderr_capture err;
    EXPECT_EQ(restore(), 0);
    for (const auto& f : before)
        EXPECT_EQ(inode(m_target + "/" + f.first), f.second) << f.first << " was rewritten\n" << err.text();
    // The 13 names split into 2 files merged recursively, frame and curve, and 11 merged the
    // simple way; a new parameter file changes one of these counts.
    EXPECT_EQ(tool_test::count(err.text(), "RecursiveSync: No changes detected."), 2);
    EXPECT_EQ(tool_test::count(err.text(), "[Simple]"), 11);
}

TEST_F(Restore, OnlyValuesAreCarriedOverPairedByNameAndPlaceAndKeptInRange)
{
    // One element for each rule. A goes from 1 to 5, inside 0 to 10. C brings 9 and ends at 5, the
    // new max. E brings 30 and keeps it, because the new file gives a max but no min. The two S
    // elements are told apart by their order only.
    put("param_mac.xml",
        doc("", "<A val=\"5\"/><B val=\"\"/><C val=\"9\"/><Gone val=\"1\"/><S val=\"1\"/><S val=\"2\"/>"
                "<D default=\"1\"/><E val=\"30\" max=\"99\"/>"),
        doc("", "<A val=\"1\" min=\"0\" max=\"10\"/><B val=\"4\"/><C val=\"1\" min=\"0\" max=\"5\"/><S "
                "val=\"0\"/>"
                "<S val=\"0\"/><New val=\"7\"/><D default=\"2\"/><E val=\"0\" max=\"5\"/>"));
    tool_test::stderr_capture err;
    EXPECT_EQ(restore(), 0);
    const std::string f = m_target + "/param_mac.xml";
    EXPECT_EQ(tool_test::param_val(f, "A"), "5");
    EXPECT_EQ(tool_test::param_val(f, "B"), "4") << "an empty backed-up value is skipped";
    EXPECT_EQ(tool_test::param_val(f, "C"), "5") << "clamped to the new range";
    EXPECT_EQ(tool_test::param_val(f, "New"), "7") << "a new parameter keeps its shipped value";
    const std::string text = tool_test::read(f);
    // doc gets both S elements on one line, so the line break and the two spaces expected here
    // come from the indentation of the written file.
    EXPECT_NE(text.find("<S val=\"1\"/>\n  <S val=\"2\"/>"), std::string::npos)
        << "siblings paired by place\n"
        << text;
    EXPECT_NE(text.find("<D default=\"2\"/>"), std::string::npos) << "only val is merged";
    EXPECT_NE(text.find("<E val=\"30\" max=\"5\"/>"), std::string::npos)
        << "no limit given in full: no clamp";
    EXPECT_EQ(tool_test::read(f + ".bak"), text) << "the twin written too";
    const std::string out = err.text();
    EXPECT_NE(out.find("Node missing in target: Gone (skipped)"), std::string::npos);
    EXPECT_NE(out.find("Empty val for B (skipped)"), std::string::npos);
    EXPECT_NE(out.find("Clamped C from '9' to '5'"), std::string::npos);
    EXPECT_NE(out.find("Restored val for A"), std::string::npos);
}

TEST_F(Restore, TheRootAndNestedAttributesMergeOnlyForFrameAndCurve)
{
    // k1_00 and k1_01 take the backup's 5 and 6, while k1_02, which the backup lacks, keeps its 1.
    const std::string frame_b =
        doc(" ver=\"2\"", "<F><XA><k1 k1_00=\"5\" k1_01=\"6\"/><Old a=\"1\"/></XA></F>");
    const std::string frame_t =
        doc(" ver=\"1\"", "<F><XA><k1 k1_00=\"1\" k1_01=\"1\" k1_02=\"1\"/></XA></F>");
    put("param_frame.xml", frame_b, frame_t);
    // The same root difference in a simple file. A changes too, so the file is rewritten and its
    // ver still has to stay 1.
    put("param_mac.xml", doc(" ver=\"2\"", "<A val=\"5\"/>"), doc(" ver=\"1\"", "<A val=\"1\"/>"));
    tool_test::stderr_capture err;
    EXPECT_EQ(restore(), 0);
    const std::string frame = tool_test::read(m_target + "/param_frame.xml");
    EXPECT_NE(frame.find("<data ver=\"2\">"), std::string::npos) << frame;
    EXPECT_NE(frame.find("<k1 k1_00=\"5\" k1_01=\"6\" k1_02=\"1\"/>"), std::string::npos) << frame;
    EXPECT_EQ(frame.find("Old"), std::string::npos) << "a node only the backup has is not carried over";
    EXPECT_NE(tool_test::read(m_target + "/param_mac.xml").find("<data ver=\"1\">"), std::string::npos);
    EXPECT_NE(err.text().find("RecursiveSync: Changes saved to Target."), std::string::npos);
}

TEST_F(Restore, FilesThatCannotBeMergedAreCounted)
{
    // Both copies are broken, so the new folder has no readable param_y.xml in either form.
    tool_test::write(m_target + "/param_y.xml", "<broken");
    tool_test::write(m_target + "/param_y.xml.bak", "<broken");
    unlink((m_backup + "/param_laser.xml").c_str());
    unlink((m_backup + "/param_laser.xml.bak").c_str());
    put("param_x.xml", doc("", "<A val=\"5\"/>"), doc("", ""));  // no parameter in the new file
    tool_test::stderr_capture err;
    // Three files are spoiled but two are counted. A "File missing" line in the log is thus no
    // failure by itself; the returned number and the summary line are what agree.
    EXPECT_EQ(restore(), 2) << "the unreadable new file and the empty one; not the optional laser file";
    EXPECT_NE(err.text().find("Skipping param type 9 (File missing)"), std::string::npos);
    EXPECT_NE(err.text().find("Skipping param type 6 (File missing)"), std::string::npos);
    EXPECT_NE(err.text().find("Parameter merge: 2 file(s) failed"), std::string::npos);
}
