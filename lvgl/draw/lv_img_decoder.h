// Image decoding: PNG, JPG and BMP files (through the file-system drives)
// to 32-bit pictures with alpha, kept in a cache of decoded pictures.
//
// Threads: the toolkit's thread only.
#pragma once

#include <string>
#include <vector>

#include "lv_img_buf.h"

typedef struct {
    const void* src;
    lv_img_src_t src_type;
    lv_img_header_t header;
    const uint8_t* img_data;
    uint32_t time_to_open;
    const char* error_msg;
    void* user_data;
} lv_img_decoder_dsc_t;

lv_res_t lv_img_decoder_get_info(const void* src, lv_img_header_t* header);
lv_res_t lv_img_decoder_open(lv_img_decoder_dsc_t* dsc, const void* src, lv_color_t color, int32_t frame_id);
void lv_img_decoder_close(lv_img_decoder_dsc_t* dsc);

// Forgets the decoded copy of a file source (NULL: every source).
void lv_img_cache_invalidate_src(const void* src);
// Upper bound of the decoded pictures kept, in entries.
void lv_img_cache_set_size(uint16_t new_entry_cnt);

// The picture of a source: the descriptor itself, or the cached decoded
// file (valid until the next cache change). NULL when it cannot be had.
const lv_img_dsc_t* _lv_img_cache_get(const void* src);
void _lv_img_cache_deinit(void);

// A decoded picture: TRUE_COLOR_ALPHA pixels, straight alpha.
struct lv_img_decoded {
    uint32_t w = 0;
    uint32_t h = 0;
    std::vector<uint32_t> px;  // 0xAARRGGBB
};
// Decoders of whole files in memory; false on malformed or unsupported data.
bool lv_img_decode_png(const uint8_t* data, size_t size, lv_img_decoded* out);
bool lv_img_decode_jpg(const uint8_t* data, size_t size, lv_img_decoded* out);
bool lv_img_decode_bmp(const uint8_t* data, size_t size, lv_img_decoded* out);
// Largest side an image header can hold.
#define LV_IMG_MAX_SIDE 2047
// Largest picture file read into memory for decoding.
#define LV_IMG_MAX_FILE (64u << 20)
