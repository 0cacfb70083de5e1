// Calendar: a month as a grid of days under a row of day names, with the
// date marked as today (a frame in the highlight colour) and any number of
// highlighted dates (filled in the ITEMS part's CHECKED look). Days of the
// months before and after fill the first and last week, dimmed.
//
// The grid is a child object (lv_calendar_get_btnmatrix): 7 columns and 7
// rows of equal cells, the first row the day names, the week starting on
// Sunday. A click on a day sends LV_EVENT_VALUE_CHANGED from the grid,
// which bubbles to the calendar; lv_calendar_get_pressed_date then gives
// the day clicked (of the neighbouring month for a dimmed one).
//
// Headers are further children stacked above the grid, the latest on top:
// an arrow header (previous month, "year month", next month) and a
// drop-down header (a year list and a month list). Both change the shown
// month and follow it.
//
// The calendar keeps the highlighted list it is given (not a copy).
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

typedef struct {
    uint16_t year;
    uint8_t month;  // 1..12
    uint8_t day;    // 1..31
} lv_calendar_date_t;

struct lv_calendar_t : lv_obj_t {
    lv_obj_t* days = nullptr;  // the grid
    lv_calendar_date_t today = {2024, 1, 1};
    lv_calendar_date_t showed_date = {2024, 1, 1};
    lv_calendar_date_t* highlighted_dates = nullptr;
    uint16_t highlighted_dates_num = 0;
    const char** day_names = nullptr;
    uint16_t pressed = 0xFFFF;  // the grid cell pressed last (0..48), 0xFFFF none
};

extern const lv_obj_class_t lv_calendar_class;
extern const lv_obj_class_t lv_calendar_days_class;
extern const lv_obj_class_t lv_calendar_header_arrow_class;
extern const lv_obj_class_t lv_calendar_header_dropdown_class;

lv_obj_t* lv_calendar_create(lv_obj_t* parent);
void lv_calendar_set_today_date(lv_obj_t* obj, uint32_t year, uint32_t month, uint32_t day);
void lv_calendar_set_showed_date(lv_obj_t* obj, uint32_t year, uint32_t month);
void lv_calendar_set_highlighted_dates(lv_obj_t* obj, lv_calendar_date_t highlighted[], uint16_t date_num);
// Seven names from Sunday on (kept by the caller); NULL: "Su" .. "Sa".
void lv_calendar_set_day_names(lv_obj_t* obj, const char** day_names);
lv_obj_t* lv_calendar_get_btnmatrix(const lv_obj_t* obj);
const lv_calendar_date_t* lv_calendar_get_today_date(const lv_obj_t* calendar);
const lv_calendar_date_t* lv_calendar_get_showed_date(const lv_obj_t* calendar);
lv_calendar_date_t* lv_calendar_get_highlighted_dates(const lv_obj_t* calendar);
uint16_t lv_calendar_get_highlighted_dates_num(const lv_obj_t* calendar);
// The day of the cell pressed last; LV_RES_INV (date untouched) when none
// is, or when it was a day name.
lv_res_t lv_calendar_get_pressed_date(const lv_obj_t* calendar, lv_calendar_date_t* date);

// The headers, made on the calendar itself.
lv_obj_t* lv_calendar_header_arrow_create(lv_obj_t* parent);
lv_obj_t* lv_calendar_header_dropdown_create(lv_obj_t* parent);
// The years the drop-down header offers, '\n' between them (copied).
void lv_calendar_header_dropdown_set_year_list(lv_obj_t* header, const char* years_list);

// Days of a month (1..12) of a year, and the weekday (0 Sunday) of a date.
uint8_t lv_calendar_days_in_month(uint32_t year, uint32_t month);
uint8_t lv_calendar_weekday(uint32_t year, uint32_t month, uint32_t day);
