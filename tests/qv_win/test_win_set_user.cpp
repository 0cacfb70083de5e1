// The date and time window and the language window in the shell on the
// memory display: the calendar, rollers and number entries, the clock set
// through the tool stand-ins as argument vectors (never this machine's
// clock), and the interface language switched, stored and brought back in
// line, with the main window's texts following.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xbtn.h"
#include "lv_ctl/xbtn_txt.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xinclude.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_user_language.h"
#include "qv_win/win_set_user_time.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/param_env.h"
#include "uilt/qv_gob.h"

namespace
{

typedef std::vector<std::string> texts;

// ---- the date and time ---------------------------------------------------------------------

time_t s_now = 0;
// Installed through ui_set_utc_clock() as a plain function, so it takes its value from the global
// s_now instead of a fixture member.
time_t now_of_test()
{
    return s_now;
}

// timegm() reads the fields as UTC, so the result does not change with the TZ a test has set.
// struct tm counts years from 1900 and months from 0: March 2025 becomes 125 and 2. Seconds stay 0
// from the initializer.
time_t utc(int y, int mo, int d, int h, int mi)
{
    struct tm t {
    };
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return timegm(&t);
}

// The system's time zone for a test, put back after.
class time_zone
{
public:
    explicit time_zone(const char* tz)
    {
        // The text is copied into m_old before setenv(), because the pointer getenv() returns may
        // no longer hold the old value after the environment changes.
        const char* old = getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ at once; changing the variable alone does not
        // guarantee that for every time function.
        tzset();
    }
    // An unset TZ and an empty one are different states, so m_had decides between writing the old
    // text back and removing the variable.
    ~time_zone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

class DateTime : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        // The test clock is in place before the windows load, so whatever they read through it is
        // already 2025-03-07 09:05 UTC.
        s_now = utc(2025, 3, 7, 9, 5);
        ui_set_utc_clock(now_of_test);
        load_windows({"win_set_user_wifi", "win_set_user_time"});
        w = static_cast<win_set_user_time*>(m_app->get_win("win_set_user_time"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(log_count("settings window: no widget"), 0);
        m_calls = qv_test::standin_calls().size();
    }
    // Exit codes are set back to 0 here as well as in the test that changes them, so a failure
    // forced there cannot reach the next test.
    void TearDown() override
    {
        qv_test::standin_set_rc("date", 0);
        qv_test::standin_set_rc("hwclock", 0);
        param_env::TearDown();
    }
    void open()
    {
        m_app->show_win("win_set_user_time");
        run();
    }
    // Copies the tail of the record from m_calls on. A test that wants to count afresh moves
    // m_calls forward to the current size.
    texts clock_calls() const
    {
        const texts all = qv_test::standin_calls();
        return texts(all.begin() + static_cast<long>(m_calls), all.end());
    }
    // Joins the texts of the five number keys as displayed, with their leading zeros, which the
    // date tool's argument does not have.
    std::string values() const
    {
        return w->btn_time_year->txt() + "-" + w->btn_time_month->txt() + "-" + w->btn_time_day->txt() + " " +
               w->btn_time_hour->txt() + ":" + w->btn_time_minute->txt();
    }
    // Gives for example "2025/3 today 7 marked 7". Of the highlighted dates just the first is
    // read, and a null list reads as "none".
    std::string calendar() const
    {
        const lv_calendar_date_t* s = lv_calendar_get_showed_date(w->calendar);
        const lv_calendar_date_t* t = lv_calendar_get_today_date(w->calendar);
        const lv_calendar_date_t* h = lv_calendar_get_highlighted_dates(w->calendar);
        return std::to_string(s->year) + "/" + std::to_string(s->month) + " today " + std::to_string(t->day) +
               " marked " + (h ? std::to_string(h->day) : "none");
    }
    static bool beeped() { return beep_regs().on_buf == 6 && beep_regs().pause_buf == 8; }
    // The centre of a day of the calendar's grid (row 1 the first week).
    void tap_day(int row, int col)
    {
        // The grid has seven columns and seven rows, row 0 holding the weekday names. A cell's
        // start is col/7 of the width and half a cell is 1/14: with a width of 280, column 4 gives
        // 160 + 20 = 180.
        lv_obj_t* g = lv_calendar_get_btnmatrix(w->calendar);
        const lv_coord_t cw = lv_obj_get_width(g), ch = lv_obj_get_height(g);
        tap_at(static_cast<lv_coord_t>(g->coords.x1 + cw * col / 7 + cw / 14),
               static_cast<lv_coord_t>(g->coords.y1 + ch * row / 7 + ch / 14));
    }

    win_set_user_time* w = nullptr;
    size_t m_calls = 0;
};

TEST_F(DateTime, SaveSetsTheClockAndTheChipAsArgumentVectors)
{
    // In this zone the UTC time shown and the local time given to the date tool are the same, so
    // the expected texts can be compared directly.
    time_zone tz("UTC0");
    open();
    EXPECT_EQ(values(), "2025-03-07 09:05");
    EXPECT_EQ(calendar(), "2025/3 today 7 marked 7");
    EXPECT_EQ(lv_roller_get_selected(w->roll_hour), 9);
    EXPECT_EQ(lv_roller_get_selected(w->roll_minute), 5);
    EXPECT_EQ(w->btn_time->get_state(), QV_STATE_DISABLE) << "the view's tab selected";
    CloseSpeaker();
    tap(w->btn_save);
    run();
    // The record joins arguments with spaces and escapes a space inside one, so the backslash
    // proves that date and time travel as a single argument. The order matters too: hwclock -w
    // copies the system time to the chip, so date must have set it first.
    EXPECT_EQ(clock_calls(), (texts{"date -s 2025-3-7\\ 9:5:0", "hwclock -w -u"}));
    EXPECT_TRUE(beeped());
    EXPECT_TRUE(popups().empty());
    tap(w->btn_return);
    run();
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_set");
}

TEST_F(DateTime, TheTimeSetIsTheTimeShownInAnyTimeZone)
{
    // the window shows UTC; the date tool reads its text in the system's zone
    const struct {
        // POSIX zone texts count the hours west of Greenwich, so the sign looks reversed: CET-1 is
        // one hour ahead of UTC and turns 9:05 into 10:05, while EST5 is five hours behind and
        // gives 4:05.
        const char* tz;
        const char* text;
    } zones[] = {{"CET-1", "2025-3-7 10:5:0"},
                 {"EST5", "2025-3-7 4:5:0"},
                 {"NZST-12", "2025-3-7 21:5:0"},
                 {"UTC0", "2025-3-7 9:5:0"}};
    for (const auto& z : zones) {
        time_zone tz(z.tz);
        EXPECT_EQ(win_set_user_time::clock_commands(2025, 3, 7, 9, 5),
                  (std::vector<std::vector<std::string>>{{"date", "-s", z.text}, {"hwclock", "-w", "-u"}}))
            << z.tz;
    }
    {
        // 02:00 UTC less five hours is 21:00 on the previous day, which here also changes month
        // and year. [0][2] is the third argument of the first command.
        time_zone tz("EST5");
        EXPECT_EQ(win_set_user_time::clock_commands(2025, 1, 1, 2, 0)[0][2], "2024-12-31 21:0:0")
            << "the day before";
    }
    time_zone tz("EST5");
    open();
    EXPECT_EQ(values(), "2025-03-07 09:05") << "shown in UTC";
    tap(w->btn_save);
    run();
    EXPECT_EQ(clock_calls(), (texts{"date -s 2025-3-7\\ 4:5:0", "hwclock -w -u"}));
}

// Needs no fixture, since date_valid() is static and works on the numbers alone. The table pins
// both ends of the accepted years, 1970 to 2069, the leap day in 2024 against 2025, and zero or
// too large months and days.
TEST(DateTimeRules, OnlyDatesTheClockChipHolds)
{
    const struct {
        unsigned y, m, d;
        bool ok;
    } dates[] = {
        {2025, 2, 28, true},  {2025, 2, 29, false}, {2024, 2, 29, true}, {2025, 2, 31, false},
        {2025, 4, 31, false}, {2025, 12, 31, true}, {1970, 1, 1, true},  {1969, 12, 31, false},
        {2069, 12, 31, true}, {2070, 1, 1, false},  {2025, 0, 1, false}, {2025, 13, 1, false},
        {2025, 5, 0, false},  {0, 1, 1, false},
    };
    for (const auto& d : dates)
        EXPECT_EQ(win_set_user_time::date_valid(d.y, d.m, d.d), d.ok) << d.y << "-" << d.m << "-" << d.d;
}

TEST_F(DateTime, ADayTheMonthLacksIsTakenByTheKeypadsButNotSet)
{
    time_zone tz("UTC0");
    open();
    // Each keypad checks its own field and not the whole date, so 31 is accepted while the month
    // is 2. The combination is refused first by Save.
    tap(w->btn_time_month);
    type("2");
    tap(w->btn_time_day);
    type("31");
    run();
    EXPECT_EQ(values(), "2025-02-31 09:05");
    EXPECT_EQ(calendar(), "2025/2 today 31 marked 31");
    CloseSpeaker();
    clear_popups();
    tap(w->btn_save);
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"5 65090"});
    EXPECT_TRUE(clock_calls().empty()) << "no tool runs for a date that does not exist";
    EXPECT_FALSE(beeped());
    // a year the chip cannot hold
    tap(w->btn_time_day);
    // 28 is a day February has, so the year 2070 is the one thing left that makes the date
    // invalid.
    type("28");
    tap(w->btn_time_year);
    type("2070");
    run();
    clear_popups();
    tap(w->btn_save);
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"5 65090"});
    EXPECT_TRUE(clock_calls().empty());
}

TEST_F(DateTime, AFailingToolIsReportedAndNotConfirmed)
{
    time_zone tz("UTC0");
    open();
    for (const char* tool : {"date", "hwclock"}) {
        SCOPED_TRACE(tool);
        qv_test::standin_set_rc(tool, 1);
        // Moves the mark in each round, so the calls of the round before are not counted.
        m_calls = qv_test::standin_calls().size();
        CloseSpeaker();
        clear_popups();
        tap(w->btn_save);
        reply(true);
        run();
        EXPECT_EQ(popups(), texts{"5 65091"});
        EXPECT_FALSE(beeped());
        const texts calls = clock_calls();
        // With date failing, the sequence stops after one call. With hwclock failing, date has
        // already succeeded, so two calls are recorded.
        EXPECT_EQ(calls.size(), std::string(tool) == "date" ? 1u : 2u)
            << "the chip is not written after a failed date";
        // The next round must fail through its own tool alone; a date that still failed would keep
        // hwclock from being run.
        qv_test::standin_set_rc(tool, 0);
    }
}

TEST_F(DateTime, TheCalendarAndTheRollersSetTheFieldsAndFollowTheKeypads)
{
    open();
    // 1 March 2025 is a Saturday: the 20th is the Thursday of the fourth week
    tap_day(4, 4);
    run();
    EXPECT_EQ(values(), "2025-03-20 09:05") << "hour and minute untouched";
    EXPECT_EQ(calendar(), "2025/3 today 20 marked 20");
    EXPECT_EQ(w->cal_date.day, 20);
    // a day of the month before moves the calendar there
    tap_day(1, 0);
    // Weeks start on Sunday and 1 March is in the last column of row 1, so column 0 of that row is
    // Sunday, 23 February.
    run();
    EXPECT_EQ(values(), "2025-02-23 09:05");
    EXPECT_EQ(calendar(), "2025/2 today 23 marked 23");
    // the hour roller to 13: a tap four lines below the band
    const lv_coord_t pitch =
        static_cast<lv_coord_t>(lv_obj_get_style_text_font(w->roll_hour, LV_PART_MAIN)->line_height +
                                lv_obj_get_style_text_line_space(w->roll_hour, LV_PART_MAIN));
    // The selected line lies in the roller's middle, so four line pitches below it is the fourth
    // entry after 9, which is 13. The pitch is the font's line height plus the line spacing.
    const lv_coord_t mid = static_cast<lv_coord_t>((w->roll_hour->coords.y1 + w->roll_hour->coords.y2) / 2);
    tap_at(static_cast<lv_coord_t>((w->roll_hour->coords.x1 + w->roll_hour->coords.x2) / 2),
           static_cast<lv_coord_t>(mid + 4 * pitch));
    run();
    EXPECT_EQ(w->btn_time_hour->txt(), "13");
    EXPECT_EQ(w->m_hour, 13);
    // typing 7 on the hour's keypad turns the roller to 07
    tap(w->btn_time_hour);
    type("7");
    run();
    EXPECT_EQ(w->btn_time_hour->txt(), "07");
    EXPECT_EQ(lv_roller_get_selected(w->roll_hour), 7);
    tap(w->btn_time_minute);
    type("59");
    run();
    EXPECT_EQ(lv_roller_get_selected(w->roll_minute), 59);
    // a cancelled keypad keeps the value, and the calendar is set again from it
    lv_calendar_set_showed_date(w->calendar, 2030, 1);
    tap(w->btn_time_year);
    cancel_number();
    run();
    EXPECT_EQ(values(), "2025-02-23 07:59");
    EXPECT_EQ(calendar(), "2025/2 today 23 marked 23");
    // shown again, the clock's values and not the edits
    open();
    // s_now has not moved and nothing was saved, so opening the window again must give the
    // starting values.
    EXPECT_EQ(values(), "2025-03-07 09:05");
    EXPECT_EQ(lv_roller_get_selected(w->roll_hour), 9);
}

// ---- the language ----------------------------------------------------------------------------

const int k_english = 1, k_russian = 8;

class Language : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        // g_language_type is a global, so its value is kept for TearDown() while the tests run
        // with 0.
        m_language_type = g_language_type;
        g_language_type = 0;
        // Written before the windows load. Tests later make the stored and the used language
        // differ on purpose.
        store(k_english);  // the language in use is the one stored
        load_windows({"win_set_user_wifi", "win_set_user_language"}, capacitive());
        w = static_cast<win_set_user_language*>(m_app->get_win("win_set_user_language"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(log_count("settings window: no widget"), 0);
    }
    void TearDown() override
    {
        g_language_type = m_language_type;
        param_env::TearDown();
    }
    // SetUp() passes this to load_windows(). It is called there and not in a constructor, so the
    // override in LanguageResistive takes effect.
    virtual bool capacitive() const { return true; }
    // The file name is appended without a separator, so g.dir_param has to end with one.
    static std::string config() { return g.dir_param + "param_config.xml"; }
    static std::string stored() { return param_set::val_of(config(), LANGUAGE_CAPTION); }
    // Changes the file alone and leaves xtxt::s_lang_id as it is. The id is the same number that
    // indexes btn_lang and is passed to txt().
    static void store(int id)
    {
        param_set::edit_attr(config(), {LANGUAGE_CAPTION}, "val", std::to_string(id).c_str());
    }
    void open()
    {
        m_app->show_win("win_set_user_language");
        run();
    }
    // The page shown: "page text, bar, shown container".
    std::string page() const
    {
        // "1/2 50 0" means page text 1/2, bar at 50 and cont_lst_00 visible. If both containers
        // were visible the text would end in "01", and with neither it would end in a space, so
        // both faults fail the comparison.
        return w->txt_page->txt() + " " + std::to_string(lv_bar_get_value(w->page_bar)) + " " +
               (w->cont_lst_00->b_show() ? "0" : "") + (w->cont_lst_01->b_show() ? "1" : "");
    }
    // The language the mark stands beside, -1 when it is hidden.
    int marked() const
    {
        if (!w->line_select->b_show())
            return -1;
        // The mark is recognised by its position. Height alone cannot tell a button on one page
        // from one on the other, so a language counts only while its own page is the current one.
        for (int i = 0; i < LANGUAGES; i++)
            if (w->line_select->y() == w->btn_lang[i]->y() + LANGUAGE_MARK_DY &&
                w->line_select->x() == LANGUAGE_MARK_X && (i < LANGUAGES_PAGE_1) == (w->g_page_cur == 1))
                return i;
        // The mark is visible but beside no language of the current page. This differs from -1 so
        // that a misplaced mark is not taken for a hidden one.
        return -2;
    }
    void swipe(int x, int dx) { swipe_at(x, 600, dx); }
    std::string shown_text(const char* window, const char* widget)
    {
        xtxt* t = this->widget<xtxt>(window, widget);
        return t ? t->txt() : "<none>";
    }
    // Takes the expected text from the database for a given language, whichever is in use. The id
    // must exist, as the result of the search is used unchecked.
    static std::string text_in(int id, int lang)
    {
        return qv_find_db_id(id)->txt(static_cast<uint8_t>(lang));
    }

    win_set_user_language* w = nullptr;

private:
    uint8_t m_language_type = 0;
};

class LanguageResistive : public Language
{
protected:
    bool capacitive() const override { return false; }
};

TEST_F(Language, TouchingALanguageSwitchesEveryWindowAndStoresIt)
{
    open();
    EXPECT_EQ(page(), "1/2 50 0");
    EXPECT_EQ(marked(), k_english);
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(page(), "2/2 100 1");
    EXPECT_EQ(marked(), -1) << "the language in use is on page 1";
    CloseSpeaker();
    // Only lines logged after this mark are searched. line_of() gives an index, or -1 when no line
    // matches, which is what the check on leaving expects.
    const size_t l = log_mark();
    tap(w->btn_lang[10]);
    run();
    EXPECT_GE(param_test::line_of(logs_since(l), "lang id=10"), 0) << "message 385 with 10";
    EXPECT_EQ(xtxt::s_lang_id, 10);
    EXPECT_EQ(stored(), "10");
    EXPECT_EQ(marked(), 10);
    EXPECT_TRUE(save_beep());
    tap(w->btn_page_left);
    run();
    EXPECT_EQ(marked(), -1);
    // Russian: the main window's texts and this window's tabs are Russian
    tap(w->btn_lang[k_russian]);
    run();
    EXPECT_EQ(xtxt::s_lang_id, k_russian);
    EXPECT_EQ(stored(), "8");
    EXPECT_EQ(shown_text("win_main", "lab_needle"), text_in(62102, k_russian));
    // The literal backs up the check before it, which would also pass if the database and the
    // window were wrong in the same way.
    EXPECT_EQ(shown_text("win_main", "lab_needle"), "Игла");
    // The tab is in an included file, so it is looked up through the include records by path. If
    // several records match, the last one is used; a missing or differently typed widget leaves
    // null and stops the test.
    qvbtn2* tab = nullptr;
    for (const xinclude_inf* r : xinclude::records())
        if (r->path_xml.find("share/user_tab.xml") != std::string::npos)
            tab = dynamic_cast<qvbtn2*>(r->p_xcont->ByName("btn_lang_nowired"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->txt(), text_in(65022, k_russian));
    EXPECT_EQ(tab->get_state(), QV_STATE_DISABLE) << "the window's own tab selected";
    // leaving with the stored language in use switches nothing
    const size_t l2 = log_mark();
    tap(w->btn_return);
    run();
    EXPECT_EQ(param_test::line_of(logs_since(l2), "lang id="), -1);
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_set");
}

// Save writes 0 because no language has been touched since the window opened, although 1 is in
// use. The window then compares nothing on screen; it is leaving that brings the stored 0 into
// use.
TEST_F(Language, SaveBeforeAnyTouchStoresZeroAndLeavingPutsItInUse)
{
    open();
    tap(w->btn_save);
    run();
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(xtxt::s_lang_id, k_english) << "Save alone switches nothing";
    tap(w->btn_return);
    run();
    EXPECT_EQ(xtxt::s_lang_id, 0) << "leaving: the stored language in use";
    EXPECT_EQ(shown_text("win_main", "lab_needle"), text_in(62102, 0));
}

TEST_F(Language, LeavingBringsTheStoredLanguageBack)
{
    // The file still holds 1 from SetUp(), so a mark beside 4 shows that opening follows the
    // language in use and not the stored one.
    xtxt::s_lang_id = 4;
    open();
    EXPECT_EQ(page(), "1/2 50 0");
    EXPECT_EQ(marked(), 4);
    store(k_russian);
    m_app->show_win("win_set");
    run();
    EXPECT_EQ(xtxt::s_lang_id, k_russian);
    // a stored text that is no number reads as 0
    param_set::edit_attr(config(), {LANGUAGE_CAPTION}, "val", "x");
    // Language 8 is in use at this point, so ending at 0 is a real switch and not a value left
    // over.
    open();
    m_app->show_win("win_set");
    run();
    EXPECT_EQ(xtxt::s_lang_id, 0);
}

TEST_F(Language, ThePageKeysFlipAndSwipesTurn)
{
    open();
    const struct {
        int how;  // 0 left key, 1 right key, 2 swipe left, 3 swipe right
        const char* page;
    } steps[] = {{0, "2/2 100 1"}, {0, "1/2 50 0"}, {1, "2/2 100 1"}, {1, "1/2 50 0"}, {2, "2/2 100 1"},
                 {2, "2/2 100 1"}, {0, "1/2 50 0"}, {2, "2/2 100 1"}, {1, "1/2 50 0"}, {3, "1/2 50 0"}};
    // With two pages, either key goes to the other page, wrapping at the ends. Swipes do not wrap:
    // a second swipe left stays on page 2, and a swipe right on page 1 stays there.
    for (const auto& s : steps) {
        switch (s.how) {
        case 0: tap(w->btn_page_left); break;
        case 1: tap(w->btn_page_right); break;
        case 2: swipe(600, -300); break;
        default: swipe(200, 300); break;
        }
        run();
        EXPECT_EQ(page(), s.page) << "step " << s.how;
    }
    EXPECT_EQ(xtxt::s_lang_id, k_english) << "a swipe over a language touches none";
    // shown again: page 1
    tap(w->btn_page_right);
    run();
    open();
    EXPECT_EQ(page(), "1/2 50 0");
}

TEST_F(LanguageResistive, ASwipeDoesNothingOnAResistivePanel)
{
    open();
    // lv_obj_remove_event_cb() returns false when the callback was not registered, so this proves
    // that neither list has the swipe handler attached. The right key must still turn the page.
    for (xcont* c : {w->cont_lst_00, w->cont_lst_01})
        EXPECT_FALSE(lv_obj_remove_event_cb(c->lv_obj(), win_set_user_language::turn_page));
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(page(), "2/2 100 1");
}

}  // namespace
