// Label widget.
//
// Threads: the toolkit's thread only.
#include "lv_label.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../core/lv_disp.h"
#include "../core/lv_obj_draw.h"
#include "../misc/lv_anim.h"
#include "../misc/lv_txt_shaped.h"

// Holds a text, measures it for the object's size and draws it wrapped, cut off with dots or
// scrolling. Changes to the text, long mode or recolouring end in text_changed, which refreshes
// the size and restarts the scroll animation. That animation moves offset.x, which draw_text reads
// on each redraw. The text is either an owned heap copy or the caller's memory, with static_txt
// telling which, so the flag and the pointer must change together.
static void label_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void label_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void label_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* label_alloc()
{
    return new lv_label_t;
}

const lv_obj_class_t lv_label_class = {
    &lv_obj_class,
    label_constructor,
    label_destructor,
    nullptr,
    label_event,
    LV_SIZE_CONTENT,
    LV_SIZE_CONTENT,
    0,
    0,
    sizeof(lv_label_t),
    label_alloc,
};

lv_obj_t* lv_label_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_label_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

// static_txt must still describe the old text when this runs. Afterwards text is null, which the
// drawing and measuring code accepts.
static void free_text(lv_label_t* l)
{
    if (!l->static_txt)
        free(l->text);
    l->text = nullptr;
}

// Animation callback; together with the object it is also the key by which refr_scroll deletes a
// running animation.
static void set_ofs_x(void* obj, int32_t v)
{
    ((lv_label_t*)obj)->offset.x = (lv_coord_t)v;
    lv_obj_invalidate((lv_obj_t*)obj);
}

static lv_coord_t circular_gap(const lv_obj_t* obj)
{
    const lv_font_t* f = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    return (lv_coord_t)(lv_font_get_glyph_width(f, ' ', ' ') * LV_LABEL_WAIT_CHAR_COUNT);
}

// Measures with no width limit, so lines break at newlines but do not wrap. The scroll distance
// depends on this full width.
static lv_coord_t text_width(const lv_label_t* l)
{
    const lv_font_t* f = lv_obj_get_style_text_font(l, LV_PART_MAIN);
    lv_point_t size;
    lv_txt_get_size(&size, l->text ? l->text : "", f, lv_obj_get_style_text_letter_space(l, LV_PART_MAIN),
                    lv_obj_get_style_text_line_space(l, LV_PART_MAIN), LV_COORD_MAX,
                    l->recolor ? LV_TEXT_FLAG_RECOLOR : LV_TEXT_FLAG_NONE);
    return size.x;
}

// (Re)starts the scroll animation of the SCROLL modes when the text is wider.
static void refr_scroll(lv_obj_t* obj)
{
    auto* l = (lv_label_t*)obj;
    // The old animation was built for the old text and width, so it is removed and the offset
    // reset even when no new one follows.
    lv_anim_del(obj, set_ofs_x);
    l->offset = {0, 0};
    bool scroll = l->long_mode == LV_LABEL_LONG_SCROLL || l->long_mode == LV_LABEL_LONG_SCROLL_CIRCULAR;
    if (!scroll || l->w_set == LV_SIZE_CONTENT)
        return;  // measured only where it may scroll
    lv_coord_t box = lv_obj_get_content_width(obj);
    lv_coord_t tw = text_width(l);
    if (tw <= box)
        return;
    uint32_t speed = lv_obj_get_style_anim_speed(obj, LV_PART_MAIN);
    if (speed == 0)
        speed = (uint32_t)lv_dpx(40);
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    lv_anim_set_exec_cb(&a, set_ofs_x);
    lv_anim_set_repeat_count(&a, LV_ANIM_REPEAT_INFINITE);
    if (l->long_mode == LV_LABEL_LONG_SCROLL) {
        // Moves until the end of the text reaches the right edge, then plays back. A box of 100
        // and a text of 160 run from 0 to -60.
        lv_anim_set_values(&a, 0, box - tw);
        lv_anim_set_playback_delay(&a, LV_LABEL_SCROLL_DELAY);
        lv_anim_set_repeat_delay(&a, LV_LABEL_SCROLL_DELAY);
        // The duration is computed from the start and end values, so they must be set first; the
        // playback time below in turn reads a.time.
        lv_anim_set_time(&a, lv_anim_speed_to_time(speed, a.start_value, a.end_value));
        lv_anim_set_playback_time(&a, (uint32_t)a.time);
    } else {
        // Ends where the second copy in draw_text has reached offset 0, so the jump back to the
        // start is not visible. With a text of 160 and a gap of 12, at -172 the second copy sits
        // at -172 + 160 + 12 = 0.
        lv_anim_set_values(&a, 0, -(tw + circular_gap(obj)));
        lv_anim_set_time(&a, lv_anim_speed_to_time(speed, a.start_value, a.end_value));
    }
    lv_anim_start(&a);
}

static void text_changed(lv_obj_t* obj)
{
    lv_obj_invalidate(obj);
    lv_obj_refresh_self_size(obj);
    refr_scroll(obj);
    lv_obj_invalidate(obj);
}

// Null means refresh: an owned text, perhaps edited in place by the caller, is kept and measured
// again, while a static text is turned into an owned copy.
void lv_label_set_text(lv_obj_t* obj, const char* text)
{
    auto* l = (lv_label_t*)obj;
    if (text == nullptr)
        text = l->text ? l->text : "";
    if (text != l->text || l->static_txt) {
        // Copied before the old text is freed, because the argument may point into it. On failure
        // the label keeps its old text.
        char* copy = strdup(text);
        if (!copy)
            return;
        free_text(l);
        l->text = copy;
        l->static_txt = 0;
    }
    text_changed(obj);
}

void lv_label_set_text_fmt(lv_obj_t* obj, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char* s = nullptr;
    int n = vasprintf(&s, fmt, ap);
    va_end(ap);
    // After a failure the contents of s are undefined, so it must not be freed.
    if (n < 0)
        return;
    lv_label_set_text(obj, s);
    free(s);
}

// The caller must keep the string alive and unchanged in place while it is shown, or call again
// after editing it. Null leaves the label without text.
void lv_label_set_text_static(lv_obj_t* obj, const char* text)
{
    auto* l = (lv_label_t*)obj;
    free_text(l);
    if (text) {
        l->text = (char*)text;
        l->static_txt = 1;
    }
    text_changed(obj);
}

void lv_label_set_long_mode(lv_obj_t* obj, lv_label_long_mode_t long_mode)
{
    ((lv_label_t*)obj)->long_mode = long_mode;
    text_changed(obj);
}

void lv_label_set_recolor(lv_obj_t* obj, bool en)
{
    ((lv_label_t*)obj)->recolor = en ? 1 : 0;
    text_changed(obj);
}

char* lv_label_get_text(const lv_obj_t* obj)
{
    return ((const lv_label_t*)obj)->text;
}
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t* obj)
{
    return ((const lv_label_t*)obj)->long_mode;
}
bool lv_label_get_recolor(const lv_obj_t* obj)
{
    return ((const lv_label_t*)obj)->recolor;
}

static void label_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* l = (lv_label_t*)obj;
    // A heap copy is needed because free_text hands an owned text to free.
    l->text = strdup("Text");
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
}

static void label_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    free_text((lv_label_t*)obj);
}

// EXPAND turns wrapping off, for scrolling modes and for labels as wide as their content.
// Measuring and drawing share these flags so that their line breaks match.
static lv_text_flag_t text_flag(const lv_label_t* l)
{
    lv_text_flag_t f = l->recolor ? LV_TEXT_FLAG_RECOLOR : LV_TEXT_FLAG_NONE;
    if (l->long_mode == LV_LABEL_LONG_SCROLL || l->long_mode == LV_LABEL_LONG_SCROLL_CIRCULAR ||
        l->w_set == LV_SIZE_CONTENT)
        f |= LV_TEXT_FLAG_EXPAND;
    return f;
}

// The text with its end replaced by dots when it does not fit the height.
static std::string dotted(const lv_label_t* l, const lv_draw_label_dsc_t* d, const lv_area_t* area)
{
    const char* t = l->text;
    lv_coord_t w = lv_area_get_width(area), h = lv_area_get_height(area);
    lv_text_flag_t f = text_flag(l);
    lv_point_t size;
    lv_txt_get_size(&size, t, d->font, d->letter_space, d->line_space, w, f);
    if (size.y <= h)
        return t;
    int32_t line_h = d->font->line_height + d->line_space;
    // The last line needs no spacing after it, hence the added line_space. With font height 16,
    // spacing 4 and h 40, this is 44 / 20 = 2 lines. At least one line is kept, however low the
    // box.
    int32_t lines = LV_MAX(1, (h + d->line_space) / LV_MAX(1, line_h));
    uint32_t start = 0;
    // Skips the full lines so that start is the byte where the last visible line begins.
    for (int32_t i = 0; i < lines - 1 && t[start]; i++)
        start += _lv_txt_get_next_line(&t[start], d->font, d->letter_space, w, nullptr, f);
    lv_coord_t dot_w = lv_txt_get_width("...", 3, d->font, d->letter_space, f);
    uint32_t line_len = 0;
    while (t[start + line_len] && t[start + line_len] != '\n')
        line_len++;
    // right-to-left text counts its letters as shaped
    std::vector<int32_t> adv;
    if (_lv_bidi_has_rtl(&t[start], line_len))
        _lv_txt_shaped_advances(&t[start], line_len, d->font, f, &adv);
    uint32_t end = start, i = start;
    int32_t acc = 0;
    // Adds whole letters while the dots still fit, so a multi-byte letter is not split. With w 50,
    // dots 12 wide and letters 10 each, three fit (30 + 12) and the fourth would not (40 + 12).
    // The advances are indexed by byte offset from start.
    while (t[i] && t[i] != '\n') {
        uint32_t j = i;
        uint32_t letter = _lv_txt_encoded_next(t, &j);
        acc += (adv.empty() ? lv_font_get_glyph_width(d->font, letter, 0) : adv[i - start]) + d->letter_space;
        if (acc + dot_w > w)
            break;
        end = j;
        i = j;
    }
    return std::string(t, end) + "...";
}

static void draw_text(lv_obj_t* obj, lv_event_t* e)
{
    auto* l = (lv_label_t*)obj;
    if (!l->text)
        return;
    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);
    d.flag = text_flag(l);
    lv_area_t txt_coords;
    lv_obj_get_content_coords(obj, &txt_coords);
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, &obj->coords, ctx->clip_area))
        return;
    const lv_area_t* ori = ctx->clip_area;
    ctx->clip_area = &clip;
    if (l->long_mode == LV_LABEL_LONG_DOT) {
        std::string s = dotted(l, &d, &txt_coords);
        lv_draw_label(ctx, &d, &txt_coords, s.c_str(), nullptr);
    } else {
        d.ofs_x = l->offset.x;
        lv_draw_label(ctx, &d, &txt_coords, l->text, nullptr);
        // The second copy follows the first after the gap. At offset 0 it is not needed, as a
        // scrolling text is wider than the box.
        if (l->long_mode == LV_LABEL_LONG_SCROLL_CIRCULAR && l->offset.x < 0) {
            d.ofs_x = (lv_coord_t)(l->offset.x + text_width(l) + circular_gap(obj));
            lv_draw_label(ctx, &d, &txt_coords, l->text, nullptr);
        }
    }
    ctx->clip_area = ori;
}

static void label_event(const lv_obj_class_t* class_p, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_label_class, e) != LV_RES_OK)
        return;
    (void)class_p;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* l = (lv_label_t*)obj;
    lv_event_code_t code = lv_event_get_code(e);
    if (code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t* p = lv_event_get_self_size_info(e);
        const lv_font_t* font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        lv_coord_t ls = lv_obj_get_style_text_letter_space(obj, LV_PART_MAIN);
        lv_coord_t lns = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
        // Wrapped text is measured at the present content width, so its height follows from the
        // width.
        lv_coord_t max_w =
            (text_flag(l) & LV_TEXT_FLAG_EXPAND) ? LV_COORD_MAX : lv_obj_get_content_width(obj);
        lv_point_t size;
        lv_txt_get_size(&size, l->text ? l->text : "", font, ls, lns, max_w, text_flag(l));
        p->x = LV_MAX(p->x, size.x);
        p->y = LV_MAX(p->y, size.y);
    } else if (code == LV_EVENT_DRAW_MAIN) {
        draw_text(obj, e);
    } else if (code == LV_EVENT_STYLE_CHANGED) {
        lv_obj_invalidate(obj);
    } else if (code == LV_EVENT_SIZE_CHANGED) {
        // A new width changes whether the text overflows and how far it must travel, so scrolling
        // starts over.
        refr_scroll(obj);
    }
}
