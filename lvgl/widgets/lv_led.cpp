// LED widget.
//
// Threads: the toolkit's thread only.
#include "lv_led.h"

#include "../core/lv_obj_draw.h"
#include "../core/lv_theme.h"

// Shows a single-colour light whose fill darkens towards black as the brightness falls. The
// setters store a changed colour or brightness and invalidate the object, and the next main draw
// event mixes the two into the background. On, off and toggle go through lv_led_set_brightness and
// so share its clamping. The event handler takes over the main draw and leaves other events to the
// base class.
static void led_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void led_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* led_alloc()
{
    return new lv_led_t;
}

// The toolkit's default size: 16 x 16 at 130 dpi.
const lv_obj_class_t lv_led_class = {
    &lv_obj_class,    led_constructor, nullptr, nullptr, led_event, LV_DPI_DEF / 8, LV_DPI_DEF / 8, 0, 0,
    sizeof(lv_led_t), led_alloc,
};

lv_obj_t* lv_led_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_led_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void led_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* led = (lv_led_t*)obj;
    // There may be no theme, so th is tested before its primary colour is taken.
    lv_theme_t* th = lv_theme_get_from_obj(obj);
    led->color = th ? th->color_primary : lv_palette_main(LV_PALETTE_BLUE);
    led->bright = LV_LED_BRIGHT_MAX;
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
}

void lv_led_set_color(lv_obj_t* obj, lv_color_t color)
{
    auto* led = (lv_led_t*)obj;
    if (led->color.full == color.full)
        return;
    led->color = color;
    lv_obj_invalidate(obj);
}

void lv_led_set_brightness(lv_obj_t* obj, uint8_t bright)
{
    auto* led = (lv_led_t*)obj;
    // 0 is stored as 80, so a second call with 0 finds no change and causes no redraw.
    bright = (uint8_t)LV_CLAMP(LV_LED_BRIGHT_MIN, bright, LV_LED_BRIGHT_MAX);
    if (led->bright == bright)
        return;
    led->bright = bright;
    lv_obj_invalidate(obj);
}

void lv_led_on(lv_obj_t* obj)
{
    lv_led_set_brightness(obj, LV_LED_BRIGHT_MAX);
}

void lv_led_off(lv_obj_t* obj)
{
    lv_led_set_brightness(obj, LV_LED_BRIGHT_MIN);
}

void lv_led_toggle(lv_obj_t* obj)
{
    const uint8_t b = lv_led_get_brightness(obj);
    // The middle is (80 + 255) / 2 = 167: from 168 up the LED goes off, from 167 down it goes
    // fully on.
    lv_led_set_brightness(obj, b > (LV_LED_BRIGHT_MIN + LV_LED_BRIGHT_MAX) / 2 ? LV_LED_BRIGHT_MIN
                                                                               : LV_LED_BRIGHT_MAX);
}

uint8_t lv_led_get_brightness(const lv_obj_t* obj)
{
    return ((const lv_led_t*)obj)->bright;
}

lv_color_t lv_led_get_color(const lv_obj_t* obj)
{
    return ((const lv_led_t*)obj)->color;
}

// The main part as styled, its fill the LED's colour at its brightness.
static void draw(lv_led_t* led, lv_event_t* e)
{
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(led, LV_PART_MAIN, &d);
    // The brightness is the colour's share of 255: 255 gives the pure colour, 80 about 31 % of it,
    // so the off state still glows faintly.
    d.bg_color = lv_color_mix(led->color, lv_color_black(), led->bright);
    // A styled gradient would otherwise show in place of the mixed colour.
    d.bg_grad.dir = LV_GRAD_DIR_NONE;
    d.bg_grad.stops[0].color = d.bg_color;
    lv_draw_rect(lv_event_get_draw_ctx(e), &d, &led->coords);
}

static void led_event(const lv_obj_class_t*, lv_event_t* e)
{
    lv_obj_t* obj = lv_event_get_current_target(e);
    if (lv_event_get_code(e) == LV_EVENT_DRAW_MAIN) {
        draw((lv_led_t*)obj, e);
        return;
    }
    lv_obj_event_base(&lv_led_class, e);
}
