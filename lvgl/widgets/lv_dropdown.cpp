// Dropdown widget and its list.
//
// Threads: the toolkit's thread only.
#include "lv_dropdown.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "../core/lv_disp.h"
#include "../core/lv_indev.h"
#include "../core/lv_obj_draw.h"
#include "../font/lv_symbol_def.h"
#include "lv_label.h"

// Shows one option out of a newline-separated string and, while open, all of them in a separate
// list object placed on the screen. The dropdown and its list point at each other, and each
// destructor clears the other's pointer, so either may go first. The list's label shows the
// options string by pointer, so whoever replaces the string must then call options_changed to
// recount, reset the selection and repoint the label. A release on the dropdown opens or closes
// the list; a release on the list turns the pointer's y into an option, closes the list and sends
// LV_EVENT_VALUE_CHANGED to the dropdown. pr_opt_id holds the option under the finger and
// sel_opt_id the chosen one, and the list's draw events highlight both.
static void dd_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void dd_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void dd_event(const lv_obj_class_t*, lv_event_t* e);
static void list_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void list_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void list_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* dd_alloc()
{
    return new lv_dropdown_t;
}
static lv_obj_t* list_alloc()
{
    return new lv_dropdown_list_t;
}

// The default height follows the content, which the LV_EVENT_GET_SELF_SIZE case in dd_event keeps
// at one text line or more.
const lv_obj_class_t lv_dropdown_class = {
    &lv_obj_class,
    dd_constructor,
    dd_destructor,
    nullptr,
    dd_event,
    LV_DPI_DEF,
    LV_SIZE_CONTENT,
    0,
    0,
    sizeof(lv_dropdown_t),
    dd_alloc,
};

const lv_obj_class_t lv_dropdownlist_class = {
    &lv_obj_class,
    list_constructor,
    list_destructor,
    nullptr,
    list_event,
    0,
    0,
    0,
    0,
    sizeof(lv_dropdown_list_t),
    list_alloc,
};

// A literal, so the constructor sets it as static text and it is never freed.
static const char* s_default_options = "Option 1\nOption 2\nOption 3";

lv_obj_t* lv_dropdown_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_dropdown_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

// The label is found by position: it must stay the list's first child. Null when there is no list
// or it is empty.
static lv_obj_t* list_label(lv_dropdown_t* dd)
{
    return dd->list && !dd->list->children.empty() ? dd->list->children.front() : nullptr;
}

static void count_options(lv_dropdown_t* dd)
{
    dd->option_cnt = 0;
    if (!dd->options)
        return;
    // One more than the newlines: "a\nb\nc" gives 3, and "a\n" gives 2, the last one empty.
    dd->option_cnt = 1;
    for (const char* p = dd->options; *p; p++) {
        if (*p == '\n')
            dd->option_cnt++;
    }
    // An empty string has no newline but would still count as one option.
    if (dd->options[0] == '\0')
        dd->option_cnt = 0;
}

// Call this after dd->options has been replaced. It puts the selection back to 0, so a caller that
// wants to keep it must restore it afterwards.
static void options_changed(lv_dropdown_t* dd)
{
    count_options(dd);
    dd->sel_opt_id = 0;
    dd->sel_opt_id_orig = 0;
    // The label holds the old string's address, which may already be freed, so it must be
    // repointed before anything draws or measures it.
    if (lv_obj_t* l = list_label(dd))
        lv_label_set_text_static(l, dd->options);
    lv_obj_invalidate(dd);
}

static void free_options(lv_dropdown_t* dd)
{
    // static_txt must still describe the old string here, so the setters change it only after this
    // call.
    if (!dd->static_txt)
        free(dd->options);
    dd->options = nullptr;
}

// Keeps the pointer, so txt must stay valid while it is set. It is drawn in place of the selected
// option; null shows the option again.
void lv_dropdown_set_text(lv_obj_t* obj, const char* txt)
{
    ((lv_dropdown_t*)obj)->text = txt;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_options(lv_obj_t* obj, const char* options)
{
    auto* dd = (lv_dropdown_t*)obj;
    // Copied before the old string is freed: a failed allocation leaves the options as they were,
    // and options may even point into the current string.
    char* copy = strdup(options ? options : "");
    if (!copy)
        return;
    free_options(dd);
    dd->options = copy;
    dd->static_txt = 0;
    options_changed(dd);
}

// The caller's string is used in place and must outlive its use here; static_txt keeps
// free_options from freeing it.
void lv_dropdown_set_options_static(lv_obj_t* obj, const char* options)
{
    auto* dd = (lv_dropdown_t*)obj;
    free_options(dd);
    dd->options = (char*)(options ? options : "");
    dd->static_txt = 1;
    options_changed(dd);
}

// Builds the new string aside and hands it to lv_dropdown_set_options, so options that were static
// become an owned copy.
void lv_dropdown_add_option(lv_obj_t* obj, const char* option, uint32_t pos)
{
    auto* dd = (lv_dropdown_t*)obj;
    std::string s = dd->options ? dd->options : "";
    if (dd->option_cnt == 0) {
        // With nothing there yet, a separator would create an empty first option.
        s = option;
    } else if (pos >= dd->option_cnt) {
        s += "\n";
        s += option;
    } else {
        // Finds where option pos starts, by stepping past pos newlines. In "a\nb\nc" with pos 2,
        // at goes 0, 2, 4, and inserting "x\n" there gives "a\nb\nx\nc". pos is below option_cnt
        // here, so each find succeeds.
        size_t at = 0;
        for (uint32_t i = 0; i < pos; i++)
            at = s.find('\n', at) + 1;
        s.insert(at, std::string(option) + "\n");
    }
    // Saved because setting the options resets the selection to 0.
    uint16_t sel = dd->sel_opt_id;
    lv_dropdown_set_options(obj, s.c_str());
    dd->sel_opt_id = dd->sel_opt_id_orig = sel;
}

void lv_dropdown_clear_options(lv_obj_t* obj)
{
    lv_dropdown_set_options(obj, "");
}

void lv_dropdown_set_selected(lv_obj_t* obj, uint16_t sel_opt)
{
    auto* dd = (lv_dropdown_t*)obj;
    if (dd->option_cnt == 0)
        return;
    // Too large an index selects the last option: 7 of 3 options becomes 2.
    dd->sel_opt_id = sel_opt < dd->option_cnt ? sel_opt : (uint16_t)(dd->option_cnt - 1);
    // Both ids move together, so a selection made by code is not reported as a user's change at
    // the next close.
    dd->sel_opt_id_orig = dd->sel_opt_id;
    lv_obj_invalidate(obj);
    if (dd->list)
        lv_obj_invalidate(dd->list);
}

void lv_dropdown_set_dir(lv_obj_t* obj, lv_dir_t dir)
{
    ((lv_dropdown_t*)obj)->dir = dir;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_symbol(lv_obj_t* obj, const void* symbol)
{
    ((lv_dropdown_t*)obj)->symbol = symbol;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_selected_highlight(lv_obj_t* obj, bool en)
{
    auto* dd = (lv_dropdown_t*)obj;
    dd->selected_highlight = en ? 1 : 0;
    if (dd->list)
        lv_obj_invalidate(dd->list);
}

lv_obj_t* lv_dropdown_get_list(lv_obj_t* obj)
{
    return ((lv_dropdown_t*)obj)->list;
}
const char* lv_dropdown_get_text(lv_obj_t* obj)
{
    return ((lv_dropdown_t*)obj)->text;
}
const char* lv_dropdown_get_options(const lv_obj_t* obj)
{
    auto* dd = (const lv_dropdown_t*)obj;
    return dd->options ? dd->options : "";
}
uint16_t lv_dropdown_get_selected(const lv_obj_t* obj)
{
    return ((const lv_dropdown_t*)obj)->sel_opt_id;
}
uint16_t lv_dropdown_get_option_cnt(const lv_obj_t* obj)
{
    return ((const lv_dropdown_t*)obj)->option_cnt;
}
const char* lv_dropdown_get_symbol(lv_obj_t* obj)
{
    return (const char*)((lv_dropdown_t*)obj)->symbol;
}
bool lv_dropdown_get_selected_highlight(lv_obj_t* obj)
{
    return ((lv_dropdown_t*)obj)->selected_highlight;
}
lv_dir_t lv_dropdown_get_dir(const lv_obj_t* obj)
{
    return ((const lv_dropdown_t*)obj)->dir;
}

// Option id as text span [start, end) of the options string.
static bool option_span(const lv_dropdown_t* dd, uint16_t id, size_t* start, size_t* end)
{
    const char* o = dd->options;
    // On failure start and end are left unset, so callers must check the result or initialise
    // them.
    if (!o || id >= dd->option_cnt)
        return false;
    // For "ab\ncde\nf" and id 1, i passes "ab" and its newline to 3, and j stops at the next
    // newline, 6: the span is [3, 6).
    size_t i = 0;
    for (uint16_t k = 0; k < id; k++) {
        while (o[i] && o[i] != '\n')
            i++;
        if (o[i])
            i++;
    }
    size_t j = i;
    while (o[j] && o[j] != '\n')
        j++;
    *start = i;
    *end = j;
    return true;
}

void lv_dropdown_get_selected_str(const lv_obj_t* obj, char* buf, uint32_t buf_size)
{
    if (buf_size == 0)
        return;
    // Set first, so the caller gets a valid empty string when there is no selected option.
    buf[0] = '\0';
    auto* dd = (const lv_dropdown_t*)obj;
    size_t s, e;
    if (!option_span(dd, dd->sel_opt_id, &s, &e))
        return;
    // Cut to leave room for the terminator: "Option 1" in a buffer of 5 becomes "Opti".
    size_t n = LV_MIN(e - s, (size_t)buf_size - 1);
    memcpy(buf, dd->options + s, n);
    buf[n] = '\0';
}

int32_t lv_dropdown_get_option_index(lv_obj_t* obj, const char* option)
{
    auto* dd = (lv_dropdown_t*)obj;
    for (uint16_t i = 0; i < dd->option_cnt; i++) {
        size_t s = 0, e = 0;
        option_span(dd, i, &s, &e);
        // The lengths must match too, or "Option" would be found in "Option 1". Among equal
        // options the first wins.
        if (strlen(option) == e - s && strncmp(dd->options + s, option, e - s) == 0)
            return i;
    }
    return -1;
}

bool lv_dropdown_is_open(lv_obj_t* obj)
{
    auto* dd = (lv_dropdown_t*)obj;
    // The hidden flag is the only record of being open or closed.
    return dd->list && !lv_obj_has_flag(dd->list, LV_OBJ_FLAG_HIDDEN);
}

// The pitch of the options, one text line each. Hit testing, highlighting and scrolling all derive
// positions from it, so they agree only while each option takes a single line.
static lv_coord_t option_height(lv_obj_t* label)
{
    const lv_font_t* f = lv_obj_get_style_text_font(label, LV_PART_MAIN);
    return (lv_coord_t)(f->line_height + lv_obj_get_style_text_line_space(label, LV_PART_MAIN));
}

void lv_dropdown_open(lv_obj_t* obj)
{
    auto* dd = (lv_dropdown_t*)obj;
    if (!dd->list)
        return;
    lv_obj_t* list = dd->list;
    lv_obj_add_state(obj, LV_STATE_CHECKED);
    // The dropdown may have moved to another screen since the list was made. As the last child of
    // the screen, the list is drawn above its siblings.
    lv_obj_set_parent(list, lv_obj_get_screen(obj));
    lv_obj_move_to_index(list, -1);
    lv_obj_clear_flag(list, LV_OBJ_FLAG_HIDDEN);
    lv_obj_t* label = list_label(dd);
    // Replaces a label that has been deleted from the list.
    if (!label) {
        label = lv_label_create(list);
        lv_label_set_text_static(label, dd->options ? dd->options : "");
    }
    lv_obj_set_width(label, LV_PCT(100));
    lv_obj_set_width(list, lv_obj_get_width(obj));
    // What the list needs around the label to show every option without scrolling.
    lv_coord_t pad = (lv_coord_t)(lv_obj_get_style_pad_top(list, LV_PART_MAIN) +
                                  lv_obj_get_style_pad_bottom(list, LV_PART_MAIN) +
                                  2 * lv_obj_get_style_border_width(list, LV_PART_MAIN));
    lv_coord_t fit = (lv_coord_t)(lv_obj_get_height(label) + pad);
    lv_coord_t ver = lv_disp_get_ver_res(lv_obj_get_disp(obj));
    lv_obj_set_height(list, fit);
    lv_coord_t h = lv_obj_get_height(list);  // as the list's max-height style allows
    lv_dir_t dir = dd->dir;
    // No room below: the list goes to the larger side and is cut to fit there. With a screen
    // height of 240 and the dropdown at rows 180 to 210, a list of 100 would end past the screen;
    // 180 is more than 30, so it opens upwards, and a list of 200 would be cut to 180.
    if (dir == LV_DIR_BOTTOM && obj->coords.y2 + h >= ver) {
        if (obj->coords.y1 > ver - obj->coords.y2)
            dir = LV_DIR_TOP;
        h = (lv_coord_t)LV_MIN(h, LV_MAX(obj->coords.y1, ver - obj->coords.y2 - 1));
    } else if (dir == LV_DIR_TOP && obj->coords.y1 - h < 0) {
        if (obj->coords.y1 < ver - obj->coords.y2)
            dir = LV_DIR_BOTTOM;
        h = (lv_coord_t)LV_MIN(h, LV_MAX(obj->coords.y1, ver - obj->coords.y2 - 1));
    }
    lv_obj_set_height(list, h);
    // Read back because the list's size styles may alter the height asked for, and both alignment
    // and scrolling need the real one.
    h = lv_obj_get_height(list);
    if (dir == LV_DIR_TOP)
        lv_obj_align_to(list, obj, LV_ALIGN_OUT_TOP_LEFT, 0, 0);
    else if (dir == LV_DIR_LEFT)
        lv_obj_align_to(list, obj, LV_ALIGN_OUT_LEFT_TOP, 0, 0);
    else if (dir == LV_DIR_RIGHT)
        lv_obj_align_to(list, obj, LV_ALIGN_OUT_RIGHT_TOP, 0, 0);
    else
        lv_obj_align_to(list, obj, LV_ALIGN_OUT_BOTTOM_LEFT, 0, 0);
    // Bring the selected option into view.
    lv_coord_t oh = option_height(label);
    lv_coord_t want = (lv_coord_t)(dd->sel_opt_id * oh);
    // Scrolling stops where the content ends. With fit 220, h 100 and options 20 high, option 8
    // wants 160 but gets 120.
    lv_coord_t max_scroll = (lv_coord_t)LV_MAX(0, fit - h);
    lv_obj_scroll_to_y(list, LV_MIN(want, max_scroll), LV_ANIM_OFF);
    lv_obj_invalidate(list);
}

void lv_dropdown_close(lv_obj_t* obj)
{
    auto* dd = (lv_dropdown_t*)obj;
    lv_obj_clear_state(obj, LV_STATE_CHECKED);
    // An id at or past option_cnt draws no highlight, so this stands for no pressed option.
    dd->pr_opt_id = LV_DROPDOWN_POS_LAST;
    if (dd->list)
        lv_obj_add_flag(dd->list, LV_OBJ_FLAG_HIDDEN);
}

static void dd_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* dd = (lv_dropdown_t*)obj;
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    dd->symbol = LV_SYMBOL_DOWN;
    // Made on the screen, not inside the dropdown, so the dropdown's own area does not clip it.
    dd->list = lv_obj_class_create_obj(&lv_dropdownlist_class, lv_obj_get_screen(obj));
    ((lv_dropdown_list_t*)dd->list)->dropdown = obj;
    // The back pointer is set before this, so events sent during initialisation already find the
    // dropdown.
    lv_obj_class_init_obj(dd->list);
    lv_dropdown_set_options_static(obj, s_default_options);
}

static void dd_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* dd = (lv_dropdown_t*)obj;
    if (dd->list) {
        ((lv_dropdown_list_t*)dd->list)->dropdown = nullptr;
        lv_obj_t* list = dd->list;
        dd->list = nullptr;
        // When the whole screen is deleted the list may already be on its way out, and must not be
        // deleted twice.
        if (!list->being_deleted)
            lv_obj_del(list);
    }
    // Last, because the list's label shows this string until it is deleted.
    free_options(dd);
}

// Half the width of the arrow drawn in a content area of height h.
static lv_coord_t arrow_half_width(lv_coord_t h)
{
    return (lv_coord_t)LV_MAX(3, h / 4);
}

static void draw_arrow(lv_draw_ctx_t* ctx, const lv_area_t* a, lv_color_t color, bool up)
{
    lv_coord_t h = lv_area_get_height(a);
    lv_coord_t s = arrow_half_width(h);
    // The arrow sits against the right edge, s to each side of cx. For a height of 40, s is 10,
    // and the tip lies 5 below the middle, or 5 above it when up; y grows downwards.
    lv_coord_t cx = (lv_coord_t)(a->x2 - s), cy = (lv_coord_t)(a->y1 + h / 2);
    lv_draw_line_dsc_t d;
    lv_draw_line_dsc_init(&d);
    d.color = color;
    d.width = 2;
    d.round_start = d.round_end = 1;
    lv_point_t p1 = {(lv_coord_t)(cx - s), (lv_coord_t)(cy + (up ? s / 2 : -s / 2))};
    lv_point_t p2 = {cx, (lv_coord_t)(cy + (up ? -s / 2 : s / 2))};
    lv_point_t p3 = {(lv_coord_t)(cx + s), p1.y};
    lv_draw_line(ctx, &d, &p1, &p2);
    lv_draw_line(ctx, &d, &p2, &p3);
}

static void draw_main(lv_dropdown_t* dd, lv_event_t* e)
{
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(dd, LV_PART_MAIN, &d);
    lv_area_t c;
    lv_obj_get_content_coords(dd, &c);
    if (dd->symbol) {
        const char* sym = (const char*)dd->symbol;
        if (strcmp(sym, LV_SYMBOL_DOWN) == 0 || strcmp(sym, LV_SYMBOL_UP) == 0) {
            draw_arrow(ctx, &c, d.color, strcmp(sym, LV_SYMBOL_UP) == 0);
            // Takes the arrow's full width and a gap of 4 off the text area: 24 for a height of
            // 40.
            c.x2 = (lv_coord_t)(c.x2 - arrow_half_width(lv_area_get_height(&c)) * 2 - 4);
        }
    }
    // An option is a span inside the options string without its own terminator, so it is copied
    // out for the text functions.
    std::string txt;
    if (dd->text) {
        txt = dd->text;
    } else {
        size_t s, en;
        if (option_span(dd, dd->sel_opt_id, &s, &en))
            txt.assign(dd->options + s, en - s);
    }
    lv_point_t size;
    // Measured without a width limit, so the height is that of unwrapped text, used to centre it:
    // a text of 20 in an area of 40 starts 10 down.
    lv_txt_get_size(&size, txt.c_str(), d.font, d.letter_space, d.line_space, LV_COORD_MAX,
                    LV_TEXT_FLAG_NONE);
    lv_area_t t = c;
    t.y1 = (lv_coord_t)(c.y1 + (lv_area_get_height(&c) - size.y) / 2);
    t.y2 = (lv_coord_t)(t.y1 + size.y - 1);
    d.flag = LV_TEXT_FLAG_EXPAND;
    lv_draw_label(ctx, &d, &t, txt.c_str(), nullptr);
}

static void dd_event(const lv_obj_class_t*, lv_event_t* e)
{
    // The base handler runs first; any result but LV_RES_OK means the object may be gone, so it is
    // not touched.
    if (lv_obj_event_base(&lv_dropdown_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* dd = (lv_dropdown_t*)obj;
    switch (lv_event_get_code(e)) {
    case LV_EVENT_RELEASED: {
        lv_indev_t* indev = lv_indev_get_act();
        // A release that ends a scroll is not a click.
        if (lv_indev_get_scroll_obj(indev) != nullptr)
            break;
        if (lv_dropdown_is_open(obj)) {
            lv_dropdown_close(obj);
            if (dd->sel_opt_id_orig != dd->sel_opt_id) {
                // Updated before the event is sent, so a handler that causes another close does
                // not report the same change again.
                dd->sel_opt_id_orig = dd->sel_opt_id;
                uint32_t id = dd->sel_opt_id;  // the event's parameter
                lv_event_send(obj, LV_EVENT_VALUE_CHANGED, &id);
            }
        } else {
            lv_dropdown_open(obj);
        }
        break;
    }
    // Losing focus or leaving closes the list without sending a value change.
    case LV_EVENT_DEFOCUSED:
    case LV_EVENT_LEAVE: lv_dropdown_close(obj); break;
    case LV_EVENT_GET_SELF_SIZE: {
        lv_point_t* p = lv_event_get_self_size_info(e);
        const lv_font_t* f = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        p->y = LV_MAX(p->y, f->line_height);
        break;
    }
    case LV_EVENT_DRAW_MAIN: draw_main(dd, e); break;
    default: break;
    }
}

static void list_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    // Pressing the list must not take the focus from the dropdown: its LV_EVENT_DEFOCUSED would
    // close the list before the release could select anything.
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICK_FOCUSABLE);
    // A layout on the screen must not place the list, which lv_dropdown_open aligns to the
    // dropdown.
    lv_obj_add_flag(obj, LV_OBJ_FLAG_IGNORE_LAYOUT);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_HIDDEN);
    lv_label_create(obj);
}

static void list_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* l = (lv_dropdown_list_t*)obj;
    // The dropdown may live on without its list; lv_dropdown_open then does nothing.
    if (l->dropdown)
        ((lv_dropdown_t*)l->dropdown)->list = nullptr;
}

static uint16_t option_on_point(lv_dropdown_t* dd, lv_coord_t y)
{
    lv_obj_t* label = list_label(dd);
    if (!label || dd->option_cnt == 0)
        return 0;
    // The label moves as the list scrolls, so measuring from its top accounts for the scroll
    // position. At 20 per option, 45 below the top is option 2; above the first gives 0, below the
    // last gives the last.
    int32_t rel = y - label->coords.y1;
    int32_t id = rel < 0 ? 0 : rel / LV_MAX(1, option_height(label));
    return (uint16_t)LV_MIN(id, dd->option_cnt - 1);
}

// The option id drawn in the list's SELECTED part as in state (CHECKED for
// the selected option, PRESSED for the pressed one): its box, or its text.
static void draw_box(lv_dropdown_t* dd, lv_draw_ctx_t* ctx, uint16_t id, lv_state_t state, bool text)
{
    lv_obj_t* label = list_label(dd);
    if (!label || id >= dd->option_cnt)
        return;
    lv_obj_t* list = dd->list;
    lv_coord_t oh = option_height(label);
    // The box takes its height from the label's row but its width from the list, so the highlight
    // reaches from edge to edge.
    lv_area_t box = {list->coords.x1, (lv_coord_t)(label->coords.y1 + id * oh), list->coords.x2, 0};
    box.y2 = (lv_coord_t)(box.y1 + oh - 1);
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, &box, ctx->clip_area))
        return;
    // clip is a local variable, so the context must get its old area back before this function
    // returns, as must the list its state.
    const lv_area_t* ori = ctx->clip_area;
    ctx->clip_area = &clip;
    lv_state_t state_ori = list->state;
    list->state = state;  // read the part's styles in that state, without a refresh
    if (!text) {
        lv_draw_rect_dsc_t r;
        lv_draw_rect_dsc_init(&r);
        lv_obj_init_draw_rect_dsc(list, LV_PART_SELECTED, &r);
        lv_draw_rect(ctx, &r, &box);
    } else {
        lv_draw_label_dsc_t d;
        lv_draw_label_dsc_init(&d);
        lv_obj_init_draw_label_dsc(label, LV_PART_MAIN, &d);
        d.color = lv_obj_get_style_text_color(list, LV_PART_SELECTED);
        // The whole label is drawn again, but the clip leaves only this option's row visible, now
        // in the SELECTED part's colour.
        lv_area_t la = label->coords;
        lv_draw_label(ctx, &d, &la, lv_label_get_text(label), nullptr);
    }
    list->state = state_ori;
    ctx->clip_area = ori;
}

static void draw_boxes(lv_dropdown_t* dd, lv_draw_ctx_t* ctx, bool text)
{
    if (!dd->selected_highlight) {
        draw_box(dd, ctx, dd->pr_opt_id, LV_STATE_PRESSED, text);
    } else if (dd->pr_opt_id == dd->sel_opt_id) {
        draw_box(dd, ctx, dd->sel_opt_id, LV_STATE_CHECKED | LV_STATE_PRESSED, text);
    } else {
        draw_box(dd, ctx, dd->pr_opt_id, LV_STATE_PRESSED, text);
        draw_box(dd, ctx, dd->sel_opt_id, LV_STATE_CHECKED, text);
    }
}

static void list_event(const lv_obj_class_t*, lv_event_t* e)
{
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t* list = lv_event_get_current_target(e);
    auto* dd = (lv_dropdown_t*)((lv_dropdown_list_t*)list)->dropdown;
    if (code == LV_EVENT_RELEASED) {
        lv_indev_t* indev = lv_indev_get_act();
        // With a scroll in progress the release selects nothing and falls through to the code
        // below.
        if (dd && indev && lv_indev_get_scroll_obj(indev) == nullptr) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            dd->sel_opt_id = option_on_point(dd, p.y);
            dd->sel_opt_id_orig = dd->sel_opt_id;
            lv_obj_t* ddo = dd;
            // Closed before the event is sent, so handlers see the list hidden and the new
            // selection in place.
            lv_dropdown_close(ddo);
            lv_obj_invalidate(ddo);
            if (lv_obj_event_base(&lv_dropdownlist_class, e) != LV_RES_OK)
                return;
            // The event carries a pointer to this local, so handlers may read it only while the
            // event is being sent.
            uint32_t id = dd->sel_opt_id;  // the event's parameter
            lv_event_send(ddo, LV_EVENT_VALUE_CHANGED, &id);
            return;
        }
    }
    if (lv_obj_event_base(&lv_dropdownlist_class, e) != LV_RES_OK)
        return;
    // The dropdown clears this pointer when it is destroyed before its list.
    if (!dd)
        return;
    if (code == LV_EVENT_PRESSED) {
        lv_indev_t* indev = lv_indev_get_act();
        if (indev) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            dd->pr_opt_id = option_on_point(dd, p.y);
            lv_obj_invalidate(list);
        }
    } else if (code == LV_EVENT_SCROLL_BEGIN || code == LV_EVENT_PRESS_LOST) {
        // The finger is scrolling or has slid off, so no option counts as pressed any more.
        dd->pr_opt_id = LV_DROPDOWN_POS_LAST;
        lv_obj_invalidate(list);
    } else if (code == LV_EVENT_RELEASED) {
        dd->pr_opt_id = LV_DROPDOWN_POS_LAST;
    } else if (code == LV_EVENT_DRAW_MAIN) {
        // Drawn before the children, so the box lies under the label's text; LV_EVENT_DRAW_POST
        // comes after them, so the recoloured text lies over it.
        draw_boxes(dd, lv_event_get_draw_ctx(e), false);
    } else if (code == LV_EVENT_DRAW_POST) {
        draw_boxes(dd, lv_event_get_draw_ctx(e), true);
    }
}
