// The system window's parameter backup and factory reset in the panel
// program beside the simulated board: the access code typed into the
// number entry, the factory partition's backup replaced only by a complete
// copy, the reset from the backup with its reboot, and the board commands
// that follow the reset's question whatever the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/qv_macstate.h"
#include "qv_pop/pop_number.h"
#include "tests/qv_win/param_sets_fixture.h"

using namespace param_sets_test;

namespace
{

typedef std::vector<std::string> texts;

const char* const k_incomplete = "text 6 Last Backup files is fail ! \n\tPlease backup again.";

// The position of the first command at or after from that is c; -1 when none.
int command_at(const texts& cmds, const std::string& c, int from = 0)
{
    for (size_t i = static_cast<size_t>(from); i < cmds.size(); i++)
        if (cmds[i] == c)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

class ParamBackup : public ParamSets
{
protected:
    // A backup of an earlier day: a file since gone and an old copy.
    void old_backup()
    {
        qv_test::write_file(k_backup + "/stale.xml", "<data/>");
        qv_test::write_file(k_backup + "/param_emb.xml", "old");
    }
    // The parameter folder as a backup, but the files left out; the
    // setting of param_emb.xml changed to a value the panel does not hold.
    std::string backup_of_panel(const texts& left_out = {})
    {
        for (const std::string& n : names_in(g.dir_param))
            if (std::find(left_out.begin(), left_out.end(), n) == left_out.end())
                copy_param(n, k_backup);
        const std::string wanted = panel_val("param_emb.xml", k_setting) == "4" ? "2" : "4";
        param_set::edit_attr(k_backup + "/param_emb.xml", {k_setting}, "val", wanted.c_str());
        return wanted;
    }
};

// ---- backup -------------------------------------------------------------------------------------

TEST_F(ParamBackup, TheRightCodeReplacesTheBackupWithTheWholeParameterFolder)
{
    const struct {
        const char* what;
        const char* setting;
        const char* typed;  // "" cancels
        bool copied;
        texts popups;
    } cases[] = {
        {"the code", "73914682", "73914682", true, {"pop 6 60046"}},
        {"the code with leading zeros", "00012345", "12345", true, {"pop 6 60046"}},
        {"another code", "73914682", "73914683", false, {"pop 5 60439"}},
        {"cancelled", "73914682", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv_remove_tree(qv_path(k_backup));
        old_backup();
        set_backup_code(c.setting);
        type_code(c.typed);
        clear_popups();
        quiet();
        sys->param_backup();
        EXPECT_EQ(m_code_prompts, 1);
        EXPECT_EQ(messages(), c.popups);
        EXPECT_FALSE(g_key_flag);
        EXPECT_FALSE(present(k_staging));
        EXPECT_EQ(present(k_backup + "/stale.xml"), !c.copied);
        EXPECT_EQ(confirmation_beep(), c.copied);
        if (c.copied) {
            EXPECT_EQ(names_in(k_backup), names_in(g.dir_param));
            for (const std::string& n : names_in(g.dir_param))
                EXPECT_EQ(qv_test::read_file(k_backup + "/" + n), qv_test::read_file(g.dir_param + n)) << n;
        } else {
            EXPECT_EQ(qv_test::read_file(k_backup + "/param_emb.xml"), "old");
        }
    }
}

TEST_F(ParamBackup, ACopyThatFailsKeepsTheOldBackup)
{
    old_backup();
    set_backup_code("73914682");
    type_code("73914682");
    bool done = false;
    // the factory partition full: no file above 2 KiB can be written
    ASSERT_TRUE(qv_test::with_file_size_limit(
        2048,
        [this] {
            sys->param_backup();
            return true;
        },
        &done));
    EXPECT_EQ(m_code_prompts, 1);
    EXPECT_EQ(messages(), texts{"pop 5 63301"});
    EXPECT_FALSE(confirmation_beep());
    EXPECT_TRUE(present(k_backup + "/stale.xml"));
    EXPECT_EQ(qv_test::read_file(k_backup + "/param_emb.xml"), "old");
    EXPECT_FALSE(present(k_staging));
}

// ---- factory reset ------------------------------------------------------------------------------

TEST_F(ParamBackup, TheResetMergesTheBackupAndThePanelRestarts)
{
    const std::string wanted = backup_of_panel();
    const size_t mark = board_mark();
    sys->param_factory_reset();
    EXPECT_EQ(popups(), (texts{"pop 3 60044", "pop 6 60047", "pop 6 60442"}));
    EXPECT_TRUE(rebooted());
    EXPECT_TRUE(confirmation_beep());
    EXPECT_EQ(panel_val("param_emb.xml", k_setting), wanted);
    EXPECT_GE(command_at(commands_since(mark), "4/11 0"), 0);
}

TEST_F(ParamBackup, ABackupWithoutTheLaserFileResetsNothing)
{
    const std::string before = panel_val("param_emb.xml", k_setting);
    backup_of_panel({"param_laser.xml", "param_laser.xml.bak"});
    sys->param_factory_reset();
    EXPECT_EQ(popups(), (texts{"pop 3 60044", k_incomplete}));
    EXPECT_FALSE(rebooted());
    EXPECT_EQ(panel_val("param_emb.xml", k_setting), before) << "not even the files before the laser file";

    // no backup at all
    qv_remove_tree(qv_path(k_backup));
    clear_popups();
    sys->param_factory_reset();
    EXPECT_EQ(popups(), (texts{"pop 3 60044", "text 6 Factory backup files check failed."}));
    EXPECT_FALSE(rebooted());
}

TEST_F(ParamBackup, AnsweringNoStillEndsOutlineModeAndSetsWorkModeZero)
{
    const std::string wanted = backup_of_panel();
    for (bool outline : {false, true}) {
        SCOPED_TRACE(outline ? "outline mode on" : "outline mode off");
        report(
            [outline](qv_sim::sim_status& s) {
                s.if_special = outline ? 1 : 0;
                s.emb_method = 0;
            },
            [outline](const _MAC_STATE& st) {
                return st.if_special == (outline ? 1 : 0) && st.emb_method == 0;
            });
        clear_popups();
        answer_popups(false);
        const size_t mark = board_mark();
        sys->param_factory_reset();
        EXPECT_EQ(popups(), texts{"pop 3 60044"});
        const texts cmds = commands_since(mark);
        const int step = command_at(cmds, "4/12"), off = command_at(cmds, "4/18 0"),
                  mode = command_at(cmds, "4/11 0");
        ASSERT_GE(mode, 0);
        if (outline) {
            ASSERT_GE(step, 0);
            EXPECT_GT(off, step);
            EXPECT_GT(mode, off);
            EXPECT_EQ(g_mac_state.get().if_special, 0);
        } else {
            EXPECT_EQ(step, -1);
            EXPECT_EQ(off, -1);
        }
    }
    EXPECT_FALSE(rebooted());
    EXPECT_NE(panel_val("param_emb.xml", k_setting), wanted);
}
