// Draw descriptors from styles.
//
// Threads: the toolkit's thread only.
#include "lv_obj_draw.h"

#include "lv_obj.h"

// Each decoration group is filled only when it can show, so the fields of a skipped group keep
// whatever the caller had in d. The descriptor should therefore hold sensible values before the
// call.
void lv_obj_init_draw_rect_dsc(lv_obj_t* obj, uint32_t part, lv_draw_rect_dsc_t* d)
{
    // Read once and multiplied into the background, border, outline and shadow opacities below, so
    // the whole part fades together.
    lv_opa_t opa = lv_obj_get_style_opa_recursive(obj, part);
    d->radius = lv_obj_get_style_radius(obj, part);
    // The product is formed in int and only the scaled result is narrowed: 128 * 128 / 255 gives
    // 64, and a factor of 255 leaves the other one unchanged.
    d->bg_opa = (lv_opa_t)(lv_obj_get_style_bg_opa(obj, part) * opa / 255);
    if (d->bg_opa > LV_OPA_MIN) {
        d->bg_color = lv_obj_get_style_bg_color(obj, part);
        d->bg_grad.dir = lv_obj_get_style_bg_grad_dir(obj, part);
        d->bg_grad.stops[0].color = d->bg_color;
        d->bg_grad.stops[1].color = lv_obj_get_style_bg_grad_color(obj, part);
        // The clamp comes before the narrowing, since a stop of 300 cast straight to uint8_t would
        // wrap to 44 instead of ending at 255.
        d->bg_grad.stops[0].frac = (uint8_t)LV_CLAMP(0, lv_obj_get_style_bg_main_stop(obj, part), 255);
        d->bg_grad.stops[1].frac = (uint8_t)LV_CLAMP(0, lv_obj_get_style_bg_grad_stop(obj, part), 255);
    }
    d->border_width = lv_obj_get_style_border_width(obj, part);
    // A zero width skips the remaining border lookups; border_opa is then left unwritten, so the
    // width is what tells that there is no border.
    if (d->border_width) {
        d->border_opa = (lv_opa_t)(lv_obj_get_style_border_opa(obj, part) * opa / 255);
        d->border_color = lv_obj_get_style_border_color(obj, part);
        d->border_side = lv_obj_get_style_border_side(obj, part);
        d->border_post = lv_obj_get_style_border_post(obj, part);
    }
    d->outline_width = lv_obj_get_style_outline_width(obj, part);
    if (d->outline_width) {
        d->outline_opa = (lv_opa_t)(lv_obj_get_style_outline_opa(obj, part) * opa / 255);
        d->outline_color = lv_obj_get_style_outline_color(obj, part);
        d->outline_pad = lv_obj_get_style_outline_pad(obj, part);
    }
    d->shadow_width = lv_obj_get_style_shadow_width(obj, part);
    if (d->shadow_width) {
        d->shadow_opa = (lv_opa_t)(lv_obj_get_style_shadow_opa(obj, part) * opa / 255);
        d->shadow_color = lv_obj_get_style_shadow_color(obj, part);
        d->shadow_ofs_x = lv_obj_get_style_shadow_ofs_x(obj, part);
        d->shadow_ofs_y = lv_obj_get_style_shadow_ofs_y(obj, part);
        d->shadow_spread = lv_obj_get_style_shadow_spread(obj, part);
    }
}

// Unlike the rectangle, every field here is written whatever the opacity comes to, even when the
// product is 0.
void lv_obj_init_draw_label_dsc(lv_obj_t* obj, uint32_t part, lv_draw_label_dsc_t* d)
{
    d->opa =
        (lv_opa_t)(lv_obj_get_style_text_opa(obj, part) * lv_obj_get_style_opa_recursive(obj, part) / 255);
    d->color = lv_obj_get_style_text_color(obj, part);
    d->letter_space = lv_obj_get_style_text_letter_space(obj, part);
    d->line_space = lv_obj_get_style_text_line_space(obj, part);
    d->decor = lv_obj_get_style_text_decor(obj, part);
    d->font = lv_obj_get_style_text_font(obj, part);
    d->align = lv_obj_get_style_text_align(obj, part);
    d->bidi_dir = lv_obj_get_style_base_dir(obj, part);
}

void lv_obj_init_draw_img_dsc(lv_obj_t* obj, uint32_t part, lv_draw_img_dsc_t* d)
{
    d->opa =
        (lv_opa_t)(lv_obj_get_style_img_opa(obj, part) * lv_obj_get_style_opa_recursive(obj, part) / 255);
    d->recolor_opa = lv_obj_get_style_img_recolor_opa(obj, part);
    // At recolor_opa 0 the colour is not looked up and d->recolor keeps the caller's value.
    if (d->recolor_opa > 0)
        d->recolor = lv_obj_get_style_img_recolor(obj, part);
}

void lv_obj_init_draw_line_dsc(lv_obj_t* obj, uint32_t part, lv_draw_line_dsc_t* d)
{
    d->width = lv_obj_get_style_line_width(obj, part);
    d->opa =
        (lv_opa_t)(lv_obj_get_style_line_opa(obj, part) * lv_obj_get_style_opa_recursive(obj, part) / 255);
    d->color = lv_obj_get_style_line_color(obj, part);
    d->dash_width = lv_obj_get_style_line_dash_width(obj, part);
    d->dash_gap = lv_obj_get_style_line_dash_gap(obj, part);
    // One style property rules both line ends, so they are either both rounded or both flat.
    d->round_start = lv_obj_get_style_line_rounded(obj, part);
    d->round_end = d->round_start;
}

void lv_obj_init_draw_arc_dsc(lv_obj_t* obj, uint32_t part, lv_draw_arc_dsc_t* d)
{
    d->width = lv_obj_get_style_arc_width(obj, part);
    d->opa =
        (lv_opa_t)(lv_obj_get_style_arc_opa(obj, part) * lv_obj_get_style_opa_recursive(obj, part) / 255);
    d->color = lv_obj_get_style_arc_color(obj, part);
    d->img_src = lv_obj_get_style_arc_img_src(obj, part);
    d->rounded = lv_obj_get_style_arc_rounded(obj, part);
}

// Shadow and outline start from the same edges, so the larger reach counts, not their sum. With a
// shadow of width 20, offsets 3 and -5 and spread 2, the shadow needs 10 + 2 + 5 + 2 = 19; an
// outline of 4 with pad 3 needs 7, and the result is 19.
lv_coord_t lv_obj_calculate_ext_draw_size(lv_obj_t* obj, uint32_t part)
{
    lv_coord_t s = 0;
    lv_coord_t sw = lv_obj_get_style_shadow_width(obj, part);
    if (sw) {
        // One number serves all four sides, so the larger offset is taken without its sign.
        lv_coord_t ofs = (lv_coord_t)LV_MAX(LV_ABS(lv_obj_get_style_shadow_ofs_x(obj, part)),
                                            LV_ABS(lv_obj_get_style_shadow_ofs_y(obj, part)));
        s = (lv_coord_t)(sw / 2 + 2 + ofs + lv_obj_get_style_shadow_spread(obj, part));
    }
    lv_coord_t ow = lv_obj_get_style_outline_width(obj, part);
    if (ow)
        s = (lv_coord_t)LV_MAX(s, ow + lv_obj_get_style_outline_pad(obj, part));
    return s;
}

// The left and top sides move by +dir, the right and bottom ones by -dir, so 1 shrinks the area
// and -1 grows it. With a left padding of 4, x1 = 10 becomes 14 or 6. Only padding is counted; the
// border width is not.
static void move_sides(const lv_obj_t* obj, uint32_t part, lv_area_t* a, int32_t dir)
{
    a->x1 = (lv_coord_t)(a->x1 + dir * lv_obj_get_style_pad_left(obj, part));
    a->x2 = (lv_coord_t)(a->x2 - dir * lv_obj_get_style_pad_right(obj, part));
    a->y1 = (lv_coord_t)(a->y1 + dir * lv_obj_get_style_pad_top(obj, part));
    a->y2 = (lv_coord_t)(a->y2 - dir * lv_obj_get_style_pad_bottom(obj, part));
}

void _lv_obj_pad_in(const lv_obj_t* obj, uint32_t part, lv_area_t* area)
{
    move_sides(obj, part, area, 1);
}

// Exact inverse of _lv_obj_pad_in as long as the part's paddings are the same at both calls and no
// coordinate overflows.
void _lv_obj_pad_out(const lv_obj_t* obj, uint32_t part, lv_area_t* area)
{
    move_sides(obj, part, area, -1);
}
