// The settings hub in the panel program's user interface beside the
// simulated board: which keys a working machine refuses, the design-memory
// key and the browser's settings mode, and the engineer access code typed
// on the real keypad.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set.h"
#include "qv_zpp/qv_app.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/qv_settings.h"

namespace
{

class SettingsHub : public PanelEnv
{
protected:
    panel_test::options wants() const override
    {
        panel_test::options o;
        o.design = false;
        o.all_windows = true;
        return o;
    }
    void SetUp() override
    {
        PanelEnv::SetUp();
        hub = dynamic_cast<win_set*>(app->get_win("win_set"));
        ASSERT_NE(hub, nullptr);
        app->show_win("win_set");
        pass(2);
    }
    void TearDown() override
    {
        g_key_flag = false;
        win_set::g_set_udisk = false;
        unlink(qv_path(SETTINGS_FILE).c_str());
        PanelEnv::TearDown();
    }
    std::string current() const { return app->get_cur_win_inf() ? app->get_cur_win_inf()->name : ""; }
    // The hub asked for the window: shown.
    bool asked_for(const std::string& name, size_t) const { return current() == name; }
    // Each code prompt from now on: counted, and the digits typed and
    // confirmed (null: cancelled).
    void type_code(const char* digits)
    {
        m_prompts = 0;
        script_popups([this, digits](xwin_inf* top) {
            if (top->name != "pop_number")
                return false;
            m_prompts++;
            return digits && page_steps::type_number(top, digits);
        });
    }
    win_set* hub = nullptr;
    int m_prompts = 0;
};

}  // namespace

// Statistics and the design memory open whatever the machine does; the
// other keys wait, silently, while it sews (1) or moves (6).
TEST_F(SettingsHub, AWorkingMachineKeepsAllButStatisticsAndDesignMemory)
{
    for (uint8_t state : {1, 6}) {
        report_state(state);
        for (qvbtn2* key : {hub->btn_enter_user, hub->btn_enter_test, hub->btn_enter_param,
                            hub->btn_enter_engineer, hub->btn_enter_special_emb}) {
            clear_popups();
            hub->OnClicked(key, 0);
            pass(2);
            EXPECT_EQ(current(), "win_set") << key->name() << " in state " << int(state);
            EXPECT_TRUE(popups().empty()) << key->name() << ": no prompt, no message";
        }
        const size_t mark = qv_test::log_text().size();
        hub->OnClicked(hub->btn_enter_statistic, 0);
        EXPECT_TRUE(asked_for("win_set_statistic", mark)) << int(state);
        app->show_win("win_set");
        pass(2);
        ASSERT_TRUE(hub->btn_enter_udisk->b_show());
        tap(hub->btn_enter_udisk);  // through the touch panel
        EXPECT_TRUE(until([this] { return current() == "win_pattern_udisk"; })) << int(state);
        EXPECT_TRUE(win_set::g_set_udisk);
        win_set::g_set_udisk = false;
        app->show_win("win_set");
        pass(2);
    }
    // idle again: the system key opens the system window
    report_state(0);
    tap(hub->btn_enter_user);
    EXPECT_TRUE(until([this] { return current() == "win_set_user_system"; }));
}

TEST_F(SettingsHub, DesignMemoryKeyOnlyWhileTheMachineIsNotIdle)
{
    EXPECT_FALSE(hub->btn_enter_udisk->b_show()) << "idle at the start";
    report_state(2);
    app->show_win("win_set");
    EXPECT_TRUE(hub->btn_enter_udisk->b_show());
    report_state(0);
    app->show_win("win_set");
    EXPECT_FALSE(hub->btn_enter_udisk->b_show());
}

// The settings mode of the browser ends when the main work page shows.
TEST_F(SettingsHub, TheWorkPageEndsTheBrowsersSettingsMode)
{
    report_state(2);
    app->show_win("win_set");
    hub->OnClicked(hub->btn_enter_udisk, 0);
    ASSERT_TRUE(win_set::g_set_udisk);
    app->show_win("win_main");
    EXPECT_FALSE(win_set::g_set_udisk);
}

TEST_F(SettingsHub, EngineerAccessCode)
{
    const struct {
        const char* setting;  // the configured code
        const char* typed;
        bool accepted;
    } cases[] = {
        {"00012345", "12345", true},    {"00012345", "00012345", true}, {"00012345", "012345", true},
        {"00012345", "12346", false},   {"00000000", "", true},  // an empty entry reads as 0
        {"58147036", "58147036", true}, {"58147036", "5814703", false},
    };
    for (const auto& c : cases) {
        qv_test::write_file(SETTINGS_FILE,
                            std::string("# access codes\nengineer_access_code = ") + c.setting + "\n");
        hub->g_key_status = false;  // as after a start
        clear_popups();
        type_code(c.typed);
        const size_t mark = qv_test::log_text().size();
        hub->OnClicked(hub->btn_enter_engineer, 0);
        const std::string what = std::string(c.setting) + " typed " + c.typed;
        EXPECT_EQ(m_prompts, 1) << what;
        EXPECT_EQ(hub->g_key_status, c.accepted) << what;
        EXPECT_FALSE(g_key_flag) << what;
        EXPECT_TRUE(m_s_cur_val.empty()) << what << ": the typed code is not kept";
        if (c.accepted) {
            EXPECT_EQ(popups().size(), 1u) << what << ": the prompt alone";
            EXPECT_TRUE(asked_for("win_set_engineer_machine", mark)) << what;
        } else {
            ASSERT_EQ(popups().size(), 2u) << what;
            EXPECT_EQ(popups().back(), "pop 5 60439") << what;
            EXPECT_EQ(current(), "win_set") << what;
        }
        script_popups(nullptr);
        app->show_win("win_set");
    }
    EXPECT_FALSE(qv_test::log_has("58147036")) << "no code in the log";
}

// The access-code prompt, wherever it is asked, says that a code is asked
// and shows no range line, its caption gone from the screen; the keypad
// asking a number afterwards is the number entry again.
TEST_F(SettingsHub, TheCodePromptSaysACodeIsAskedAndShowsNoRange)
{
    struct look {
        std::string title, range;
        bool caption = false;        // the range line's caption shown
        bool caption_blank = false;  // nothing drawn where the caption stands
    };
    look seen;
    script_popups([this, &seen](xwin_inf* top) {
        auto* p = dynamic_cast<pop_number*>(top->p_call);
        if (!p)
            return false;
        seen.title = p->txt_title ? p->txt_title->txt() : "";
        seen.range = p->txt_range ? p->txt_range->txt() : "";
        seen.caption = p->lab_range && p->lab_range->is_show();
        const std::vector<uint32_t> px = screen_area(p->lab_range);
        seen.caption_blank =
            !px.empty() && std::all_of(px.begin(), px.end(), [&px](uint32_t c) { return c == px[0]; });
        p->OnClicked(p->btn_no, 0);
        return true;
    });
    const std::string code_title = qv_find_db_id(TEXT_CODE_TITLE)->txt(xtxt::lang_id());
    const std::string number_title = qv_find_db_id(TEXT_NUMBER_TITLE)->txt(xtxt::lang_id());
    ASSERT_NE(code_title, number_title);
    const struct {
        const char* window;
        const char* tab;  // the window's tab holding the key, or null
        const char* key;
    } askers[] = {
        {"win_set", nullptr, "btn_enter_engineer"},
        {"win_set_user_system", "btn_sys_param", "btn_backup_param"},
    };
    for (const auto& a : askers) {
        SCOPED_TRACE(a.key);
        app->show_win(a.window);
        xwin* root = app->get_win_inf(a.window)->p_xwin;
        if (a.tab)
            tap(root->ByName(a.tab));
        seen = look{};
        tap(root->ByName(a.key));
        EXPECT_EQ(seen.title, code_title);
        EXPECT_FALSE(seen.caption) << "no range caption";
        EXPECT_TRUE(seen.caption_blank) << "nothing drawn where it stood";
        EXPECT_EQ(seen.range, " ");
        EXPECT_FALSE(g_key_flag);
    }
    uint16_t v = 50;
    seen = look{};
    app->show_pop(e_number, KBD_UINT16, &v, 100, 5, 0);
    EXPECT_EQ(seen.title, number_title);
    EXPECT_TRUE(seen.caption);
    EXPECT_FALSE(seen.caption_blank) << "the caption is drawn";
    EXPECT_EQ(seen.range, "5 ~ 100");
    script_popups(nullptr);
}

TEST_F(SettingsHub, AnAcceptedCodeIsNotAskedAgainInTheRun)
{
    type_code("58147036");  // the built-in code
    hub->OnClicked(hub->btn_enter_engineer, 0);
    ASSERT_TRUE(hub->g_key_status);
    app->show_win("win_set");
    clear_popups();
    const size_t mark = qv_test::log_text().size();
    type_code(nullptr);
    hub->OnClicked(hub->btn_enter_engineer, 0);
    EXPECT_EQ(m_prompts, 0);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(asked_for("win_set_engineer_machine", mark));
    EXPECT_FALSE(g_key_flag) << "also when the prompt was skipped";
    // a cancelled prompt changes nothing
    app->show_win("win_set");
    hub->g_key_status = false;
    answer_popups(false);
    hub->OnClicked(hub->btn_enter_engineer, 0);
    EXPECT_EQ(m_prompts, 1);
    EXPECT_FALSE(hub->g_key_status);
    EXPECT_FALSE(g_key_flag);
    EXPECT_EQ(current(), "win_set");
}
