// The default theme: a light look with one primary colour.
//
// Threads: the toolkit's thread only.
#include "lv_theme_default.h"

#include <array>

#include "../core/lv_disp.h"
#include "../widgets/lv_arc.h"
#include "../widgets/lv_bar.h"
#include "../widgets/lv_btn.h"
#include "../widgets/lv_calendar.h"
#include "../widgets/lv_dropdown.h"
#include "../widgets/lv_led.h"
#include "../widgets/lv_roller.h"
#include "../widgets/lv_slider.h"
#include "../widgets/lv_switch.h"

namespace
{

// One shared set of styles is built from a primary colour and handed out to widgets according to
// their class. lv_theme_default_init builds the set on first use and fills in the single theme
// object, whose callback is apply. That callback compares an object's class with the known ones
// and adds the matching styles for its parts and states, so the set must exist before it runs.
// _lv_theme_default_deinit resets and frees the set, after which a new init builds it again.
struct theme_styles {
    lv_style_t scr, card, btn, pressed, checked, disabled, bar_bg, indic, knob, sw_bg, arc_bg, arc_indic,
        list_sel, circle, pad_zero, knob_slider, list_pad, list_pr, scrollbar;
};

// A new style needs this count, the struct and the list in all_styles() changed together. The
// assertion only compares the count with the struct; an entry left out of the list would be a null
// pointer there.
constexpr size_t s_style_count = 19;
static_assert(sizeof(theme_styles) == s_style_count * sizeof(lv_style_t), "all_styles() lists every style");

// Every style of the theme, for initialising and resetting them together.
std::array<lv_style_t*, s_style_count> all_styles(theme_styles* t)
{
    return {&t->scr,      &t->card,        &t->btn,      &t->pressed, &t->checked,   &t->disabled, &t->bar_bg,
            &t->indic,    &t->knob,        &t->sw_bg,    &t->arc_bg,  &t->arc_indic, &t->list_sel, &t->circle,
            &t->pad_zero, &t->knob_slider, &t->list_pad, &t->list_pr, &t->scrollbar};
}

// Null means the set is not built; building and freeing both check it.
theme_styles* s_st = nullptr;
lv_theme_t s_theme;

void init_styles(lv_color_t primary)
{
    // The set is built once, so the primary colour of the first call stays in the styles until
    // they are freed.
    if (s_st)
        return;
    s_st = new theme_styles();
    // Each style has to be initialised before a property is set on it.
    for (lv_style_t* s : all_styles(s_st))
        lv_style_init(s);
    lv_color_t grey = lv_palette_lighten(LV_PALETTE_GREY, 2);
    lv_style_set_bg_opa(&s_st->scr, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->scr, lv_color_white());
    lv_style_set_text_color(&s_st->scr, lv_color_hex(0x212121));

    lv_style_set_radius(&s_st->card, 8);
    lv_style_set_bg_opa(&s_st->card, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->card, lv_color_white());
    lv_style_set_border_color(&s_st->card, grey);
    lv_style_set_border_width(&s_st->card, 2);
    lv_style_set_pad_all(&s_st->card, 16);
    lv_style_set_text_color(&s_st->card, lv_color_hex(0x212121));

    lv_style_set_radius(&s_st->btn, 8);
    lv_style_set_bg_opa(&s_st->btn, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->btn, primary);
    lv_style_set_shadow_width(&s_st->btn, 4);
    lv_style_set_shadow_ofs_y(&s_st->btn, 3);
    lv_style_set_shadow_opa(&s_st->btn, LV_OPA_50);
    lv_style_set_shadow_color(&s_st->btn, lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_text_color(&s_st->btn, lv_color_white());
    lv_style_set_pad_hor(&s_st->btn, 16);
    lv_style_set_pad_ver(&s_st->btn, 10);

    // The state styles carry only what differs from btn; radius, padding and shadow still come
    // from there. Pressed mixes in 76/255 black, about 30 %, and checked about half.
    lv_style_set_bg_color(&s_st->pressed, lv_color_darken(primary, LV_OPA_30));
    lv_style_set_bg_color(&s_st->checked, lv_color_darken(primary, LV_OPA_50));
    lv_style_set_bg_color(&s_st->disabled, lv_palette_lighten(LV_PALETTE_GREY, 1));
    lv_style_set_text_color(&s_st->disabled, lv_palette_main(LV_PALETTE_GREY));

    lv_style_set_radius(&s_st->bar_bg, LV_RADIUS_CIRCLE);
    lv_style_set_bg_opa(&s_st->bar_bg, LV_OPA_COVER);
    // 180 of 255 parts white, so a channel of 0 in the primary colour becomes 180.
    lv_style_set_bg_color(&s_st->bar_bg, lv_color_lighten(primary, 180));
    lv_style_set_radius(&s_st->indic, LV_RADIUS_CIRCLE);
    lv_style_set_bg_opa(&s_st->indic, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->indic, primary);

    lv_style_set_radius(&s_st->knob, LV_RADIUS_CIRCLE);
    lv_style_set_bg_opa(&s_st->knob, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->knob, lv_color_white());
    // Padding is what sets this switch knob apart in size from knob_slider, which uses 6; the two
    // also differ in colour, hence two styles.
    lv_style_set_pad_all(&s_st->knob, -4);

    lv_style_set_radius(&s_st->sw_bg, LV_RADIUS_CIRCLE);
    lv_style_set_bg_opa(&s_st->sw_bg, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->sw_bg, lv_palette_lighten(LV_PALETTE_GREY, 1));

    lv_style_set_arc_width(&s_st->arc_bg, 15);
    lv_style_set_arc_color(&s_st->arc_bg, grey);
    lv_style_set_arc_rounded(&s_st->arc_bg, true);
    lv_style_set_arc_width(&s_st->arc_indic, 15);
    lv_style_set_arc_color(&s_st->arc_indic, primary);
    lv_style_set_arc_rounded(&s_st->arc_indic, true);

    lv_style_set_bg_opa(&s_st->list_sel, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->list_sel, primary);
    lv_style_set_text_color(&s_st->list_sel, lv_color_white());
    lv_style_set_radius(&s_st->knob_slider, LV_RADIUS_CIRCLE);
    lv_style_set_bg_opa(&s_st->knob_slider, LV_OPA_COVER);
    lv_style_set_bg_color(&s_st->knob_slider, primary);
    lv_style_set_pad_all(&s_st->knob_slider, 6);
    lv_style_set_bg_opa(&s_st->scrollbar, LV_OPA_40);
    lv_style_set_bg_color(&s_st->scrollbar, lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_radius(&s_st->scrollbar, LV_RADIUS_CIRCLE);
    lv_style_set_pad_right(&s_st->scrollbar, 4);
    lv_style_set_pad_top(&s_st->scrollbar, 4);
    lv_style_set_pad_bottom(&s_st->scrollbar, 4);
    lv_style_set_bg_opa(&s_st->list_pr, LV_OPA_COVER);
    // A paler primary than list_sel, with 160 of 255 parts white, so a pressed row differs from
    // the chosen one.
    lv_style_set_bg_color(&s_st->list_pr, lv_color_lighten(primary, 160));
    lv_style_set_pad_hor(&s_st->list_pad, 10);
    lv_style_set_pad_ver(&s_st->list_pad, 4);
    // Two inches at the default density, 130 * 2 = 260 pixels.
    lv_style_set_max_height(&s_st->list_pad, LV_DPI_DEF * 2);
    lv_style_set_radius(&s_st->circle, LV_RADIUS_CIRCLE);
    lv_style_set_pad_all(&s_st->pad_zero, 0);
}

void apply(lv_theme_t*, lv_obj_t* obj)
{
    // An object without a parent is a screen and gets the page look whatever its class.
    if (obj->parent == nullptr) {
        lv_obj_add_style(obj, &s_st->scr, 0);
        return;
    }
    // Classes are compared by address, so a class derived from a listed one does not match it, and
    // an object of an unlisted class gets no styles here.
    const lv_obj_class_t* c = obj->class_p;
    if (c == &lv_obj_class) {
        // The last argument selects part and state; 0 is the main part in its default state.
        lv_obj_add_style(obj, &s_st->card, 0);
        lv_obj_add_style(obj, &s_st->scrollbar, LV_PART_SCROLLBAR);
    } else if (c == &lv_btn_class) {
        lv_obj_add_style(obj, &s_st->btn, 0);
        lv_obj_add_style(obj, &s_st->pressed, LV_STATE_PRESSED);
        lv_obj_add_style(obj, &s_st->checked, LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s_st->disabled, LV_STATE_DISABLED);
    } else if (c == &lv_bar_class || c == &lv_slider_class) {
        lv_obj_add_style(obj, &s_st->bar_bg, 0);
        lv_obj_add_style(obj, &s_st->indic, LV_PART_INDICATOR);
        // A slider is styled as a bar with a knob added.
        if (c == &lv_slider_class)
            lv_obj_add_style(obj, &s_st->knob_slider, LV_PART_KNOB);
    } else if (c == &lv_switch_class) {
        lv_obj_add_style(obj, &s_st->sw_bg, 0);
        // Switched off, the indicator has the same grey as the track and does not stand out; the
        // next style colours it when checked.
        lv_obj_add_style(obj, &s_st->sw_bg, LV_PART_INDICATOR);
        lv_obj_add_style(obj, &s_st->indic, LV_PART_INDICATOR | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s_st->knob, LV_PART_KNOB);
    } else if (c == &lv_arc_class) {
        lv_obj_add_style(obj, &s_st->arc_bg, 0);
        lv_obj_add_style(obj, &s_st->arc_indic, LV_PART_INDICATOR);
        lv_obj_add_style(obj, &s_st->knob_slider, LV_PART_KNOB);
    } else if (c == &lv_dropdown_class) {
        lv_obj_add_style(obj, &s_st->card, 0);
        // Set on the object itself, so it takes precedence over the 16 from card.
        lv_obj_set_style_pad_all(obj, 10, 0);
    } else if (c == &lv_dropdownlist_class) {
        lv_obj_add_style(obj, &s_st->card, 0);
        // Added after card because for the same part and state the later style wins; its smaller
        // padding would otherwise be lost.
        lv_obj_add_style(obj, &s_st->list_pad, 0);
        lv_obj_add_style(obj, &s_st->scrollbar, LV_PART_SCROLLBAR);
        // The same selected part is drawn solid for the checked option and pale for the one being
        // pressed.
        lv_obj_add_style(obj, &s_st->list_sel, LV_PART_SELECTED | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s_st->list_pr, LV_PART_SELECTED | LV_STATE_PRESSED);
    } else if (c == &lv_roller_class) {
        lv_obj_add_style(obj, &s_st->card, 0);
        lv_obj_add_style(obj, &s_st->list_sel, LV_PART_SELECTED);
    } else if (c == &lv_calendar_class) {
        lv_obj_add_style(obj, &s_st->card, 0);
        // Follows card for the same reason as above: it cancels the padding of 16 and keeps the
        // border and background.
        lv_obj_add_style(obj, &s_st->pad_zero, 0);
    } else if (c == &lv_calendar_days_class) {
        lv_obj_add_style(obj, &s_st->list_sel, LV_PART_ITEMS | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s_st->list_pr, LV_PART_ITEMS | LV_STATE_PRESSED);
    } else if (c == &lv_led_class) {
        // An LED borrows the indicator look: a filled circle shape in the primary colour.
        lv_obj_add_style(obj, &s_st->indic, 0);
    }
}

}  // namespace

lv_theme_t* lv_theme_default_init(struct _lv_disp_t* disp, lv_color_t color_primary,
                                  lv_color_t color_secondary, bool dark, const lv_font_t* font)
{
    (void)dark;
    // Must come before the theme is handed out, since apply reads the styles through s_st without
    // a check.
    init_styles(color_primary);
    // There is one theme object, so every call overwrites it and returns the same address, with
    // the display and colours of the latest call.
    s_theme = lv_theme_t{};
    s_theme.apply_cb = apply;
    s_theme.disp = disp;
    s_theme.color_primary = color_primary;
    s_theme.color_secondary = color_secondary;
    // All three sizes use the one font given.
    s_theme.font_small = s_theme.font_normal = s_theme.font_large = font;
    return &s_theme;
}

lv_theme_t* _lv_theme_default_for_disp(struct _lv_disp_t* disp)
{
    return lv_theme_default_init(disp, lv_palette_main(LV_PALETTE_BLUE), lv_palette_main(LV_PALETTE_RED),
                                 false, LV_FONT_DEFAULT);
}

void _lv_theme_default_deinit(void)
{
    if (!s_st)
        return;
    // Resetting releases the properties a style holds, which has to happen before the memory of
    // the set goes.
    for (lv_style_t* s : all_styles(s_st))
        lv_style_reset(s);
    delete s_st;
    // Makes a second call do nothing and lets the next init build the set anew.
    s_st = nullptr;
}
