// Small picture files built by code: PNG (libpng), JPEG (libjpeg) and BMP
// (by hand), each one flat colour, and a PNG with a frame round it.
#pragma once

#include <cstdint>
#include <string>

namespace picture_fixture
{

std::string png(int w, int h);
// inside (0xRRGGBB) within a frame of another colour, frame_px wide
std::string framed_png(int w, int h, uint32_t frame, uint32_t inside, int frame_px);
// rgb as 0xRRGGBB
std::string jpeg(int w, int h, uint32_t rgb = 0x404040);
// 24-bit; dib_size 40 (the usual info header, rows top-down when asked) or
// 12 (the old core header).
std::string bmp(int w, int h, bool top_down = false, int dib_size = 40);

}  // namespace picture_fixture
