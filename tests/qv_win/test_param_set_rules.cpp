// The rules behind the parameter functions, without a window on screen:
// which folder tree holds a legal parameter set, the import's table of
// merge rules, and one import merge between the generated parameter files
// and a U-disk folder with both parameter families free after every
// outcome.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/qv_root.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_user_system.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "uilt/log.h"
#include "uilt/param_sync.h"
#include "uilt/user_xml.h"

namespace
{

const std::string k_sets = "/mnt/sets";  // folders of a U-disk

// The names a folder must hold to count as a parameter set. The cases below are all built from
// this list, so a name added here reaches each of them.
const char* const k_set[] = {"param_emb.xml",  "param_mac.xml",    "param_foot.xml",  "param_gold.xml",
                             "param_cord.xml", "param_bead.xml",   "param_axis.xml",  "param_x.xml",
                             "param_y.xml",    "param_config.xml", "param_curve.xml", "param_frame.xml"};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold.
std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Probes without blocking, so a lock left held shows up as a failed check and not as a hanging
// test. A successful probe is undone at once.
bool lock_free(pthread_mutex_t* m)
{
    if (pthread_mutex_trylock(m) != 0)
        return false;
    pthread_mutex_unlock(m);
    return true;
}

// The log lines written while it lives.
std::vector<std::string> s_lines;
// The observer is a plain function without any state of its own, which is why the lines are
// gathered in a variable at namespace level.
void note(log::level, const std::string& text)
{
    s_lines.push_back(text);
}
// Looks for a part of a line, so whatever else the line holds does not matter.
bool logged(const std::string& text)
{
    for (const std::string& l : s_lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

// Adds a log recorder and U-disk folders to the generated parameter files, and undoes both after
// each test along with the U-disk path and what user_xml remembers of the files.
class ParamSetRules : public param_set::generated
{
protected:
    void SetUp() override
    {
        generated::SetUp();
        s_lines.clear();
        log::set_observer(note);
    }
    void TearDown() override
    {
        // The observer goes first, so that nothing logged by the clean-up below is recorded.
        log::set_observer(nullptr);
        qv_remove_tree(qv_path(k_sets));
        user_xml::SetUdiskPath("/mnt/udisk");
        for (int t : user_xml::get_all_param_types())
            user_xml::forget_file(g.dir_param + user_xml::get_filename_by_type(t));
    }
    // A folder of the U-disk holding the files (their contents as generated).
    static void folder(const std::string& dir, const std::vector<std::string>& names)
    {
        qv_test::make_dirs(dir);
        for (const std::string& n : names) {
            // A trailing slash marks a folder: "param_cord.xml/" creates a directory of that name.
            // Names must not be empty, since back() needs a character.
            if (n.back() == '/')
                qv_test::make_dirs(dir + "/" + n);
            else
                qv_test::write_file(dir + "/" + n, "<data><a val=\"1\"/></data>\n");
        }
    }
};

// Gives the twelve names without one of them, then the extra ones. An empty left_out matches no
// name, so all twelve stay.
std::vector<std::string> set_but(const char* left_out, std::vector<std::string> extra = {})
{
    std::vector<std::string> v;
    for (const char* n : k_set)
        if (std::string(n) != left_out)
            v.push_back(n);
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

}  // namespace

TEST_F(ParamSetRules, AFolderIsALegalSetWhenItHoldsEachOfTheTwelveNames)
{
    std::vector<std::string> all(std::begin(k_set), std::end(k_set)), capitals;
    for (const std::string& n : all)
        capitals.push_back(upper(n));
    // The failing cases rule out mere counting: eleven names and PARAM_EMB.XML make twelve entries
    // but only eleven different names, and three unrelated extras make fourteen files that still
    // lack one.
    const struct {
        const char* what;
        std::vector<std::string> files;
        bool legal;
    } cases[] = {
        {"the twelve", all, true},
        {"the twelve in upper case", capitals, true},
        {"the twelve with their twins and others",
         set_but("", {"param_laser.xml", "notes.txt", "param_emb.xml.bak"}), true},
        {"no param_cord.xml, whatever else",
         set_but("param_cord.xml", {"param_laser.xml", "param_user.xml", "a.xml"}), false},
        {"no param_cord.xml but its twin", set_but("param_cord.xml", {"param_cord.xml.bak"}), false},
        {"no param_cord.xml but a folder of its name", set_but("param_cord.xml", {"param_cord.xml/"}), false},
        {"no param_cord.xml but a second case of another name", set_but("param_cord.xml", {"PARAM_EMB.XML"}),
         false},
        {"an empty folder", {}, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = k_sets + "/case" + std::to_string(i++);
        folder(dir, c.files);
        // Each folder is tried with and without a closing slash, because both spellings must give
        // the same answer.
        EXPECT_EQ(win_pattern_udisk::check_current_dir_legal(dir), c.legal);
        EXPECT_EQ(win_pattern_udisk::check_current_dir_legal(dir + "/"), c.legal);
    }
    EXPECT_FALSE(win_pattern_udisk::check_current_dir_legal(k_sets + "/missing"));
}

TEST_F(ParamSetRules, EveryImportedFileHasItsRuleTheLaserAndUserFilesNone)
{
    // True stands for the rule that merges values only, false for the recursive attribute rule.
    const std::vector<std::pair<e_param_type, bool>> by_value = {
        {e_param_emb, true},  {e_param_mac, true},    {e_param_foot, true},   {e_param_msequ, true},
        {e_param_cord, true}, {e_param_bead, true},   {e_param_axis, true},   {e_param_x, true},
        {e_param_y, true},    {e_param_config, true}, {e_param_curve, false}, {e_param_frame, false},
    };
    for (const auto& t : by_value) {
        SCOPED_TRACE(t.first);
        ISyncStrategy* s = win_set_user_system::getSyncStrategy(t.first);
        ASSERT_NE(s, nullptr);
        if (t.second)
            EXPECT_NE(dynamic_cast<ParamValOnlySyncStrategy*>(s), nullptr);
        else
            EXPECT_NE(dynamic_cast<RecursiveAttrSyncStrategy*>(s), nullptr);
        // A second request must return the same object, so callers share it and must not delete
        // it.
        EXPECT_EQ(win_set_user_system::getSyncStrategy(t.first), s) << "kept for the run";
    }
    // Null is a regular answer here, and the merge has to turn it into a failure, as the laser
    // case of the next test checks.
    EXPECT_EQ(win_set_user_system::getSyncStrategy(e_param_laser), nullptr);
    EXPECT_EQ(win_set_user_system::getSyncStrategy(e_param_user), nullptr);
}

TEST_F(ParamSetRules, AnImportMergeLeavesBothFamiliesFreeWhateverItsOutcome)
{
    const std::string set = k_sets + "/set";
    qv_test::write_file(set + "/param_emb.xml", read("param_emb.xml"));
    // The U-disk copy starts out equal to the panel's file, so one changed value is needed to see
    // that the merge took place.
    param_set::edit_attr(set + "/param_emb.xml", {"面线剪线长度"}, "val", "4");
    qv_test::write_file(set + "/param_gold.xml", "<data><左金片的倍率 val=\"15\"/></data>\n");
    user_xml::SetUdiskPath(set + "/");

    EXPECT_EQ(win_set_user_system::sync_udisk_to_internal(e_param_emb, e_param_udisk_emb_import), 1);
    EXPECT_EQ(val_of("param_emb.xml", "面线剪线长度"), "4") << "merged into the panel's file";
    EXPECT_EQ(win_set_user_system::sync_udisk_to_internal(e_param_msequ, e_param_udisk_msequ_import), 1);
    // The merge reports 1 although the panel keeps its 10 against the 15 on the U-disk, so a
    // result of 1 does not mean that a value changed.
    EXPECT_EQ(val_of("param_gold.xml", "左金片的倍率"), "10");
    EXPECT_TRUE(lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk));

    // no import file on the U-disk
    EXPECT_EQ(win_set_user_system::sync_udisk_to_internal(e_param_mac, e_param_udisk_mac_import), -1);
    EXPECT_TRUE(logged("sync_udisk_to_internal: Failed to get XML instances."));
    EXPECT_TRUE(logged("p_internal = "));
    EXPECT_TRUE(lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk));

    // both documents open, but the type has no rule
    EXPECT_EQ(win_set_user_system::sync_udisk_to_internal(e_param_laser, e_param_udisk_emb_import), -1);
    EXPECT_TRUE(logged("No sync strategy found for param type: 6"));
    EXPECT_TRUE(lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk));

    // no internal file
    unlink(qv_path(g.dir_param + "param_emb.xml").c_str());
    unlink(qv_path(g.dir_param + "param_emb.xml.bak").c_str());
    user_xml::forget_file(g.dir_param + "param_emb.xml");
    EXPECT_EQ(win_set_user_system::sync_udisk_to_internal(e_param_emb, e_param_udisk_emb_import), -1);
    EXPECT_TRUE(lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk));
}
