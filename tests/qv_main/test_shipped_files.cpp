// The window list and the wired network's set-up checked at start-up against
// the copies the program folder ships (the staged resource kit's): a broken
// one said in the log, restored, and reported to the operator in the one
// notice of the parameter files' repair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/qv_root.h"
#include "qv_bsp/ethernet_conf.h"
#include "qv_main/qv_shipped_files.h"
#include "qv_param_xml/param_repair.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/popup_hook.h"
#include "uilt/qv_gob.h"

namespace
{

const std::string k_stage = QV_STAGE_PROGRAM;

std::vector<std::pair<int, std::string>> s_popups;

// Put into g_p_show_pop in place of the real popup, so a notice ends up in s_popups as its kind
// and text.
bool record_popup(int kind, const std::string& text)
{
    s_popups.push_back({kind, text});
    return true;
}

// Reads the shipped copy inside the test root, which SetUp has put there from the kit; kit_file
// reads the kit itself.
std::string shipped(const char* name)
{
    return qv_test::read_file(shipped_default(name));
}

// A file of the staged resource kit (a host path).
std::string kit_file(const std::string& name)
{
    // A file that cannot be opened gives an empty string, which SetUp turns into a failure that
    // names the file.
    std::ifstream f(k_stage + "/resources/default/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class ShippedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_fixture::fill_g();
        // The shipped copies are laid out again for each test, because one of the tests deletes
        // the shipped qv_Ethernet.conf.
        for (const char* name : {"app.xml", "qv_Ethernet.conf"}) {
            const std::string kit = kit_file(name);
            ASSERT_FALSE(kit.empty()) << name << " is not in the staged resource kit";
            qv_test::write_file(shipped_default(name), kit);
        }
        // Each test starts with a whole window list in its working place and no wired set-up at
        // all, so a test that needs one writes it itself.
        qv_test::write_file(g.dir_app + "app.xml", shipped("app.xml"));
        // unlink takes the real path, so the system path goes through qv_path first; the qv_test
        // helpers are given the system path as it is.
        unlink(qv_path(ETHERNET_CONF_FILE).c_str());
        // Empties the notes gathered in g_xml_err_msg. Later notes are appended to it, so a
        // leftover would show up in the next comparison.
        xml_check_init();
        s_popups.clear();
        g_p_show_pop = record_popup;
    }
    void TearDown() override
    {
        // The hook is a global and would go on pointing at this file's recorder after the fixture
        // is gone.
        g_p_show_pop = nullptr;
        xml_check_init();
        unlink(qv_path(ETHERNET_CONF_FILE).c_str());
    }
};

}  // namespace

TEST_F(ShippedFiles, TheShippedSetUpIsWholeAndKeepsTheWiredNetworkOff)
{
    qv_test::write_file(ETHERNET_CONF_FILE, shipped("qv_Ethernet.conf"));
    ethernet_conf c;
    // Set to the opposite of what is expected, so that false and 0 can only have come from the
    // file and not from the defaults.
    c.enable = true;
    c.mode = 2;
    bool whole = false;
    ASSERT_TRUE(ethernet_conf_load(&c, &whole));
    EXPECT_TRUE(whole);
    EXPECT_FALSE(c.enable);
    EXPECT_EQ(c.mode, 0);
    EXPECT_TRUE(check_ethernet_conf());
    EXPECT_TRUE(check_window_list());
    EXPECT_EQ(g_xml_err_msg, "");
}

TEST_F(ShippedFiles, ABrokenWiredNetworkSetUpIsSaidRestoredAndReportedOnce)
{
    // A default set-up as text, kept to show at the end that a sound file comes through the check
    // byte for byte.
    const std::string sound = ethernet_conf_text(ethernet_conf());
    // Both cut texts carry ENABLE=1 and MODE=2, so a half-read set-up would differ plainly from
    // the shipped one. The last text is split into two literals because a hex escape takes in
    // every hex digit that follows: the E of "ELF" would otherwise become part of \x7f.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty, as a save cut by a kill leaves it", ""},
        {"cut after the mode", "# Network configuration\nENABLE=1\nMODE=2\n"},
        {"cut inside an address",
         "# Network configuration\nENABLE=1\nMODE=2\nIP=192.168.1.20\nNETMASK=255.2"},
        {"not a set-up", "\x7f"
                         "ELF\x01\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xml_check_init();
        s_popups.clear();
        qv_test::write_file(ETHERNET_CONF_FILE, c.text);
        // The log keeps the lines of the earlier cases, so the count is taken before the check and
        // has to grow by exactly one.
        const size_t said = qv_test::log_count("[main] /opt/qv_Ethernet.conf is broken");
        EXPECT_FALSE(check_ethernet_conf());
        EXPECT_EQ(qv_test::log_count("[main] /opt/qv_Ethernet.conf is broken"), said + 1);
        EXPECT_TRUE(qv_test::log_has("[main] /opt/qv_Ethernet.conf restored from " +
                                     shipped_default("qv_Ethernet.conf") +
                                     ": the wired network is off until it is set up again"));
        EXPECT_EQ(qv_test::read_file(ETHERNET_CONF_FILE), shipped("qv_Ethernet.conf"));
        // The note ends in a space so that the next one can follow it directly; the notice puts
        // "Param error! " in front of the whole.
        EXPECT_EQ(g_xml_err_msg, "Ethernet Reset! ");
        EXPECT_TRUE(xml_recovery_notice());
        ASSERT_EQ(s_popups.size(), 1u);
        EXPECT_EQ(s_popups[0].first, POP_ERR_LEFT_JUSTIFY);
        EXPECT_EQ(s_popups[0].second, "Param error! Ethernet Reset! ");
        EXPECT_TRUE(check_ethernet_conf()) << "sound once restored";
    }
    // a sound set-up and none at all are left as they are, without a word
    xml_check_init();
    qv_test::write_file(ETHERNET_CONF_FILE, sound);
    EXPECT_TRUE(check_ethernet_conf());
    EXPECT_EQ(qv_test::read_file(ETHERNET_CONF_FILE), sound);
    unlink(qv_path(ETHERNET_CONF_FILE).c_str());
    // A missing set-up passes the check, unlike a missing window list, and it is not filled in
    // from the shipped copy.
    EXPECT_TRUE(check_ethernet_conf());
    EXPECT_NE(access(qv_path(ETHERNET_CONF_FILE).c_str(), F_OK), 0) << "no file is made";
    EXPECT_EQ(g_xml_err_msg, "");
}

TEST_F(ShippedFiles, ABrokenSetUpWithoutItsShippedCopyIsRemovedAndReported)
{
    // With nothing to restore from, the broken file is deleted and the note says "Broken" instead
    // of "Reset". A set-up that is absent passes the check, so the removal leaves a state the
    // program accepts.
    unlink(qv_path(shipped_default("qv_Ethernet.conf")).c_str());
    qv_test::write_file(ETHERNET_CONF_FILE, "ENABLE=1\n");
    EXPECT_FALSE(check_ethernet_conf());
    EXPECT_NE(access(qv_path(ETHERNET_CONF_FILE).c_str(), F_OK), 0);
    EXPECT_TRUE(qv_test::log_has("[main] /opt/qv_Ethernet.conf removed: the wired network is off"));
    EXPECT_EQ(g_xml_err_msg, "Ethernet Broken! ");
}

TEST_F(ShippedFiles, ABrokenWindowListIsSaidRestoredAndReportedWithTheParameterFiles)
{
    const std::string list = g.dir_app + "app.xml";
    const std::string whole = shipped("app.xml");
    // A missing list counts as broken here. Half of the real list is enough for the cut case,
    // since its root element is then left open.
    const struct {
        const char* what;
        bool present;
        std::string text;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"cut short", true, whole.substr(0, whole.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xml_check_init();
        // Takes away the list restored in the round before, so that the "missing" case really has
        // no file.
        unlink(qv_path(list).c_str());
        if (c.present)
            qv_test::write_file(list, c.text);
        EXPECT_FALSE(check_window_list());
        EXPECT_TRUE(qv_test::log_has("[main] the window list " + list +
                                     " is missing or broken: only the main window would come up"));
        EXPECT_TRUE(qv_test::log_has("[main] the window list " + list + " restored from " +
                                     shipped_default("app.xml")));
        EXPECT_EQ(qv_test::read_file(list), whole);
        EXPECT_TRUE(check_window_list());
        EXPECT_EQ(g_xml_err_msg, "app Reset! ");
    }
    // the notes of one start follow each other in the one notice
    xml_check_init();
    s_popups.clear();
    // Stands for a note left by the parameter files' check. That note has no trailing space, so
    // the three join as "embR" + "app Reset! " + "Ethernet Reset! ", in the order of the calls.
    g_xml_err_msg = "embR";
    qv_test::write_file(list, "<projects");
    qv_test::write_file(ETHERNET_CONF_FILE, "");
    EXPECT_FALSE(check_window_list());
    EXPECT_FALSE(check_ethernet_conf());
    EXPECT_TRUE(xml_recovery_notice());
    ASSERT_EQ(s_popups.size(), 1u);
    EXPECT_EQ(s_popups[0].second, "Param error! embRapp Reset! Ethernet Reset! ");
}
