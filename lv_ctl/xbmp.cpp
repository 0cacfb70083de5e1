// BMP headers.
//
// Threads: any.
#include "lv_ctl/xbmp.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Computes, mends and builds the 54-byte BMP header in memory. Both writers store numbers through
// wr16 and wr32, low byte first whatever the CPU's own order, and bmp_fix_size_field takes the
// value it writes from bmp_image_size.
void wr16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void wr32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

bool bmp_image_size(int32_t w, int32_t h, uint16_t bits, uint32_t* size)
{
    if (w <= 0 || bits == 0)
        return false;
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    uint64_t row = (((uint64_t)bits * (uint64_t)w + 31) / 32) * 4;
    // A negative height marks a top-down picture; widening before llabs keeps even INT32_MIN
    // valid.
    uint64_t total = row * (uint64_t)std::llabs((long long)h);
    if (total > UINT32_MAX)
        return false;
    *size = (uint32_t)total;
    return true;
}

bool bmp_fix_size_field(uint8_t* hdr, size_t n, uint32_t* fixed)
{
    *fixed = 0;
    if (n < k_bmp_header_bytes || hdr[0] != 'B' || hdr[1] != 'M')
        return false;
    // A size already present is kept: true with *fixed 0 means nothing to write.
    if (bmp_rd32(hdr + k_bmp_size_field) != 0)
        return true;
    uint32_t size = 0;
    if (!bmp_image_size((int32_t)bmp_rd32(hdr + 18), (int32_t)bmp_rd32(hdr + 22),
                        (uint16_t)(hdr[28] | hdr[29] << 8), &size))
        return false;
    wr32(hdr + k_bmp_size_field, size);
    *fixed = size;
    return true;
}

void bmp_header32(uint8_t hdr[k_bmp_header_bytes], uint32_t w, uint32_t h)
{
    memset(hdr, 0, k_bmp_header_bytes);
    hdr[0] = 'B';
    hdr[1] = 'M';
    wr32(hdr + 2, (uint32_t)((uint64_t)w * h * 4 + k_bmp_header_bytes));
    wr32(hdr + 10, (uint32_t)k_bmp_header_bytes);
    wr32(hdr + 14, 40);
    wr32(hdr + 18, w);
    wr32(hdr + 22, h);
    wr16(hdr + 26, 1);
    wr16(hdr + 28, 32);
}
