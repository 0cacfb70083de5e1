/*
 * Measures a picture without decoding its pixels. The name's ending only lets a file in; its first
 * bytes then pick one of three readers, so a JPEG named "x.png" is measured as a JPEG. The chosen
 * reader starts from a rewound stream, and the size passes through locals to the caller only on
 * success.
 */
#include "uilt/img_probe.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/le_bytes.h"

namespace
{

// each in all lower or all upper case: "x.Png" is no picture name
const char* const k_exts[] = {".png", ".jpg", ".jpeg", ".bmp", ".PNG", ".JPG", ".JPEG", ".BMP"};

bool has_picture_ext(const std::string& path)
{
    for (const char* ext : k_exts) {
        size_t n = strlen(ext);
        // The strict comparison keeps size() - n from wrapping; "a.JPEG" (6 characters) is
        // compared with ".JPEG" from position 1.
        if (path.size() > n && path.compare(path.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

// ---- PNG: signature and IHDR through libpng's simplified reader ----

bool png_size(FILE* f, int* w, int* h)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    // libpng refuses the struct unless the rest is zero and the version is set before the call.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&img, f))
        return false;
    bool ok = img.width > 0 && img.height > 0 && img.width <= INT32_MAX && img.height <= INT32_MAX;
    if (ok)
        *w = static_cast<int>(img.width), *h = static_cast<int>(img.height);
    // Only the header was read, so libpng still holds its reader state and it must be released
    // here.
    png_image_free(&img);
    return ok;
}

// ---- JPEG: markers up to the frame header through libjpeg ----

struct jpg_err {
    // Must stay the first member: jpg_on_error casts libjpeg's pointer to mgr back to the whole
    // jpg_err.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpg_on_error(j_common_ptr cinfo)
{
    // libjpeg's own handler would exit the program; this one must not return either, so it jumps
    // back into jpg_size.
    longjmp(reinterpret_cast<jpg_err*>(cinfo->err)->jump, 1);
}

void jpg_on_message(j_common_ptr) {}

bool jpg_size(FILE* f, int* w, int* h)
{
    jpeg_decompress_struct cinfo;
    jpg_err err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpg_on_error;
    err.mgr.output_message = jpg_on_message;
    // Armed before the decompressor is created, because creation and every later libjpeg call may
    // jump here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    bool ok =
        jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0;
    if (ok)
        *w = static_cast<int>(cinfo.image_width), *h = static_cast<int>(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// ---- BMP: file header, then a core (12-byte) or info (40+) header ----

bool bmp_size(FILE* f, int* w, int* h)
{
    // 14 bytes of file header plus 12 more reach the end of width and height in both header forms.
    uint8_t hd[26];
    if (fread(hd, 1, sizeof(hd), f) != sizeof(hd) || hd[0] != 'B' || hd[1] != 'M')
        return false;
    uint32_t dib = le32(hd + 14);
    int64_t bw, bh;
    if (dib == 12) {
        bw = hd[18] | (hd[19] << 8);
        bh = hd[20] | (hd[21] << 8);
    } else if (dib >= 40) {
        bw = static_cast<int32_t>(le32(hd + 18));
        // The 64-bit type lets even -2147483648 be negated; the result is then refused below as
        // over INT32_MAX. A height of -480 becomes 480.
        bh = static_cast<int32_t>(le32(hd + 22));
        if (bh < 0)
            bh = -bh;  // rows stored top-down
    } else {
        return false;
    }
    if (bw <= 0 || bh <= 0 || bh > INT32_MAX)
        return false;
    *w = static_cast<int>(bw), *h = static_cast<int>(bh);
    return true;
}

}  // namespace

bool img_probe_size(const std::string& path, int* w, int* h)
{
    if (!w || !h || !has_picture_ext(path))
        return false;
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f)
        return false;
    uint8_t magic[8] = {0};
    size_t n = fread(magic, 1, sizeof(magic), f);
    rewind(f);
    int pw = 0, ph = 0;
    bool ok = false;
    if (n == 8 && memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
        ok = png_size(f, &pw, &ph);
    else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8)
        ok = jpg_size(f, &pw, &ph);
    else if (n >= 2 && magic[0] == 'B' && magic[1] == 'M')
        ok = bmp_size(f, &pw, &ph);
    fclose(f);
    if (ok)
        *w = pw, *h = ph;
    return ok;
}
