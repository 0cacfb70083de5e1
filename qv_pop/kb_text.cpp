/*
 * Handles UTF-8 text byte by byte for the keyboards. Conversion, deletion and masking all rest on
 * telling continuation bytes (10xxxxxx) from the rest, so a cut never falls inside a well-formed
 * character.
 */
#include "qv_pop/kb_text.h"

#include "uilt/text_encoding.h"

namespace
{

bool is_cont(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

void put_unit(std::vector<uint8_t>& out, unsigned u)
{
    out.push_back((uint8_t)(u & 0xFF));
    out.push_back((uint8_t)(u >> 8));
}

size_t last_char_start(const std::string& s)
{
    // The text must not be empty: size() - 1 would wrap round to a huge index.
    size_t at = s.size() - 1;
    while (at > 0 && is_cont((uint8_t)s[at]))
        at--;
    return at;
}

}  // namespace

std::vector<uint8_t> utf8_to_utf16le(const std::string& utf8)
{
    std::vector<uint8_t> out;
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const uint8_t b = (uint8_t)utf8[i];
        if (b < 0x80) {
            put_unit(out, b);
            i++;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n && is_cont((uint8_t)utf8[i + 1])) {
            // The lead byte gives the high bits: C3 A9 becomes 3 << 6 | 0x29 = 0xE9.
            put_unit(out, (b & 0x1Fu) << 6 | ((uint8_t)utf8[i + 1] & 0x3Fu));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n && is_cont((uint8_t)utf8[i + 1]) &&
                   is_cont((uint8_t)utf8[i + 2])) {
            // E4 BD A0 becomes 0x4000 | 0x0F40 | 0x20 = 0x4F60.
            put_unit(out, (b & 0x0Fu) << 12 | ((uint8_t)utf8[i + 1] & 0x3Fu) << 6 |
                              ((uint8_t)utf8[i + 2] & 0x3Fu));
            i += 3;
        } else {
            i++;  // skipped on its own
        }
    }
    if (utf8.empty())
        put_unit(out, 0);
    return out;
}

int getUtf8CharCount(const std::string& utf8)
{
    int count = 0;
    // A sequence cut short at the end may carry i past the size; it still counts as one character.
    for (size_t i = 0; i < utf8.size(); count++)
        i += utf8_walk_len((uint8_t)utf8[i]);
    return count;
}

void removeLastUtf8Char(std::string& utf8)
{
    if (!utf8.empty())
        utf8.erase(last_char_start(utf8));
}

std::string mask_but_last_char(const std::string& utf8)
{
    if (utf8.empty())
        return "";
    const size_t last = last_char_start(utf8);
    std::string head = utf8.substr(0, last);
    return std::string((size_t)getUtf8CharCount(head), '*') + utf8.substr(last);
}
