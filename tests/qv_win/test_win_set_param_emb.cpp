// The embroidery parameter window opened from the settings hub, over the
// generated parameter files and the simulated board: what it shows first,
// the screenshot switch saved alone, Save's snapshot, download and store,
// Return, and the tabs with their pages, arrows and swipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/txt_style.h"
#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main.h"
#include "qv_win/win_set.h"
#include "qv_win/win_set_param_emb.h"
#include "qv_zpp/qv_msg.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/param_env.h"
#include "uilt/qv_gob.h"

using app_test::english;
using param_test::line_of;

namespace
{

typedef std::vector<std::string> texts;

// Fixture for the tests below. The settings hub is on screen when a test body starts, and open()
// goes from there into the parameter window through the hub's own key, so the way in is exercised
// each time too.
class EmbParamWindow : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        // capacitive() is virtual and is asked here, not in a constructor, so the override of a
        // derived fixture already takes effect. The answer has to be known before the window is
        // loaded.
        load_windows({"win_set_param_emb"}, capacitive());
        hub = static_cast<win_set*>(m_app->get_win("win_set"));
        w = static_cast<win_set_param_emb*>(m_app->get_win("win_set_param_emb"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use w without
        // checking it again.
        ASSERT_NE(w, nullptr);
        m_app->show_win("win_set");
        run();
    }
    // The check on held files sits here so that it covers the popups of every test of the fixture,
    // without a line of its own in each.
    void TearDown() override
    {
        EXPECT_FALSE(file_held_in_popup()) << "a parameter file was held while a popup ran";
        param_env::TearDown();
    }
    virtual bool capacitive() const { return true; }
    // Must be called with the hub on screen and the machine idle. The ASSERT leaves only this
    // helper, not the calling test, so a failed opening shows up again in the checks that follow.
    void open()
    {
        tap(hub->btn_enter_param);
        run();
        ASSERT_EQ(current(), "win_set_param_emb");
    }
    // Gives an empty name when no window is current, so a comparison fails in the ordinary way and
    // no null pointer is read.
    std::string current() const
    {
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    // Reads the parameter file itself, not g_emb_param, so a test can tell a value that was stored
    // from one that only reached memory.
    static std::string file_val(const char* caption)
    {
        return param_set::val_of(g.dir_param + "param_emb.xml", caption);
    }
    // The value text of a row, found by its layout name: "cut_needle" gives "txt_cut_needle". The
    // result is null if the name belongs to another kind of widget, and the tests use it
    // unchecked, so a stem has to match the layout.
    xtxt* value(const char* stem) const
    {
        return dynamic_cast<xtxt*>(
            m_app->get_win_inf("win_set_param_emb")->p_xwin->ByName(std::string("txt_") + stem));
    }
    // The arrow key beside the same row's value: "cut_needle" with right set gives
    // "btn_cut_needle_right". The key must be on the page shown for a tap to reach it, so tests
    // change tab and page first.
    qvbtn2* arrow(const char* stem, bool right) const
    {
        return dynamic_cast<qvbtn2*>(
            m_app->get_win_inf("win_set_param_emb")
                ->p_xwin->ByName(std::string("btn_") + stem + (right ? "_right" : "_left")));
    }
    // A swipe from (x, 600) by dx.
    void swipe(int x, int dx) { swipe_at(x, 600, dx); }
    // Waits until LVGL marks the bar's value animation as not running. lv_bar_get_value() already
    // gives the final value while the indicator is still moving, so only checks of drawn pixels
    // need this wait.
    void settle_bar()
    {
        // The cast reads LVGL's own bar structure, so it holds only as long as the pager's bar is
        // a real lv_bar object.
        auto* bar = reinterpret_cast<lv_bar_t*>(w->m_pager.bar());
        EXPECT_TRUE(passes_until([bar] { return bar->cur_value_anim.anim_state == LV_BAR_ANIM_STATE_INV; }))
            << "the page bar's animation ended";
    }
    // Both pointers come from m_app in SetUp and are only borrowed; the fixture never deletes
    // them.
    win_set* hub = nullptr;
    win_set_param_emb* w = nullptr;
};

// The same windows loaded with the other answer from capacitive(), which is the whole difference
// from the base fixture.
class EmbParamWindowResistive : public EmbParamWindow
{
protected:
    bool capacitive() const override { return false; }
};

}  // namespace

// Covers the refusal while the machine runs and then the state of the fresh window: tab, page
// counter, bar, keys, visible containers and row values.
TEST_F(EmbParamWindow, TheHubOpensItOnTheTrimTabWhileTheMachineIsIdle)
{
    // The first function changes the simulated board, the second tests the application's machine
    // state for that change. It is an ASSERT because a tap made before the state has arrived would
    // prove nothing.
    ASSERT_TRUE(board_sets([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_RUNNING; },
                           [](const _MAC_STATE& st) { return st.mac_state == MAC_STATE_RUNNING; }));
    // Tapped by hand because open() asserts that the window comes up, and here it must not.
    tap(hub->btn_enter_param);
    run();
    EXPECT_EQ(current(), "win_set") << "not while the machine runs";
    ASSERT_TRUE(board_sets([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_READY; },
                           [](const _MAC_STATE& st) { return st.mac_state == MAC_STATE_READY; }));
    open();
    EXPECT_EQ(log_count("parameter page: no widget"), 0) << "every name of the window is in its layout";
    EXPECT_EQ(log_count("the catalogue has no field"), 0);
    EXPECT_EQ(w->param_emb_entry, ebtn_cut_entry);
    EXPECT_EQ(w->txt_page->txt(), "1/1");
    // One page of one fills the bar: 1 * 100 / 1.
    EXPECT_EQ(lv_bar_get_value(w->m_pager.bar()), 100);
    EXPECT_FALSE(lv_obj_has_flag(w->m_pager.bar(), LV_OBJ_FLAG_HIDDEN));
    // Save is off as nothing has been edited yet. A tab key is disabled while its own tab is
    // shown, so btn_cut is off and btn_speed is not.
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_cut->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_emb->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_speed->get_state(), QV_STATE_DEFAULT);
    EXPECT_TRUE(w->cont_cut->b_show());
    EXPECT_TRUE(w->select_cut->b_show());
    // The element type is written out because the containers and the other widgets need their
    // common base to share one list.
    for (xobj* o :
         std::vector<xobj*>{w->cont_break, w->cont_speed00, w->cont_speed01, w->cont_mac00, w->cont_mac01,
                            w->cont_mac02, w->select_needle, w->select_speed, w->select_other})
        EXPECT_FALSE(o->b_show()) << o->name();
    // the rows from the editing copy, as the file shows them
    struct {
        const char* stem;
        const char* shown;
    } const rows[] = {
        {"cut_needle", "3"},
        {"use_cut", "On"},
        {"bot_check", "High"},
        {"axis_speed", "100"},
        {"max_speed", "1000"},
        {"red_mode", "Flashing"},
        {"unit_convert", "Millimetres"},
        {"head_emb_way", "Automatic"},
        {"open_screen", "Off"},
    };
    // The rows of the hidden pages are checked as well: their texts are filled when the window
    // opens, not when their page is first turned to.
    for (const auto& r : rows)
        EXPECT_EQ(value(r.stem)->txt(), r.shown) << r.stem;
    // the last option wraps to the first
    tap(w->btn_other);
    // Left from the first page wraps to the last one, where the unit row is.
    tap(w->btn_page_left);
    for (const char* shown : {"Inches", "Millimetres"}) {
        tap(arrow("unit_convert", true));
        run();
        EXPECT_EQ(value("unit_convert")->txt(), shown);
    }
    // The stored number is checked besides the word: after two steps it has to be 0 again, not a
    // count that went on past the last option.
    EXPECT_EQ(g_ui_emb_param.unitconvertmode, 0);
}

// The values of the trim tab, words of the text table ("On") and numbers
// of the parameter file ("3", "200") alike, are drawn in one size in every
// language and in one font in the Latin languages; a value in millimetres
// ("0.8mm") takes its unit from the text table, in each language's way.
TEST_F(EmbParamWindow, TheTrimTabsValuesShareOneSizeAndTheirUnitComesFromTheTexts)
{
    const char* const stems[] = {"cut_needle",  "cut_length", "lock_angle", "lock_times",
                                 "lock_length", "use_cut",    "cut_move",   "motor_speed"};
    for (uint8_t lang : {0, 1, 8, 11}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
        // The hub has to come back first, since open() taps a key on it. Opening again then fills
        // the rows in the language just set.
        m_app->show_win("win_set");
        run();
        open();
        for (const char* stem : stems) {
            const FONT_KEY k = value(stem)->style_inf()->font_key;
            EXPECT_EQ(k.ttf_size, 24) << stem << " " << value(stem)->txt();
            // Only languages 1 and 8 are held to one font; for 0 and 11 just the size is compared.
            if (lang == 1 || lang == 8) {
                EXPECT_EQ(k.ttf_id, 1) << stem << " " << value(stem)->txt();
            }
        }
        // Compares the table entry the widget is tied to, so a plain string that happens to look
        // the same does not pass.
        EXPECT_EQ(value("lock_length")->db_id(), qv_find_db_id(63126));
        std::string shown = qv_find_db_id(63126)->txt(lang);
        // The expected text is built from the entry by putting 0.8 in place of "%s". An entry
        // without "%s" makes replace() throw, which fails the test.
        shown.replace(shown.find("%s"), 2, "0.8");
        EXPECT_EQ(value("lock_length")->txt(), shown);
        // One literal keeps the check from being circular, as the expected text otherwise comes
        // from the same table as the shown one.
        if (lang == 1) {
            EXPECT_EQ(shown, "0.8mm");
        }
    }
    // Language 1 is put back so that the loop's last language does not outlast the test.
    m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 1, nullptr);
}

// A language change while the window is up: a number the row shows after
// a word of the texts stays that number, the words and a value in
// millimetres follow the new language.
TEST_F(EmbParamWindow, ALanguageChangeKeepsEachRowsValue)
{
    open();
    // The count goes 3, 2, 1, 0, and 0 is shown by a word of the text table, not by a digit.
    for (int i = 0; i < 3; i++)  // 3 -> 0, the word "No trim"
        tap(arrow("cut_needle", false));
    run();
    ASSERT_EQ(value("cut_needle")->txt(), english(3001));
    // Now the row goes from a word back to a number. If it stayed tied to the word's entry, the
    // language change below would bring the word back over the 1.
    tap(arrow("cut_needle", true));  // -> 1, a number of the file
    run();
    ASSERT_EQ(value("cut_needle")->txt(), "1");
    const uint8_t lang = 8;
    // Sent with the window up and not reopened, so the rows must be redrawn in place.
    m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
    // The expected text in the new language. Entries without "%s" come back as they are, so one
    // helper serves both plain words and values with a unit.
    const auto in_lang = [lang](int id, const std::string& fill = "") {
        std::string s = qv_find_db_id(id)->txt(lang);
        if (s.find("%s") != std::string::npos)
            s.replace(s.find("%s"), 2, fill);
        return s;
    };
    EXPECT_EQ(value("cut_needle")->txt(), "1");
    EXPECT_EQ(value("use_cut")->txt(), in_lang(49000));
    EXPECT_EQ(value("lock_length")->txt(), in_lang(63126, "0.8"));
    EXPECT_EQ(value("unit_convert")->txt(), in_lang(49011));
    // The redraw must touch the texts only; the editing copy still holds the 1 chosen above.
    EXPECT_EQ(g_ui_emb_param.jumptrimstNum, 1);
    m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 1, nullptr);
}

// The hoop-parameter tab and the adjust and restore keys have nothing to do
// in this window: they are shown greyed, unlike the tab shown, and a touch
// on them changes nothing.
TEST_F(EmbParamWindow, TheKeysWithoutAnActionAreGreyedAndChangeNothing)
{
    open();
    tap(arrow("cut_needle", true));  // an edit that must survive the touches
    run();
    const uint16_t edited = g_ui_emb_param.jumptrimstNum;
    // Makes sure the editing copy really differs from the stored block. Otherwise finding it
    // unchanged after the touches would not show that the edit survived.
    ASSERT_NE(edited, g_emb_param.jumptrimstNum);
    // The drawn colour 6 pixels in from the key's top left corner, read after a refresh so that
    // the last state is on screen. The mask drops the alpha byte, leaving RGB to compare.
    const auto colour_in = [this](const xobj* k) {
        refresh();
        return lv_color_to32(px((lv_coord_t)(k->x() + 6), (lv_coord_t)(k->y() + 6))) & 0xFFFFFF;
    };
    const uint32_t grey = 0xD9D9D9;  // the look of a key that is off
    // The key of the shown tab is in the disabled state too, so the state cannot tell it from a
    // key without an action; the colour has to.
    ASSERT_NE(colour_in(w->btn_emb), grey) << "the tab shown";
    for (qvbtn2* k : {w->btn_frame, w->btn_adjust, w->btn_recover}) {
        SCOPED_TRACE(k->name());
        EXPECT_EQ(k->get_state(), QV_STATE_DISABLE);
        EXPECT_EQ(colour_in(k), grey);
        // Taken anew for each key, so that frames_since() sees only what this one tap sent to the
        // board.
        const size_t m = mark();
        tap(k);
        run();
        EXPECT_EQ(current(), "win_set_param_emb");
        EXPECT_EQ(w->param_emb_entry, ebtn_cut_entry);
        EXPECT_EQ(g_ui_emb_param.jumptrimstNum, edited);
        EXPECT_TRUE(frames_since(m).empty());
    }
}

// The switch lives in the parameter file and not in the block sent to the board. It therefore
// enables Save, but causes no download and no question on Return.
TEST_F(EmbParamWindow, TheScreenshotSwitchIsSavedAloneAndDroppedUnsaved)
{
    open();
    tap(w->btn_other);
    tap(w->btn_page_right);
    tap(w->btn_page_right);
    tap(w->btn_open_screen_right);
    run();
    EXPECT_EQ(w->txt_open_screen->txt(), "On");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT) << "the switch alone enables Save";
    const size_t m = mark(), l = log_mark();
    tap(w->btn_save);
    run();
    EXPECT_EQ(file_val(EMB_SCREENSHOT_CAPTION), "1");
    // The main window's flag must follow at once, without the file being read again by a restart.
    EXPECT_EQ(win_main::cut_screen, 1u);
    const texts lines = logs_since(l);
    // Exactly one line saying "saved" also means that the block was not stored along with the
    // switch.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& s) { return s.find("已保存") != std::string::npos; }),
              1)
        << "one Save beep";
    EXPECT_GE(line_of(lines, "是否开启截屏 已保存"), 0);
    EXPECT_TRUE(save_beep());
    EXPECT_TRUE(frames_since(m).empty()) << "no block to download";
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(current(), "win_set");

    // switched off and left without saving: asked nothing, lost
    open();
    tap(w->btn_other);
    tap(w->btn_page_left);
    tap(w->btn_open_screen_left);
    run();
    EXPECT_EQ(w->txt_open_screen->txt(), "Off");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty()) << "the question is about the block only";
    EXPECT_EQ(current(), "win_set");
    // Opened anew, the window shows the file's value again, so the unsaved "Off" is gone from the
    // screen as well.
    open();
    EXPECT_EQ(w->txt_open_screen->txt(), "On");
    EXPECT_EQ(file_val(EMB_SCREENSHOT_CAPTION), "1");
}

// Changes one row of the block and the switch together, then follows a Save through log, frame,
// memory and file, in that order.
TEST_F(EmbParamWindow, SaveLogsTheSnapshotThenDownloadsAndStoresTheBlock)
{
    open();
    tap(arrow("cut_needle", true));  // 3 -> 4
    tap(w->btn_other);
    tap(w->btn_page_left);  // the last page
    tap(w->btn_open_screen_right);
    run();
    const size_t m = mark(), l = log_mark();
    tap(w->btn_save);
    run();
    const texts lines = logs_since(l);
    // The snapshot lists the whole block, one line for each of its rows, and not just the row that
    // was changed.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& s) { return s.find("保存快照 -> ") != std::string::npos; }),
              EMB_PARAM_ROWS);
    const int first = line_of(lines, "保存快照 -> 跳针剪线针数 : 4");
    const int last = line_of(lines, "保存快照 -> 走框使用针杆 : 0");
    const int end = line_of(lines, "------ 参数快照结束 ------");
    const int sent = line_of(lines, "Cmd1:0x02 Cmd2:0x01 Len:770");
    const int saved = line_of(lines, "param_emb.xml (2,1) 已保存");
    // A negative position means that the line was not found. With first at 0 or above, the chain
    // of "greater than" checks proves that the later lines exist as well as their order.
    EXPECT_GE(first, 0);
    EXPECT_GT(last, first);
    EXPECT_GT(end, last);
    EXPECT_GT(line_of(lines, "是否开启截屏 已保存"), end) << "the switch first";
    EXPECT_GT(sent, end);
    EXPECT_GT(saved, sent);
    // Exactly one frame went out. Its 2/1 and 770 are the command pair and length of the log line
    // above.
    EXPECT_EQ(frames_since(m), texts{"2/1 770"});
    const std::vector<uint8_t> data = data_of(m, CMD1_PARAM, BLOCK_EMB);
    // An ASSERT, because the next line indexes into the data by the field's offset.
    ASSERT_EQ(data.size(), sizeof(_EMB_PARAM));
    EXPECT_EQ(data[offsetof(_EMB_PARAM, jumptrimstNum)], 4);
    EXPECT_EQ(g_emb_param.jumptrimstNum, 4);
    EXPECT_EQ(file_val("跳针剪线针数"), "4");
    EXPECT_EQ(file_val(EMB_SCREENSHOT_CAPTION), "1");
    EXPECT_TRUE(save_beep());

    // a block change and yes to the question saves it on the way out
    tap(w->btn_cut);
    // The value goes on from the saved 4 to 5, which makes the block differ from the stored one
    // again, so that Return has something to ask about.
    tap(arrow("cut_needle", true));
    run();
    tap(w->btn_return);
    reply(true);
    run();
    // One popup only, and the yes leads to the same result as the Save key: memory and file both
    // hold 5.
    EXPECT_EQ(popups(), texts{"3 60320"});
    EXPECT_EQ(g_emb_param.jumptrimstNum, 5);
    EXPECT_EQ(file_val("跳针剪线针数"), "5");
    EXPECT_EQ(current(), "win_set");
}

// Each page shows as many rows as it holds, eight, before a tab goes on to
// its next page: the speed tab's nine rows are eight and one.
TEST_F(EmbParamWindow, EachPageHoldsEightRowsBeforeTheNext)
{
    open();
    // the rows whose value shows on the screen now
    auto rows_shown = [this] {
        int n = 0;
        for (const param_row& r : w->m_rows) {
            bool shown = r.txt != nullptr;
            // Hiding a page or a tab's container does not set the flag on the texts inside it, so
            // every ancestor up to the screen is looked at. One hidden ancestor is enough to make
            // the row not count.
            for (lv_obj_t* o = shown ? r.txt->lv_obj() : nullptr; o; o = lv_obj_get_parent(o))
                shown = shown && !lv_obj_has_flag(o, LV_OBJ_FLAG_HIDDEN);
            n += shown;
        }
        return n;
    };
    struct {
        // A pointer to member names the key without a window object, which lets the table be
        // written before w is used.
        qvbtn2* win_set_param_emb::*tab;
        std::vector<int> pages;  // rows of each page (the other tab's last also has the screenshot switch)
    } const tabs[] = {
        {&win_set_param_emb::btn_cut, {8}},
        {&win_set_param_emb::btn_break, {4}},
        {&win_set_param_emb::btn_speed, {8, 1}},
        {&win_set_param_emb::btn_other, {8, 8, 7}},
    };
    for (const auto& t : tabs) {
        tap(w->*t.tab);
        run();
        // The right arrow is also tapped after the last page. It wraps to the first, which does no
        // harm since the next tab opens on its own first page.
        for (size_t page = 0; page < t.pages.size(); page++) {
            SCOPED_TRACE((w->*t.tab)->name() + " page " + std::to_string(page + 1));
            EXPECT_EQ(rows_shown(), t.pages[page]);
            tap(w->btn_page_right);
            run();
        }
    }
}

// One long walk, where each step starts from the page the step before left, so the rows of the
// table cannot be reordered. The arrows wrap at the ends, while a swipe stops there.
TEST_F(EmbParamWindow, TabsPagesArrowsAndSwipes)
{
    open();
    enum way { tab_cut, tab_break, tab_speed, tab_other, page_left, page_right, swipe_left, swipe_right };
    struct {
        way w;
        const char* counter;
        // The page number times 100 over the number of pages, in whole numbers: 1 of 3 gives 33, 2
        // of 3 gives 66, 3 of 3 gives 100.
        int bar;
        xcont* win_set_param_emb::*shown;
    } const steps[] = {
        {tab_speed, "1/2", 50, &win_set_param_emb::cont_speed00},
        {page_right, "2/2", 100, &win_set_param_emb::cont_speed01},
        {page_right, "1/2", 50, &win_set_param_emb::cont_speed00},  // wraps
        {swipe_left, "2/2", 100, &win_set_param_emb::cont_speed01},
        {swipe_left, "2/2", 100, &win_set_param_emb::cont_speed01},  // no further
        {tab_other, "1/3", 33, &win_set_param_emb::cont_mac00},
        {page_left, "3/3", 100, &win_set_param_emb::cont_mac02},  // wraps
        {swipe_left, "3/3", 100, &win_set_param_emb::cont_mac02},
        {swipe_right, "2/3", 66, &win_set_param_emb::cont_mac01},
        {page_right, "3/3", 100, &win_set_param_emb::cont_mac02},
        {page_right, "1/3", 33, &win_set_param_emb::cont_mac00},
        {tab_speed, "1/2", 50, &win_set_param_emb::cont_speed00},  // a tab opens on its first page
        {tab_break, "1/1", 100, &win_set_param_emb::cont_break},
        {page_right, "1/1", 100, &win_set_param_emb::cont_break},
        {tab_cut, "1/1", 100, &win_set_param_emb::cont_cut},
        {swipe_left, "1/1", 100, &win_set_param_emb::cont_cut},
    };
    // All pages of all tabs, so that each step can check that exactly one is visible and no
    // earlier page was left showing.
    xcont* win_set_param_emb::*conts[] = {&win_set_param_emb::cont_cut,     &win_set_param_emb::cont_break,
                                          &win_set_param_emb::cont_speed00, &win_set_param_emb::cont_speed01,
                                          &win_set_param_emb::cont_mac00,   &win_set_param_emb::cont_mac01,
                                          &win_set_param_emb::cont_mac02};
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        switch (s.w) {
        case tab_cut: tap(w->btn_cut); break;
        case tab_break: tap(w->btn_break); break;
        case tab_speed: tap(w->btn_speed); break;
        case tab_other: tap(w->btn_other); break;
        case page_left: tap(w->btn_page_left); break;
        case page_right: tap(w->btn_page_right); break;
        // From x 600 to 300: a finger moving left turns to the next page.
        case swipe_left: swipe(600, -300); break;
        // From x 200 to 500, which turns back one page.
        case swipe_right: swipe(200, 300); break;
        }
        run();
        EXPECT_EQ(w->txt_page->txt(), s.counter);
        EXPECT_EQ(lv_bar_get_value(w->m_pager.bar()), s.bar);
        for (auto c : conts)
            EXPECT_EQ((w->*c)->b_show(), c == s.shown) << (w->*c)->name();
    }
    EXPECT_EQ(w->btn_cut->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_other->get_state(), QV_STATE_DEFAULT);
    EXPECT_TRUE(w->select_cut->b_show());
    EXPECT_FALSE(w->select_other->b_show());
    // the bar as drawn: the first third of 760 pixels after the other tab's first page
    tap(w->btn_other);
    run();
    // Needed before reading pixels: until the animation ends, the indicator's edge is somewhere
    // between the old and the new value.
    settle_bar();
    refresh();
    // 760 * 33 / 100 is 250 in whole numbers, so the edge lies at x 270. The samples at 266 and
    // 274 keep 4 pixels away from it on either side.
    const lv_coord_t end = 20 + 760 * 33 / 100;
    EXPECT_EQ(px(end - 4, 1065).full & 0xFFFFFF, PAGE_BAR_INDICATOR);
    EXPECT_EQ(px(end + 4, 1065).full & 0xFFFFFF, PAGE_BAR_BG);
}

TEST_F(EmbParamWindowResistive, PagesTurnByTheArrowsOnly)
{
    open();
    // LVGL returns false when the callback was not registered on the object, so this shows that no
    // swipe handler was attached to the pages of the tabs that have more than one.
    for (xcont* c : {w->cont_speed00, w->cont_speed01, w->cont_mac00, w->cont_mac01, w->cont_mac02})
        EXPECT_FALSE(lv_obj_remove_event_cb(c->lv_obj(), win_set_param_emb::turn_page)) << c->name();
    tap(w->btn_other);
    // The same gesture turns the page in the test above; here the counter has to stay at 1/3, and
    // only the arrow moves it.
    swipe(600, -300);
    run();
    EXPECT_EQ(w->txt_page->txt(), "1/3");
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(w->txt_page->txt(), "2/3");
}
