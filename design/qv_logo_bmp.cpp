// ".z" boot logo to a 32-bit BMP.
#include "design/qv_logo_bmp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

// Turns a palette-indexed logo file into a 32-bit BMP that fits a requested size with its
// proportions kept. read_logo checks and loads the header, pixels and colour table;
// ConvertLogoToBmp then picks one source pixel for each output pixel and finds its colour through
// entry_of. The BMP is built whole in memory and goes to durable_replace at the very end, so an
// earlier failure leaves the target alone.
struct logo {
    _Z_LOGO_HEADER head;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> clut;
};

bool read_logo(const std::string& z_path, logo* out)
{
    FILE* f = fopen(qv_path(z_path).c_str(), "rb");
    if (!f)
        return false;
    struct stat st;
    bool ok = fstat(fileno(f), &st) == 0 && fread(&out->head, 1, sizeof(out->head), f) == sizeof(out->head);
    const _Z_LOGO_HEADER& h = out->head;
    ok = ok && h.width > 0 && h.height > 0 && h.width <= LOGO_MAX_SIDE && h.height <= LOGO_MAX_SIDE;
    const uint64_t n = (uint64_t)h.width * h.height;
    ok = ok && (uint64_t)st.st_size >= sizeof(h) + n;
    if (ok) {
        out->pixels.resize(n);
        // Whatever follows the pixels is the colour table: 672 bytes after the 76800 pixels of a
        // 320 x 240 logo make 224 entries.
        out->clut.resize((size_t)((uint64_t)st.st_size - sizeof(h) - n));
        ok = fread(out->pixels.data(), 1, n, f) == n &&
             fread(out->clut.data(), 1, out->clut.size(), f) == out->clut.size();
    }
    fclose(f);
    if (!ok)
        log::d("ConvertLogoToBmp: unusable logo file %s", z_path.c_str());
    return ok;
}

// The colour-table entry of a pixel index, 0 when it lies outside.
size_t entry_of(const logo& l, uint8_t index)
{
    size_t i = index;
    if (l.head.type == LOGO_TYPE_CLUT224)
        i = i < LOGO_CLUT224_FIRST ? 0 : i - LOGO_CLUT224_FIRST;
    return i < l.clut.size() / 3 ? i : 0;
}

BMPHeader bmp_header(int w, int h)
{
    BMPHeader b;
    memset(&b, 0, sizeof(b));
    // Four bytes a pixel make each row a multiple of 4, so rows need no padding.
    const uint32_t image = (uint32_t)w * h * 4;
    b.bfType = 0x4D42;
    b.bfSize = sizeof(BMPHeader) + image;
    b.bfOffBits = sizeof(BMPHeader);
    b.biSize = 40;
    b.biWidth = w;
    b.biHeight = h;
    b.biPlanes = 1;
    b.biBitCount = 32;
    b.biSizeImg = image;
    return b;
}

}  // namespace

bool ConvertLogoToBmp(const std::string& z_path, const std::string& bmp_path, int req_w, int req_h)
{
    if (req_w <= 0 || req_h <= 0 || (uint32_t)req_w > LOGO_MAX_SIDE || (uint32_t)req_h > LOGO_MAX_SIDE)
        return false;
    logo l;
    if (!read_logo(z_path, &l))
        return false;
    const uint32_t sw = l.head.width, sh = l.head.height;
    // The smaller ratio wins: 800 x 480 into 400 x 400 gives 0.5 and an image of 400 x 240.
    const float scale = std::min((float)req_w / sw, (float)req_h / sh);
    const int dw = std::max(1, (int)(sw * scale)), dh = std::max(1, (int)(sh * scale));
    const BMPHeader head = bmp_header(dw, dh);
    std::string out((const char*)&head, sizeof(head));
    out.reserve(sizeof(head) + head.biSizeImg);
    // A positive biHeight means that the bottom row is stored first.
    for (int y = dh - 1; y >= 0; y--) {
        const uint32_t sy = std::min((uint32_t)(y / scale), sh - 1);
        for (int x = 0; x < dw; x++) {
            const uint32_t sx = std::min((uint32_t)(x / scale), sw - 1);
            const size_t e = entry_of(l, l.pixels[(size_t)sy * sw + sx]);
            uint8_t px[4] = {0, 0, 0, 0xFF};
            // Table entries are red, green, blue, while the BMP wants blue first. Without one full
            // entry the pixels stay opaque black.
            if (l.clut.size() >= 3)
                px[0] = l.clut[3 * e + 2], px[1] = l.clut[3 * e + 1], px[2] = l.clut[3 * e];
            out.append((const char*)px, 4);
        }
    }
    return durable_replace(bmp_path, out);
}
