// Start-up check and self-repair of the parameter files, on a parameter set
// generated into the test root: restore from the twin, regeneration, twin
// refresh, the notes and the one popup that reports them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "uilt/popup_hook.h"
#include "uilt/xml.h"

namespace
{

const std::string k_param = "/opt/QV3KA90N_param/";
const std::string k_user = "/opt/QV3KA90N_user/";
// Ends inside a start tag, so it cannot be parsed as XML, whichever file it is written to.
const std::string k_broken = "<?xml version=\"1.0\"?>\n<data>\n  <最高限速 val=\"4\"";

std::vector<std::pair<int, std::string>> s_popups;

// Takes the place of the popup through g_p_show_pop and keeps the kind and text of each notice for
// the tests to look at.
bool record_popup(int kind, const std::string& text)
{
    s_popups.push_back({kind, text});
    return true;
}

class ParamRepair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_set::fill_g();
        // This also deletes the ".bak" twins, so each test starts with sound files and no backups
        // and writes the twins it needs.
        ASSERT_TRUE(param_set::generate_all());
        xml_check_init();
        s_popups.clear();
        g_p_show_pop = record_popup;
    }
    void TearDown() override { g_p_show_pop = nullptr; }

    static std::string read(const std::string& p) { return qv_test::read_file(p); }
    static void write(const std::string& p, const std::string& s) { qv_test::write_file(p, s); }
    static bool logged(const std::string& s) { return qv_test::log_has(s); }
};

}  // namespace

// The good path of the repair: the twin is copied over the broken file and the check returns true,
// because the operator's values are kept.
TEST_F(ParamRepair, BrokenFileWithAGoodBackupIsCopiedBackAndReportedOnce)
{
    const std::string good = read(k_param + "param_emb.xml");
    write(k_param + "param_emb.xml.bak", good);
    write(k_param + "param_emb.xml", k_broken);

    EXPECT_TRUE(check_and_restore_one(k_param, "param_emb.xml"));
    EXPECT_EQ(read(k_param + "param_emb.xml"), good);
    // A file brought back from its twin is noted as the short name and "R", without a space; a
    // regenerated one gets "Reset! " instead.
    EXPECT_EQ(g_xml_err_msg, "embR");
    EXPECT_TRUE(logged("Main xml broken, try backup: param_emb.xml\n"));
    EXPECT_TRUE(logged("Recovering param_emb.xml from backup...\n"));
    EXPECT_TRUE(logged("param_emb.xml Broken, Recovery from backup!\n"));

    // Showing the notice empties the notes, so the second call finds nothing to tell, returns
    // false and opens no second popup.
    EXPECT_TRUE(xml_recovery_notice());
    ASSERT_EQ(s_popups.size(), 1u);
    EXPECT_EQ(s_popups[0].first, POP_ERR_LEFT_JUSTIFY);
    EXPECT_EQ(s_popups[0].second, "Param error! embR");
    EXPECT_EQ(g_xml_err_msg, "");
    EXPECT_FALSE(xml_recovery_notice());
    EXPECT_EQ(s_popups.size(), 1u);
}

TEST_F(ParamRepair, FileBrokenWithItsBackupIsRegenerated)
{
    const std::string fresh = read(k_param + "param_mac.xml");
    write(k_param + "param_mac.xml", k_broken);
    // With the twin unreadable as well, only the built-in defaults are left.
    write(k_param + "param_mac.xml.bak", "not xml");

    // False although the file is sound again afterwards: the stored values are lost and defaults
    // have taken their place.
    EXPECT_FALSE(check_and_restore_one(k_param, "param_mac.xml"));
    // SetUp generated the file from the same tables, so a regenerated one must match it byte for
    // byte.
    EXPECT_EQ(read(k_param + "param_mac.xml"), fresh);
    EXPECT_EQ(read(k_param + "param_mac.xml.bak"), fresh) << "the defaults written to the twin as well";
    EXPECT_TRUE(logged("param_mac.xml: the twin written from the regenerated file\n"));
    EXPECT_EQ(g_xml_err_msg, "mac Reset! ");
    EXPECT_TRUE(logged("CRITICAL: Both xml and backup failed! path = " + k_param + "param_mac.xml.bak\n"));
    EXPECT_TRUE(logged("Regenerating MAC param: " + k_param + "param_mac.xml\n"));
    EXPECT_TRUE(logged("Recovery success: " + k_param + "param_mac.xml\n"));
    EXPECT_TRUE(logged("param_mac.xml Broken, Reset Default OK\n"));
}

TEST_F(ParamRepair, GoodFileRefreshesAMissingOrBrokenBackup)
{
    const std::string good = read(k_param + "param_emb.xml");
    // No twin exists yet after SetUp, so this is the missing case; param_foot.xml below is the
    // broken one.
    EXPECT_TRUE(check_and_restore_one(k_param, "param_emb.xml"));
    EXPECT_EQ(read(k_param + "param_emb.xml.bak"), good);
    EXPECT_TRUE(logged("Backup broken, syncing from main: param_emb.xml\n"));

    write(k_param + "param_foot.xml.bak", k_broken);
    EXPECT_TRUE(check_and_restore_one(k_param, "param_foot.xml"));
    EXPECT_EQ(read(k_param + "param_foot.xml.bak"), read(k_param + "param_foot.xml"));
    // Repairing a twin loses no setting, so it leaves no note and the operator sees no popup.
    EXPECT_EQ(g_xml_err_msg, "");
    EXPECT_FALSE(xml_recovery_notice());
    EXPECT_TRUE(s_popups.empty());
}

TEST_F(ParamRepair, StartUpCheckGathersTheNotesInItsOrder)
{
    // Three kinds of damage: param_emb.xml is broken with a good twin, param_mac.xml is empty with
    // a broken twin, and param_user.xml is broken with no twin at all.
    write(k_param + "param_emb.xml.bak", read(k_param + "param_emb.xml"));
    write(k_param + "param_emb.xml", k_broken);
    write(k_param + "param_mac.xml", "");
    write(k_param + "param_mac.xml.bak", k_broken);
    write(k_user + "param_user.xml", k_broken);

    // One regenerated file is enough to make the whole check false. The restored param_emb.xml
    // alone would leave it true, as the test with the huge element shows.
    EXPECT_FALSE(startup_check_file_xml(k_param, g_param_check_files, 13));
    EXPECT_FALSE(startup_check_file_xml(k_user, g_user_check_files, 1));
    // The notes of both calls gather in one string in the order of the checks: "embR" + "mac
    // Reset! " + "user Reset! ".
    EXPECT_EQ(g_xml_err_msg, "embRmac Reset! user Reset! ");
    // The files that were not damaged are covered as well: after the check each one opens and has
    // a twin with the same bytes.
    for (const char* name : g_param_check_files) {
        EXPECT_TRUE(open_file_xml(k_param + name)) << name;
        EXPECT_EQ(read(k_param + name + ".bak"), read(k_param + name)) << name;
    }
    EXPECT_TRUE(open_file_xml(k_user + "param_user.xml"));
    EXPECT_EQ(read(k_user + "param_user.xml.bak"), read(k_user + "param_user.xml"));

    // a second start finds everything sound
    xml_check_init();
    EXPECT_TRUE(startup_check_file_xml(k_param, g_param_check_files, 13));
    EXPECT_EQ(read(k_param + "param_mac.xml.bak"), read(k_param + "param_mac.xml"));
    EXPECT_EQ(g_xml_err_msg, "");
}

TEST_F(ParamRepair, RegeneratedFilesAreNamedInTheNotes)
{
    struct row {
        std::string dir;
        std::string file;
        std::string note;
        bool sound_after;
    };
    // Each row names a file, the note its repair leaves and whether it can be opened afterwards.
    // For notes.xml the name part of the note is empty, so the text starts with a space.
    const row rows[] = {
        {k_param, "param_gold.xml", "gold Reset! ", true},
        {k_param, "param_frame.xml", "frame Reset! ", true},
        {k_param, "param_curve.xml", "curve Reset! ", true},
        {k_param, "param_x.xml", "x Reset! ", true},
        {k_user, "param_user.xml", "user Reset! ", true},
        // nothing can generate a file the tables do not describe
        {k_param, "notes.xml", " Broken! ", false},
    };
    for (const row& r : rows) {
        xml_check_init();
        write(r.dir + r.file, k_broken);
        // An empty twin counts as broken, which leaves regeneration as the only way.
        write(r.dir + r.file + ".bak", "");
        // False both after a regeneration and after a failed one; the note and open_file_xml tell
        // the two apart.
        EXPECT_FALSE(check_and_restore_one(r.dir, r.file)) << r.file;
        EXPECT_EQ(g_xml_err_msg, r.note) << r.file;
        EXPECT_EQ(open_file_xml(r.dir + r.file), r.sound_after) << r.file;
        if (r.sound_after) {
            EXPECT_EQ(read(r.dir + r.file + ".bak"), read(r.dir + r.file)) << r.file;
        }
    }
    EXPECT_TRUE(logged("Recovery failed: " + k_param + "notes.xml\n"));
    EXPECT_TRUE(logged("notes.xml Broken, Recovery FAILED!\n"));
}

// A hostile parameter file: one element with 100,000 attributes (1.1 MB,
// which the XML library would take many seconds over), and one under the
// byte bound with 20,000. Each is refused by the bounds before the library
// parses it and the file restored from its twin, so the start is not held
// up.
TEST_F(ParamRepair, AFileWithAHugeElementIsRefusedBeforeParsingAndRestored)
{
    // The attributes are a0, a1 and so on, all different, because XML does not allow a repeated
    // name in one element. The text is therefore well formed, and only the bounds can refuse it.
    auto element_with = [](int attributes) {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n  <最高限速";
        for (int i = 0; i < attributes; i++)
            t += " a" + std::to_string(i) + "=\"1\"";
        return t + "/>\n</data>\n";
    };
    const std::string good = read(k_param + "param_emb.xml");
    write(k_param + "param_emb.xml.bak", good);
    // The first file is about 1.09 million bytes and is refused for its size. The second is about
    // 209,000 bytes, passes the size bound and is refused for having more than 64 attributes in
    // one element.
    const struct {
        int attributes;
        const char* refusal;
    } files[] = {{100000, "\tfail,refused: not a file of at most "},
                 {20000, "\tfail,refused: an element with more than 64 attributes"}};
    for (const auto& f : files) {
        const std::string hostile = element_with(f.attributes);
        // Makes sure the two files lie on different sides of the size bound. If XML_MAX_FILE_BYTES
        // changes so that they no longer do, the test stops here and does not go on to look for
        // the wrong refusal.
        ASSERT_EQ(hostile.size() > static_cast<size_t>(XML_MAX_FILE_BYTES), f.attributes == 100000);
        write(k_param + "param_emb.xml", hostile);
        // Without this the second round would append to the first and give "embRembR".
        xml_check_init();
        EXPECT_TRUE(startup_check_file_xml(k_param, g_param_check_files, 13)) << f.attributes;
        EXPECT_TRUE(logged(k_param + "param_emb.xml" + f.refusal)) << f.attributes;
        EXPECT_EQ(read(k_param + "param_emb.xml"), good) << "restored from its twin";
        EXPECT_EQ(g_xml_err_msg, "embR");
    }
}

TEST_F(ParamRepair, NoticeWaitsForThePopupToExist)
{
    // There is no twin after SetUp, so the file is regenerated and the note is "cord Reset! ".
    write(k_param + "param_cord.xml", k_broken);
    check_and_restore_one(k_param, "param_cord.xml");
    // With no popup to call, the notice returns false and only logs its text. The notes stay, so a
    // later call can still tell the operator.
    g_p_show_pop = nullptr;
    EXPECT_FALSE(xml_recovery_notice());
    EXPECT_EQ(g_xml_err_msg, "cord Reset! ");
    EXPECT_TRUE(logged("Param error! cord Reset! "));
    g_p_show_pop = record_popup;
    EXPECT_TRUE(xml_recovery_notice());
    ASSERT_EQ(s_popups.size(), 1u);
    EXPECT_EQ(s_popups[0].second, "Param error! cord Reset! ");
}

TEST_F(ParamRepair, AnOpenFileIsReadAgainAfterItsRepair)
{
    // Opens the file through the shared instance before the damage, so that a copy read earlier
    // could still be in use after the repair.
    user_xml* x = user_xml::Inst(e_param_config);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->get_val("屏幕亮度", "val"), "100");
    // Moves the value away from its default of 100, so that a stale copy (40) can be told from the
    // regenerated file (100).
    x->set_val("屏幕亮度", "val", 40);
    ASSERT_TRUE(x->save());
    user_xml::Release();

    // a power cut broke the file and its twin
    write(k_param + "param_config.xml", k_broken);
    // Both are broken, so the repair has to regenerate; a good twin would have brought a saved
    // value back.
    write(k_param + "param_config.xml.bak", k_broken);
    EXPECT_FALSE(check_and_restore_one(k_param, "param_config.xml"));
    x = user_xml::Inst(e_param_config);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->get_val("屏幕亮度", "val"), "100");
    // Another row is changed on purpose: saving writes the whole document, so a stale one would
    // put the 40 back into the file along with this change.
    x->set_val("按键音", "val", "on");
    ASSERT_TRUE(x->save());
    user_xml::Release();
    // the save started from the regenerated file, not from the copy read before
    const std::string saved = read(k_param + "param_config.xml");
    // The first row must be back at 100 and the second must hold the new "on", which together show
    // that the save was made on the regenerated document.
    EXPECT_NE(saved.find("<屏幕亮度 default=\"100\" val=\"100\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<按键音 default=\"off\" val=\"on\"/>"), std::string::npos);
}
