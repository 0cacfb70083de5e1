// Image descriptor pixel access.
//
// Threads: pure helpers, any thread.
#include "lv_img_buf.h"

#include <cmath>
#include <cstring>

// Tells image sources apart and reads, writes and measures the pixels of in-memory pictures. The
// colour format decides the layout: 32-bit pixels lie row after row, while smaller ones follow a
// palette of 4-byte entries, if the format has one, in rows rounded up to whole bytes. Reads of
// those smaller formats go through packed_value. The pixel setters ignore positions outside the
// picture; the getters do not check, so x and y must lie inside it. Setters write through the
// descriptor's const data pointer, which must therefore point to writable memory.
lv_img_src_t lv_img_src_get_type(const void* src)
{
    if (!src)
        return LV_IMG_SRC_UNKNOWN;
    auto* u8 = (const uint8_t*)src;
    // Only the first byte is looked at. A descriptor begins with its header, where cf takes five
    // bits and the next three are zero, so with bit-fields filled from the low end the byte stays
    // below 0x20. Text starting with a plain ASCII character counts as a file name.
    if (u8[0] >= 0x20 && u8[0] <= 0x7F)
        return LV_IMG_SRC_FILE;
    if (u8[0] >= 0x80)
        return LV_IMG_SRC_SYMBOL;
    return LV_IMG_SRC_VARIABLE;
}

// The result is in bits, not bytes; raw and unknown formats give 0.
uint8_t lv_img_cf_get_px_size(lv_img_cf_t cf)
{
    switch (cf) {
    case LV_IMG_CF_TRUE_COLOR:
    case LV_IMG_CF_TRUE_COLOR_ALPHA:
    case LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED: return 32;
    case LV_IMG_CF_INDEXED_1BIT:
    case LV_IMG_CF_ALPHA_1BIT: return 1;
    case LV_IMG_CF_INDEXED_2BIT:
    case LV_IMG_CF_ALPHA_2BIT: return 2;
    case LV_IMG_CF_INDEXED_4BIT:
    case LV_IMG_CF_ALPHA_4BIT: return 4;
    case LV_IMG_CF_INDEXED_8BIT:
    case LV_IMG_CF_ALPHA_8BIT: return 8;
    default: return 0;
    }
}

// Counts entries, not bytes; formats without a palette give 0, so callers can add it without a
// test.
static uint32_t palette_size(lv_img_cf_t cf)
{
    switch (cf) {
    case LV_IMG_CF_INDEXED_1BIT: return 2;
    case LV_IMG_CF_INDEXED_2BIT: return 4;
    case LV_IMG_CF_INDEXED_4BIT: return 16;
    case LV_IMG_CF_INDEXED_8BIT: return 256;
    default: return 0;
    }
}

uint32_t lv_img_buf_get_img_size(lv_coord_t w, lv_coord_t h, lv_img_cf_t cf)
{
    uint32_t bpp = lv_img_cf_get_px_size(cf);
    if (bpp == 32)
        return (uint32_t)w * (uint32_t)h * 4;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes, so 4 indexed rows take 8,
    // plus 8 for the two palette entries.
    uint32_t row = ((uint32_t)w * bpp + 7) / 8;
    return row * (uint32_t)h + palette_size(cf) * 4;
}

bool lv_img_cf_is_chroma_keyed(lv_img_cf_t cf)
{
    return cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED;
}

bool lv_img_cf_has_alpha(lv_img_cf_t cf)
{
    // Relies on the enum keeping the indexed and alpha formats next to each other. Indexed ones
    // count because their palette entries carry alpha.
    return cf == LV_IMG_CF_TRUE_COLOR_ALPHA || (cf >= LV_IMG_CF_INDEXED_1BIT && cf <= LV_IMG_CF_ALPHA_8BIT);
}

// Index or alpha value of a packed pixel, and the offset of the packed data.
static uint32_t packed_value(const lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, uint32_t* maxv)
{
    // Callers check for an indexed or alpha format first; the shift and maxv make sense only for
    // depths of 1 to 8 bits.
    uint32_t bpp = lv_img_cf_get_px_size(dsc->header.cf);
    uint32_t row = ((uint32_t)dsc->header.w * bpp + 7) / 8;
    const uint8_t* d = dsc->data + palette_size(dsc->header.cf) * 4 + row * (uint32_t)y;
    uint32_t bit = (uint32_t)x * bpp;
    uint32_t byte = d[bit / 8];
    // The leftmost pixel sits in the highest bits. At 2 bits, x = 5 starts at bit 10, so it is
    // read from byte 1 with a shift of 4.
    uint32_t shift = 8 - bpp - (bit % 8);
    *maxv = (1u << bpp) - 1;
    return (byte >> shift) & *maxv;
}

// The color argument comes back unchanged for formats that store no colour here, such as the
// alpha-only ones.
lv_color_t lv_img_buf_get_px_color(const lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_color_t color)
{
    lv_img_cf_t cf = dsc->header.cf;
    lv_color_t c = color;
    if (cf == LV_IMG_CF_TRUE_COLOR || cf == LV_IMG_CF_TRUE_COLOR_ALPHA ||
        cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED) {
        memcpy(&c, dsc->data + ((uint32_t)y * dsc->header.w + (uint32_t)x) * 4, 4);
    } else if (cf >= LV_IMG_CF_INDEXED_1BIT && cf <= LV_IMG_CF_INDEXED_8BIT) {
        uint32_t maxv;
        uint32_t idx = packed_value(dsc, x, y, &maxv);
        memcpy(&c, dsc->data + idx * 4, 4);
    }
    return c;
}

lv_opa_t lv_img_buf_get_px_alpha(const lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y)
{
    lv_img_cf_t cf = dsc->header.cf;
    if (cf == LV_IMG_CF_TRUE_COLOR_ALPHA)
        return dsc->data[((uint32_t)y * dsc->header.w + (uint32_t)x) * 4 + 3];
    if (cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED) {
        lv_color_t c = lv_img_buf_get_px_color(dsc, x, y, lv_color_black());
        // The fourth byte is masked out, so only the colour decides whether a pixel matches the
        // key.
        return (c.full & 0xFFFFFF) == (LV_COLOR_CHROMA_KEY.full & 0xFFFFFF) ? LV_OPA_TRANSP : LV_OPA_COVER;
    }
    if (cf >= LV_IMG_CF_INDEXED_1BIT && cf <= LV_IMG_CF_INDEXED_8BIT)
        return lv_img_buf_get_px_color(dsc, x, y, lv_color_black()).ch.alpha;
    if (cf >= LV_IMG_CF_ALPHA_1BIT && cf <= LV_IMG_CF_ALPHA_8BIT) {
        uint32_t maxv;
        uint32_t v = packed_value(dsc, x, y, &maxv);
        // Stretches the value to the full range: at 2 bits, 1 becomes 85 and 3 becomes 255.
        return (lv_opa_t)(v * 255 / maxv);
    }
    return LV_OPA_COVER;
}

void lv_img_buf_set_px_color(lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_color_t c)
{
    lv_img_cf_t cf = dsc->header.cf;
    if (x < 0 || y < 0 || x >= (lv_coord_t)dsc->header.w || y >= (lv_coord_t)dsc->header.h)
        return;
    if (cf == LV_IMG_CF_TRUE_COLOR || cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED) {
        memcpy((uint8_t*)dsc->data + ((uint32_t)y * dsc->header.w + (uint32_t)x) * 4, &c, 4);
    } else if (cf == LV_IMG_CF_TRUE_COLOR_ALPHA) {
        uint8_t* p = (uint8_t*)dsc->data + ((uint32_t)y * dsc->header.w + (uint32_t)x) * 4;
        // Three bytes only, so the pixel keeps its alpha; lv_img_buf_set_px_alpha changes that
        // one. Indexed and alpha-only formats are left untouched.
        memcpy(p, &c, 3);
    }
}

void lv_img_buf_set_px_alpha(lv_img_dsc_t* dsc, lv_coord_t x, lv_coord_t y, lv_opa_t opa)
{
    if (x < 0 || y < 0 || x >= (lv_coord_t)dsc->header.w || y >= (lv_coord_t)dsc->header.h)
        return;
    if (dsc->header.cf == LV_IMG_CF_TRUE_COLOR_ALPHA)
        ((uint8_t*)dsc->data)[((uint32_t)y * dsc->header.w + (uint32_t)x) * 4 + 3] = opa;
}

void lv_img_buf_set_palette(lv_img_dsc_t* dsc, uint8_t id, lv_color_t c)
{
    // Formats without a palette have size 0, so the call does nothing for them.
    if (id < palette_size(dsc->header.cf))
        memcpy((uint8_t*)dsc->data + (uint32_t)id * 4, &c, 4);
}

void _lv_img_buf_get_transformed_area(lv_area_t* res, lv_coord_t w, lv_coord_t h, int16_t angle,
                                      uint16_t zoom, const lv_point_t* pivot)
{
    if (angle == 0 && zoom == LV_IMG_ZOOM_NONE) {
        lv_area_set(res, 0, 0, (lv_coord_t)(w - 1), (lv_coord_t)(h - 1));
        return;
    }
    double a = angle * M_PI / 1800.0;
    double z = zoom / 256.0;
    double cs = std::cos(a) * z, sn = std::sin(a) * z;
    // These are the picture's outer edges, w and h rather than the last pixels, so the far side is
    // exclusive until the end.
    double xs[4] = {0, (double)w, 0, (double)w}, ys[4] = {0, 0, (double)h, (double)h};
    double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
    for (int i = 0; i < 4; i++) {
        double dx = xs[i] - pivot->x, dy = ys[i] - pivot->y;
        double x = dx * cs - dy * sn + pivot->x;
        double y = dx * sn + dy * cs + pivot->y;
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
    }
    // Rounds outwards so that partly touched pixels are included, then takes 1 off the far side to
    // make it inclusive: a width of 10 at zoom 512 around pivot 0 spans 0 to 20 and gives columns
    // 0..19.
    res->x1 = (lv_coord_t)std::floor(minx);
    res->y1 = (lv_coord_t)std::floor(miny);
    res->x2 = (lv_coord_t)(std::ceil(maxx) - 1);
    res->y2 = (lv_coord_t)(std::ceil(maxy) - 1);
}
