// win_set_user_time: the date and time. It shows the panel's clock in UTC,
// as the title bar does; the date is chosen on the calendar or typed, the
// hour and minute on the two rollers or typed. Save checks the date (a day
// of that month, a year the clock chip holds), sets the system clock with
// "date -s" (the time given in the system's time zone, so that the clock
// then shows the values chosen) and writes it into the clock chip as UTC
// with "hwclock -w -u", both as argument vectors; the beep confirms, an
// error popup says what went wrong. Edits not saved are dropped when the
// window is shown again. A window of the user settings' tabs; it goes back
// to the settings hub.
//
// Threads: main-loop thread only (the toolkit callbacks run in its timers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvgl/lvgl.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xbtn;
class xcont;
class xtxt;

constexpr int TEXT_TIME_BAD_DATE = 65090;
constexpr int TEXT_TIME_NOT_SET = 65091;
// The years the clock chip holds.
constexpr uint16_t TIME_YEAR_MIN = 1970, TIME_YEAR_MAX = 2069;

class win_set_user_time : public win
{
public:
    static win_set_user_time* CreateSlef(void*) { return new win_set_user_time(); }
    // The callbacks taken from the calendar and the rollers, which outlive it.
    ~win_set_user_time() override;

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    static void lv_calendar_event_cal(lv_event_t* e);
    static void lv_event_hour(lv_event_t* e);
    static void lv_event_minute(lv_event_t* e);

    // A date the clock can be set to: a year of the chip, a month, a day of
    // that month.
    static bool date_valid(unsigned year, unsigned month, unsigned day);
    // The argument vectors that set the clock to that UTC date and time: the
    // date tool's time in the system's time zone ("%d-%d-%d %d:%d:0"), then
    // the clock chip from the system clock as UTC.
    static std::vector<std::vector<std::string>> clock_commands(unsigned year, unsigned month, unsigned day,
                                                                unsigned hour, unsigned minute);

    xcont* cont_time = nullptr;
    qvbtn2* btn_time = nullptr;
    xtxt* select_time = nullptr;
    xbtn* btn_return = nullptr;
    xbtn* btn_save = nullptr;
    static qvbtn2* btn_time_year;
    static qvbtn2* btn_time_month;
    static qvbtn2* btn_time_day;
    qvbtn2* btn_time_hour = nullptr;
    qvbtn2* btn_time_minute = nullptr;
    uint16_t m_year = 2024, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0;
    lv_obj_t* calendar = nullptr;
    lv_obj_t* roll_hour = nullptr;
    lv_obj_t* roll_minute = nullptr;
    lv_event_code_t cal_code = LV_EVENT_ALL;
    lv_event_code_t hour_code = LV_EVENT_ALL;
    lv_event_code_t minute_code = LV_EVENT_ALL;
    lv_calendar_date_t cal_date = {2024, 1, 1};

private:
    void make_calendar();
    lv_obj_t* make_roller(const char* options, lv_coord_t x, lv_event_cb_t cb);
    void show_view();
    void show_values();
    // The calendar on (m_year, m_month), m_day highlighted in the list and
    // marked as today.
    void calendar_sync(lv_calendar_date_t* list);
    // The number entry on one field; its button and the calendar or its
    // roller follow.
    void enter(uint16_t* field, int min, int max, qvbtn2* key, const char* format);
    void save();
};
