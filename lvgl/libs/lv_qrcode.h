// QR code: a size x size canvas of two colours showing a QR symbol of the
// given bytes (error correction level M, the smallest fitting version),
// modules scaled to whole pixels and centred.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

extern const lv_obj_class_t lv_qrcode_class;

lv_obj_t* lv_qrcode_create(lv_obj_t* parent, lv_coord_t size, lv_color_t dark_color, lv_color_t light_color);
// LV_RES_INV when the data does not fit or the symbol is larger than size.
lv_res_t lv_qrcode_update(lv_obj_t* qrcode, const void* data, uint32_t data_len);
void lv_qrcode_delete(lv_obj_t* qrcode);
