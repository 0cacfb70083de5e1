/*
 * Reads PC Screen Font data, versions 1 and 2, from a byte vector and turns single glyphs into
 * column-wise bitmaps. psf_parse recognises the version by its leading bytes, copies the glyph
 * bitmaps and then, if the header announces one, reads the Unicode table; that order is required
 * because the table has one list per glyph already taken. A caller then maps a code to a glyph
 * index with psf_glyph_index and passes it to psf_glyph_columns, which accepts the -1 of an absent
 * glyph and returns a blank one.
 */
#include "tool/gen/psf_font.h"

#include <algorithm>

namespace
{

const uint8_t k_psf1_magic[2] = {0x36, 0x04};
const uint8_t k_psf2_magic[4] = {0x72, 0xB5, 0x4A, 0x86};
const uint8_t k_psf1_mode_512 = 0x01;
// Either bit announces a table, so a test against this mask is true if one or both are set.
const uint8_t k_psf1_mode_table = 0x02 | 0x04;
const uint32_t k_psf2_has_table = 0x01;
const uint16_t k_psf1_seq = 0xFFFE, k_psf1_end = 0xFFFF;
const uint8_t k_psf2_seq = 0xFE, k_psf2_end = 0xFF;

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened before the shift, because shifting a value of 0x80 or more left by
    // 24 would not fit a signed int. The caller must make sure that four bytes are there.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool take_glyphs(const std::vector<uint8_t>& b, size_t at, size_t count, size_t size, psf_font* f)
{
    // Checked before the first copy, so a font cut short adds no glyphs at all.
    if (at + count * size > b.size())
        return false;
    for (size_t i = 0; i < count; i++)
        f->glyphs.emplace_back(b.begin() + static_cast<long>(at + i * size),
                               b.begin() + static_cast<long>(at + (i + 1) * size));
    return true;
}

// One UTF-8 character at b[*at]; false for a broken one.
bool utf8(const std::vector<uint8_t>& b, size_t* at, uint32_t* cp)
{
    uint8_t c = b[*at];
    // The lead byte gives the number of continuation bytes, or -1 for a byte that cannot start a
    // character. For C3 A9 that is 1: the mask 0x3F >> 1 keeps 3 from C3, and 3 << 6 | 0x29 gives
    // U+00E9. The position moves on only after success.
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0 || *at + static_cast<size_t>(more) >= b.size())
        return false;
    *cp = more == 0 ? c : c & (0x3F >> more);
    for (int i = 1; i <= more; i++) {
        uint8_t n = b[*at + static_cast<size_t>(i)];
        if ((n & 0xC0) != 0x80)
            return false;
        *cp = *cp << 6 | (n & 0x3F);
    }
    *at += static_cast<size_t>(more) + 1;
    return true;
}

// Single code points map to their glyph; sequences (after the marker) are
// combinations and are skipped.
bool psf1_table(const std::vector<uint8_t>& b, size_t at, psf_font* f)
{
    for (size_t g = 0; g < f->glyphs.size(); g++) {
        // Reset for each glyph: the marker applies up to the end of that glyph's list, not beyond.
        bool seq = false;
        for (;;) {
            if (at + 2 > b.size())
                return false;
            uint16_t u = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
            at += 2;
            if (u == k_psf1_end)
                break;
            if (u == k_psf1_seq)
                seq = true;
            else if (!seq)
                f->glyph_of.emplace(u, static_cast<int>(g));
        }
    }
    return true;
}

bool psf2_table(const std::vector<uint8_t>& b, size_t at, psf_font* f)
{
    for (size_t g = 0; g < f->glyphs.size(); g++) {
        bool seq = false;
        for (;;) {
            if (at >= b.size())
                return false;
            // The two markers are tested before decoding because 0xFE and 0xFF are not valid UTF-8
            // and utf8() would reject them.
            if (b[at] == k_psf2_end) {
                at++;
                break;
            }
            if (b[at] == k_psf2_seq) {
                seq = true;
                at++;
                continue;
            }
            uint32_t cp = 0;
            // Characters within a sequence are decoded too, although not stored, since that is how
            // the position moves past them.
            if (!utf8(b, &at, &cp))
                return false;
            if (!seq)
                f->glyph_of.emplace(cp, static_cast<int>(g));
        }
    }
    return true;
}

}  // namespace

bool psf_parse(const std::vector<uint8_t>& b, psf_font* out, std::string* err)
{
    *out = psf_font();
    if (b.size() >= 4 && b[0] == k_psf1_magic[0] && b[1] == k_psf1_magic[1]) {
        const uint8_t mode = b[2];
        out->width = 8;
        out->height = b[3];
        out->row_bytes = 1;
        const size_t count = mode & k_psf1_mode_512 ? 512 : 256;
        // Rows are one byte wide in version 1, so a glyph takes as many bytes as it has rows.
        if (out->height == 0 || !take_glyphs(b, 4, count, out->height, out)) {
            *err = "a version 1 font cut short";
            return false;
        }
        if (mode & k_psf1_mode_table && !psf1_table(b, 4 + count * out->height, out)) {
            *err = "a broken version 1 Unicode table";
            return false;
        }
        return true;
    }
    if (b.size() >= 32 && std::equal(k_psf2_magic, k_psf2_magic + 4, b.begin())) {
        const uint32_t header = le32(b, 8), flags = le32(b, 12), count = le32(b, 16), size = le32(b, 20);
        out->height = static_cast<int>(le32(b, 24));
        out->width = static_cast<int>(le32(b, 28));
        // Rows are padded to whole bytes: a width of 9 takes 2.
        out->row_bytes = (out->width + 7) / 8;
        // take_glyphs comes last so that it runs only once the count is bounded and the glyph size
        // agrees with the dimensions. Header sizes above 32 are accepted, and the glyphs start
        // after them.
        if (out->width <= 0 || out->height <= 0 || count == 0 || count > 65536 ||
            size != static_cast<uint32_t>(out->row_bytes * out->height) || header < 32 ||
            !take_glyphs(b, header, count, size, out)) {
            *err = "a version 2 font with a broken header or cut short";
            return false;
        }
        if (flags & k_psf2_has_table && !psf2_table(b, header + static_cast<size_t>(count) * size, out)) {
            *err = "a broken version 2 Unicode table";
            return false;
        }
        return true;
    }
    *err = "not a PC Screen Font";
    return false;
}

int psf_glyph_index(const psf_font& font, uint32_t code)
{
    // With a table, an unlisted code gives -1 and is not tried as an index. Only a font without
    // mappings uses the code itself as the glyph number.
    if (!font.glyph_of.empty()) {
        auto it = font.glyph_of.find(code);
        return it == font.glyph_of.end() ? -1 : it->second;
    }
    return code < font.glyphs.size() ? static_cast<int>(code) : -1;
}

std::vector<uint8_t> psf_glyph_columns(const psf_font& font, int glyph)
{
    const int col_bytes = (font.height + 7) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(font.width * col_bytes), 0);
    if (glyph < 0 || static_cast<size_t>(glyph) >= font.glyphs.size())
        return out;
    const std::vector<uint8_t>& g = font.glyphs[static_cast<size_t>(glyph)];
    // Turns rows with the leftmost pixel in the top bit into columns with the uppermost pixel in
    // the top bit. In an 8x16 font, pixel x = 3, y = 10 is read from byte 10 with mask 0x10 and
    // written to byte 3 * 2 + 1 = 7 with mask 0x20.
    for (int x = 0; x < font.width; x++) {
        for (int y = 0; y < font.height; y++) {
            const uint8_t row_byte = g[static_cast<size_t>(y * font.row_bytes + x / 8)];
            if (row_byte & (0x80 >> (x % 8)))
                out[static_cast<size_t>(x * col_bytes + y / 8)] |= static_cast<uint8_t>(0x80 >> (y % 8));
        }
    }
    return out;
}
