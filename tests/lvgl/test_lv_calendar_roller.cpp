// The roller, the calendar with its headers, and the LED: what a finger
// does to them, what they report, and what they draw.
#include <cstring>
#include <string>

#include "lv_test_env.h"

using namespace lv_test;

namespace
{

// The helpers work in screen coordinates, as the touches and the pixel reads do. They put fingers
// and samples where the widgets really stand, so the tests hold whatever the font height or the
// padding.
class DateWidgets : public env
{
protected:
    // An hour roller as the date and time window makes it.
    lv_obj_t* hours(lv_roller_mode_t mode)
    {
        std::string opts;
        // The newline goes before each hour but the first, so the list ends without an empty 25th
        // option. An option's index is then its hour: index 9 reads "09".
        for (int h = 0; h < 24; h++)
            opts += (h ? "\n" : "") + std::string(h < 10 ? "0" : "") + std::to_string(h);
        lv_obj_t* r = lv_roller_create(lv_scr_act());
        lv_roller_set_options(r, opts.c_str(), mode);
        lv_obj_set_style_text_line_space(r, 20, 0);
        // drag() and the tests step 400 after a gesture, twice this time, so that a roll has ended
        // before the selection is read.
        lv_obj_set_style_anim_time(r, 200, 0);
        lv_obj_set_size(r, 170, 400);
        // With a width of 170 from x 100 the middle column is x 185, where the tests put the
        // finger.
        lv_obj_set_pos(r, 100, 100);
        return r;
    }
    // The distance from one option's line to the next, taken from the main part. A larger font on
    // the selected part leaves it unchanged.
    static lv_coord_t pitch(lv_obj_t* r)
    {
        return (lv_coord_t)(lv_obj_get_style_text_font(r, LV_PART_MAIN)->line_height +
                            lv_obj_get_style_text_line_space(r, LV_PART_MAIN));
    }
    // A drag of dy pixels in small steps from y.
    void drag(lv_coord_t x, lv_coord_t y, lv_coord_t dy)
    {
        press(x, y);
        // Multiplying before dividing makes the last step land exactly on y + dy. For a dy of 45
        // the steps go 4, 9, 13 and so on up to 45, with no rounding left over.
        for (int i = 1; i <= 10; i++)
            move(x, (lv_coord_t)(y + dy * i / 10));
        release();
        step(400);  // the roll stands
    }
    // The centre of a cell of the calendar's grid (row 0 the day names).
    static lv_point_t cell(lv_obj_t* cal, int row, int col)
    {
        lv_obj_t* g = lv_calendar_get_btnmatrix(cal);
        const lv_coord_t w = lv_obj_get_width(g), h = lv_obj_get_height(g);
        // The multiplication comes before the division so that rounding doesn't add up across the
        // grid. At a width of 350, column 5 begins at 250 and its centre is 25 further, at 275.
        return {(lv_coord_t)(g->coords.x1 + w * col / 7 + w / 14),
                (lv_coord_t)(g->coords.y1 + h * row / 7 + h / 14)};
    }
    void tap_cell(lv_obj_t* cal, int row, int col)
    {
        const lv_point_t p = cell(cal, row, col);
        tap(p.x, p.y);
    }
};

TEST_F(DateWidgets, RollerTapsAndDragsSelectTheLineInTheBandAndTellItOnce)
{
    lv_obj_t* r = hours(LV_ROLLER_MODE_INFINITE);
    recorder& rec = record(r);
    EXPECT_EQ(lv_roller_get_option_cnt(r), 24);
    lv_roller_set_selected(r, 9, LV_ANIM_ON);
    step(400);
    EXPECT_EQ(lv_roller_get_selected(r), 9);
    EXPECT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), 0u) << "setting it is no change by the user";
    // The band lies at half the roller's height, so offsets from mid in whole pitches point at the
    // lines around the selected one.
    const lv_coord_t mid = (lv_coord_t)(r->coords.y1 + lv_obj_get_height(r) / 2), p = pitch(r);
    // a tap two lines below the band rolls that line in
    tap(185, (lv_coord_t)(mid + 2 * p));
    step(400);
    EXPECT_EQ(lv_roller_get_selected(r), 11);
    EXPECT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), 1u);
    // a drag upwards by a little more than two lines: two lines on
    drag(185, mid, (lv_coord_t)(-2 * p - p / 3));
    EXPECT_EQ(lv_roller_get_selected(r), 13);
    EXPECT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), 2u);
    char buf[8];
    lv_roller_get_selected_str(r, buf, sizeof(buf));
    EXPECT_STREQ(buf, "13");
    // round the end: from 00 one line down is 23
    lv_roller_set_selected(r, 0, LV_ANIM_OFF);
    drag(185, mid, p);
    EXPECT_EQ(lv_roller_get_selected(r), 23);
    // a drag that ends where it began changes nothing and tells nothing
    const size_t told = rec.count(LV_EVENT_VALUE_CHANGED);
    // Done by hand, since drag() moves one way and releases at its far end. Here the finger goes
    // six lines down and comes back before it lifts.
    press(185, mid);
    for (int i = 1; i <= 5; i++)
        move(185, (lv_coord_t)(mid + 6 * p * i / 5));
    // Starts at 4 because the finger already stands at five fifths, and ends at 0, exactly on mid
    // where the press was.
    for (int i = 4; i >= 0; i--)
        move(185, (lv_coord_t)(mid + 6 * p * i / 5));
    release();
    step(400);
    EXPECT_EQ(lv_roller_get_selected(r), 23);
    EXPECT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), told);
}

TEST_F(DateWidgets, RollerInTheNormalModeStopsAtItsEnds)
{
    lv_obj_t* r = hours(LV_ROLLER_MODE_NORMAL);
    const lv_coord_t mid = (lv_coord_t)(r->coords.y1 + lv_obj_get_height(r) / 2), p = pitch(r);
    // A fresh roller stands at index 0, so pulling the lines down by three asks for options before
    // the first. In the infinite mode the same drag would go round the end.
    drag(185, mid, (lv_coord_t)(3 * p));
    EXPECT_EQ(lv_roller_get_selected(r), 0) << "nothing before the first";
    lv_roller_set_selected(r, 99, LV_ANIM_OFF);
    EXPECT_EQ(lv_roller_get_selected(r), 23) << "beyond the last: the last";
    tap(185, (lv_coord_t)(mid + 2 * p));
    EXPECT_EQ(lv_roller_get_selected(r), 23) << "below the last line there is none";
}

TEST_F(DateWidgets, RollerDrawsTheSelectedLineInTheSelectedLook)
{
    lv_obj_t* r = hours(LV_ROLLER_MODE_INFINITE);
    lv_obj_set_style_bg_color(r, lv_color_hex(0x4D6AB2), LV_PART_SELECTED);
    lv_obj_set_style_bg_opa(r, LV_OPA_COVER, LV_PART_SELECTED);
    lv_obj_set_style_text_font(r, &lv_font_montserrat_22, LV_PART_SELECTED);
    lv_roller_set_selected(r, 5, LV_ANIM_OFF);
    // The pixels are read from what was drawn, so the new styles and the selection must be drawn
    // before px() looks.
    refresh();
    const lv_coord_t mid = (lv_coord_t)(r->coords.y1 + lv_obj_get_height(r) / 2);
    // x 105 is five pixels in from the roller's left edge, clear of the centred digits, so it
    // samples the background. The top byte FF is the alpha of an opaque pixel.
    EXPECT_EQ(px(105, mid).full, 0xFF4D6AB2u) << "the band";
    EXPECT_NE(px(105, (lv_coord_t)(mid + pitch(r))).full, 0xFF4D6AB2u) << "the line below it";
}

// Weekdays count from Sunday as 0, so Saturday 1 March 2025 gives 6. These are plain calculations
// that need no display, hence no fixture.
TEST(CalendarDates, WeekdaysAndMonthLengths)
{
    struct {
        unsigned y, m, d, weekday;
    } const dates[] = {{2025, 3, 1, 6}, {2025, 3, 7, 5}, {2000, 1, 1, 6}, {2024, 2, 29, 4}, {1970, 1, 1, 4}};
    for (const auto& t : dates)
        EXPECT_EQ(lv_calendar_weekday(t.y, t.m, t.d), t.weekday) << t.y << "-" << t.m << "-" << t.d;
    EXPECT_EQ(lv_calendar_days_in_month(2024, 2), 29);
    // A century is a leap year when 400 divides it: 2100 has 28 days in February, 2000 has 29.
    EXPECT_EQ(lv_calendar_days_in_month(2100, 2), 28);
    EXPECT_EQ(lv_calendar_days_in_month(2000, 2), 29);
    EXPECT_EQ(lv_calendar_days_in_month(2025, 4), 30);
    // There is no month 13, and 0 days says so.
    EXPECT_EQ(lv_calendar_days_in_month(2025, 13), 0);
}

TEST_F(DateWidgets, CalendarClicksGiveTheirDayAndBubbleToTheCalendar)
{
    lv_obj_t* cal = lv_calendar_create(lv_scr_act());
    lv_obj_set_size(cal, 380, 400);
    lv_obj_set_pos(cal, 0, 350);
    lv_calendar_header_arrow_create(cal);
    lv_calendar_header_dropdown_create(cal);
    lv_calendar_set_showed_date(cal, 2025, 3);
    lv_calendar_set_today_date(cal, 2025, 3, 1);
    recorder& rec = record(cal);
    lv_calendar_date_t d = {0, 0, 0};
    EXPECT_EQ(lv_calendar_get_pressed_date(cal, &d), LV_RES_INV) << "nothing pressed yet";
    // 1 March 2025 is a Saturday: the 7th is the Friday of the second week
    tap_cell(cal, 2, 5);
    // An assertion that stops the test, because the fields of d mean nothing unless a date was
    // given.
    ASSERT_EQ(lv_calendar_get_pressed_date(cal, &d), LV_RES_OK);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 7);
    ASSERT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), 1u);
    // the first week's Sunday is a dimmed day of February
    tap_cell(cal, 1, 0);
    ASSERT_EQ(lv_calendar_get_pressed_date(cal, &d), LV_RES_OK);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 23);
    // a day name is no day
    tap_cell(cal, 0, 3);
    // Tapping a name also drops the day pressed before, so the 23rd isn't reported again. The
    // count stays at the two real days.
    EXPECT_EQ(lv_calendar_get_pressed_date(cal, &d), LV_RES_INV);
    EXPECT_EQ(rec.count(LV_EVENT_VALUE_CHANGED), 2u);
    // the grid lies below both headers, inside the calendar
    lv_obj_t* grid = lv_calendar_get_btnmatrix(cal);
    // Each header takes a third of LV_DPI_DEF in height, and the two pixels leave room for
    // rounding.
    EXPECT_GT(grid->coords.y1, cal->coords.y1 + 2 * (LV_DPI_DEF / 3) - 2);
    lv_area_t inside;
    lv_obj_get_content_coords(cal, &inside);
    EXPECT_EQ(grid->coords.y2, inside.y2);
}

TEST_F(DateWidgets, CalendarHeadersTurnTheMonthAndFollowIt)
{
    lv_obj_t* cal = lv_calendar_create(lv_scr_act());
    lv_obj_set_size(cal, 380, 400);
    lv_obj_set_pos(cal, 0, 350);
    lv_obj_t* arrows = lv_calendar_header_arrow_create(cal);
    lv_obj_t* lists = lv_calendar_header_dropdown_create(cal);
    EXPECT_EQ(lv_obj_get_index(lists), 0u) << "the latest header on top";
    // December is chosen so that one step forward must also carry the year.
    lv_calendar_set_showed_date(cal, 2025, 12);
    lv_obj_t* title = lv_obj_get_child(arrows, 1);
    EXPECT_STREQ(lv_label_get_text(title), "2025 December");
    lv_obj_t* next = lv_obj_get_child(arrows, 2);
    tap((lv_coord_t)((next->coords.x1 + next->coords.x2) / 2),
        (lv_coord_t)((next->coords.y1 + next->coords.y2) / 2));
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->year, 2026);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->month, 1);
    EXPECT_STREQ(lv_label_get_text(title), "2026 January");
    lv_obj_t* year = lv_obj_get_child(lists, 0);
    lv_obj_t* month = lv_obj_get_child(lists, 1);
    char buf[16];
    lv_dropdown_get_selected_str(year, buf, sizeof(buf));
    EXPECT_STREQ(buf, "2026");
    // The list counts months from 0 while the calendar counts from 1: January is index 0 here, and
    // index 6 below is month 7.
    EXPECT_EQ(lv_dropdown_get_selected(month), 0);
    // the month list chooses the month
    lv_dropdown_set_selected(month, 6);
    // Setting the selection from code sends no event, so the test sends the one a user's choice
    // would cause. The header acts on that event.
    lv_event_send(month, LV_EVENT_VALUE_CHANGED, nullptr);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->month, 7);
    EXPECT_STREQ(lv_label_get_text(title), "2026 July");
    // The new list puts 2026 last, at index 4. The header has to look up the shown year again, as
    // an index kept from the old list could name another year.
    lv_calendar_header_dropdown_set_year_list(lists, "2030\n2029\n2028\n2027\n2026");
    lv_dropdown_get_selected_str(year, buf, sizeof(buf));
    EXPECT_STREQ(buf, "2026");
}

TEST_F(DateWidgets, CalendarMarksTodayAndTheHighlightedDay)
{
    lv_obj_t* cal = lv_calendar_create(lv_scr_act());
    lv_obj_set_size(cal, 380, 400);
    lv_obj_set_pos(cal, 0, 350);
    lv_calendar_set_showed_date(cal, 2025, 3);
    lv_calendar_set_today_date(cal, 2025, 3, 7);
    // Static because the calendar holds on to this pointer, and the array must outlive the
    // calendar's use of it.
    static lv_calendar_date_t marked[1] = {{2025, 3, 20}};
    lv_calendar_set_highlighted_dates(cal, marked, 1);
    EXPECT_EQ(lv_calendar_get_highlighted_dates(cal), marked) << "kept, not copied";
    refresh();
    lv_obj_t* g = lv_calendar_get_btnmatrix(cal);
    // Style lookups follow the object's current state, so the grid is put into the checked state
    // just long enough to read the marking colour, then put back before drawing.
    lv_obj_add_state(g, LV_STATE_CHECKED);
    const lv_color_t mark = lv_obj_get_style_bg_color(g, LV_PART_ITEMS);
    lv_obj_clear_state(g, LV_STATE_CHECKED);
    refresh();
    // the 20th (Thursday of the fourth week) filled; the 7th framed, not filled
    const lv_point_t c20 = cell(cal, 4, 4), c7 = cell(cal, 2, 5);
    const lv_coord_t cw = (lv_coord_t)(lv_obj_get_width(g) / 7), ch = (lv_coord_t)(lv_obj_get_height(g) / 7);
    // Three pixels in from the cell's top left corner is away from the number in the middle, so
    // this reads the fill and not a digit.
    EXPECT_EQ(px((lv_coord_t)(c20.x - cw / 2 + 3), (lv_coord_t)(c20.y - ch / 2 + 3)).full, mark.full);
    EXPECT_EQ(px((lv_coord_t)(c7.x - cw / 2 + 3), (lv_coord_t)(c7.y - ch / 2 + 3)).full,
              px((lv_coord_t)(c7.x - cw / 2 + 3), (lv_coord_t)(c7.y + ch / 2 - 4)).full);
    // One pixel in from the left edge, at half height, falls on the frame's left side.
    EXPECT_EQ(px((lv_coord_t)(c7.x - cw / 2 + 1), c7.y).full, mark.full) << "the frame of today";
}

TEST_F(DateWidgets, LedShowsItsColourAtItsBrightness)
{
    lv_obj_t* led = lv_led_create(lv_scr_act());
    lv_obj_set_size(led, 12, 12);
    lv_obj_align(led, LV_ALIGN_DEFAULT, 85, 348);
    lv_led_set_color(led, lv_color_hex(0x008000));
    refresh();
    // The LED covers x 85 to 96 and y 348 to 359, so (91, 354) is in its middle. A new LED shows
    // its colour undimmed.
    EXPECT_EQ(px(91, 354).full, 0xFF008000u);
    lv_led_off(led);
    EXPECT_EQ(lv_led_get_brightness(led), LV_LED_BRIGHT_MIN);
    refresh();
    // Off is the lowest brightness and not black: the colour is mixed with black in that
    // proportion.
    EXPECT_EQ(px(91, 354).full,
              lv_color_mix(lv_color_hex(0x008000), lv_color_black(), LV_LED_BRIGHT_MIN).full);
    lv_led_set_brightness(led, 10);
    EXPECT_EQ(lv_led_get_brightness(led), LV_LED_BRIGHT_MIN) << "held to its range";
    // The LED stands at its lowest brightness here, from which a toggle goes to the highest.
    lv_led_toggle(led);
    EXPECT_EQ(lv_led_get_brightness(led), LV_LED_BRIGHT_MAX);
    EXPECT_FALSE(lv_obj_has_flag(led, LV_OBJ_FLAG_CLICKABLE)) << "a light takes no touches";
}

}  // namespace
