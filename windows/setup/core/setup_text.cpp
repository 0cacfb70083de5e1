/*
 * Compares texts without regard to case and converts between UTF-16 and UTF-8. Both comparisons go
 * unit by unit through fold_case, so they follow no locale and treat slashes and dots as ordinary
 * units. The converters keep no state between calls.
 */
#include "windows/setup/core/setup_text.h"

namespace setup
{

char16_t fold_case(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // Latin-1 small letters except the division sign and y with diaeresis
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}

bool same_path(const ustring& a, const ustring& b)
{
    // With equal lengths, a prefix match covers both texts whole.
    return a.size() == b.size() && path_starts_with(a, b);
}

// An empty prefix matches any path, and a match may end inside a folder name: "C:\App" is a prefix
// of "C:\Apple".
bool path_starts_with(const ustring& path, const ustring& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        if (fold_case(path[i]) != fold_case(prefix[i]))
            return false;
    }
    return true;
}

std::string to_utf8(const ustring& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a surrogate without its
            // partner skips this and is written as three bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ustring from_utf8(const std::string& text)
{
    ustring out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte alone sets how many bytes follow: E2 82 AC takes two more, and c goes 0x2,
        // 0x82, 0x20AC.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        i++;
        for (int k = 0; k < extra && i < text.size(); k++, i++)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace setup
