// Property lists of styles.
//
// Threads: the toolkit's thread only.
#include "lv_style.h"

#include <stdlib.h>

#include "../font/lv_font.h"

// Stores a style as two parallel heap arrays, property ids and values, that are searched from the
// front, and answers fixed questions about properties: default, inheritance and effect on layout.
// The public setter and remover raise a shared change counter and then call the "_applied"
// variants, which do the work without counting. Comparing the counter with an earlier reading
// shows that some style changed, but not which one.
static uint32_t s_changes = 0;

uint32_t _lv_style_change_count(void)
{
    return s_changes;
}

// Overwrites the pointers without freeing them, so a style that already holds properties must go
// through lv_style_reset instead.
void lv_style_init(lv_style_t* style)
{
    style->props = nullptr;
    style->values = nullptr;
    style->prop_cnt = 0;
    style->capacity = 0;
}

void lv_style_reset(lv_style_t* style)
{
    // Resetting an empty style changes nothing visible and is not counted.
    if (style->prop_cnt)
        s_changes++;
    free(style->props);
    free(style->values);
    lv_style_init(style);
}

void lv_style_set_prop(lv_style_t* style, lv_style_prop_t prop, lv_style_value_t value)
{
    s_changes++;
    _lv_style_set_prop_applied(style, prop, value);
}

void _lv_style_set_prop_applied(lv_style_t* style, lv_style_prop_t prop, lv_style_value_t value)
{
    // An existing entry is overwritten in place, which keeps each property unique in the list.
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] == prop) {
            style->values[i] = value;
            return;
        }
    }
    if (style->prop_cnt == style->capacity) {
        // Capacity starts at 4 and doubles: 4, 8, 16.
        uint16_t cap = (uint16_t)(style->capacity ? style->capacity * 2 : 4);
        auto* p = (lv_style_prop_t*)realloc(style->props, cap * sizeof(lv_style_prop_t));
        if (!p)
            return;
        // Stored at once because realloc may have freed the old block. If the second realloc
        // fails, capacity keeps its old value, which both arrays still satisfy, and the new
        // property is not added.
        style->props = p;
        auto* v = (lv_style_value_t*)realloc(style->values, cap * sizeof(lv_style_value_t));
        if (!v)
            return;
        style->values = v;
        style->capacity = cap;
    }
    style->props[style->prop_cnt] = prop;
    style->values[style->prop_cnt] = value;
    style->prop_cnt++;
}

// When the property is missing, value is left untouched and the caller has to supply a fallback
// such as lv_style_prop_get_default.
lv_style_res_t lv_style_get_prop(const lv_style_t* style, lv_style_prop_t prop, lv_style_value_t* value)
{
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] == prop) {
            *value = style->values[i];
            return LV_STYLE_RES_FOUND;
        }
    }
    return LV_STYLE_RES_NOT_FOUND;
}

bool lv_style_remove_prop(lv_style_t* style, lv_style_prop_t prop)
{
    // Counted before the search, so a call that finds nothing to remove also raises the counter.
    s_changes++;
    return _lv_style_remove_prop_applied(style, prop);
}

bool _lv_style_remove_prop_applied(lv_style_t* style, lv_style_prop_t prop)
{
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] == prop) {
            // Both arrays shift together to keep ids and values paired and in order; the capacity
            // is kept for later additions.
            for (uint16_t j = i; j + 1 < style->prop_cnt; j++) {
                style->props[j] = style->props[j + 1];
                style->values[j] = style->values[j + 1];
            }
            style->prop_cnt--;
            return true;
        }
    }
    return false;
}

bool lv_style_is_empty(const lv_style_t* style)
{
    return style->prop_cnt == 0;
}

lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop)
{
    lv_style_value_t v;
    // Numeric properties without a case below default to 0. That includes BG_OPA, so a background
    // stays transparent until its opacity is set.
    v.num = 0;
    switch (prop) {
    case LV_STYLE_BG_COLOR: v.color = lv_color_white(); break;
    case LV_STYLE_BG_GRAD_COLOR:
    case LV_STYLE_BORDER_COLOR:
    case LV_STYLE_SHADOW_COLOR:
    case LV_STYLE_OUTLINE_COLOR:
    case LV_STYLE_ARC_COLOR:
    case LV_STYLE_LINE_COLOR:
    case LV_STYLE_TEXT_COLOR:
    case LV_STYLE_IMG_RECOLOR: v.color = lv_color_black(); break;
    case LV_STYLE_OPA:
    case LV_STYLE_BORDER_OPA:
    case LV_STYLE_TEXT_OPA:
    case LV_STYLE_IMG_OPA:
    case LV_STYLE_OUTLINE_OPA:
    case LV_STYLE_SHADOW_OPA:
    case LV_STYLE_LINE_OPA:
    case LV_STYLE_ARC_OPA: v.num = LV_OPA_COVER; break;
    case LV_STYLE_BG_GRAD_STOP: v.num = 255; break;
    case LV_STYLE_MAX_WIDTH:
    case LV_STYLE_MAX_HEIGHT: v.num = LV_COORD_MAX; break;
    case LV_STYLE_BORDER_SIDE: v.num = LV_BORDER_SIDE_FULL; break;
    case LV_STYLE_TEXT_FONT: v.ptr = lv_font_default(); break;
    // Needs its own case because 0 would mean LV_BASE_DIR_LTR.
    case LV_STYLE_BASE_DIR: v.num = LV_BASE_DIR_AUTO; break;
    default: break;
    }
    return v;
}

bool lv_style_prop_is_inherited(lv_style_prop_t prop)
{
    switch (prop) {
    case LV_STYLE_TEXT_COLOR:
    case LV_STYLE_TEXT_OPA:
    case LV_STYLE_TEXT_FONT:
    case LV_STYLE_TEXT_LETTER_SPACE:
    case LV_STYLE_TEXT_LINE_SPACE:
    case LV_STYLE_TEXT_ALIGN:
    case LV_STYLE_TEXT_DECOR:
    case LV_STYLE_BASE_DIR: return true;
    default: return false;
    }
}

// Colours, opacities, the radius and TEXT_ALIGN are among the properties answered with false.
bool lv_style_prop_affects_layout(lv_style_prop_t prop)
{
    switch (prop) {
    case LV_STYLE_MIN_WIDTH:
    case LV_STYLE_MAX_WIDTH:
    case LV_STYLE_MIN_HEIGHT:
    case LV_STYLE_MAX_HEIGHT:
    case LV_STYLE_PAD_TOP:
    case LV_STYLE_PAD_BOTTOM:
    case LV_STYLE_PAD_LEFT:
    case LV_STYLE_PAD_RIGHT:
    case LV_STYLE_PAD_ROW:
    case LV_STYLE_PAD_COLUMN:
    case LV_STYLE_BORDER_WIDTH:
    case LV_STYLE_TEXT_FONT:
    case LV_STYLE_TEXT_LETTER_SPACE:
    case LV_STYLE_TEXT_LINE_SPACE:
    case LV_STYLE_LINE_WIDTH:
    case LV_STYLE_BASE_DIR: return true;
    default: return false;
    }
}
