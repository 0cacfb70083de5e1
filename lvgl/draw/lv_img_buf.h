// Image descriptors: the in-memory picture format (header bit-field, colour
// format, pixel data) and pixel access helpers.
//
// Threads: pure helpers, any thread.
#pragma once

#include "../misc/lv_types.h"

typedef uint8_t lv_img_cf_t;
enum {
    LV_IMG_CF_UNKNOWN = 0,
    LV_IMG_CF_RAW,
    LV_IMG_CF_RAW_ALPHA,
    LV_IMG_CF_RAW_CHROMA_KEYED,
    LV_IMG_CF_TRUE_COLOR,
    LV_IMG_CF_TRUE_COLOR_ALPHA,
    LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED,
    LV_IMG_CF_INDEXED_1BIT,
    LV_IMG_CF_INDEXED_2BIT,
    LV_IMG_CF_INDEXED_4BIT,
    LV_IMG_CF_INDEXED_8BIT,
    LV_IMG_CF_ALPHA_1BIT,
    LV_IMG_CF_ALPHA_2BIT,
    LV_IMG_CF_ALPHA_4BIT,
    LV_IMG_CF_ALPHA_8BIT,
};

#define LV_IMG_ZOOM_NONE 256
#define LV_COLOR_CHROMA_KEY lv_color_hex(0x00ff00)

typedef struct {
    uint32_t cf : 5;
    uint32_t always_zero : 3;
    uint32_t reserved : 2;
    uint32_t w : 11;
    uint32_t h : 11;
} lv_img_header_t;
static_assert(sizeof(lv_img_header_t) == 4, "image header is one word");

typedef struct {
    lv_img_header_t header;
    uint32_t data_size;
    const uint8_t* data;
} lv_img_dsc_t;

#define LV_IMG_DECLARE(var_name) extern const lv_img_dsc_t var_name;

typedef uint8_t lv_img_src_t;
enum { LV_IMG_SRC_VARIABLE, LV_IMG_SRC_FILE, LV_IMG_SRC_SYMBOL, LV_IMG_SRC_UNKNOWN };

// A file name starts with a printable letter; a descriptor with its header.
lv_img_src_t lv_img_src_get_type(const void* src);
uint32_t lv_img_buf_get_img_size(lv_coord_t w, lv_coord_t h, lv_img_cf_t cf);
uint8_t lv_img_cf_get_px_size(lv_img_cf_t cf);
bool lv_img_cf_is_chroma_keyed(lv_img_cf_t cf);
bool lv_img_cf_has_alpha(lv_img_cf_t cf);
// Colour of one pixel (alpha in .ch.alpha) of any supported format.
lv_color_t lv_img_buf_get_px_color(const lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_color_t color);
lv_opa_t lv_img_buf_get_px_alpha(const lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y);
void lv_img_buf_set_px_color(lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_color_t c);
void lv_img_buf_set_px_alpha(lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_opa_t opa);
void lv_img_buf_set_palette(lv_img_dsc_t* dsc, uint8_t id, lv_color_t c);
// Bounding box of a w x h picture turned by angle (0.1 degree) and zoomed
// (256 = 1.0) around pivot, relative to the picture's top-left corner.
void _lv_img_buf_get_transformed_area(lv_area_t* res, lv_coord_t w, lv_coord_t h, int16_t angle,
                                      uint16_t zoom, const lv_point_t* pivot);
