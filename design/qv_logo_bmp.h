// Boot-logo conversion: the ".z" logo file (an 8-bit indexed picture with
// its own colour table, as the logo upgrade writes it into the logo
// partition) to a 32-bit BMP of a thumbnail's size, for the design browser.
//
// ".z" layout, integers unsigned 32-bit little-endian: type (3: a colour
// table whose indices start at 32, otherwise at 0), width, height,
// clutsize (not used), then width x height indices row by row from the top,
// then the colour table to the end of the file, 3 bytes (red, green, blue)
// an entry.
//
// Threads: any (no shared state); the browser calls it on the main loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct _Z_LOGO_HEADER {
    uint32_t type;
    uint32_t width;
    uint32_t height;
    uint32_t clutsize;
};

static_assert(sizeof(_Z_LOGO_HEADER) == 16, "logo header size");

#pragma pack(push, 1)
struct BMPHeader {
    uint16_t bfType;  // "BM"
    uint32_t bfSize;
    uint16_t res1;
    uint16_t res2;
    uint32_t bfOffBits;
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biComp;
    uint32_t biSizeImg;
    int32_t biX;
    int32_t biY;
    uint32_t biClrUsed;
    uint32_t biClrImp;
};
#pragma pack(pop)

static_assert(sizeof(BMPHeader) == 54, "bmp header size");
static_assert(offsetof(BMPHeader, biSize) == 14 && offsetof(BMPHeader, biBitCount) == 28,
              "bmp header layout");

constexpr uint32_t LOGO_TYPE_CLUT224 = 3;
constexpr uint32_t LOGO_CLUT224_FIRST = 32;
// Largest logo side read, and largest BMP side written.
constexpr uint32_t LOGO_MAX_SIDE = 4096;

// Reads the logo z_path and writes (durably, replacing) the BMP bmp_path
// scaled to fit req_w x req_h with the aspect kept (nearest neighbour),
// both system paths. True when the BMP was written. False, with nothing
// written, for an unreadable file, a short header, a side of 0 or above
// LOGO_MAX_SIDE, fewer pixel bytes than the header claims, a size request
// of 0 or less (or too large), or a BMP that cannot be written. A colour
// table of no entry paints black.
bool ConvertLogoToBmp(const std::string& z_path, const std::string& bmp_path, int req_w, int req_h);
