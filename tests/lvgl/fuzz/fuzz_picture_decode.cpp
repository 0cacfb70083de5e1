// Any bytes as a BMP, PNG, JPG or GIF picture (first byte: which decoder);
// a picture that decodes has one pixel per point of its size.
#include <cstdlib>

#include "lvgl/draw/lv_img_decoder.h"
#include "lvgl/libs/lv_gif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* file = data + 1;
    const size_t n = size - 1;
    if (data[0] % 4 == 3) {
        gd_GIF* gif = gd_open_gif_data(file, n);
        for (int i = 0; gif && i < 4 && gd_get_frame(gif); i++) {
        }
        gd_close_gif(gif);
        return 0;
    }
    lv_img_decoded out;
    bool (*const decode[])(const uint8_t*, size_t, lv_img_decoded*) = {lv_img_decode_bmp, lv_img_decode_png,
                                                                       lv_img_decode_jpg};
    if (decode[data[0] % 4](file, n, &out) && out.px.size() != (size_t)out.w * out.h)
        abort();
    return 0;
}
