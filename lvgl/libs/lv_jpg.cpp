// JPEG decoder (libjpeg-turbo) to opaque 32-bit pixels.
//
// Threads: any (no shared state).
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "../draw/lv_img_decoder.h"

namespace
{
// Decodes a JPEG from memory row by row into 32-bit words. libjpeg reports fatal errors through a
// callback that must not return, so on_error jumps back into lv_img_decode_jpg, which cleans up
// and returns false.
struct jpg_err {
    // Must stay the first member: on_error casts the jpeg_error_mgr pointer back to jpg_err.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void on_error(j_common_ptr cinfo)
{
    auto* e = (jpg_err*)cinfo->err;
    longjmp(e->jump, 1);
}

void on_message(j_common_ptr) {}
}  // namespace

bool lv_img_decode_jpg(const uint8_t* data, size_t size, lv_img_decoded* out)
{
    jpeg_decompress_struct cinfo;
    jpg_err err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.output_message = on_message;
    // Set before the first libjpeg call that can fail. Keep locals with destructors out of this
    // function, since longjmp would skip them.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out->px.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.image_width > LV_IMG_MAX_SIDE || cinfo.image_height > LV_IMG_MAX_SIDE) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out->w = cinfo.output_width;
    out->h = cinfo.output_height;
    out->px.assign((size_t)out->w * out->h, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg advances output_scanline itself, so each turn aims at the next row.
        JSAMPROW row = (JSAMPROW)&out->px[(size_t)cinfo.output_scanline * out->w];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Forces alpha to opaque: 0x00332211 becomes 0xFF332211.
    for (uint32_t& p : out->px)
        p |= 0xFF000000u;
    return true;
}
