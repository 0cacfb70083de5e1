// Calendar widget, its day grid and its two headers.
//
// Threads: the toolkit's thread only.
#include "lv_calendar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../core/lv_indev.h"
#include "../core/lv_obj_draw.h"
#include "lv_btn.h"
#include "lv_dropdown.h"
#include "lv_label.h"

// Shows one month as a grid of days under optional header rows that change the month. The calendar
// object holds the dates, while its days child draws them and takes the presses, reaching the
// calendar through its parent pointer. Date setters end in dates_changed(), which updates the
// headers and redraws the grid; header callbacks go through lv_calendar_set_showed_date(), so grid
// and headers stay in step. Cells are numbered row by row: 0 to 6 are the day names, 7 to 48 the
// dates, and functions that work on dates subtract 7.
static void calendar_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void calendar_event(const lv_obj_class_t*, lv_event_t* e);
static void days_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void days_event(const lv_obj_class_t*, lv_event_t* e);
static void header_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* calendar_alloc()
{
    return new lv_calendar_t;
}
// The grid and the headers add no fields of their own, so a base object is enough.
static lv_obj_t* plain_alloc()
{
    return new lv_obj_t;
}

const lv_obj_class_t lv_calendar_class = {
    &lv_obj_class,        calendar_constructor, nullptr, nullptr, calendar_event,
    (LV_DPI_DEF * 3) / 2, (LV_DPI_DEF * 3) / 2, 0,       0,       sizeof(lv_calendar_t),
    calendar_alloc,
};
// The size is zero here because layout() gives the grid whatever room the headers leave.
const lv_obj_class_t lv_calendar_days_class = {
    &lv_obj_class, days_constructor, nullptr, nullptr, days_event, 0, 0, 0, 0, sizeof(lv_obj_t), plain_alloc,
};
// layout() sets the width; the height given here is what it stacks the headers by.
const lv_obj_class_t lv_calendar_header_arrow_class = {
    &lv_obj_class,  nullptr, nullptr, nullptr,          header_event, 0,
    LV_DPI_DEF / 3, 0,       0,       sizeof(lv_obj_t), plain_alloc,
};
const lv_obj_class_t lv_calendar_header_dropdown_class = {
    &lv_obj_class,  nullptr, nullptr, nullptr,          header_event, 0,
    LV_DPI_DEF / 3, 0,       0,       sizeof(lv_obj_t), plain_alloc,
};

static const char* s_day_names[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
static const char* s_month_names[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
// Must keep calendar order: month_chosen() and refresh_header() take the option's index as the
// month minus one.
static const char* s_month_list =
    "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember";
static const uint32_t k_first_year = 1901, k_last_year = 2099;
static const uint16_t k_cells = 49;  // 7 x 7, the first row the day names

uint8_t lv_calendar_days_in_month(uint32_t year, uint32_t month)
{
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 has no days, and must not reach the table below.
    if (month < 1 || month > 12)
        return 0;
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return (uint8_t)(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

uint8_t lv_calendar_weekday(uint32_t year, uint32_t month, uint32_t day)
{
    // Zeller's congruence turned to 0 = Sunday
    uint32_t m = month, y = year;
    // The formula counts January and February as months 13 and 14 of the year before, which puts
    // the leap day at the year's end.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const uint32_t k = y % 100, j = y / 100;
    // For 1 March 2024: 1 + 10 + 24 + 6 + 5 + 100 = 146, remainder 6. The formula's 0 is Saturday,
    // so 6 is Friday, and the next line turns it into 5. Adding 5 * j instead of subtracting 2 * j
    // gives the same remainder and keeps the unsigned sum from going below zero.
    const uint32_t h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    return (uint8_t)((h + 6) % 7);
}

lv_obj_t* lv_calendar_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_calendar_class, parent);
    lv_obj_class_init_obj(obj);
    auto* cal = (lv_calendar_t*)obj;
    cal->days = lv_obj_class_create_obj(&lv_calendar_days_class, obj);
    lv_obj_class_init_obj(cal->days);
    // layout() does nothing while there is no grid, so a size event is sent by hand now that there
    // is one.
    lv_event_send(obj, LV_EVENT_SIZE_CHANGED, nullptr);
    return obj;
}

static void calendar_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
}

static void days_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    // The grid's events travel on to the calendar, so a handler on the calendar also hears of a
    // chosen day.
    lv_obj_add_flag(obj, LV_OBJ_FLAG_EVENT_BUBBLE);
}

static bool is_header(const lv_obj_t* o)
{
    // Compares the exact class, so other children placed on the calendar are left out of the
    // stacking and the refresh.
    return o->class_p == &lv_calendar_header_arrow_class || o->class_p == &lv_calendar_header_dropdown_class;
}

// The headers stacked from the top in child order, the grid below them.
static void layout(lv_calendar_t* cal)
{
    // A size event can arrive while the calendar is still being created, before the grid exists.
    if (!cal->days)
        return;
    const lv_coord_t w = lv_obj_get_content_width(cal), h = lv_obj_get_content_height(cal);
    lv_coord_t y = 0;
    for (lv_obj_t* c : cal->children) {
        if (!is_header(c))
            continue;
        lv_obj_set_pos(c, 0, y);
        lv_obj_set_width(c, w);
        // Two headers 40 pixels high in a content height of 200 go to 0 and 40, and the grid gets
        // 80 to 199.
        y = (lv_coord_t)(y + lv_obj_get_height(c));
    }
    lv_obj_set_pos(cal->days, 0, y);
    // Headers taller than the calendar leave the grid a height of 0, not a negative one.
    lv_obj_set_size(cal->days, w, (lv_coord_t)LV_MAX(0, h - y));
}

// ---- dates ------------------------------------------------------------------------------------

static void refresh_header(lv_obj_t* header, const lv_calendar_t* cal);

static void dates_changed(lv_calendar_t* cal)
{
    // Each header shows the month itself, so several on one calendar have to be updated together.
    for (lv_obj_t* c : cal->children)
        if (is_header(c))
            refresh_header(c, cal);
    if (cal->days)
        lv_obj_invalidate(cal->days);
}

void lv_calendar_set_today_date(lv_obj_t* obj, uint32_t year, uint32_t month, uint32_t day)
{
    auto* cal = (lv_calendar_t*)obj;
    cal->today = {(uint16_t)year, (uint8_t)month, (uint8_t)day};
    dates_changed(cal);
}

void lv_calendar_set_showed_date(lv_obj_t* obj, uint32_t year, uint32_t month)
{
    auto* cal = (lv_calendar_t*)obj;
    // The day is fixed at 1, since just the year and month choose what is shown.
    cal->showed_date = {(uint16_t)year, (uint8_t)month, 1};
    // The pressed cell is a position, not a date; kept over a change of month it would name a
    // different day. 0xFFFF means none.
    cal->pressed = 0xFFFF;
    dates_changed(cal);
}

void lv_calendar_set_highlighted_dates(lv_obj_t* obj, lv_calendar_date_t highlighted[], uint16_t date_num)
{
    auto* cal = (lv_calendar_t*)obj;
    // The pointer is kept, not the dates, so the caller's array has to outlive its use here. After
    // changing entries in place, call this again to get a redraw.
    cal->highlighted_dates = highlighted;
    // A null array counts as empty, so highlighted() does not read through it.
    cal->highlighted_dates_num = highlighted ? date_num : 0;
    dates_changed(cal);
}

void lv_calendar_set_day_names(lv_obj_t* obj, const char** day_names)
{
    auto* cal = (lv_calendar_t*)obj;
    // The caller's array is kept by pointer and read at each drawing, seven names with Sunday
    // first. Null brings back the built-in names.
    cal->day_names = day_names;
    dates_changed(cal);
}

lv_obj_t* lv_calendar_get_btnmatrix(const lv_obj_t* obj)
{
    return ((const lv_calendar_t*)obj)->days;
}

const lv_calendar_date_t* lv_calendar_get_today_date(const lv_obj_t* calendar)
{
    // Points into the calendar itself, so the contents change with the next call of the setter.
    return &((const lv_calendar_t*)calendar)->today;
}

const lv_calendar_date_t* lv_calendar_get_showed_date(const lv_obj_t* calendar)
{
    return &((const lv_calendar_t*)calendar)->showed_date;
}

lv_calendar_date_t* lv_calendar_get_highlighted_dates(const lv_obj_t* calendar)
{
    return ((const lv_calendar_t*)calendar)->highlighted_dates;
}

uint16_t lv_calendar_get_highlighted_dates_num(const lv_obj_t* calendar)
{
    return ((const lv_calendar_t*)calendar)->highlighted_dates_num;
}

// The date of a week cell (0..41) of the shown month.
static lv_calendar_date_t cell_date(const lv_calendar_t* cal, int cell, bool* in_month)
{
    const uint32_t y = cal->showed_date.year, m = cal->showed_date.month;
    // The weekday of the 1st is also the number of cells before it: March 2024 starts on a Friday,
    // so first is 5 and cell 5 is day 1.
    const int first = lv_calendar_weekday(y, m, 1);
    const int n = lv_calendar_days_in_month(y, m);
    int day = cell - first + 1;
    lv_calendar_date_t d = {(uint16_t)y, (uint8_t)m, 0};
    *in_month = day >= 1 && day <= n;
    // Cells before the 1st count back from the end of the previous month. For March 2024, cell 0
    // gives -4, and with February's 29 days that is the 25th. January goes back to December of the
    // year before.
    if (day < 1) {
        d.month = (uint8_t)(m == 1 ? 12 : m - 1);
        d.year = (uint16_t)(m == 1 ? y - 1 : y);
        day += lv_calendar_days_in_month(d.year, d.month);
    } else if (day > n) {
        // Cells after the last day go on into the next month: in March 2024, cell 36 gives 32,
        // which is 1 April. December moves on to January of the next year.
        d.month = (uint8_t)(m == 12 ? 1 : m + 1);
        d.year = (uint16_t)(m == 12 ? y + 1 : y);
        day -= n;
    }
    d.day = (uint8_t)day;
    return d;
}

lv_res_t lv_calendar_get_pressed_date(const lv_obj_t* calendar, lv_calendar_date_t* date)
{
    auto* cal = (const lv_calendar_t*)calendar;
    // Refuses both no press and a press on a day name; date is then left as it was.
    if (cal->pressed == 0xFFFF || cal->pressed < 7 || cal->pressed >= k_cells)
        return LV_RES_INV;
    bool in_month;
    *date = cell_date(cal, cal->pressed - 7, &in_month);
    return LV_RES_OK;
}

static void calendar_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_calendar_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    // The grid's events bubble up to here, and layout() itself resizes the grid. Checking the
    // target keeps that from starting another layout.
    if (lv_event_get_target(e) == obj && lv_event_get_code(e) == LV_EVENT_SIZE_CHANGED)
        layout((lv_calendar_t*)obj);
}

// ---- the grid ---------------------------------------------------------------------------------

static lv_area_t cell_area(const lv_obj_t* days, int cell)
{
    const lv_coord_t w = lv_obj_get_width(days), h = lv_obj_get_height(days);
    const int col = cell % 7, row = cell / 7;
    lv_area_t a;
    // Multiplying before dividing spreads the left-over pixels and leaves no gaps: at width 100
    // the first column is 0 to 13, the second 14 to 27 and the last 85 to 99.
    a.x1 = (lv_coord_t)(days->coords.x1 + w * col / 7);
    a.x2 = (lv_coord_t)(days->coords.x1 + w * (col + 1) / 7 - 1);
    a.y1 = (lv_coord_t)(days->coords.y1 + h * row / 7);
    a.y2 = (lv_coord_t)(days->coords.y1 + h * (row + 1) / 7 - 1);
    return a;
}

static int cell_at(const lv_obj_t* days, const lv_point_t& p)
{
    const lv_coord_t w = lv_obj_get_width(days), h = lv_obj_get_height(days);
    // A grid without size has no cells, and the divisions below would divide by zero.
    if (w <= 0 || h <= 0)
        return -1;
    // The counterpart of cell_area(): at width 100, an offset of 50 gives 350 / 100, column 3.
    const int col = (p.x - days->coords.x1) * 7 / w, row = (p.y - days->coords.y1) * 7 / h;
    if (col < 0 || col > 6 || row < 0 || row > 6)
        return -1;
    return row * 7 + col;
}

static bool highlighted(const lv_calendar_t* cal, const lv_calendar_date_t& d)
{
    // Runs through the whole list for each day of the shown month at each drawing, so a long list
    // slows the redraw.
    for (uint16_t i = 0; i < cal->highlighted_dates_num; i++) {
        const lv_calendar_date_t& h = cal->highlighted_dates[i];
        if (h.year == d.year && h.month == d.month && h.day == d.day)
            return true;
    }
    return false;
}

static void draw_text(lv_draw_ctx_t* ctx, lv_draw_label_dsc_t* d, const lv_area_t& cell, const char* txt)
{
    lv_point_t size;
    // Measured without a width limit, so the text counts as a single line.
    lv_txt_get_size(&size, txt, d->font, d->letter_space, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    lv_area_t t = cell;
    // Centred by hand vertically: a text 16 high in a cell 30 high starts 7 pixels down.
    // Horizontally the area keeps the cell's width and the alignment does the centring.
    t.y1 = (lv_coord_t)(cell.y1 + (lv_area_get_height(&cell) - size.y) / 2);
    t.y2 = (lv_coord_t)(t.y1 + size.y - 1);
    d->align = LV_TEXT_ALIGN_CENTER;
    lv_draw_label(ctx, d, &t, txt, nullptr);
}

static void draw_days(lv_obj_t* days, lv_event_t* e)
{
    // Relies on the grid being a direct child of its calendar, as lv_calendar_create() makes it.
    auto* cal = (lv_calendar_t*)days->parent;
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    const char** names = cal->day_names ? cal->day_names : s_day_names;
    for (int c = 0; c < k_cells; c++) {
        const lv_area_t a = cell_area(days, c);
        lv_draw_label_dsc_t ld;
        lv_draw_label_dsc_init(&ld);
        lv_obj_init_draw_label_dsc(days, LV_PART_MAIN, &ld);
        // The first row holds the names, which get no background and no date.
        if (c < 7) {
            draw_text(ctx, &ld, a, names[c]);
            continue;
        }
        bool in_month;
        const lv_calendar_date_t d = cell_date(cal, c - 7, &in_month);
        lv_state_t st = LV_STATE_DEFAULT;
        // Days of the neighbouring months are not highlighted, even when their date is in the
        // list.
        if (in_month && highlighted(cal, d))
            st |= LV_STATE_CHECKED;
        // The cell number stays after the release so that the date can still be asked for; the
        // grid's own pressed state decides whether the cell looks pressed.
        if (c == cal->pressed && lv_obj_has_state(days, LV_STATE_PRESSED))
            st |= LV_STATE_PRESSED;
        // The styles are looked up by the object's state, so each cell borrows it for a moment. It
        // has to be put back before the next cell, or the grid would keep a cell's state.
        const lv_state_t ori = days->state;
        days->state = st;  // the ITEMS part's look in the cell's state, without a refresh
        lv_draw_rect_dsc_t rd;
        lv_draw_rect_dsc_init(&rd);
        lv_obj_init_draw_rect_dsc(days, LV_PART_ITEMS, &rd);
        // Plain days keep the main part's text colour; highlighted or pressed ones take the colour
        // that goes with their background.
        if (st != LV_STATE_DEFAULT)
            ld.color = lv_obj_get_style_text_color(days, LV_PART_ITEMS);
        // Today's frame borrows the background colour of a highlighted day, whatever state today's
        // own cell is in.
        days->state = LV_STATE_CHECKED;
        const lv_color_t mark = lv_obj_get_style_bg_color(days, LV_PART_ITEMS);
        days->state = ori;
        // Changes the border alone, so today can be highlighted or pressed at the same time.
        if (in_month && d.year == cal->today.year && d.month == cal->today.month && d.day == cal->today.day) {
            rd.border_width = 2;
            rd.border_opa = LV_OPA_COVER;
            rd.border_color = mark;
            rd.border_side = LV_BORDER_SIDE_FULL;
        }
        lv_draw_rect(ctx, &rd, &a);
        // Days of the neighbouring months are drawn at two fifths of the opacity: 255 becomes 102.
        if (!in_month)
            ld.opa = (lv_opa_t)(ld.opa * 2 / 5);
        char txt[4];
        snprintf(txt, sizeof(txt), "%u", (unsigned)d.day);
        draw_text(ctx, &ld, a, txt);
    }
}

static void days_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_calendar_days_class, e) != LV_RES_OK)
        return;
    lv_obj_t* days = lv_event_get_current_target(e);
    auto* cal = (lv_calendar_t*)days->parent;
    // Can be null when an event is sent by code instead of an input device; the press is then not
    // recorded.
    lv_indev_t* indev = lv_indev_get_act();
    switch (lv_event_get_code(e)) {
    case LV_EVENT_PRESSED:
        if (indev) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            const int c = cell_at(days, p);
            // The cell is taken at the start of the press and does not follow the pointer, so the
            // click reports the cell first touched.
            cal->pressed = c >= 0 ? (uint16_t)c : 0xFFFF;
            lv_obj_invalidate(days);
        }
        break;
    case LV_EVENT_PRESS_LOST:
    // Redraws without the pressed look but keeps the cell, which the click that follows still
    // needs.
    case LV_EVENT_RELEASED: lv_obj_invalidate(days); break;
    case LV_EVENT_CLICKED:
        // A click on a day name or outside the cells reports nothing.
        if (cal->pressed >= 7 && cal->pressed < k_cells) {
            // A local variable: handlers may read it during the event but must not keep its
            // address.
            uint32_t id = cal->pressed;  // the event's parameter: the cell
            lv_event_send(days, LV_EVENT_VALUE_CHANGED, &id);
        }
        break;
    case LV_EVENT_DRAW_MAIN: draw_days(days, e); break;
    default: break;
    }
}

// ---- headers ----------------------------------------------------------------------------------

static lv_calendar_t* calendar_of(lv_event_t* e)
{
    // The user data is the header's parent, set when the callback was added; the event's target is
    // just the button or dropdown.
    return (lv_calendar_t*)lv_event_get_user_data(e);
}

static void month_step(lv_calendar_t* cal, int step)
{
    // Signed numbers, so that January minus one gives 0 and is caught below: January 2024 steps
    // back to December 2023. The wrap is right for steps of one month.
    int y = cal->showed_date.year, m = cal->showed_date.month + step;
    if (m < 1) {
        m = 12;
        y--;
    } else if (m > 12) {
        m = 1;
        y++;
    }
    lv_calendar_set_showed_date(cal, (uint32_t)y, (uint32_t)m);
}

static void prev_clicked(lv_event_t* e)
{
    month_step(calendar_of(e), -1);
}

static void next_clicked(lv_event_t* e)
{
    month_step(calendar_of(e), 1);
}

static void year_chosen(lv_event_t* e)
{
    lv_calendar_t* cal = calendar_of(e);
    char buf[16];
    // The year is read from the option's text, not its index, because the list can be replaced and
    // may run in any order.
    lv_dropdown_get_selected_str(lv_event_get_current_target(e), buf, sizeof(buf));
    lv_calendar_set_showed_date(cal, (uint32_t)atoi(buf), cal->showed_date.month);
}

static void month_chosen(lv_event_t* e)
{
    lv_calendar_t* cal = calendar_of(e);
    const uint16_t m = lv_dropdown_get_selected(lv_event_get_current_target(e));
    // The options count from 0 and months from 1.
    lv_calendar_set_showed_date(cal, cal->showed_date.year, (uint32_t)m + 1);
}

// A header made on the calendar: on top of the others, the grid below.
static lv_obj_t* new_header(lv_obj_t* parent, const lv_obj_class_t* cls)
{
    lv_obj_t* h = lv_obj_class_create_obj(cls, parent);
    lv_obj_class_init_obj(h);
    lv_obj_clear_flag(h, LV_OBJ_FLAG_SCROLLABLE);
    // layout() stacks the headers in child order, so index 0 is the top row.
    lv_obj_move_to_index(h, 0);
    return h;
}

static void header_done(lv_obj_t* parent, lv_obj_t* h)
{
    // On a parent of another class there is no grid to arrange and no date to show.
    if (lv_obj_check_type(parent, &lv_calendar_class)) {
        // Called once the header's children exist, since refresh_header() skips a header that
        // lacks them.
        layout((lv_calendar_t*)parent);
        refresh_header(h, (lv_calendar_t*)parent);
    }
}

lv_obj_t* lv_calendar_header_arrow_create(lv_obj_t* parent)
{
    lv_obj_t* h = new_header(parent, &lv_calendar_header_arrow_class);
    // The header's height is the side of both square buttons.
    const lv_coord_t side = lv_obj_get_height(h);
    // The order of creation matters: header_event() and refresh_header() find the back button,
    // title and forward button as children 0, 1 and 2.
    lv_obj_t* prev = lv_btn_create(h);
    lv_obj_set_size(prev, side, side);
    lv_obj_align(prev, LV_ALIGN_LEFT_MID, 0, 0);
    lv_label_set_text(lv_label_create(prev), "<");
    lv_obj_center(lv_obj_get_child(prev, 0));
    lv_obj_add_event_cb(prev, prev_clicked, LV_EVENT_CLICKED, parent);
    lv_obj_t* title = lv_label_create(h);
    lv_obj_center(title);
    lv_obj_t* next = lv_btn_create(h);
    lv_obj_set_size(next, side, side);
    lv_obj_align(next, LV_ALIGN_RIGHT_MID, 0, 0);
    lv_label_set_text(lv_label_create(next), ">");
    lv_obj_center(lv_obj_get_child(next, 0));
    lv_obj_add_event_cb(next, next_clicked, LV_EVENT_CLICKED, parent);
    header_done(parent, h);
    return h;
}

static std::string default_years()
{
    std::string s;
    // Latest year first. The loop ends when y drops to 1900, well before an unsigned number could
    // wrap.
    for (uint32_t y = k_last_year; y >= k_first_year; y--) {
        s += std::to_string(y);
        // No line break after the last year, as it would add an empty option.
        if (y > k_first_year)
            s += "\n";
    }
    return s;
}

lv_obj_t* lv_calendar_header_dropdown_create(lv_obj_t* parent)
{
    lv_obj_t* h = new_header(parent, &lv_calendar_header_dropdown_class);
    // The year has to be child 0 and the month child 1; the functions below look them up by index.
    lv_obj_t* year = lv_dropdown_create(h);
    // The built string lives until the end of this statement, so the copying setter is used. The
    // month list is a constant that stays in place, so the static setter can refer to it directly.
    lv_dropdown_set_options(year, default_years().c_str());
    lv_obj_add_event_cb(year, year_chosen, LV_EVENT_VALUE_CHANGED, parent);
    lv_obj_t* month = lv_dropdown_create(h);
    lv_dropdown_set_options_static(month, s_month_list);
    lv_obj_add_event_cb(month, month_chosen, LV_EVENT_VALUE_CHANGED, parent);
    header_done(parent, h);
    return h;
}

void lv_calendar_header_dropdown_set_year_list(lv_obj_t* header, const char* years_list)
{
    if (lv_obj_get_child_cnt(header) < 1)
        return;
    lv_dropdown_set_options(lv_obj_get_child(header, 0), years_list);
    // The new list may hold the shown year at another index, so the selection is set again.
    if (header->parent && lv_obj_check_type(header->parent, &lv_calendar_class))
        refresh_header(header, (lv_calendar_t*)header->parent);
}

// The dropdowns share the header's width; the arrow header's title centred.
static void header_event(const lv_obj_class_t* cls, lv_event_t* e)
{
    // Two classes share this handler, so the class comes in as a parameter to find the right base.
    if (lv_obj_event_base(cls, e) != LV_RES_OK)
        return;
    lv_obj_t* h = lv_event_get_current_target(e);
    if (lv_event_get_target(e) != h || lv_event_get_code(e) != LV_EVENT_SIZE_CHANGED)
        return;
    // Size events can come while the header is being built, before its children are there, hence
    // the count.
    if (h->class_p == &lv_calendar_header_dropdown_class && lv_obj_get_child_cnt(h) >= 2) {
        // Leaves a gap of 8 pixels between the two: a content width of 208 gives 100 each.
        const lv_coord_t w = lv_obj_get_content_width(h), half = (lv_coord_t)((w - 8) / 2);
        lv_obj_t* year = lv_obj_get_child(h, 0);
        lv_obj_t* month = lv_obj_get_child(h, 1);
        lv_obj_set_width(year, half);
        lv_obj_set_width(month, half);
        lv_obj_align(year, LV_ALIGN_LEFT_MID, 0, 0);
        lv_obj_align(month, LV_ALIGN_RIGHT_MID, 0, 0);
    } else if (h->class_p == &lv_calendar_header_arrow_class && lv_obj_get_child_cnt(h) >= 3) {
        lv_obj_align(lv_obj_get_child(h, 0), LV_ALIGN_LEFT_MID, 0, 0);
        lv_obj_center(lv_obj_get_child(h, 1));
        lv_obj_align(lv_obj_get_child(h, 2), LV_ALIGN_RIGHT_MID, 0, 0);
    }
}

static void refresh_header(lv_obj_t* header, const lv_calendar_t* cal)
{
    const lv_calendar_date_t& d = cal->showed_date;
    if (header->class_p == &lv_calendar_header_arrow_class && lv_obj_get_child_cnt(header) >= 3) {
        char txt[32];
        // Gives, for example, "2024 March"; a month outside 1 to 12 leaves the name empty instead
        // of reading past the table.
        snprintf(txt, sizeof(txt), "%u %s", (unsigned)d.year,
                 d.month >= 1 && d.month <= 12 ? s_month_names[d.month - 1] : "");
        lv_obj_t* title = lv_obj_get_child(header, 1);
        lv_label_set_text(title, txt);
        // The new text may have another width, so the title is centred again.
        lv_obj_center(title);
    } else if (header->class_p == &lv_calendar_header_dropdown_class && lv_obj_get_child_cnt(header) >= 2) {
        lv_obj_t* year = lv_obj_get_child(header, 0);
        const int32_t i = lv_dropdown_get_option_index(year, std::to_string(d.year).c_str());
        // A year that is not in the list leaves the dropdown's selection as it was, while the grid
        // still shows that year.
        if (i >= 0)
            lv_dropdown_set_selected(year, (uint16_t)i);
        if (d.month >= 1 && d.month <= 12)
            lv_dropdown_set_selected(lv_obj_get_child(header, 1), (uint16_t)(d.month - 1));
    }
}
