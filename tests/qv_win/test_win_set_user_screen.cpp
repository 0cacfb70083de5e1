// The user settings' windows on the panel's screen, driven by the finger:
// the shared tab bar reached from the settings hub (the tab lit is the
// window shown, each tab opens its window) and the date and time window's
// calendar after Save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xinclude.h"
#include "qv_win/win_set_user_time.h"
#include "qv_zpp/qv_app.h"
#include "tests/qv_win/panel_fixture.h"

namespace
{

class UserSettings : public PanelEnv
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
        app->show_win("win_set");
        pass(2);
    }
    std::string current() const { return app->get_cur_win_inf() ? app->get_cur_win_inf()->name : ""; }
    // A widget of a loaded window by name.
    xobj* of(const char* window, const std::string& name) const
    {
        xwin_inf* inf = app->get_win_inf(window);
        return inf ? inf->p_xwin->ByName(name) : nullptr;
    }
    // The tab bar's row shown: the one with the wired network's tab or the one without.
    std::string twin() const
    {
        const xobj* wired = of("win_set_user_wifi", "cont_title_wired");
        return wired && wired->b_show() ? "" : "_nowired";
    }
    // A tap on the widget, then passes until the window is the current one.
    void tap_to(const xobj* key, const std::string& window)
    {
        tap(key);
        EXPECT_TRUE(until([&] { return current() == window; })) << "not shown: " << window;
    }
    // The tabs of the bar shown whose look on the screen differs from that
    // of all the others (the lit one), as their stems.
    std::vector<std::string> lit_tabs()
    {
        const std::vector<uint32_t> px = screen();
        std::vector<std::string> stems;
        std::vector<uint32_t> looks;
        for (const char* stem : {"sys", "time", "lang", "wifi", "wired_net"}) {
            const xobj* b = of("win_set_user_wifi", std::string("btn_") + stem + twin());
            if (!b || px.empty())
                continue;
            stems.push_back(stem);
            looks.push_back(px[static_cast<size_t>(b->y() + 6) * 800 + b->x() + 6]);
        }
        std::vector<std::string> lit;
        for (size_t i = 0; i < looks.size(); i++) {
            int same = 0;
            for (size_t k = 0; k < looks.size(); k++)
                same += looks[k] == looks[i] ? 1 : 0;
            if (same == 1)
                lit.push_back(stems[i]);
        }
        return lit;
    }
};

}  // namespace

// From the hub the system window always comes with its own tab lit,
// whichever tab was used last; each tab opens its window and is lit there.
TEST_F(UserSettings, TheLitTabIsTheWindowShownAndEachTabOpensIt)
{
    struct tab {
        const char* stem;
        const char* window;
    };
    // each tab also right after it was the one used last
    std::vector<tab> tabs = {{"lang", "win_set_user_language"}, {"lang", "win_set_user_language"},
                             {"time", "win_set_user_time"},     {"wifi", "win_set_user_wifi"},
                             {"wifi", "win_set_user_wifi"},     {"time", "win_set_user_time"}};
    if (twin().empty())
        tabs.insert(tabs.begin() + 3, 2, tab{"wired_net", "win_set_user_wirednet"});
    for (const tab& t : tabs) {
        tap_to(of("win_set", "btn_enter_user"), "win_set_user_system");
        run_ms(100);
        EXPECT_EQ(lit_tabs(), std::vector<std::string>{"sys"}) << "from the hub, after " << t.stem;
        tap_to(of("win_set_user_wifi", std::string("btn_") + t.stem + twin()), t.window);
        run_ms(100);
        EXPECT_EQ(lit_tabs(), std::vector<std::string>{t.stem}) << t.window;
        tap_to(of(t.window, "btn_return"), "win_set");
    }
}

// Save sets the clock and shows the date saved; the calendar on the screen
// is the one a full redraw of the window gives.
TEST_F(UserSettings, AfterSaveTheCalendarIsDrawnWhole)
{
    tap_to(of("win_set", "btn_enter_user"), "win_set_user_system");
    tap_to(of("win_set_user_wifi", "btn_time" + twin()), "win_set_user_time");
    auto* w = dynamic_cast<win_set_user_time*>(app->get_win("win_set_user_time"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->calendar, nullptr);
    run_ms(1200);  // the rollers have turned to the time
    const lv_area_t c = w->calendar->coords;
    const int x = c.x1, y = c.y1, cw = c.x2 - c.x1 + 1, ch = c.y2 - c.y1 + 1;
    const std::vector<uint32_t> before = cut(screen(), x, y, cw, ch);
    ASSERT_FALSE(before.empty());
    tap(of("win_set_user_time", "btn_save"));
    run_ms(200);
    const std::vector<uint32_t> saved = cut(screen(), x, y, cw, ch);
    redraw_all();
    const std::vector<uint32_t> whole = cut(screen(), x, y, cw, ch);
    EXPECT_EQ(whole, before) << "the same date, the same calendar";
    size_t wrong = 0;
    for (size_t i = 0; i < saved.size() && i < whole.size(); i++)
        wrong += saved[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "pixels of the calendar that differ from its full redraw after Save";
}
