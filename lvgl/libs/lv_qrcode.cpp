// QR code widget over libqrencode, drawn into a 1-bit indexed canvas
// (palette 0 dark, 1 light).
//
// Threads: the toolkit's thread only.
#include "lv_qrcode.h"

#include <qrencode.h>

#include <cstdlib>
#include <cstring>

#include "../draw/lv_img_decoder.h"
#include "../widgets/lv_canvas.h"

// Shows a QR symbol on a canvas whose pixel buffer is allocated here and freed by a delete
// handler. lv_qrcode_update first blanks the buffer to light, then encodes the bytes and clears
// bits for the dark modules, so a failed update leaves a blank square in the buffer.
const lv_obj_class_t lv_qrcode_class = lv_canvas_class;

// Runs on LV_EVENT_DELETE, so the buffer goes however the object is deleted. The null pointer
// makes lv_qrcode_update refuse the canvas.
static void free_buf(lv_event_t* e)
{
    auto* c = (lv_canvas_t*)lv_event_get_target(e);
    free((void*)c->dsc.data);
    c->dsc.data = nullptr;
}

lv_obj_t* lv_qrcode_create(lv_obj_t* parent, lv_coord_t size, lv_color_t dark_color, lv_color_t light_color)
{
    if (size < 1)
        size = 1;
    uint32_t bytes = lv_img_buf_get_img_size(size, size, LV_IMG_CF_INDEXED_1BIT);
    auto* buf = (uint8_t*)calloc(1, bytes);
    if (!buf)
        return nullptr;
    lv_obj_t* canvas = lv_canvas_create(parent);
    lv_canvas_set_buffer(canvas, buf, size, size, LV_IMG_CF_INDEXED_1BIT);
    lv_canvas_set_palette(canvas, 0, dark_color);
    lv_canvas_set_palette(canvas, 1, light_color);
    lv_obj_add_event_cb(canvas, free_buf, LV_EVENT_DELETE, nullptr);
    return canvas;
}

static void set_bit(lv_img_dsc_t* d, int x, int y, bool light)
{
    // Rows are padded to whole bytes, and the pixels follow 8 bytes of palette. For width 100, the
    // pixel x 10, y 2 is in byte 8 + 13 * 2 + 1 = 35 under mask 0x20.
    uint32_t row = (d->header.w + 7) / 8;
    uint8_t* p = (uint8_t*)d->data + 8 + row * (uint32_t)y + (uint32_t)x / 8;
    uint8_t m = (uint8_t)(0x80 >> (x % 8));
    if (light)
        *p = (uint8_t)(*p | m);
    else
        *p = (uint8_t)(*p & ~m);
}

lv_res_t lv_qrcode_update(lv_obj_t* qrcode, const void* data, uint32_t data_len)
{
    lv_img_dsc_t* d = lv_canvas_get_img(qrcode);
    if (!d->data || d->header.cf != LV_IMG_CF_INDEXED_1BIT)
        return LV_RES_INV;
    int w = (int)d->header.w;
    uint32_t row = ((uint32_t)w + 7) / 8;
    memset((uint8_t*)d->data + 8, 0xFF, row * d->header.h);
    if (data_len == 0 || !data) {
        lv_obj_invalidate(qrcode);
        return LV_RES_INV;
    }
    QRcode* qr = QRcode_encodeData((int)data_len, (const unsigned char*)data, 0, QR_ECLEVEL_M);
    if (!qr) {
        lv_obj_invalidate(qrcode);
        return LV_RES_INV;
    }
    int scale = w / qr->width;
    if (scale < 1) {
        QRcode_free(qr);
        lv_obj_invalidate(qrcode);
        return LV_RES_INV;
    }
    // For width 200 and 21 modules, scale is 9 and the symbol 189 pixels wide; the margin is 11 /
    // 2 = 5, with the odd pixel on the far side.
    int margin = (w - qr->width * scale) / 2;
    for (int my = 0; my < qr->width; my++) {
        for (int mx = 0; mx < qr->width; mx++) {
            // Only the low bit of a libqrencode module byte says dark; the other bits are flags.
            if (!(qr->data[my * qr->width + mx] & 1))
                continue;
            for (int y = 0; y < scale; y++)
                for (int x = 0; x < scale; x++)
                    set_bit(d, margin + mx * scale + x, margin + my * scale + y, false);
        }
    }
    QRcode_free(qr);
    lv_img_cache_invalidate_src(d);
    lv_obj_invalidate(qrcode);
    return LV_RES_OK;
}

void lv_qrcode_delete(lv_obj_t* qrcode)
{
    lv_obj_del(qrcode);
}
