// Drawing: descriptors of rectangles, labels, images, lines and arcs, and
// the draw context (a buffer, its area and the clip area) they draw into.
//
// Buffers hold 32-bit pixels with straight (not premultiplied) alpha; an
// opaque source pixel is copied exactly.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../font/lv_font.h"
#include "../misc/lv_style.h"
#include "../misc/lv_txt.h"
#include "lv_img_buf.h"

typedef struct _lv_draw_ctx_t {
    void* buf;                   // lv_color_t pixels, stride = width of buf_area
    lv_area_t* buf_area;         // absolute area the buffer holds
    const lv_area_t* clip_area;  // absolute area drawing may touch
    // Every pixel of buf is opaque (a refresh over an opaque screen or
    // display background): the blenders need not look.
    bool dst_opaque;
} lv_draw_ctx_t;

typedef uint8_t lv_blend_mode_t;
enum { LV_BLEND_MODE_NORMAL, LV_BLEND_MODE_ADDITIVE, LV_BLEND_MODE_SUBTRACTIVE, LV_BLEND_MODE_MULTIPLY };

typedef uint8_t lv_dither_mode_t;
#define LV_GRADIENT_MAX_STOPS 2
typedef struct {
    lv_color_t color;
    uint8_t frac;
} lv_gradient_stop_t;
typedef struct {
    lv_gradient_stop_t stops[LV_GRADIENT_MAX_STOPS];
    uint8_t stops_count;
    lv_grad_dir_t dir : 3;
    lv_dither_mode_t dither : 3;
} lv_grad_dsc_t;

typedef struct {
    lv_coord_t radius;
    lv_blend_mode_t blend_mode;
    lv_color_t bg_color;
    lv_grad_dsc_t bg_grad;
    lv_opa_t bg_opa;
    const void* bg_img_src;
    const void* bg_img_symbol_font;
    lv_color_t bg_img_recolor;
    lv_opa_t bg_img_opa;
    lv_opa_t bg_img_recolor_opa;
    uint8_t bg_img_tiled;
    lv_color_t border_color;
    lv_coord_t border_width;
    lv_opa_t border_opa;
    uint8_t border_post : 1;
    lv_border_side_t border_side : 5;
    lv_color_t outline_color;
    lv_coord_t outline_width;
    lv_coord_t outline_pad;
    lv_opa_t outline_opa;
    lv_color_t shadow_color;
    lv_coord_t shadow_width;
    lv_coord_t shadow_ofs_x;
    lv_coord_t shadow_ofs_y;
    lv_coord_t shadow_spread;
    lv_opa_t shadow_opa;
} lv_draw_rect_dsc_t;

typedef struct {
    const lv_font_t* font;
    uint32_t sel_start;
    uint32_t sel_end;
    lv_color_t color;
    lv_color_t sel_color;
    lv_color_t sel_bg_color;
    lv_coord_t line_space;
    lv_coord_t letter_space;
    lv_coord_t ofs_x;
    lv_coord_t ofs_y;
    lv_opa_t opa;
    lv_base_dir_t bidi_dir;
    lv_text_align_t align;
    lv_text_flag_t flag;
    lv_text_decor_t decor : 3;
    lv_blend_mode_t blend_mode : 3;
} lv_draw_label_dsc_t;
#define LV_DRAW_LABEL_NO_TXT_SEL (0xFFFF)

typedef struct {
    int16_t angle;
    uint16_t zoom;
    lv_point_t pivot;
    lv_color_t recolor;
    lv_opa_t recolor_opa;
    lv_opa_t opa;
    lv_blend_mode_t blend_mode : 4;
    int32_t frame_id;
    uint8_t antialias : 1;
} lv_draw_img_dsc_t;

typedef struct {
    lv_color_t color;
    lv_coord_t width;
    lv_coord_t dash_width;
    lv_coord_t dash_gap;
    lv_opa_t opa;
    lv_blend_mode_t blend_mode : 2;
    uint8_t round_start : 1;
    uint8_t round_end : 1;
    uint8_t raw_end : 1;
} lv_draw_line_dsc_t;

typedef struct {
    lv_color_t color;
    lv_coord_t width;
    uint16_t start_angle;
    uint16_t end_angle;
    const void* img_src;
    lv_opa_t opa;
    lv_blend_mode_t blend_mode : 2;
    uint8_t rounded : 1;
} lv_draw_arc_dsc_t;

void lv_draw_rect_dsc_init(lv_draw_rect_dsc_t* dsc);
void lv_draw_label_dsc_init(lv_draw_label_dsc_t* dsc);
void lv_draw_img_dsc_init(lv_draw_img_dsc_t* dsc);
void lv_draw_line_dsc_init(lv_draw_line_dsc_t* dsc);
void lv_draw_arc_dsc_init(lv_draw_arc_dsc_t* dsc);

void lv_draw_rect(lv_draw_ctx_t* draw_ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords);
// Text wrapped at the width of coords, clipped to coords and the clip area.
void lv_draw_label(lv_draw_ctx_t* draw_ctx, const lv_draw_label_dsc_t* dsc, const lv_area_t* coords,
                   const char* txt, void* hint);
void lv_draw_letter(lv_draw_ctx_t* draw_ctx, const lv_draw_label_dsc_t* dsc, const lv_point_t* pos_p,
                    uint32_t letter);
// The picture src (file name or descriptor) with its top-left corner at
// coords->x1/y1, transformed around dsc->pivot.
void lv_draw_img(lv_draw_ctx_t* draw_ctx, const lv_draw_img_dsc_t* dsc, const lv_area_t* coords,
                 const void* src);
void lv_draw_line(lv_draw_ctx_t* draw_ctx, const lv_draw_line_dsc_t* dsc, const lv_point_t* point1,
                  const lv_point_t* point2);
// Angles in degrees, 0 at 3 o'clock, clockwise.
void lv_draw_arc(lv_draw_ctx_t* draw_ctx, const lv_draw_arc_dsc_t* dsc, const lv_point_t* center,
                 uint16_t radius, uint16_t start_angle, uint16_t end_angle);
// Drops the coverage kept of the arcs drawn lately (lv_deinit() does it).
void _lv_draw_arc_cache_clear(void);

// Blending primitives shared by the drawing functions.
void _lv_draw_fill(lv_draw_ctx_t* ctx, const lv_area_t* area, lv_color_t color, lv_opa_t opa);
// mask: 8-bit coverage of area, mask_stride bytes a row.
void _lv_draw_blend_mask(lv_draw_ctx_t* ctx, const lv_area_t* area, const uint8_t* mask, int32_t mask_stride,
                         lv_color_t color, lv_opa_t opa);
void _lv_draw_blend_px(lv_color_t* dst, lv_color_t src, uint32_t a);
// The part of area inside both the clip area and the buffer; false if none.
bool _lv_draw_clip_to_buf(const lv_draw_ctx_t* ctx, const lv_area_t* area, lv_area_t* res);
// Row y of the buffer, indexed by absolute x.
static inline lv_color_t* _lv_draw_buf_row(const lv_draw_ctx_t* ctx, int32_t y)
{
    int32_t stride = lv_area_get_width(ctx->buf_area);
    return (lv_color_t*)ctx->buf + (y - ctx->buf_area->y1) * stride - ctx->buf_area->x1;
}
