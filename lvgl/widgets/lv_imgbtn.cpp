// Image button widget.
//
// Threads: the toolkit's thread only.
#include "lv_imgbtn.h"

#include "../core/lv_obj_draw.h"
#include "../draw/lv_draw.h"
#include "../draw/lv_img_decoder.h"

// Draws a button from up to three pictures per state: left and right at the edges, the middle one
// repeated between them. The object's state flags are the single record of the current state;
// get_state turns them into an index and suggest_state replaces it when that state has no middle
// picture. Drawing and size reporting both go through this pair, so they agree on which pictures
// are in use. Sources are stored as bare pointers and not freed here, so the caller must keep them
// valid.
static void imgbtn_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

static void imgbtn_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* imgbtn_alloc()
{
    return new lv_imgbtn_t;
}

const lv_obj_class_t lv_imgbtn_class = {
    &lv_obj_class,   imgbtn_constructor, nullptr, nullptr, imgbtn_event,
    LV_SIZE_CONTENT, LV_SIZE_CONTENT,    0,       0,       sizeof(lv_imgbtn_t),
    imgbtn_alloc,
};

lv_obj_t* lv_imgbtn_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_imgbtn_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

// Replaces all three pictures of one state, so passing null removes that part. A state outside the
// enum is ignored.
void lv_imgbtn_set_src(lv_obj_t* obj, lv_imgbtn_state_t state, const void* src_left, const void* src_mid,
                       const void* src_right)
{
    if (state >= _LV_IMGBTN_STATE_NUM)
        return;
    auto* b = (lv_imgbtn_t*)obj;
    b->img_src_left[state] = src_left;
    b->img_src_mid[state] = src_mid;
    b->img_src_right[state] = src_right;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

// Translates the enum into state flags; CHECKED_PRESSED, for example, sets both CHECKED and
// PRESSED. The three flags are cleared first so that none is left from the previous state, while
// other flags keep their value.
void lv_imgbtn_set_state(lv_obj_t* obj, lv_imgbtn_state_t state)
{
    lv_state_t s = LV_STATE_DEFAULT;
    if (state == LV_IMGBTN_STATE_PRESSED || state == LV_IMGBTN_STATE_CHECKED_PRESSED)
        s |= LV_STATE_PRESSED;
    if (state == LV_IMGBTN_STATE_DISABLED || state == LV_IMGBTN_STATE_CHECKED_DISABLED)
        s |= LV_STATE_DISABLED;
    if (state == LV_IMGBTN_STATE_CHECKED_DISABLED || state == LV_IMGBTN_STATE_CHECKED_PRESSED ||
        state == LV_IMGBTN_STATE_CHECKED_RELEASED)
        s |= LV_STATE_CHECKED;
    lv_obj_clear_state(obj, LV_STATE_CHECKED | LV_STATE_PRESSED | LV_STATE_DISABLED);
    lv_obj_add_state(obj, s);
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

// The state indexes the array directly, so it must be below _LV_IMGBTN_STATE_NUM.
const void* lv_imgbtn_get_src_left(lv_obj_t* obj, lv_imgbtn_state_t state)
{
    return ((lv_imgbtn_t*)obj)->img_src_left[state];
}
const void* lv_imgbtn_get_src_middle(lv_obj_t* obj, lv_imgbtn_state_t state)
{
    return ((lv_imgbtn_t*)obj)->img_src_mid[state];
}
const void* lv_imgbtn_get_src_right(lv_obj_t* obj, lv_imgbtn_state_t state)
{
    return ((lv_imgbtn_t*)obj)->img_src_right[state];
}

// The inverse of lv_imgbtn_set_state for any mix of flags. Disabled outranks pressed: an object
// that is disabled, checked and pressed counts as CHECKED_DISABLED.
static lv_imgbtn_state_t get_state(const lv_obj_t* obj)
{
    lv_state_t s = obj->state;
    if (s & LV_STATE_DISABLED)
        return (s & LV_STATE_CHECKED) ? LV_IMGBTN_STATE_CHECKED_DISABLED : LV_IMGBTN_STATE_DISABLED;
    if (s & LV_STATE_CHECKED)
        return (s & LV_STATE_PRESSED) ? LV_IMGBTN_STATE_CHECKED_PRESSED : LV_IMGBTN_STATE_CHECKED_RELEASED;
    return (s & LV_STATE_PRESSED) ? LV_IMGBTN_STATE_PRESSED : LV_IMGBTN_STATE_RELEASED;
}

// A state without a middle picture falls back to a related one.
static lv_imgbtn_state_t suggest_state(const lv_imgbtn_t* b, lv_imgbtn_state_t st)
{
    // The middle picture alone decides; a state with just left or right pictures still falls back,
    // and then all three parts come from the replacement state.
    if (b->img_src_mid[st])
        return st;
    switch (st) {
    case LV_IMGBTN_STATE_PRESSED:
    case LV_IMGBTN_STATE_CHECKED_RELEASED:
    case LV_IMGBTN_STATE_DISABLED: return LV_IMGBTN_STATE_RELEASED;
    // Being checked is kept in preference to being pressed. With middle pictures for RELEASED and
    // PRESSED alone, this gives PRESSED. The final RELEASED may lack a picture too, in which case
    // header_of skips the part.
    case LV_IMGBTN_STATE_CHECKED_PRESSED:
        if (b->img_src_mid[LV_IMGBTN_STATE_CHECKED_RELEASED])
            return LV_IMGBTN_STATE_CHECKED_RELEASED;
        if (b->img_src_mid[LV_IMGBTN_STATE_PRESSED])
            return LV_IMGBTN_STATE_PRESSED;
        return LV_IMGBTN_STATE_RELEASED;
    case LV_IMGBTN_STATE_CHECKED_DISABLED:
        if (b->img_src_mid[LV_IMGBTN_STATE_CHECKED_RELEASED])
            return LV_IMGBTN_STATE_CHECKED_RELEASED;
        return LV_IMGBTN_STATE_RELEASED;
    default: return st;
    }
}

// The header may be read only after a true result; a null source returns false without asking the
// decoder.
static bool header_of(const void* src, lv_img_header_t* h)
{
    return src && lv_img_decoder_get_info(src, h) == LV_RES_OK;
}

static void draw(lv_imgbtn_t* b, lv_event_t* e)
{
    lv_imgbtn_state_t st = suggest_state(b, get_state(b));
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_draw_img_dsc_t d;
    lv_draw_img_dsc_init(&d);
    lv_obj_init_draw_img_dsc(b, LV_PART_MAIN, &d);
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, &b->coords, ctx->clip_area))
        return;
    const lv_area_t* ori = ctx->clip_area;
    // The clip points at locals from here on, so the old pointer has to be restored at the end.
    ctx->clip_area = &clip;
    lv_img_header_t h;
    lv_coord_t left_w = 0, right_w = 0;
    if (header_of(b->img_src_left[st], &h)) {
        left_w = (lv_coord_t)h.w;
        lv_area_t a = {b->coords.x1, b->coords.y1, (lv_coord_t)(b->coords.x1 + h.w - 1),
                       (lv_coord_t)(b->coords.y1 + h.h - 1)};
        lv_draw_img(ctx, &d, &a, b->img_src_left[st]);
    }
    if (header_of(b->img_src_right[st], &h)) {
        right_w = (lv_coord_t)h.w;
        lv_area_t a = {(lv_coord_t)(b->coords.x2 - h.w + 1), b->coords.y1, b->coords.x2,
                       (lv_coord_t)(b->coords.y1 + h.h - 1)};
        lv_draw_img(ctx, &d, &a, b->img_src_right[st]);
    }
    // A width of zero would keep the tiling loop below from advancing.
    if (header_of(b->img_src_mid[st], &h) && h.w > 0) {
        lv_area_t mid_clip = clip;
        // Narrows the clip so that the last tile cannot paint over the right picture. For a button
        // from x 0 to 99 with sides 10 wide and a middle 30 wide, tiles start at 10, 40 and 70,
        // and the last is cut off at 89.
        mid_clip.x1 = (lv_coord_t)LV_MAX(clip.x1, b->coords.x1 + left_w);
        mid_clip.x2 = (lv_coord_t)LV_MIN(clip.x2, b->coords.x2 - right_w);
        ctx->clip_area = &mid_clip;
        for (int32_t x = b->coords.x1 + left_w; x <= b->coords.x2 - right_w; x += (int32_t)h.w) {
            lv_area_t a = {(lv_coord_t)x, b->coords.y1, (lv_coord_t)(x + h.w - 1),
                           (lv_coord_t)(b->coords.y1 + h.h - 1)};
            lv_draw_img(ctx, &d, &a, b->img_src_mid[st]);
        }
    }
    ctx->clip_area = ori;
}

static void imgbtn_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_imgbtn_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* b = (lv_imgbtn_t*)obj;
    lv_event_code_t code = lv_event_get_code(e);
    // A press or release can switch to pictures of another size, so the content size is worked out
    // again.
    if (code == LV_EVENT_PRESSED || code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        lv_obj_refresh_self_size(obj);
    } else if (code == LV_EVENT_DRAW_MAIN) {
        draw(b, e);
    } else if (code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t* p = lv_event_get_self_size_info(e);
        lv_imgbtn_state_t st = suggest_state(b, get_state(b));
        lv_img_header_t h;
        lv_coord_t w = 0, hh = 0;
        if (header_of(b->img_src_left[st], &h))
            w = (lv_coord_t)(w + h.w);
        if (header_of(b->img_src_right[st], &h))
            w = (lv_coord_t)(w + h.w);
        // The natural width is both sides plus one middle tile, such as 10 + 30 + 10 = 50, and the
        // height comes from the middle picture.
        if (header_of(b->img_src_mid[st], &h)) {
            w = (lv_coord_t)(w + h.w);
            hh = (lv_coord_t)h.h;
        }
        p->x = LV_MAX(p->x, w);
        p->y = LV_MAX(p->y, hh);
    }
}
