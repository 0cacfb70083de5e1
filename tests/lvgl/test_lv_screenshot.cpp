// Screenshot tests: composed screens compared with the reference PNGs kept
// in tests/lvgl/ref/ (tolerance and regeneration: lv_test::check_screen).
//
// Regenerating on purpose:
//   LV_UPDATE_REFS=1 build/dev/tests/lvgl/test_lvgl --gtest_filter='Screenshot*'
// then look at the new pictures before committing them.
#include "lv_test_env.h"
#include "lvgl/demo/lv_demo_screen.h"

using namespace lv_test;

namespace
{

// Composes screens from plain widgets on the active screen and hands the finished picture to
// check_screen for comparison with a stored reference. A test builds its objects first and calls
// check() once they are in place, because the picture is taken of the screen as it stands then.
// The name given to check() tells the references apart, so two tests must not share one. Positions
// assume a screen 800 pixels wide and 1280 high.
class Screenshot : public env
{
protected:
    void check(const std::string& name) { check_screen(m_disp, LV_TEST_REF_DIR, name); }

    // Gives a plain opaque rectangle without theme styling, so that a picture depends on the
    // values set in the test. The styles are removed before the setters run, because
    // lv_obj_remove_style_all drops local values too. Without the opacity line the background
    // would stay transparent; its colour is white until the caller sets another.
    lv_obj_t* box(lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h)
    {
        lv_obj_t* o = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(o);
        lv_obj_set_pos(o, x, y);
        lv_obj_set_size(o, w, h);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
        return o;
    }
};

TEST_F(Screenshot, DemoScreen)
{
    lv_demo_screen_build();
    check("demo");
    // The picture is taken before the clean-up. The widgets on the active screen and on the top
    // layer are deleted next, so that none of them is left when lv_demo_screen_release runs.
    lv_obj_clean(lv_scr_act());
    lv_obj_clean(lv_layer_top());
    lv_demo_screen_release();
}

TEST_F(Screenshot, Shapes)
{
    lv_obj_set_style_bg_color(lv_scr_act(), lv_color_hex(0xFAFAFA), 0);
    const lv_coord_t radii[] = {0, 10, 40, 80};
    // The columns start at x = 30, 220, 410 and 600, so the last 170 pixel box ends before 770.
    // Borders grow 0, 3, 6, 9 while their opacity falls 255, 205, 155, 105; the first box
    // therefore has no border, and the others show it blended over the fill.
    for (int i = 0; i < 4; i++) {
        lv_obj_t* o = box((lv_coord_t)(30 + i * 190), 40, 170, 170);
        lv_obj_set_style_radius(o, radii[i], 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(0x3949AB), 0);
        lv_obj_set_style_border_width(o, (lv_coord_t)(i * 3), 0);
        lv_obj_set_style_border_color(o, lv_color_hex(0xFDD835), 0);
        lv_obj_set_style_border_opa(o, (lv_opa_t)(255 - i * 50), 0);
    }
    // Shadow widths are 10, 25, 40 and 55, with offsets growing from (0, 0) to (12, 18). Odd
    // columns are red and even ones black. Boxes of 150 at a pitch of 190 leave 40 pixels between
    // them for the shadows to show.
    for (int i = 0; i < 4; i++) {
        lv_obj_t* o = box((lv_coord_t)(30 + i * 190), 260, 150, 150);
        lv_obj_set_style_radius(o, 20, 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(0xFFFFFF), 0);
        lv_obj_set_style_shadow_width(o, (lv_coord_t)(10 + i * 15), 0);
        lv_obj_set_style_shadow_ofs_x(o, (lv_coord_t)(i * 4), 0);
        lv_obj_set_style_shadow_ofs_y(o, (lv_coord_t)(i * 6), 0);
        lv_obj_set_style_shadow_color(o, lv_color_hex(i % 2 ? 0xE53935 : 0x000000), 0);
        lv_obj_set_style_shadow_opa(o, LV_OPA_50, 0);
    }
    for (int i = 0; i < 4; i++) {
        lv_obj_t* o = box((lv_coord_t)(30 + i * 190), 460, 170, 200);
        lv_obj_set_style_radius(o, (lv_coord_t)(i * 15), 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(0x00ACC1), 0);
        lv_obj_set_style_bg_grad_color(o, lv_color_hex(0x6A1B9A), 0);
        lv_obj_set_style_bg_grad_dir(o, i < 2 ? LV_GRAD_DIR_VER : LV_GRAD_DIR_HOR, 0);
        // Replaces the full cover set by box(): 255, 215, 175, 135, so the gradient is also tested
        // while blending with the screen colour.
        lv_obj_set_style_bg_opa(o, (lv_opa_t)(255 - i * 40), 0);
    }
    // Static because lv_line_set_points keeps the address and does not copy the points. The
    // coordinates count from the position of the line object.
    static lv_point_t pts[4][3] = {{{0, 100}, {80, 0}, {160, 100}},
                                   {{0, 0}, {160, 0}, {160, 100}},
                                   {{0, 50}, {160, 60}, {20, 100}},
                                   {{10, 10}, {150, 90}, {10, 90}}};
    for (int i = 0; i < 4; i++) {
        lv_obj_t* l = lv_line_create(lv_scr_act());
        lv_line_set_points(l, pts[i], 3);
        lv_obj_set_style_line_width(l, (lv_coord_t)(1 + i * 5), 0);
        lv_obj_set_style_line_rounded(l, i % 2 == 0, 0);
        lv_obj_set_style_line_color(l, lv_color_hex(0xD84315), 0);
        lv_obj_set_style_line_opa(l, (lv_opa_t)(255 - i * 40), 0);
        lv_obj_set_pos(l, (lv_coord_t)(30 + i * 190), 720);
    }
    for (int i = 0; i < 4; i++) {
        lv_obj_t* a = lv_arc_create(lv_scr_act());
        // Takes the theme off the main part, the indicator and the knob, which is why both rings
        // get their width and colour again below.
        lv_obj_remove_style_all(a);
        lv_obj_set_size(a, 160, 160);
        lv_obj_set_pos(a, (lv_coord_t)(30 + i * 190), 900);
        lv_obj_set_style_arc_width(a, (lv_coord_t)(6 + i * 8), 0);
        lv_obj_set_style_arc_color(a, lv_color_hex(0xBDBDBD), 0);
        lv_obj_set_style_arc_width(a, (lv_coord_t)(6 + i * 8), LV_PART_INDICATOR);
        lv_obj_set_style_arc_color(a, lv_color_hex(0x43A047), LV_PART_INDICATOR);
        lv_obj_set_style_arc_rounded(a, i % 2 == 1, LV_PART_INDICATOR);
        lv_arc_set_rotation(a, (uint16_t)(i * 45));
        lv_arc_set_bg_angles(a, 0, 360);
        // Values 20, 45, 70 and 95 on a full circle with the default range of 0 to 100, so the
        // first indicator spans 72 degrees and the last 342.
        lv_arc_set_value(a, (int16_t)(20 + i * 25));
    }
    check("shapes");
}

TEST_F(Screenshot, Texts)
{
    const char* para =
        "Parameters are saved to the parameter folder with a backup twin; a broken file is restored "
        "from its backup or made again from the built-in tables.";
    const lv_text_align_t aligns[] = {LV_TEXT_ALIGN_LEFT, LV_TEXT_ALIGN_CENTER, LV_TEXT_ALIGN_RIGHT};
    for (int i = 0; i < 3; i++) {
        lv_obj_t* frame = box(20, (lv_coord_t)(30 + i * 170), 360, 150);
        lv_obj_set_style_bg_color(frame, lv_color_hex(0xE3F2FD), 0);
        lv_obj_t* l = lv_label_create(frame);
        // The fixed width makes the paragraph wrap and leaves the shorter lines room to be moved
        // by the alignment.
        lv_obj_set_width(l, 360);
        lv_obj_set_style_text_align(l, aligns[i], 0);
        lv_label_set_text(l, para);
    }
    const lv_label_long_mode_t modes[] = {LV_LABEL_LONG_WRAP, LV_LABEL_LONG_DOT, LV_LABEL_LONG_CLIP};
    for (int i = 0; i < 3; i++) {
        lv_obj_t* frame = box(410, (lv_coord_t)(30 + i * 170), 360, 60);
        lv_obj_set_style_bg_color(frame, lv_color_hex(0xFFF3E0), 0);
        lv_obj_t* l = lv_label_create(frame);
        lv_label_set_long_mode(l, modes[i]);
        // The height is fixed along with the width, since LV_LABEL_LONG_DOT shortens a text only
        // when it does not fit the label's height.
        lv_obj_set_size(l, 360, 60);
        lv_label_set_text(l, para);
    }
    lv_obj_t* spaced = lv_label_create(lv_scr_act());
    lv_obj_set_pos(spaced, 20, 560);
    lv_obj_set_width(spaced, 760);
    lv_obj_set_style_text_letter_space(spaced, 4, 0);
    lv_obj_set_style_text_line_space(spaced, 12, 0);
    lv_obj_set_style_text_font(spaced, &lv_font_montserrat_18, 0);
    lv_obj_set_style_text_color(spaced, lv_color_hex(0x2E7D32), 0);
    // Two line breaks give three lines, so the extra line space shows twice. The characters ±, °
    // and the Cyrillic ones take several bytes in UTF-8, so spacing has to follow characters and
    // not bytes.
    lv_label_set_text(spaced, "Letter and line spacing\nsecond line ± 0.1 mm, 35 °C\nтретья строка");
    lv_obj_t* rc = lv_label_create(lv_scr_act());
    lv_label_set_recolor(rc, true);
    lv_obj_set_pos(rc, 20, 720);
    // "#RRGGBB text#" colours one run: "Error" is drawn in c62828, while " 206: " and the comma
    // lie outside the marks and keep the label's own colour.
    lv_label_set_text(rc, "#c62828 Error# 206: #1565c0 board link lost#, #000000 retry#");
    lv_obj_t* center = box(200, 800, 400, 120);
    lv_obj_set_style_bg_color(center, lv_color_hex(0x263238), 0);
    lv_obj_set_style_radius(center, 16, 0);
    lv_obj_t* cl = lv_label_create(center);
    lv_obj_set_style_text_color(cl, lv_color_white(), 0);
    lv_label_set_text(cl, "centred in its parent");
    lv_obj_center(cl);
    lv_obj_t* lm = lv_label_create(center);
    lv_obj_set_style_text_color(lm, lv_color_hex(0xFFD54F), 0);
    lv_label_set_text(lm, "left");
    lv_obj_align(lm, LV_ALIGN_LEFT_MID, 10, 0);
    lv_obj_t* rm = lv_label_create(center);
    lv_obj_set_style_text_color(rm, lv_color_hex(0xFFD54F), 0);
    lv_label_set_text(rm, "right");
    // Offsets count to the right and down for each alignment, so the label on the right needs -10
    // to move inwards where the left one needs +10.
    lv_obj_align(rm, LV_ALIGN_RIGHT_MID, -10, 0);
    check("texts");
}

}  // namespace
