// Roller widget.
//
// Threads: the toolkit's thread only.
#include "lv_roller.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "../core/lv_indev.h"
#include "../core/lv_obj_draw.h"
#include "../misc/lv_anim.h"

// Shows a column of options that rolls under the finger, with the selected one resting in the
// middle band. sel_opt_id names that option and ofs shifts the drawn lines in pixels; when the
// selection changes, ofs is adjusted so that the lines start where they already stood. A press
// stops a running roll, dragging moves ofs, and the release goes to settle or tap, which leave the
// animation back to 0 to select.
static void roller_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void roller_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void roller_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* roller_alloc()
{
    return new lv_roller_t;
}

const lv_obj_class_t lv_roller_class = {
    &lv_obj_class,
    roller_constructor,
    roller_destructor,
    nullptr,
    roller_event,
    LV_SIZE_CONTENT,
    LV_DPI_DEF,
    0,
    0,
    sizeof(lv_roller_t),
    roller_alloc,
};

// A drag shorter than this is a tap.
static const int32_t k_drag_limit = 10;

lv_obj_t* lv_roller_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_roller_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void roller_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    // The roller moves its lines itself through ofs, so the toolkit's scrolling is switched off
    // and a drag is not passed on to a scrolling parent.
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN);
    lv_roller_set_options(obj, "Option 1\nOption 2\nOption 3\nOption 4\nOption 5", LV_ROLLER_MODE_NORMAL);
}

static void anim_ofs(void* var, int32_t v);

static void roller_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* r = (lv_roller_t*)obj;
    // The animation holds this object as its variable, so it must end before the object is freed.
    lv_anim_del(obj, anim_ofs);
    free(r->options);
    r->options = nullptr;
}

static lv_coord_t line_pitch(const lv_obj_t* obj)
{
    const lv_font_t* f = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    // At least 1 even with a strongly negative line space, because callers divide by the pitch.
    return (lv_coord_t)LV_MAX(1, f->line_height + lv_obj_get_style_text_line_space(obj, LV_PART_MAIN));
}

// The text of option id, or "" when there is none.
static std::string option_text(const lv_roller_t* r, uint16_t id)
{
    if (!r->options || id >= r->option_cnt)
        return std::string();
    const char* p = r->options;
    // Skips id newlines: in "A\nB\nC", id 2 lands on C. No index is kept, so the cost grows with
    // id.
    for (uint16_t k = 0; k < id; k++) {
        p = strchr(p, '\n');
        if (!p)
            return std::string();
        p++;
    }
    const char* end = strchr(p, '\n');
    return end ? std::string(p, (size_t)(end - p)) : std::string(p);
}

// The option k lines below id: wrapped round in the infinite mode, -1 past
// an end in the normal mode.
static int32_t option_at(const lv_roller_t* r, int32_t id, int32_t k)
{
    const int32_t n = r->option_cnt;
    if (n == 0)
        return -1;
    // In C++ -1 % 5 is -1, so the infinite mode adds n and takes the remainder again: one line
    // above option 0 of 5 is (-1 + 5) % 5 = 4.
    int32_t i = id + k;
    if (r->mode == LV_ROLLER_MODE_INFINITE)
        return ((i % n) + n) % n;
    return i >= 0 && i < n ? i : -1;
}

void lv_roller_set_options(lv_obj_t* obj, const char* options, lv_roller_mode_t mode)
{
    auto* r = (lv_roller_t*)obj;
    // Copied before the old text is freed: options may point at the roller's own text, and a
    // failed copy leaves the roller as it was.
    char* copy = strdup(options ? options : "");
    if (!copy)
        return;
    free(r->options);
    r->options = copy;
    r->mode = mode;
    // Newlines plus one: "A\nB" has 2 options, "A\nB\n" has 3 with an empty last one, and an empty
    // text has none.
    r->option_cnt = copy[0] ? 1 : 0;
    for (const char* p = copy; *p; p++)
        if (*p == '\n')
            r->option_cnt++;
    r->sel_opt_id = 0;
    r->ofs = 0;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

static void anim_ofs(void* var, int32_t v)
{
    auto* r = (lv_roller_t*)var;
    r->ofs = v;
    lv_obj_invalidate(r);
}

// Selects id; the lines stand where they stood and roll into place when
// animated.
static void select(lv_roller_t* r, uint16_t id, lv_anim_enable_t anim)
{
    const int32_t n = r->option_cnt;
    // The infinite mode takes the shorter way round: from 0 to 4 of 5 options, 4 exceeds 5 / 2 = 2
    // and becomes -1, a roll of one line instead of four.
    int32_t steps = (int32_t)id - r->sel_opt_id;
    if (r->mode == LV_ROLLER_MODE_INFINITE && n > 0) {
        if (steps > n / 2)
            steps -= n;
        else if (steps < -n / 2)
            steps += n;
    }
    // Stopped before ofs is read, so the new roll starts where the old one had got to and no later
    // step overwrites the value set below.
    lv_anim_del(r, anim_ofs);
    r->sel_opt_id = id;
    const uint32_t time = lv_obj_get_style_anim_time(r, LV_PART_MAIN);
    // Puts the new option where it is drawn now: from option 1 to 3 at a pitch of 20 and ofs 0,
    // from is 40, and the lines then rise to 0.
    const int32_t from = r->ofs + steps * line_pitch(r);
    if (anim == LV_ANIM_OFF || time == 0 || from == 0) {
        r->ofs = 0;
        lv_obj_invalidate(r);
        return;
    }
    // Set at once, since sel_opt_id has already changed and a draw before the first animation step
    // would show a jump.
    r->ofs = from;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, r);
    lv_anim_set_exec_cb(&a, anim_ofs);
    lv_anim_set_values(&a, from, 0);
    lv_anim_set_time(&a, time);
    lv_anim_set_path_cb(&a, lv_anim_path_ease_out);
    lv_anim_start(&a);
    lv_obj_invalidate(r);
}

void lv_roller_set_selected(lv_obj_t* obj, uint16_t sel_opt, lv_anim_enable_t anim)
{
    auto* r = (lv_roller_t*)obj;
    if (r->option_cnt == 0)
        return;
    select(r, sel_opt < r->option_cnt ? sel_opt : (uint16_t)(r->option_cnt - 1), anim);
}

void lv_roller_set_visible_row_count(lv_obj_t* obj, uint8_t row_cnt)
{
    // Works from the styles of the moment, so a later font or padding change needs another call.
    // Three rows at a pitch of 20, with padding 5 above and below and a border of 1, give 60 + 12
    // = 72.
    lv_coord_t pad = (lv_coord_t)(lv_obj_get_style_pad_top(obj, LV_PART_MAIN) +
                                  lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) +
                                  2 * lv_obj_get_style_border_width(obj, LV_PART_MAIN));
    lv_obj_set_height(obj, (lv_coord_t)(line_pitch(obj) * row_cnt + pad));
}

uint16_t lv_roller_get_selected(const lv_obj_t* obj)
{
    return ((const lv_roller_t*)obj)->sel_opt_id;
}

void lv_roller_get_selected_str(const lv_obj_t* obj, char* buf, uint32_t buf_size)
{
    if (buf_size == 0)
        return;
    auto* r = (const lv_roller_t*)obj;
    const std::string s = option_text(r, r->sel_opt_id);
    // Leaves a byte for the terminator: "Option 1" in a buffer of 4 becomes "Opt".
    const size_t n = LV_MIN(s.size(), (size_t)buf_size - 1);
    memcpy(buf, s.data(), n);
    buf[n] = '\0';
}

const char* lv_roller_get_options(const lv_obj_t* obj)
{
    auto* r = (const lv_roller_t*)obj;
    return r->options ? r->options : "";
}

uint16_t lv_roller_get_option_cnt(const lv_obj_t* obj)
{
    return ((const lv_roller_t*)obj)->option_cnt;
}

// ---- drawing ----------------------------------------------------------------------------------

// The middle band of the content area, one line high.
static lv_area_t band_of(lv_roller_t* r)
{
    lv_area_t c;
    lv_obj_get_content_coords(r, &c);
    const lv_coord_t pitch = line_pitch(r);
    lv_area_t b = c;
    // Coordinates are inclusive: a content area from 0 to 99 and a pitch of 20 give a band from 40
    // to 59.
    b.y1 = (lv_coord_t)(c.y1 + (lv_area_get_height(&c) - pitch) / 2);
    b.y2 = (lv_coord_t)(b.y1 + pitch - 1);
    return b;
}

// Every line that reaches the clip, in the look of part.
static void draw_lines(lv_roller_t* r, lv_draw_ctx_t* ctx, lv_part_t part)
{
    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(r, LV_PART_MAIN, &d);
    if (part == LV_PART_SELECTED) {
        d.font = lv_obj_get_style_text_font(r, LV_PART_SELECTED);
        d.color = lv_obj_get_style_text_color(r, LV_PART_SELECTED);
    }
    d.align = LV_TEXT_ALIGN_CENTER;
    lv_area_t c;
    lv_obj_get_content_coords(r, &c);
    const lv_area_t band = band_of(r);
    const lv_coord_t pitch = line_pitch(r);
    // lines above and below the band that may show, moved by the offset
    const int32_t reach = lv_area_get_height(&c) / pitch / 2 + 2 + LV_ABS(r->ofs) / pitch;
    // With a height of 100, a pitch of 20 and ofs 45, reach is 2 + 2 + 2 = 6. In the infinite mode
    // a short list repeats to fill these lines.
    for (int32_t k = -reach; k <= reach; k++) {
        const int32_t id = option_at(r, r->sel_opt_id, k);
        if (id < 0)
            continue;
        lv_area_t line = {c.x1, (lv_coord_t)(band.y1 + k * pitch + r->ofs), c.x2, 0};
        line.y2 = (lv_coord_t)(line.y1 + pitch - 1);
        lv_area_t clip;
        if (!_lv_area_intersect(&clip, &line, ctx->clip_area))
            continue;
        const std::string txt = option_text(r, (uint16_t)id);
        lv_point_t size;
        lv_txt_get_size(&size, txt.c_str(), d.font, d.letter_space, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
        lv_area_t t = line;
        // Centres the text in its line: 14 pixels in a pitch of 20 start 3 pixels down.
        t.y1 = (lv_coord_t)(line.y1 + (pitch - size.y) / 2);
        t.y2 = (lv_coord_t)(t.y1 + size.y - 1);
        lv_draw_label(ctx, &d, &t, txt.c_str(), nullptr);
    }
}

static void draw_main(lv_roller_t* r, lv_event_t* e)
{
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    const lv_area_t band = band_of(r);
    lv_area_t sel = {r->coords.x1, band.y1, r->coords.x2, band.y2};
    lv_draw_rect_dsc_t rd;
    lv_draw_rect_dsc_init(&rd);
    lv_obj_init_draw_rect_dsc(r, LV_PART_SELECTED, &rd);
    lv_draw_rect(ctx, &rd, &sel);
    // the lines outside the band, then the band's lines in its own look
    const lv_area_t* ori = ctx->clip_area;
    lv_area_t c;
    lv_obj_get_content_coords(r, &c);
    lv_area_t parts[2] = {{c.x1, c.y1, c.x2, (lv_coord_t)(band.y1 - 1)},
                          {c.x1, (lv_coord_t)(band.y2 + 1), c.x2, c.y2}};
    // A line half inside the band is drawn in both looks, each clip letting through its own part,
    // so the look changes exactly at the band's edge.
    for (lv_area_t& p : parts) {
        lv_area_t clip;
        if (!_lv_area_intersect(&clip, &p, ori))
            continue;
        ctx->clip_area = &clip;
        draw_lines(r, ctx, LV_PART_MAIN);
    }
    lv_area_t clip;
    if (_lv_area_intersect(&clip, &sel, ori)) {
        ctx->clip_area = &clip;
        draw_lines(r, ctx, LV_PART_SELECTED);
    }
    // The clip areas set above are locals, so the caller's must be back before this returns.
    ctx->clip_area = ori;
}

// ---- input ------------------------------------------------------------------------------------

// The roll stands: the line nearest the band is selected, the offset gone.
static void settle(lv_roller_t* r)
{
    if (r->option_cnt == 0)
        return;
    const lv_coord_t pitch = line_pitch(r);
    // Rounds to the nearest line: at a pitch of 20, ofs 25 gives 35 / 20 = 1 and ofs -25 gives -1.
    // Lines moved down bring an earlier option into the band, hence the subtraction.
    const int32_t steps = (r->ofs >= 0 ? r->ofs + pitch / 2 : r->ofs - pitch / 2) / pitch;
    int32_t raw = r->sel_opt_id - steps;
    if (r->mode != LV_ROLLER_MODE_INFINITE)
        raw = LV_CLAMP(0, raw, (int32_t)r->option_cnt - 1);
    const uint16_t before = r->sel_opt_id;
    // the lines stand where the finger left them and roll into place
    r->ofs -= (r->sel_opt_id - raw) * pitch;
    // Written before select, which then counts 0 steps and only rolls out the remaining offset;
    // the 25 above is down to 5 by now.
    r->sel_opt_id = (uint16_t)option_at(r, raw, 0);
    select(r, r->sel_opt_id, LV_ANIM_ON);
    // A full turn back to the same option sends nothing. The event goes out as the closing roll
    // begins, and its parameter is valid only during the call.
    if (r->sel_opt_id != before) {
        uint32_t v = r->sel_opt_id;
        lv_event_send(r, LV_EVENT_VALUE_CHANGED, &v);
    }
}

// A tap: the tapped line rolls into the band.
static void tap(lv_roller_t* r, lv_coord_t y)
{
    if (r->option_cnt == 0)
        return;
    const lv_area_t band = band_of(r);
    const lv_coord_t pitch = line_pitch(r);
    const int32_t rel = y - band.y1;
    // Rounds down for lines above the band too: at a pitch of 20, rel -1 and -20 both give -1, and
    // -21 gives -2. Plain division would turn -1 into 0, the band itself.
    const int32_t k = rel >= 0 ? rel / pitch : (rel - pitch + 1) / pitch;
    const int32_t id = option_at(r, r->sel_opt_id, k);
    if (id < 0 || id == r->sel_opt_id)
        return;
    select(r, (uint16_t)id, LV_ANIM_ON);
    uint32_t v = r->sel_opt_id;
    lv_event_send(r, LV_EVENT_VALUE_CHANGED, &v);
}

static void roller_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_roller_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    if (lv_event_get_target(e) != obj)
        return;
    auto* r = (lv_roller_t*)obj;
    lv_indev_t* indev = lv_indev_get_act();
    switch (lv_event_get_code(e)) {
    case LV_EVENT_PRESSED:
        // Catches a moving roll: ofs keeps the value it had reached and the drag adds to it.
        lv_anim_del(r, anim_ofs);
        r->drag = 0;
        r->moved = 0;
        break;
    case LV_EVENT_PRESSING: {
        if (!indev)
            break;
        lv_point_t v;
        lv_indev_get_vect(indev, &v);
        // Signed travel, so up and down cancel out. With steps of 4, the third makes 12 and passes
        // the limit; ofs takes all 12 so the lines catch up with the finger, and later moves add
        // v.y alone.
        r->drag += v.y;
        if (!r->moved && LV_ABS(r->drag) >= k_drag_limit) {
            r->moved = 1;
            r->ofs += r->drag;
        } else if (r->moved) {
            r->ofs += v.y;
        }
        if (r->moved)
            lv_obj_invalidate(r);
        break;
    }
    case LV_EVENT_RELEASED:
    case LV_EVENT_PRESS_LOST:
        // A dragged roll settles even when the press is lost, but only a real release counts as a
        // tap.
        if (r->moved) {
            settle(r);
        } else if (lv_event_get_code(e) == LV_EVENT_RELEASED && indev) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            tap(r, p.y);
        }
        r->moved = 0;
        r->drag = 0;
        break;
    case LV_EVENT_GET_SELF_SIZE: {
        lv_point_t* p = lv_event_get_self_size_info(e);
        const lv_font_t* f = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        // Answers the width only, that of the widest option; the height is left as it came.
        for (uint16_t i = 0; i < r->option_cnt; i++) {
            lv_point_t s;
            lv_txt_get_size(&s, option_text(r, i).c_str(), f, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
            p->x = LV_MAX(p->x, s.x);
        }
        break;
    }
    case LV_EVENT_DRAW_MAIN:
        // over the main part's background, drawn by the base
        draw_main(r, e);
        break;
    default: break;
    }
}
