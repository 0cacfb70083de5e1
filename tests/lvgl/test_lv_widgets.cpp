// Widgets: dropdown choice and list scrolling, GIF frames on their delays,
// QR symbols, bar animation and range, slider dragging, switch, arc, line.
#include <gif_lib.h>
#include <qrencode.h>

#include <cstring>

#include "lv_test_env.h"
#include "tests/common/test_root.h"

using namespace lv_test;

namespace
{

// Operates widgets with simulated touches and test time, then checks their values, their recorded
// events and the drawn pixels. Input goes through tap(), or press(), move() and release() in that
// order; record() collects the events of one object and has to be attached before the action.
// Pixels and bar areas are read after refresh(), since a changed property shows only once it is
// drawn.
class Widgets : public env
{
};

// The chosen index handed as the parameter of VALUE_CHANGED.
void keep_value_param(lv_event_t* e)
{
    // The parameter may be null, in which case the stored value stays as it was. It is read as
    // uint32_t and widened to int64_t.
    if (lv_event_get_code(e) == LV_EVENT_VALUE_CHANGED && lv_event_get_param(e))
        *(int64_t*)lv_event_get_user_data(e) = *(const uint32_t*)lv_event_get_param(e);
}

TEST_F(Widgets, DropdownChoiceSendsValueChangedWithTheIndex)
{
    lv_obj_t* dd = lv_dropdown_create(lv_scr_act());
    lv_obj_set_pos(dd, 100, 100);
    lv_obj_set_size(dd, 200, 50);
    lv_dropdown_set_options(dd, "A\nB\nC\nD");
    EXPECT_EQ(lv_dropdown_get_option_cnt(dd), 4);
    recorder& r = record(dd);
    // -1 lies outside the range of uint32_t, so it can only mean that no index has arrived.
    int64_t param = -1;
    lv_obj_add_event_cb(dd, keep_value_param, LV_EVENT_VALUE_CHANGED, &param);
    tap(150, 120);
    ASSERT_TRUE(lv_dropdown_is_open(dd));
    lv_obj_t* list = lv_dropdown_get_list(dd);
    // Area ends are inclusive, so y2 + 1 is the row right below the dropdown: the list touches it
    // without a gap.
    EXPECT_EQ(list->coords.y1, dd->coords.y2 + 1);
    EXPECT_EQ(lv_obj_get_width(list), 200);
    lv_obj_t* label = lv_obj_get_child(list, 0);
    lv_coord_t oh = lv_font_get_line_height(lv_obj_get_style_text_font(label, 0));
    // Two full rows down and half a row more is the middle of the third option, index 2, "C".
    tap(150, (lv_coord_t)(label->coords.y1 + 2 * oh + oh / 2));
    EXPECT_FALSE(lv_dropdown_is_open(dd));
    EXPECT_EQ(r.count(LV_EVENT_VALUE_CHANGED), 1u);
    EXPECT_EQ(lv_dropdown_get_selected(dd), 2);
    EXPECT_EQ(param, 2);
    char buf[8];
    lv_dropdown_get_selected_str(dd, buf, sizeof(buf));
    EXPECT_STREQ(buf, "C");
    // A size of 1 has room for the terminator only, so the result is an empty string and nothing
    // is written past it.
    lv_dropdown_get_selected_str(dd, buf, 1);
    EXPECT_STREQ(buf, "");
}

TEST_F(Widgets, DropdownListScrollsByDragWithoutChoosing)
{
    std::string opts;
    for (int i = 0; i < 40; i++)
        opts += (i ? "\n" : "") + std::to_string(i);
    lv_obj_t* dd = lv_dropdown_create(lv_scr_act());
    lv_obj_set_pos(dd, 100, 100);
    lv_dropdown_set_options(dd, opts.c_str());
    recorder& r = record(dd);
    tap(150, 120);
    ASSERT_TRUE(lv_dropdown_is_open(dd));
    lv_obj_t* list = lv_dropdown_get_list(dd);
    lv_obj_t* label = lv_obj_get_child(list, 0);
    lv_coord_t y0 = label->coords.y1;
    lv_coord_t cy = (lv_coord_t)(list->coords.y1 + lv_obj_get_height(list) / 2);
    press(150, cy);
    // Twelve moves of 10 pixels look like a finger dragging the list up; one jump would give the
    // scrolling a single step to follow.
    for (int d = 10; d <= 120; d += 10)
        move(150, (lv_coord_t)(cy - d));
    release();
    // Asks for more than 50 of the 120 pixels, since part of the way is used up before a press
    // counts as scrolling.
    EXPECT_LT(label->coords.y1, y0 - 50);
    // Letting go after a scroll is not a click, so no option is chosen and the list stays open.
    EXPECT_EQ(r.count(LV_EVENT_VALUE_CHANGED), 0u);
    EXPECT_TRUE(lv_dropdown_is_open(dd));
}

TEST_F(Widgets, DropdownListAndObjectsKeepToTheirSizeLimitStyles)
{
    lv_obj_t* dd = lv_dropdown_create(lv_scr_act());
    lv_obj_set_pos(dd, 100, 100);
    lv_obj_set_size(dd, 200, 50);
    std::string opts = "0";
    for (int i = 1; i < 40; i++)
        opts += "\n" + std::to_string(i);
    lv_dropdown_set_options(dd, opts.c_str());
    lv_obj_t* list = lv_dropdown_get_list(dd);
    lv_dropdown_open(dd);
    EXPECT_EQ(lv_obj_get_height(list), LV_DPI_DEF * 2);  // the default theme's limit
    lv_dropdown_close(dd);
    // A local style on the list beats the theme's limit. The dropdown is closed and opened again
    // around the change because lv_dropdown_open works out the list's size and place.
    lv_obj_set_style_max_height(list, 400, 0);
    lv_dropdown_open(dd);
    EXPECT_EQ(lv_obj_get_height(list), 400);
    EXPECT_EQ(list->coords.y1, dd->coords.y2 + 1);
    lv_dropdown_close(dd);

    struct row {
        lv_coord_t w, h, min_w, max_w, min_h, max_h, want_w, want_h;
    };
    // Row one is cut from 500 to 300 and raised from 10 to 40. Row two takes its percentages from
    // the 800 x 1280 screen: 50% is 400 and 25% is 320.
    const row rows[] = {
        {500, 10, 0, 300, 40, LV_COORD_MAX, 300, 40},
        {500, 900, 0, LV_PCT(50), 0, LV_PCT(25), 400, 320},
        {100, 100, 150, 120, 0, LV_COORD_MAX, 150, 100},  // the minimum wins
    };
    for (const row& r : rows) {
        lv_obj_t* o = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(o);
        lv_obj_set_size(o, r.w, r.h);
        lv_obj_set_style_min_width(o, r.min_w, 0);
        lv_obj_set_style_max_width(o, r.max_w, 0);
        lv_obj_set_style_min_height(o, r.min_h, 0);
        lv_obj_set_style_max_height(o, r.max_h, 0);
        EXPECT_EQ(lv_obj_get_width(o), r.want_w) << r.w;
        EXPECT_EQ(lv_obj_get_height(o), r.want_h) << r.h;
    }
}

TEST_F(Widgets, DropdownFixedTextDirectionAndHighlight)
{
    lv_obj_t* dd = lv_dropdown_create(lv_scr_act());
    // lv_dropdown_set_text keeps the pointer, as the comparison of addresses below shows, so the
    // text has to live as long as the dropdown.
    static const char txt[] = "Needle";
    lv_dropdown_set_text(dd, txt);
    EXPECT_EQ(lv_dropdown_get_text(dd), txt);
    lv_dropdown_set_dir(dd, LV_DIR_BOTTOM);
    lv_dropdown_set_selected_highlight(dd, false);
    EXPECT_FALSE(lv_dropdown_get_selected_highlight(dd));
    // Index 7 is past the end and is held to the last option, index 2.
    lv_dropdown_set_selected(dd, 7);
    EXPECT_EQ(lv_dropdown_get_selected(dd), 2);  // three default options
    lv_obj_del(dd);
    // Draws once more after the deletion, so that a leftover reference to the dropdown or its list
    // would be met here.
    refresh();
}

// A GIF of w x h with one colour per frame and the given delays (1/100 s).
std::string make_gif(int w, int h, const std::vector<int>& delays, const std::vector<int>& color_idx,
                     int loops)
{
    // giflib writes through a callback; UserData carries the address of this sink, which gathers
    // the file in memory.
    struct sink {
        std::string data;
    } out;
    auto write_fn = [](GifFileType* g, const GifByteType* b, int n) -> int {
        ((sink*)g->UserData)->data.append((const char*)b, (size_t)n);
        // Returning n reports that the bytes were written; giflib takes a smaller number as a
        // write error.
        return n;
    };
    int err = 0;
    GifFileType* g = EGifOpen(&out, write_fn, &err);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Indices 0 to 3 mean red, green, blue and white. giflib wants the number of entries to be a
    // power of two.
    ColorMapObject* cm = GifMakeMapObject(4, colors);
    // Selects GIF89a, which the loop and delay extensions belong to. It comes before the screen
    // descriptor because the version is written along with it.
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, w, h, 2, 0, cm);
    // The loop block stands ahead of the first frame. A count of 0 means endless, and a negative
    // one leaves the block out, so the pictures play once.
    if (loops >= 0) {
        unsigned char app[] = "NETSCAPE2.0";
        // The count is stored low byte first after the sub-block number 1: 300 = 0x012C becomes
        // 0x2C, 0x01.
        unsigned char sub[] = {1, (unsigned char)(loops & 0xFF), (unsigned char)(loops >> 8)};
        EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
        // 11 bytes leave out the terminating zero of the string literal.
        EGifPutExtensionBlock(g, 11, app);
        EGifPutExtensionBlock(g, 3, sub);
        EGifPutExtensionTrailer(g);
    }
    for (size_t f = 0; f < delays.size(); f++) {
        GraphicsControlBlock gcb{};
        // In hundredths of a second, so 10 means 100 ms. The control block applies to the image
        // that follows it and is therefore written first.
        gcb.DelayTime = delays[f];
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, (int)n, ext);
        EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
        // One row in a single palette index, written h times. color_idx needs at least as many
        // entries as delays.
        std::vector<GifPixelType> line((size_t)w, (GifPixelType)color_idx[f]);
        for (int y = 0; y < h; y++)
            EGifPutLine(g, line.data(), w);
    }
    // Closing writes the end mark, so data is complete only after this call. The colour map is
    // freed here separately because giflib made its own copy.
    EGifCloseFile(g, &err);
    GifFreeMapObject(cm);
    return out.data;
}

TEST_F(Widgets, GifExposesItsCanvasAndFollowsItsDelays)
{
    // Red for 100 ms, then blue for 200 ms, repeated without end. bytes must stay unchanged while
    // the widget decodes, as src.data points into it.
    std::string bytes = make_gif(6, 4, {10, 20}, {0, 2}, 0);
    lv_img_dsc_t src{};
    src.data = (const uint8_t*)bytes.data();
    src.data_size = (uint32_t)bytes.size();
    lv_obj_t* obj = lv_gif_create(lv_scr_act());
    lv_gif_set_src(obj, &src);
    auto* g = (lv_gif_t*)obj;
    ASSERT_NE(g->gif, nullptr);
    ASSERT_NE(g->timer, nullptr);
    EXPECT_EQ(g->gif->width, 6);
    EXPECT_EQ(g->gif->height, 4);
    EXPECT_EQ(lv_obj_get_width(obj), 6);
    // The first canvas pixel as one 32-bit number, alpha in the top byte. memcpy avoids any demand
    // on the alignment of the canvas.
    auto first = [&] {
        uint32_t p;
        memcpy(&p, g->gif->canvas, 4);
        return p;
    };
    EXPECT_EQ(first(), 0xFFFF0000u);
    // The steps add up to 80, 120, 270 and 350 ms. The frame changes at 100 and again at 300, so
    // each reading falls well inside a frame.
    step(80);
    EXPECT_EQ(first(), 0xFFFF0000u);
    step(40);
    EXPECT_EQ(first(), 0xFF0000FFu);
    step(150);
    EXPECT_EQ(first(), 0xFF0000FFu);
    step(80);
    EXPECT_EQ(first(), 0xFFFF0000u);  // loops forever
    refresh();
    // The drawn screen has to show the same pixel as the decoder's canvas.
    EXPECT_EQ(px((lv_coord_t)obj->coords.x1, (lv_coord_t)obj->coords.y1).full, first());
    lv_timer_pause(g->timer);
    lv_gif_restart(obj);
    EXPECT_EQ(first(), 0xFFFF0000u);
}

TEST_F(Widgets, GifWithoutLoopStopsAfterOneRound)
{
    std::string bytes = make_gif(2, 2, {5, 5}, {1, 3}, -1);
    lv_img_dsc_t src{};
    src.data = (const uint8_t*)bytes.data();
    src.data_size = (uint32_t)bytes.size();
    lv_obj_t* obj = lv_gif_create(lv_scr_act());
    // Attached before the source is set, so that no event is missed. Two frames of 50 ms are over
    // long before the 300 ms end, and READY may come only once.
    recorder& r = record(obj);
    lv_gif_set_src(obj, &src);
    step(300);
    EXPECT_EQ(r.count(LV_EVENT_READY), 1u);
    // The timer is paused and not deleted, so the pointer can still be read here.
    EXPECT_TRUE(((lv_gif_t*)obj)->timer->paused);
}

TEST_F(Widgets, GifFileIsReadThroughDriveX)
{
    qv_test::write_file("/opt/data/a.gif", make_gif(6, 4, {10, 20}, {0, 2}, 0));
    lv_obj_t* obj = lv_gif_create(lv_scr_act());
    // The leading X picks the LVGL drive; the rest is the path the file was written to above.
    lv_gif_set_src(obj, "X/opt/data/a.gif");
    auto* g = (lv_gif_t*)obj;
    ASSERT_NE(g->gif, nullptr);
    EXPECT_EQ(g->gif->width, 6);
    EXPECT_EQ(g->gif->height, 4);
    uint32_t p;
    memcpy(&p, g->gif->canvas, 4);
    EXPECT_EQ(p, 0xFFFF0000u);
}

TEST_F(Widgets, GifBrokenDataIsRefused)
{
    std::string bytes = make_gif(2, 2, {5}, {1}, 0);
    // Half the length cuts the file off before its end mark. The widget then has no decoder, and
    // the missing file below ends the same way.
    bytes.resize(bytes.size() / 2);
    lv_img_dsc_t src{};
    src.data = (const uint8_t*)bytes.data();
    src.data_size = (uint32_t)bytes.size();
    lv_obj_t* obj = lv_gif_create(lv_scr_act());
    lv_gif_set_src(obj, &src);
    EXPECT_EQ(((lv_gif_t*)obj)->gif, nullptr);
    lv_gif_set_src(obj, "X/opt/none.gif");
    EXPECT_EQ(((lv_gif_t*)obj)->gif, nullptr);
    // Lets the timers run with no picture loaded, so that one left behind by a failed load would
    // fire here.
    step(50);
}

TEST_F(Widgets, QrcodeModulesMatchTheEncoder)
{
    const char* text = "QV3KA90N-0001 https://example.invalid/x";
    lv_obj_t* qr = lv_qrcode_create(lv_scr_act(), 150, lv_color_black(), lv_color_white());
    ASSERT_EQ(lv_qrcode_update(qr, text, (uint32_t)strlen(text)), LV_RES_OK);
    // Version 0 lets the encoder take the smallest symbol that fits. The correction level has to
    // be the widget's, or the patterns would differ.
    QRcode* ref = QRcode_encodeData((int)strlen(text), (const unsigned char*)text, 0, QR_ECLEVEL_M);
    ASSERT_NE(ref, nullptr);
    // Whole pixels per module, with the rest split into margins. The 39 bytes need 29 modules at
    // this level: 150 / 29 gives 5 pixels each, 145 in total, and a margin of 2.
    int scale = 150 / ref->width;
    int margin = (150 - ref->width * scale) / 2;
    int wrong = 0;
    for (int my = 0; my < ref->width; my++) {
        for (int mx = 0; mx < ref->width; mx++) {
            // Bit 0 holds the module's colour; the higher bits describe its role in the symbol and
            // are masked off.
            bool dark = ref->data[my * ref->width + mx] & 1;
            lv_color_t c = lv_canvas_get_px(qr, (lv_coord_t)(margin + mx * scale + scale / 2),
                                            (lv_coord_t)(margin + my * scale + scale / 2));
            // Adds 1 when the module and the pixel at its centre disagree. Counting gives one
            // result instead of a failure for each module.
            wrong += dark != ((c.full & 0xFFFFFF) == 0);
        }
    }
    EXPECT_EQ(wrong, 0);
    QRcode_free(ref);
    refresh();
    // Too small for the symbol.
    lv_obj_t* tiny = lv_qrcode_create(lv_scr_act(), 10, lv_color_black(), lv_color_white());
    // 10 pixels for 29 modules leave less than one pixel each, so the update is refused.
    EXPECT_EQ(lv_qrcode_update(tiny, text, (uint32_t)strlen(text)), LV_RES_INV);
    lv_qrcode_delete(tiny);
    lv_qrcode_delete(qr);
}

TEST_F(Widgets, BarAnimatesToItsValueAndShowsRanges)
{
    lv_obj_t* bar = lv_bar_create(lv_scr_act());
    lv_obj_remove_style_all(bar);
    lv_obj_set_size(bar, 200, 20);
    lv_obj_set_style_anim_time(bar, 300, 0);
    lv_bar_set_range(bar, 0, 100);
    lv_bar_set_value(bar, 80, LV_ANIM_ON);
    // The value is the new one at once; only the indicator lags behind, which is why its area is
    // checked apart from the value.
    EXPECT_EQ(lv_bar_get_value(bar), 80);
    refresh();
    lv_area_t a;
    _lv_bar_get_indic_area(bar, &a);
    EXPECT_LT(lv_area_get_width(&a), 160);
    step(400);
    refresh();
    _lv_bar_get_indic_area(bar, &a);
    // 80% of 200 pixels, reached after 400 ms, when the 300 ms animation is over. With the theme
    // removed no padding narrows the bar.
    EXPECT_EQ(lv_area_get_width(&a), 160);
    lv_bar_set_mode(bar, LV_BAR_MODE_RANGE);
    lv_bar_set_start_value(bar, 20, LV_ANIM_OFF);
    refresh();
    _lv_bar_get_indic_area(bar, &a);
    // In range mode the indicator runs from 20% to 80%: it starts 200 x 20 / 100 = 40 pixels in
    // and is 160 - 40 = 120 wide.
    EXPECT_EQ(a.x1, bar->coords.x1 + 40);
    EXPECT_EQ(lv_area_get_width(&a), 120);
}

// A page bar: range mode, bordered, its value animated from page to page.
TEST_F(Widgets, RangeBarAnimatesItsIndicatorInsideItsBorder)
{
    // The screen colour is read and not written down, so the checks outside the bar follow the
    // theme.
    const uint32_t bg = 0xCFD4E3, ind = 0x4D6AB2,
                   scr = lv_color_to32(lv_obj_get_style_bg_color(lv_scr_act(), 0)) & 0xFFFFFF;
    lv_obj_t* bar = lv_bar_create(lv_scr_act());
    lv_obj_set_size(bar, 300, 9);
    lv_obj_align(bar, LV_ALIGN_TOP_LEFT, 100, 200);
    lv_obj_set_style_radius(bar, 0, 0);
    lv_obj_set_style_radius(bar, 0, LV_PART_INDICATOR);
    lv_obj_set_style_bg_opa(bar, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_color(bar, lv_color_hex(bg), 0);
    lv_obj_set_style_bg_color(bar, lv_color_hex(ind), LV_PART_INDICATOR);
    lv_obj_set_style_border_width(bar, 1, 0);
    lv_obj_set_style_border_opa(bar, LV_OPA_COVER, 0);
    lv_obj_set_style_border_color(bar, lv_color_hex(ind), 0);
    lv_obj_set_style_anim_time(bar, 500, 0);
    lv_bar_set_range(bar, 0, 100);
    lv_bar_set_mode(bar, LV_BAR_MODE_RANGE);
    EXPECT_EQ(lv_bar_get_mode(bar), LV_BAR_MODE_RANGE);
    // The bar covers x 100 to 399; inside its 1 pixel border 298 pixels remain. 33% of them is
    // about 98, so the indicator ends at 198, and the samples at 198 and 200 stand on either side
    // of its edge.
    lv_bar_set_value(bar, 33, LV_ANIM_OFF);
    refresh();
    auto at = [this](int x, int y) { return px((lv_coord_t)x, (lv_coord_t)y).full & 0xFFFFFF; };
    // the indicator covers a third from the left, the rest is the background, the border goes round
    EXPECT_EQ(at(150, 204), ind);
    EXPECT_EQ(at(198, 204), ind);
    EXPECT_EQ(at(200, 204), bg);
    EXPECT_EQ(at(380, 204), bg);
    EXPECT_EQ(at(380, 200), ind) << "top border";
    EXPECT_EQ(at(399, 204), ind) << "right border";
    // The bar is 9 high from y = 200, so 208 is its last row and 209 already belongs to the
    // screen.
    EXPECT_EQ(at(380, 209), scr) << "below the bar";

    lv_bar_set_value(bar, 66, LV_ANIM_ON);
    EXPECT_EQ(lv_bar_get_value(bar), 66) << "the value is the new one at once";
    // Half of 500 ms brings the end to about 49.5%, near x = 248. The samples at 220 and 290 leave
    // room for the size of the animation steps.
    step(250);
    refresh();
    EXPECT_EQ(at(220, 204), ind) << "half way the indicator has grown";
    EXPECT_EQ(at(290, 204), bg) << "but not to its end";
    step(300);
    refresh();
    EXPECT_EQ(at(296, 204), ind);
    EXPECT_EQ(at(300, 204), bg);
    // back from the last page to the first: animated down again
    lv_bar_set_value(bar, 100, LV_ANIM_OFF);
    // Starts from 100, set without animation just before. After 100 of 500 ms the end is still
    // near 87%, well to the right of x = 300.
    lv_bar_set_value(bar, 33, LV_ANIM_ON);
    step(100);
    refresh();
    EXPECT_EQ(at(300, 204), ind) << "still shrinking";
    step(500);
    refresh();
    EXPECT_EQ(at(200, 204), bg);
    // a hidden bar draws nothing
    lv_obj_add_flag(bar, LV_OBJ_FLAG_HIDDEN);
    refresh();
    EXPECT_EQ(at(150, 204), scr);
}

TEST_F(Widgets, SliderFollowsThePointerAndStandsUpWhenTall)
{
    lv_obj_t* s = lv_slider_create(lv_scr_act());
    lv_obj_set_pos(s, 100, 100);
    lv_obj_set_size(s, 400, 20);
    lv_slider_set_range(s, 0, 400);
    recorder& r = record(s);
    press(100, 110);
    move(300, 110);
    release();
    // 400 units over 400 pixels make one unit a pixel, so x = 300 lies 200 from the left edge. The
    // tolerance covers rounding and the inclusive edge.
    EXPECT_NEAR(lv_slider_get_value(s), 200, 2);
    EXPECT_GE(r.count(LV_EVENT_VALUE_CHANGED), 1u);
    lv_obj_t* v = lv_slider_create(lv_scr_act());
    lv_obj_set_pos(v, 600, 300);
    // Taller than wide, so the slider stands up and counts from the bottom: y = 699 is the low
    // end, and 500 is half way up.
    lv_obj_set_size(v, 20, 400);
    lv_slider_set_range(v, 0, 100);
    press(610, 699);
    move(610, 500);
    release();
    EXPECT_NEAR(lv_slider_get_value(v), 50, 2);
}

TEST_F(Widgets, SwitchTogglesCheckedOnClick)
{
    lv_obj_t* sw = lv_switch_create(lv_scr_act());
    lv_obj_set_pos(sw, 100, 100);
    EXPECT_EQ(lv_obj_get_width(sw), 52);
    EXPECT_EQ(lv_obj_get_height(sw), 30);
    recorder& r = record(sw);
    tap(110, 110);
    // The tap also gives the switch the focus, which stays after the second tap has taken CHECKED
    // away.
    EXPECT_EQ(lv_obj_get_state(sw), LV_STATE_CHECKED | LV_STATE_FOCUSED);
    tap(110, 110);
    EXPECT_EQ(lv_obj_get_state(sw), LV_STATE_FOCUSED);
    EXPECT_EQ(r.count(LV_EVENT_VALUE_CHANGED), 2u);
}

TEST_F(Widgets, ArcValueSetsTheIndicatorAngles)
{
    lv_obj_t* arc = lv_arc_create(lv_scr_act());
    lv_arc_set_bg_angles(arc, 0, 360);
    lv_arc_set_range(arc, 0, 100);
    lv_arc_set_value(arc, 25);
    EXPECT_EQ(lv_arc_get_angle_start(arc), 0);
    // 25 of 100 on a 360 degree background is 90 degrees. The range is set before the value, as a
    // value outside it is held to the nearest limit, like 500 below.
    EXPECT_EQ(lv_arc_get_angle_end(arc), 90);
    lv_arc_set_value(arc, 500);
    EXPECT_EQ(lv_arc_get_value(arc), 100);
    lv_arc_set_rotation(arc, 270);
    EXPECT_EQ(lv_arc_get_rotation(arc), 270);
    refresh();
}

TEST_F(Widgets, ArcFollowsADragOnItsRing)
{
    lv_obj_t* arc = lv_arc_create(lv_scr_act());
    lv_obj_set_pos(arc, 200, 200);
    lv_obj_set_size(arc, 200, 200);
    lv_arc_set_bg_angles(arc, 0, 360);
    lv_arc_set_range(arc, 0, 100);
    lv_arc_set_value(arc, 0);
    recorder& r = record(arc);
    lv_area_t c;
    // The ring lies inside the padding, so its centre and radius come from the content area and
    // not from the object's size.
    lv_obj_get_content_coords(arc, &c);
    lv_coord_t cx = (lv_coord_t)(c.x1 + lv_area_get_width(&c) / 2);
    lv_coord_t cy = (lv_coord_t)(c.y1 + lv_area_get_height(&c) / 2);
    // Five pixels in from the outer edge puts the pointer on the ring itself.
    lv_coord_t rad = (lv_coord_t)(lv_area_get_width(&c) / 2 - 5);
    press((lv_coord_t)(cx + rad), cy);  // 0 degrees
    // Angles start at the right and grow clockwise because y runs downwards, so straight below the
    // centre is 90 of 360 degrees, the value 25.
    move(cx, (lv_coord_t)(cy + rad));   // 90 degrees, a quarter
    release();
    EXPECT_NEAR(lv_arc_get_value(arc), 25, 1);
    EXPECT_GE(r.count(LV_EVENT_VALUE_CHANGED), 1u);
    press(cx, cy);  // the centre does not drag
    release();
    EXPECT_NEAR(lv_arc_get_value(arc), 25, 1);
}

TEST_F(Widgets, LinePointsAreRelativeAndKeptByTheCaller)
{
    static lv_point_t pts[] = {{0, 0}, {100, 0}, {100, 50}};
    lv_obj_t* line = lv_line_create(lv_scr_act());
    lv_obj_set_pos(line, 200, 300);
    lv_obj_set_style_line_width(line, 4, 0);
    lv_obj_set_style_line_color(line, lv_color_hex(0xFF0000), 0);
    lv_line_set_points(line, pts, 3);
    // The farthest x is 100, and the line width of 4 is added so that a stroke at the edge still
    // fits.
    EXPECT_EQ(lv_obj_get_width(line), 104);
    refresh();
    EXPECT_EQ(px(250, 300).full, 0xFFFF0000u);
    // 20 pixels below the first stroke and 50 left of the second: inside the object's box, but the
    // screen shows through.
    EXPECT_EQ(px(250, 320).full, 0xFFFFFFFFu);
}

}  // namespace

namespace
{

// The same environment under a suite name of its own, for checks of how the dropdown's list is
// styled.
class DropdownStyles : public env
{
};

TEST_F(DropdownStyles, DropdownSelectedOptionUsesTheCheckedSelectedStyle)
{
    lv_obj_t* dd = lv_dropdown_create(lv_scr_act());
    lv_obj_set_pos(dd, 100, 100);
    lv_obj_set_width(dd, 200);
    lv_dropdown_set_options(dd, "A\nB\nC");
    lv_dropdown_set_selected(dd, 1);
    lv_obj_t* list = lv_dropdown_get_list(dd);
    // The chosen option is drawn with the list's SELECTED part in the CHECKED state; a style for
    // just one of the two would address other cases as well.
    lv_obj_set_style_bg_color(list, lv_color_hex(0xFF0000), LV_PART_SELECTED | LV_STATE_CHECKED);
    lv_dropdown_open(dd);
    lv_obj_t* label = lv_obj_get_child(list, 0);
    lv_coord_t oh = lv_font_get_line_height(lv_obj_get_style_text_font(label, 0));
    // Index 1 is the second row, so its middle lies one and a half line heights down; y_other is
    // the row after it.
    lv_coord_t y_sel = (lv_coord_t)(label->coords.y1 + oh + oh / 2);
    lv_coord_t y_other = (lv_coord_t)(label->coords.y1 + 2 * oh + oh / 2);
    refresh();
    // Near the right edge the short option texts do not reach, so the pixel shows the bar behind
    // the row.
    EXPECT_EQ(px((lv_coord_t)(list->coords.x2 - 5), y_sel).full, 0xFFFF0000u);
    EXPECT_NE(px((lv_coord_t)(list->coords.x2 - 5), y_other).full, 0xFFFF0000u);
    // Switched off while the list stays open; the next refresh has to draw the same row without
    // the red bar.
    lv_dropdown_set_selected_highlight(dd, false);
    refresh();
    EXPECT_NE(px((lv_coord_t)(list->coords.x2 - 5), y_sel).full, 0xFFFF0000u);
}

}  // namespace
