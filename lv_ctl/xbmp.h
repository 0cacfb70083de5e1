// BMP headers of the canvas's picture files: the 14-byte file header and
// the 40-byte information header, little-endian. All size arithmetic is
// 64-bit and bounded to what the 32-bit fields hold.
//
// Threads: any (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>

const size_t k_bmp_header_bytes = 54;
const size_t k_bmp_size_field = 34;  // image size, u32

// The pixel data size of a w x |h| picture of bits per pixel (rows padded
// to 4 bytes); false for a width or bit count not above 0 or a size that
// does not fit 32 bits.
bool bmp_image_size(int32_t w, int32_t h, uint16_t bits, uint32_t* size);
// The header of n bytes (at least 54) starting with "BM": when its
// image-size field is 0, the size computed from width, height and bits is
// written into it and *fixed set to it (else *fixed is 0). False, header
// untouched, for no BMP header or a size that cannot be computed.
bool bmp_fix_size_field(uint8_t* hdr, size_t n, uint32_t* fixed);
// The header of a 32-bit bottom-up picture of w x h.
void bmp_header32(uint8_t hdr[k_bmp_header_bytes], uint32_t w, uint32_t h);

inline uint32_t bmp_rd32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}
