/*
 * Lets the user pick a date and time and sets the system clock and the hardware clock from them.
 * The five numbers m_year to m_minute are the shared state: OnShow loads them from the current UTC
 * time, the calendar, the rollers and the typed entries change them, and save() turns them into
 * commands. Whichever input changes a number also updates the button that shows it, and a typed
 * value moves the calendar or roller as well. The toolkit callbacks are static and find the window
 * through pthis, so OnInit has to run before they can do anything.
 */
#include "qv_win/win_set_user_time.h"

#include <cstdio>
#include <ctime>

#include "lv_ctl/xbtn.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/e_pop_type.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"
#include "uilt/shell.h"

QV_REGISTER_WIN(win_set_user_time);

// The date buttons are static and so shared by all instances, unlike the hour and minute ones;
// OnInit assigns them anew for the window being made.
qvbtn2* win_set_user_time::btn_time_year = nullptr;
qvbtn2* win_set_user_time::btn_time_month = nullptr;
qvbtn2* win_set_user_time::btn_time_day = nullptr;

namespace
{

// The window the static callbacks work on, set in OnInit and cleared by the destructor. While it
// is null the callbacks return at once.
win_set_user_time* pthis = nullptr;

// The calendar keeps the list it is given: each place that sets the
// highlighted date keeps one of its own.
lv_calendar_date_t s_show_date[1];
// Filled by the calendar callback itself; the other four lists are filled through calendar_sync.
lv_calendar_date_t s_cal_date[1];
lv_calendar_date_t s_year_date[1];
lv_calendar_date_t s_month_date[1];
lv_calendar_date_t s_day_date[1];

// The calendar and both rollers share one top and one height. Across, the calendar covers 0 to
// 380, the hour roller 400 to 570 and the minute roller 590 to 760, which leaves gaps of 20.
constexpr lv_coord_t k_cal_w = 380, k_cal_h = 400, k_top = 350;
constexpr lv_coord_t k_roller_w = 170, k_hour_x = 400, k_minute_x = 590;
constexpr uint32_t k_text = 0x333333, k_border = 0xBBBBBB, k_selected = 0x4D6AB2;

// Pads to at least two digits, 7 giving "07", and does not shorten longer values. The buffer takes
// seven characters, enough for any uint16_t.
std::string two_digits(unsigned v)
{
    char buf[8];
    snprintf(buf, sizeof(buf), "%02u", v);
    return buf;
}

// Builds a roller's option text, one value per row: 0 to 23 gives "00", "01" and so on up to "23",
// parted by newlines with none at the start. Both callers begin at 0, so a row's index equals its
// value, which the roller callbacks and set_selected rely on.
std::string numbers(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; i++)
        s += (i > from ? "\n" : "") + two_digits(static_cast<unsigned>(i));
    return s;
}

// Accepts a null button, so a widget absent from the layout does not stop the others from being
// updated.
void show_on(qvbtn2* b, const std::string& text)
{
    if (b)
        b->set_txt(text);
}

}  // namespace

// ---- making it -------------------------------------------------------------------------------

win_set_user_time::~win_set_user_time()
{
    // The three pointers are null when OnInit stopped for want of a container, hence the tests.
    if (calendar)
        lv_obj_remove_event_cb(calendar, lv_calendar_event_cal);
    if (roll_hour)
        lv_obj_remove_event_cb(roll_hour, lv_event_hour);
    if (roll_minute)
        lv_obj_remove_event_cb(roll_minute, lv_event_minute);
    // Cleared only if it still points here; a window made later may already have taken it over.
    if (pthis == this)
        pthis = nullptr;
}

void win_set_user_time::OnInit()
{
    // Set before the calendar and rollers exist, so that it is valid by the time their callbacks
    // can fire.
    pthis = this;
    xobj* root = p_xwin;
    cont_time = set_widget<xcont>(root, "cont_time");
    btn_time = set_widget<qvbtn2>(root, "btn_time");
    select_time = set_widget<xtxt>(root, "select_time");
    btn_return = set_widget<xbtn>(root, "btn_return");
    btn_save = set_widget<xbtn>(root, "btn_save");
    btn_time_year = set_widget<qvbtn2>(root, "btn_time_year");
    btn_time_month = set_widget<qvbtn2>(root, "btn_time_month");
    btn_time_day = set_widget<qvbtn2>(root, "btn_time_day");
    btn_time_hour = set_widget<qvbtn2>(root, "btn_time_hour");
    btn_time_minute = set_widget<qvbtn2>(root, "btn_time_minute");
    // The calendar and rollers are children of this container. Without it they are not made, and
    // their pointers stay null for the other methods to test.
    if (!cont_time || !cont_time->lv_obj())
        return;
    make_calendar();
    // The roller copies the option text, so the temporary string may end with this statement.
    roll_hour = make_roller(numbers(0, 23).c_str(), k_hour_x, lv_event_hour);
    roll_minute = make_roller(numbers(0, 59).c_str(), k_minute_x, lv_event_minute);
}

void win_set_user_time::make_calendar()
{
    calendar = lv_calendar_create(cont_time->lv_obj());
    lv_obj_set_size(calendar, k_cal_w, k_cal_h);
    lv_obj_align(calendar, LV_ALIGN_DEFAULT, 0, k_top);
    // Both headers become children of the calendar, which is how the loop further down finds them
    // for styling.
    lv_calendar_header_arrow_create(calendar);
    lv_calendar_header_dropdown_create(calendar);
    lv_obj_set_style_radius(calendar, 0, LV_PART_MAIN);
    lv_obj_set_style_text_color(calendar, lv_color_hex(k_text), LV_PART_MAIN);
    lv_obj_set_style_border_width(calendar, 0, LV_PART_MAIN);
    lv_obj_set_style_border_color(calendar, lv_color_hex(k_border), LV_PART_MAIN);
    // the calendar's looks in the panel's colours
    lv_obj_set_style_bg_opa(calendar, LV_OPA_COVER, LV_PART_MAIN);
    lv_obj_set_style_bg_color(calendar, lv_color_white(), LV_PART_MAIN);
    lv_obj_t* days = lv_calendar_get_btnmatrix(calendar);
    lv_obj_set_style_bg_opa(days, LV_OPA_COVER, LV_PART_ITEMS | LV_STATE_CHECKED);
    lv_obj_set_style_bg_color(days, lv_color_hex(k_selected), LV_PART_ITEMS | LV_STATE_CHECKED);
    lv_obj_set_style_text_color(days, lv_color_white(), LV_PART_ITEMS | LV_STATE_CHECKED);
    lv_obj_set_style_bg_opa(days, LV_OPA_COVER, LV_PART_ITEMS | LV_STATE_PRESSED);
    lv_obj_set_style_bg_color(days, lv_color_hex(0xCFD4E3), LV_PART_ITEMS | LV_STATE_PRESSED);
    // Walks the calendar's children to reach the two headers; the day grid is a child as well and
    // is skipped, as it was styled above.
    for (uint32_t i = 0; i < lv_obj_get_child_cnt(calendar); i++) {
        lv_obj_t* header = lv_obj_get_child(calendar, (int32_t)i);
        if (header == days)
            continue;
        lv_obj_set_style_bg_opa(header, LV_OPA_COVER, LV_PART_MAIN);
        lv_obj_set_style_bg_color(header, lv_color_hex(0xF1F3F9), LV_PART_MAIN);
        // the month arrows in the selected colour, the lists framed
        for (uint32_t k = 0; k < lv_obj_get_child_cnt(header); k++) {
            lv_obj_t* part = lv_obj_get_child(header, (int32_t)k);
            if (lv_obj_check_type(part, &lv_label_class))
                continue;
            // Tells the arrow buttons from the drop-down lists by class: a button gets the
            // selected colour and no border, anything else a white ground and a border of 1.
            const bool arrow = lv_obj_check_type(part, &lv_btn_class);
            lv_obj_set_style_bg_opa(part, LV_OPA_COVER, LV_PART_MAIN);
            lv_obj_set_style_bg_color(part, arrow ? lv_color_hex(k_selected) : lv_color_white(),
                                      LV_PART_MAIN);
            lv_obj_set_style_border_width(part, arrow ? 0 : 1, LV_PART_MAIN);
            lv_obj_set_style_border_color(part, lv_color_hex(k_border), LV_PART_MAIN);
            lv_obj_set_style_radius(part, 0, LV_PART_MAIN);
            lv_obj_set_style_shadow_width(part, 0, LV_PART_MAIN);
        }
    }
    lv_obj_add_event_cb(calendar, lv_calendar_event_cal, LV_EVENT_ALL, nullptr);
}

// Makes a roller in the time container and hooks the given callback to it. Infinite mode lets the
// rows wrap round, so 00 follows 23 on the hour roller.
lv_obj_t* win_set_user_time::make_roller(const char* options, lv_coord_t x, lv_event_cb_t cb)
{
    lv_obj_t* r = lv_roller_create(cont_time->lv_obj());
    lv_roller_set_options(r, options, LV_ROLLER_MODE_INFINITE);
    lv_obj_set_size(r, k_roller_w, k_cal_h);
    lv_obj_align(r, LV_ALIGN_DEFAULT, x, k_top);
    lv_obj_set_style_radius(r, 0, LV_PART_MAIN);
    // The time in milliseconds that an animated move takes, as when OnShow or a typed value
    // selects a row with LV_ANIM_ON.
    lv_obj_set_style_anim_time(r, 1000, LV_PART_MAIN);
    lv_obj_set_style_text_font(r, &lv_font_montserrat_22, LV_PART_SELECTED);
    lv_obj_set_style_bg_color(r, lv_color_hex(k_selected), LV_PART_SELECTED);
    lv_obj_set_style_bg_opa(r, LV_OPA_COVER, LV_PART_SELECTED);
    lv_obj_set_style_text_color(r, lv_color_white(), LV_PART_SELECTED);
    lv_obj_set_style_text_color(r, lv_color_hex(k_text), LV_PART_MAIN);
    lv_obj_set_style_border_width(r, 0, LV_PART_MAIN);
    lv_obj_set_style_border_color(r, lv_color_hex(k_border), LV_PART_MAIN);
    lv_obj_set_style_text_line_space(r, 20, LV_PART_MAIN);
    lv_obj_set_style_bg_opa(r, LV_OPA_COVER, LV_PART_MAIN);
    lv_obj_set_style_bg_color(r, lv_color_white(), LV_PART_MAIN);
    lv_obj_add_event_cb(r, cb, LV_EVENT_ALL, nullptr);
    return r;
}

// ---- showing ---------------------------------------------------------------------------------

void win_set_user_time::OnShow()
{
    set_user_tab("time");
    const time_t now = ui_utc_now();
    struct tm utc {
    };
    // gmtime_r leaves the time in UTC, matching clock_commands, which reads the fields back as
    // UTC.
    gmtime_r(&now, &utc);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // clock_commands takes the same offsets off again.
    m_year = static_cast<uint16_t>(utc.tm_year + 1900);
    m_month = static_cast<uint16_t>(utc.tm_mon + 1);
    m_day = static_cast<uint16_t>(utc.tm_mday);
    m_hour = static_cast<uint16_t>(utc.tm_hour);
    m_minute = static_cast<uint16_t>(utc.tm_min);
    show_values();
    if (roll_hour)
        lv_roller_set_selected(roll_hour, m_hour, LV_ANIM_ON);
    if (roll_minute)
        lv_roller_set_selected(roll_minute, m_minute, LV_ANIM_ON);
    calendar_sync(s_show_date);
    show_view();
}

// Reached from OnShow and from the btn_time key, so both leave the window in the same state.
void win_set_user_time::show_view()
{
    for (xobj* w :
         {static_cast<xobj*>(btn_save), static_cast<xobj*>(select_time), static_cast<xobj*>(cont_time)})
        set_shown(w, true);
    if (btn_time)
        btn_time->set_state(QV_STATE_DISABLE);
}

// The year is written as it is and the rest with two digits: 2024, 3 and 5 give "2024", "03" and
// "05".
void win_set_user_time::show_values()
{
    show_on(btn_time_year, std::to_string(m_year));
    show_on(btn_time_month, two_digits(m_month));
    show_on(btn_time_day, two_digits(m_day));
    show_on(btn_time_hour, two_digits(m_hour));
    show_on(btn_time_minute, two_digits(m_minute));
}

// The list must have static storage, because the calendar goes on reading it after this returns.
void win_set_user_time::calendar_sync(lv_calendar_date_t* list)
{
    if (!calendar)
        return;
    // The narrowing to uint8_t loses nothing, as the entry limits keep the month to 12 and the day
    // to 31.
    list[0] = {m_year, static_cast<uint8_t>(m_month), static_cast<uint8_t>(m_day)};
    lv_calendar_set_highlighted_dates(calendar, list, 1);
    lv_calendar_set_showed_date(calendar, m_year, m_month);
    lv_calendar_set_today_date(calendar, m_year, m_month, m_day);
    // The shown date stands for a month on view, so the day is taken from the date marked as
    // today.
    cal_date = *lv_calendar_get_showed_date(calendar);
    cal_date.day = lv_calendar_get_today_date(calendar)->day;
}

// ---- the toolkit's callbacks -----------------------------------------------------------------

void win_set_user_time::lv_calendar_event_cal(lv_event_t* e)
{
    win_set_user_time* w = pthis;
    if (!w)
        return;
    w->cal_code = lv_event_get_code(e);
    // The callback is attached to the calendar, while a press starts on the day grid inside it;
    // the current target is the calendar in both cases.
    w->calendar = lv_event_get_current_target(e);
    lv_calendar_date_t d;
    // d is filled in by the second test, so it may be read only inside this branch.
    if (w->cal_code == LV_EVENT_VALUE_CHANGED && lv_calendar_get_pressed_date(w->calendar, &d) == LV_RES_OK) {
        s_cal_date[0] = d;
        w->m_year = d.year;
        w->m_month = d.month;
        w->m_day = d.day;
        show_on(btn_time_year, std::to_string(d.year));
        show_on(btn_time_month, two_digits(d.month));
        show_on(btn_time_day, two_digits(d.day));
        lv_calendar_set_highlighted_dates(w->calendar, s_cal_date, 1);
        lv_calendar_set_showed_date(w->calendar, d.year, d.month);
        lv_calendar_set_today_date(w->calendar, d.year, d.month, d.day);
    }
    // Runs for every event, not just a picked day. Paging through the months therefore changes
    // cal_date but leaves m_year and m_month until a day is pressed.
    w->cal_date = *lv_calendar_get_showed_date(w->calendar);
    w->cal_date.day = lv_calendar_get_today_date(w->calendar)->day;
}

void win_set_user_time::lv_event_hour(lv_event_t* e)
{
    win_set_user_time* w = pthis;
    if (!w)
        return;
    w->hour_code = lv_event_get_code(e);
    w->roll_hour = lv_event_get_target(e);
    // The callback is registered for all events, so drawing and scrolling arrive here too; only a
    // settled change of row may alter the hour.
    if (w->hour_code != LV_EVENT_VALUE_CHANGED)
        return;
    w->m_hour = lv_roller_get_selected(w->roll_hour);
    show_on(w->btn_time_hour, two_digits(w->m_hour));
}

void win_set_user_time::lv_event_minute(lv_event_t* e)
{
    win_set_user_time* w = pthis;
    if (!w)
        return;
    w->minute_code = lv_event_get_code(e);
    w->roll_minute = lv_event_get_target(e);
    if (w->minute_code != LV_EVENT_VALUE_CHANGED)
        return;
    // The row index is the minute itself, as the options run from 00 to 59.
    w->m_minute = lv_roller_get_selected(w->roll_minute);
    show_on(w->btn_time_minute, two_digits(w->m_minute));
}

// ---- the keys --------------------------------------------------------------------------------

void win_set_user_time::enter(uint16_t* field, int min, int max, qvbtn2* key, const char* format)
{
    uint16_t v = *field;
    // The popup takes the maximum before the minimum, the reverse of this method's own parameters.
    if (app && app->show_pop(e_number, KBD_UINT16, &v, max, min, 0)) {
        char buf[8];
        snprintf(buf, sizeof(buf), format, static_cast<unsigned>(v));
        show_on(key, buf);
        *field = v;
    }
}

void win_set_user_time::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_user_time::OnClicked() ->name=%s", btn->name().c_str());
    if (btn == btn_return) {
        if (app)
            app->show_win("win_set");
    } else if (btn == btn_time) {
        show_view();
    } else if (btn == btn_time_year) {
        // The entry takes any year up to 9999, and the range the clock accepts is tested at save:
        // 2100 can be typed here but is refused there.
        enter(&m_year, 0, 9999, btn_time_year, "%u");
        // Runs after a cancelled entry as well, which brings a calendar that was paged elsewhere
        // back to the chosen month.
        calendar_sync(s_year_date);
    } else if (btn == btn_time_month) {
        enter(&m_month, 1, 12, btn_time_month, "%02u");
        calendar_sync(s_month_date);
    } else if (btn == btn_time_day) {
        // The limit is 31 whatever the month is, since the month may still be changed afterwards;
        // date_valid settles the pair at save.
        enter(&m_day, 1, 31, btn_time_day, "%02u");
        calendar_sync(s_day_date);
    } else if (btn == btn_time_hour) {
        enter(&m_hour, 0, 23, btn_time_hour, "%02u");
        if (roll_hour)
            lv_roller_set_selected(roll_hour, m_hour, LV_ANIM_ON);
    } else if (btn == btn_time_minute) {
        enter(&m_minute, 0, 59, btn_time_minute, "%02u");
        if (roll_minute)
            lv_roller_set_selected(roll_minute, m_minute, LV_ANIM_ON);
    } else if (btn == btn_save) {
        save();
    }
}

bool win_set_user_time::date_valid(unsigned year, unsigned month, unsigned day)
{
    // The month is tested before the day so that lv_calendar_days_in_month gets only 1 to 12.
    // April 31 fails on the last test, as 31 is above 30.
    return year >= TIME_YEAR_MIN && year <= TIME_YEAR_MAX && month >= 1 && month <= 12 && day >= 1 &&
           day <= lv_calendar_days_in_month(year, month);
}

// Builds the commands without running them; save() checks the date first and then runs them in the
// order given.
std::vector<std::vector<std::string>>
win_set_user_time::clock_commands(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute)
{
    struct tm utc {
    };
    utc.tm_year = static_cast<int>(year) - 1900;
    utc.tm_mon = static_cast<int>(month) - 1;
    utc.tm_mday = static_cast<int>(day);
    utc.tm_hour = static_cast<int>(hour);
    utc.tm_min = static_cast<int>(minute);
    // timegm reads the fields as UTC and localtime_r turns the result into the system's zone,
    // which "date -s" expects. In a zone eight hours ahead, 2024-01-01 23:30 becomes "2024-1-2
    // 7:30:0", so the date may change along with the hour.
    const time_t t = timegm(&utc);
    struct tm local {
    };
    localtime_r(&t, &local);
    char text[64];
    snprintf(text, sizeof(text), "%d-%d-%d %d:%d:0", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min);
    // The order matters: hwclock copies the system clock into the chip, so date has to have set it
    // before.
    return {{"date", "-s", text}, {"hwclock", "-w", "-u"}};
}

void win_set_user_time::save()
{
    // The calendar is moved before the check, so a refused date is still the one on view.
    if (calendar) {
        lv_calendar_set_showed_date(calendar, m_year, m_month);
        lv_calendar_set_today_date(calendar, m_year, m_month, m_day);
    }
    // A bad date ends here, before any command has run.
    if (!date_valid(m_year, m_month, m_day)) {
        log::d("win_set_user_time: %u-%u-%u is no date the clock can take", m_year, m_month, m_day);
        if (app)
            app->show_pop(e_err, TEXT_TIME_BAD_DATE);
        return;
    }
    for (const std::vector<std::string>& argv : clock_commands(m_year, m_month, m_day, m_hour, m_minute)) {
        const int rc = shell::run(argv);
        // Stops at the first command that fails, so the chip is not written from a system clock
        // that date could not set.
        if (rc != 0) {
            log::d("win_set_user_time: %s failed (%d)", argv[0].c_str(), rc);
            if (app)
                app->show_pop(e_err, TEXT_TIME_NOT_SET);
            return;
        }
    }
    log::d("win_set_user_time: the clock set to %04u-%02u-%02u %02u:%02u UTC", m_year, m_month, m_day, m_hour,
           m_minute);
    // Reached only when both commands returned 0.
    set_confirm_beep();
}
