/*
 * Builds picture files in memory and returns their bytes as a string. Both PNG makers fill an RGB
 * pixel buffer and pass it to png_of, which returns an empty string when libpng fails; the JPEG
 * and BMP makers write their file bytes directly. The functions share no state and can be called
 * in any order.
 */
#include "tests/common/picture_fixture.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace picture_fixture
{

namespace
{

std::string png_of(int w, int h, const std::vector<uint8_t>& px)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer the call only works out the size; the second call encodes into a string of
    // that size. A row stride of 0 means rows of w * 3 bytes without padding, which is how the
    // callers fill px.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr))
        return std::string();
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, &out[0], &size, 0, px.data(), 0, nullptr))
        return std::string();
    out.resize(size);
    return out;
}

}  // namespace

std::string png(int w, int h)
{
    return png_of(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, 0x80));
}

std::string framed_png(int w, int h, uint32_t frame, uint32_t inside, int frame_px)
{
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // With w = 8 and frame_px = 2, columns 0, 1, 6 and 7 are frame. A frame of half the
            // width or height leaves no inside.
            const bool edge = x < frame_px || y < frame_px || x >= w - frame_px || y >= h - frame_px;
            for (int shift : {16, 8, 0})
                px.push_back(static_cast<uint8_t>(((edge ? frame : inside) >> shift) & 0xFF));
        }
    return png_of(w, h, px);
}

std::string jpeg(int w, int h, uint32_t rgb)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long mem_size = 0;
    // As mem is null, libjpeg allocates the buffer; mem and mem_size are final only after
    // jpeg_finish_compress, and the caller has to free it.
    jpeg_mem_dest(&c, &mem, &mem_size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row;
    for (int x = 0; x < w; x++) {
        for (int shift : {16, 8, 0})
            row.push_back(static_cast<JSAMPLE>((rgb >> shift) & 0xFF));
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(mem), mem_size);
    free(mem);
    return out;
}

std::string bmp(int w, int h, bool top_down, int dib_size)
{
    // Rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes of pixels in a row of 16.
    const size_t row = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    const size_t offset = 14 + static_cast<size_t>(dib_size);
    std::string f(offset + row * static_cast<size_t>(h), '\x20');
    auto put = [&f](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    f[0] = 'B', f[1] = 'M';
    put(2, static_cast<uint32_t>(f.size()), 4);
    put(6, 0, 4);
    put(10, static_cast<uint32_t>(offset), 4);
    put(14, static_cast<uint32_t>(dib_size), 4);
    // The core header has unsigned 16-bit sizes, so it cannot mark the row order and top_down has
    // no effect.
    if (dib_size == 12) {
        put(18, static_cast<uint32_t>(w), 2);
        put(20, static_cast<uint32_t>(h), 2);
        put(22, 1, 2);   // planes
        put(24, 24, 2);  // bits a pixel
        return f;
    }
    put(18, static_cast<uint32_t>(w), 4);
    // A negative height marks top-down rows: 2 rows are stored as 0xFFFFFFFE.
    put(22, static_cast<uint32_t>(top_down ? -h : h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The string was filled with the pixel value 0x20, so the rest of the header has to be
    // cleared.
    for (size_t at = 30; at < offset; at++)
        f[at] = 0;  // no compression, sizes and palette left 0
    return f;
}

}  // namespace picture_fixture
