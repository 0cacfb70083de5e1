// Styles: property lists (lv_style_t), their setters, and the selectors
// (part | state) by which they attach to objects.
//
// Threads: the toolkit's thread only (the thread that runs lv_timer_handler).
#pragma once

#include "lv_types.h"

// Defines the vocabulary of styling: states and parts as bit fields, the small enums used as
// values, and one table of properties. The table is expanded twice, into the property ids and into
// a typed setter for each property, so a new row yields both. A setter packs its value into the
// union member named by its row and passes it to lv_style_set_prop, which stores it in the style's
// list and counts the change. Readers must take the value from that same union member.
struct lv_obj_t;
typedef struct _lv_font_t lv_font_t;

// States are single bits in the low 16 and can be combined: CHECKED | PRESSED is 0x0021.
// LV_STATE_DEFAULT is the absence of all bits.
typedef uint16_t lv_state_t;
enum {
    LV_STATE_DEFAULT = 0x0000,
    LV_STATE_CHECKED = 0x0001,
    LV_STATE_FOCUSED = 0x0002,
    LV_STATE_FOCUS_KEY = 0x0004,
    LV_STATE_EDITED = 0x0008,
    LV_STATE_HOVERED = 0x0010,
    LV_STATE_PRESSED = 0x0020,
    LV_STATE_SCROLLED = 0x0040,
    LV_STATE_DISABLED = 0x0080,
    LV_STATE_USER_1 = 0x1000,
    LV_STATE_USER_2 = 0x2000,
    LV_STATE_USER_3 = 0x4000,
    LV_STATE_USER_4 = 0x8000,
    // Has all 16 state bits set, so it covers the user states as well.
    LV_STATE_ANY = 0xFFFF,
};

// Parts are numbers, not flags, held in bits 16 to 19: KNOB (3) has the bits of INDICATOR (1 <<
// 17) and SCROLLBAR together, so parts must be compared as a whole and not tested bit by bit.
typedef uint32_t lv_part_t;
enum {
    LV_PART_MAIN = 0x000000,
    LV_PART_SCROLLBAR = 0x010000,
    LV_PART_INDICATOR = 0x020000,
    LV_PART_KNOB = 0x030000,
    LV_PART_SELECTED = 0x040000,
    LV_PART_ITEMS = 0x050000,
    LV_PART_TICKS = 0x060000,
    LV_PART_CURSOR = 0x070000,
    // Values from here up to 0x0E0000, in steps of 0x010000, lie free below LV_PART_ANY.
    LV_PART_CUSTOM_FIRST = 0x080000,
    LV_PART_ANY = 0x0F0000,
};

// A part and a state share one number because their bits do not overlap: KNOB | PRESSED is
// 0x030020. The low 16 bits give back the state and the rest the part. Plain 0 means the main part
// in the default state.
typedef uint32_t lv_style_selector_t;

typedef uint8_t lv_text_align_t;
// AUTO is 0, which is also what lv_style_prop_get_default gives for TEXT_ALIGN;
// lv_bidi_calculate_align later turns it into left or right.
enum { LV_TEXT_ALIGN_AUTO, LV_TEXT_ALIGN_LEFT, LV_TEXT_ALIGN_CENTER, LV_TEXT_ALIGN_RIGHT };

typedef uint8_t lv_grad_dir_t;
enum { LV_GRAD_DIR_NONE = 0, LV_GRAD_DIR_VER = 1, LV_GRAD_DIR_HOR = 2 };

typedef uint8_t lv_border_side_t;
// Sides are flags and can be combined: TOP | BOTTOM is 0x03. FULL is the sum of the four sides,
// 0x0F, and does not include INTERNAL.
enum {
    LV_BORDER_SIDE_NONE = 0x00,
    LV_BORDER_SIDE_BOTTOM = 0x01,
    LV_BORDER_SIDE_TOP = 0x02,
    LV_BORDER_SIDE_LEFT = 0x04,
    LV_BORDER_SIDE_RIGHT = 0x08,
    LV_BORDER_SIDE_FULL = 0x0F,
    LV_BORDER_SIDE_INTERNAL = 0x10,
};

typedef uint8_t lv_text_decor_t;
// The two lines are separate bits, so a text can have both, as 0x03.
enum { LV_TEXT_DECOR_NONE = 0x00, LV_TEXT_DECOR_UNDERLINE = 0x01, LV_TEXT_DECOR_STRIKETHROUGH = 0x02 };

typedef uint8_t lv_base_dir_t;
// LTR and RTL are final directions, while AUTO has to be resolved from a text, as
// lv_bidi_calculate_align does, before it can steer a layout.
enum { LV_BASE_DIR_LTR = 0x00, LV_BASE_DIR_RTL = 0x01, LV_BASE_DIR_AUTO = 0x02 };

// Carries no tag saying which member is set; the property id decides, through the last column of
// the table below.
typedef union {
    // Takes coordinates, opacities, flags and the small enums alike. The uint32_t animation values
    // are converted to int32_t here.
    int32_t num;
    // Only the pointer is stored, so the font or image source behind it must outlive its use
    // through the style.
    const void* ptr;
    lv_color_t color;
} lv_style_value_t;

// Every property: enum name, function name, value type, union member.
// clang-format off
#define LV_STYLE_PROP_LIST(X)                                          \
    X(MIN_WIDTH,         min_width,         lv_coord_t,        num)    \
    X(MAX_WIDTH,         max_width,         lv_coord_t,        num)    \
    X(MIN_HEIGHT,        min_height,        lv_coord_t,        num)    \
    X(MAX_HEIGHT,        max_height,        lv_coord_t,        num)    \
    X(RADIUS,            radius,            lv_coord_t,        num)    \
    X(CLIP_CORNER,       clip_corner,       bool,              num)    \
    X(PAD_TOP,           pad_top,           lv_coord_t,        num)    \
    X(PAD_BOTTOM,        pad_bottom,        lv_coord_t,        num)    \
    X(PAD_LEFT,          pad_left,          lv_coord_t,        num)    \
    X(PAD_RIGHT,         pad_right,         lv_coord_t,        num)    \
    X(PAD_ROW,           pad_row,           lv_coord_t,        num)    \
    X(PAD_COLUMN,        pad_column,        lv_coord_t,        num)    \
    X(BG_COLOR,          bg_color,          lv_color_t,        color)  \
    X(BG_OPA,            bg_opa,            lv_opa_t,          num)    \
    X(BG_GRAD_COLOR,     bg_grad_color,     lv_color_t,        color)  \
    X(BG_GRAD_DIR,       bg_grad_dir,       lv_grad_dir_t,     num)    \
    X(BG_MAIN_STOP,      bg_main_stop,      lv_coord_t,        num)    \
    X(BG_GRAD_STOP,      bg_grad_stop,      lv_coord_t,        num)    \
    X(BORDER_COLOR,      border_color,      lv_color_t,        color)  \
    X(BORDER_OPA,        border_opa,        lv_opa_t,          num)    \
    X(BORDER_WIDTH,      border_width,      lv_coord_t,        num)    \
    X(BORDER_SIDE,       border_side,       lv_border_side_t,  num)    \
    X(BORDER_POST,       border_post,       bool,              num)    \
    X(OUTLINE_WIDTH,     outline_width,     lv_coord_t,        num)    \
    X(OUTLINE_COLOR,     outline_color,     lv_color_t,        color)  \
    X(OUTLINE_OPA,       outline_opa,       lv_opa_t,          num)    \
    X(OUTLINE_PAD,       outline_pad,       lv_coord_t,        num)    \
    X(SHADOW_WIDTH,      shadow_width,      lv_coord_t,        num)    \
    X(SHADOW_OFS_X,      shadow_ofs_x,      lv_coord_t,        num)    \
    X(SHADOW_OFS_Y,      shadow_ofs_y,      lv_coord_t,        num)    \
    X(SHADOW_SPREAD,     shadow_spread,     lv_coord_t,        num)    \
    X(SHADOW_COLOR,      shadow_color,      lv_color_t,        color)  \
    X(SHADOW_OPA,        shadow_opa,        lv_opa_t,          num)    \
    X(IMG_OPA,           img_opa,           lv_opa_t,          num)    \
    X(IMG_RECOLOR,       img_recolor,       lv_color_t,        color)  \
    X(IMG_RECOLOR_OPA,   img_recolor_opa,   lv_opa_t,          num)    \
    X(LINE_WIDTH,        line_width,        lv_coord_t,        num)    \
    X(LINE_DASH_WIDTH,   line_dash_width,   lv_coord_t,        num)    \
    X(LINE_DASH_GAP,     line_dash_gap,     lv_coord_t,        num)    \
    X(LINE_ROUNDED,      line_rounded,      bool,              num)    \
    X(LINE_COLOR,        line_color,        lv_color_t,        color)  \
    X(LINE_OPA,          line_opa,          lv_opa_t,          num)    \
    X(ARC_WIDTH,         arc_width,         lv_coord_t,        num)    \
    X(ARC_ROUNDED,       arc_rounded,       bool,              num)    \
    X(ARC_COLOR,         arc_color,         lv_color_t,        color)  \
    X(ARC_OPA,           arc_opa,           lv_opa_t,          num)    \
    X(ARC_IMG_SRC,       arc_img_src,       const void*,       ptr)    \
    X(TEXT_COLOR,        text_color,        lv_color_t,        color)  \
    X(TEXT_OPA,          text_opa,          lv_opa_t,          num)    \
    X(TEXT_FONT,         text_font,         const lv_font_t*,  ptr)    \
    X(TEXT_LETTER_SPACE, text_letter_space, lv_coord_t,        num)    \
    X(TEXT_LINE_SPACE,   text_line_space,   lv_coord_t,        num)    \
    X(TEXT_DECOR,        text_decor,        lv_text_decor_t,   num)    \
    X(TEXT_ALIGN,        text_align,        lv_text_align_t,   num)    \
    X(OPA,               opa,               lv_opa_t,          num)    \
    X(ANIM_TIME,         anim_time,         uint32_t,          num)    \
    X(ANIM_SPEED,        anim_speed,        uint32_t,          num)    \
    X(BASE_DIR,          base_dir,          lv_base_dir_t,     num)
// clang-format on

typedef uint16_t lv_style_prop_t;
// Uses only the first column of a row and ignores the other three: the row MIN_WIDTH becomes
// LV_STYLE_MIN_WIDTH.
#define LV_STYLE_PROP_ENUM_(NAME, name, type, member) LV_STYLE_##NAME,
// Ids follow the order of the rows: 0 is kept for "no property", MIN_WIDTH is 1 and MAX_WIDTH 2.
// Inserting or moving a row renumbers those after it, so code built with the old order must be
// rebuilt. The last name is one above the highest id.
enum { LV_STYLE_PROP_INV = 0, LV_STYLE_PROP_LIST(LV_STYLE_PROP_ENUM_) _LV_STYLE_LAST_BUILT_IN_PROP };
#undef LV_STYLE_PROP_ENUM_

// NOT_FOUND is 0, so a result can be tested as a truth value. lv_style_get_prop returns just the
// first two.
typedef enum { LV_STYLE_RES_NOT_FOUND, LV_STYLE_RES_FOUND, LV_STYLE_RES_INHERIT } lv_style_res_t;

// A list of property values. Zero-initialised memory or lv_style_init()
// gives an empty style; lv_style_reset() frees its list.
typedef struct {
    // Entry i here belongs to values[i]. Both arrays are owned by the style and come from realloc,
    // so a plain copy of the struct would share them, and only one of the two may be reset.
    lv_style_prop_t* props;
    lv_style_value_t* values;
    // Number of valid entries, at most capacity; entries beyond it hold no meaning.
    uint16_t prop_cnt;
    // Entries that both arrays have room for; 0 goes with null arrays in a fresh style.
    uint16_t capacity;
} lv_style_t;

// For a style not yet in use: it sets the list to empty and frees nothing.
void lv_style_init(lv_style_t* style);
// Leaves the style empty and ready for use again, as it ends with lv_style_init.
void lv_style_reset(lv_style_t* style);
// The value must be set through the union member of that property; the typed setters below see to
// this.
void lv_style_set_prop(lv_style_t* style, lv_style_prop_t prop, lv_style_value_t value);
lv_style_res_t lv_style_get_prop(const lv_style_t* style, lv_style_prop_t prop, lv_style_value_t* value);
// True when the property was in the list.
bool lv_style_remove_prop(lv_style_t* style, lv_style_prop_t prop);
// The count of changes made to styles through the calls above: a style may
// be shared, so its objects learn of a change only when it is reported.
uint32_t _lv_style_change_count(void);
// The same changes for a caller that refreshes the style's one object itself
// (local styles): not counted.
void _lv_style_set_prop_applied(lv_style_t* style, lv_style_prop_t prop, lv_style_value_t value);
// The caller has to refresh the object itself, since the change count does not move.
bool _lv_style_remove_prop_applied(lv_style_t* style, lv_style_prop_t prop);
bool lv_style_is_empty(const lv_style_t* style);
lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop);
// True for the text properties, which children take from their parents.
bool lv_style_prop_is_inherited(lv_style_prop_t prop);
// True for properties that change the size or position of content.
bool lv_style_prop_affects_layout(lv_style_prop_t prop);

// The type column gives each setter its parameter type, so the compiler checks or converts the
// argument before it enters the union. For RADIUS this makes lv_style_set_radius(style,
// lv_coord_t), which fills v.num and passes LV_STYLE_RADIUS.
#define LV_STYLE_SETTER_(NAME, name, type, member)                                                           \
    static inline void lv_style_set_##name(lv_style_t* style, type value)                                    \
    {                                                                                                        \
        lv_style_value_t v;                                                                                  \
        v.member = value;                                                                                    \
        lv_style_set_prop(style, LV_STYLE_##NAME, v);                                                        \
    }
// Stands after the ids and lv_style_set_prop because the generated functions use both. Being
// static inline, they can be included in many sources without clashing at link time.
LV_STYLE_PROP_LIST(LV_STYLE_SETTER_)
#undef LV_STYLE_SETTER_

static inline void lv_style_set_pad_all(lv_style_t* style, lv_coord_t value)
{
    // Four separate properties are set, so the change count rises by four. PAD_ROW and PAD_COLUMN
    // are not touched.
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}
static inline void lv_style_set_pad_hor(lv_style_t* style, lv_coord_t value)
{
    // Top and bottom padding keep their values, or stay unset if they were.
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
}
static inline void lv_style_set_pad_ver(lv_style_t* style, lv_coord_t value)
{
    // Together with lv_style_set_pad_hor this covers the same four properties as
    // lv_style_set_pad_all; where calls overlap, the later one wins.
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}
