/*
 * Converts text between UTF-8, 16-bit units and GBK, and shortens UTF-8 for display. The 16-bit
 * form is the hub: GBK reaches UTF-8 by way of GBKToUnicode and then UnicodeToUTF8. Both GBK
 * directions look codes up through ff_convert, while the UTF-8 reader rests on the small bit
 * helpers at the top. The three conversions with a to_size cannot see how large their output is,
 * so the caller must provide room for the worst case.
 */
#include "uilt/text_encoding.h"

#include <cstring>

#include "uilt/cp936_table.h"

namespace
{

// A halving leaves at most half of the range, so 16 of them exhaust a table of up to 65,535 pairs.
const int k_max_halvings = 16;

// For a lead byte this is the length of the character: 0xE4 is 11100100 and gives 3. Plain ASCII
// gives 0 and a continuation byte gives 1.
int leading_ones(uint8_t b)
{
    int n = 0;
    while (n < 8 && (b & (0x80 >> n)))
        n++;
    return n;
}

// Every character starts at a byte that is not a continuation byte, so
// this count bounds the number of units a conversion can write.
int utf8_count(const uint8_t* s)
{
    int n = 0;
    for (; *s; s++)
        n += (*s & 0xC0) != 0x80;
    return n;
}

// The character at p: its value and length, or length 0 when it is broken.
int utf8_decode(const uint8_t* p, uint32_t* value)
{
    int len = leading_ones(*p);
    if (len == 0) {
        *value = *p;
        return 1;
    }
    // A continuation byte cannot start a character, and 0xFE and 0xFF have more leading ones than
    // the longest pattern taken here.
    if (len == 1 || len > 6)
        return 0;
    // The mask drops the length bits. E4 B8 AD has length 3 and mask 0x0F, so v runs 0x4, 0x138,
    // 0x4E2D.
    uint32_t v = *p & (0x7Fu >> len);
    for (int k = 1; k < len; k++) {
        // The terminating NUL fails this test too, so a character cut short never leads the loop
        // past the end of the text.
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (p[k] & 0x3Fu);
    }
    *value = v;
    return len;
}

// Writing byte by byte fixes the low-byte-first order whatever the processor's own order or the
// alignment of out.
void put_unit(char* out, int i, uint16_t unit)
{
    out[2 * i] = static_cast<char>(unit & 0xFF);
    out[2 * i + 1] = static_cast<char>(unit >> 8);
}

}  // namespace

// Looks at the lead byte alone and never returns 0, so a walk over broken text still moves
// forward.
size_t utf8_walk_len(uint8_t b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 1;
}

uint16_t ff_convert(uint16_t code, unsigned dir)
{
    if (code < 0x80)
        return code;
    // Column 0 is the code searched for and column 1 its counterpart. The search relies on each
    // table ascending by column 0.
    const uint16_t(*table)[2] = dir ? k_cp936_by_gbk : k_cp936_by_uni;
    unsigned low = 0, high = k_cp936_pairs;
    for (int i = 0; i < k_max_halvings; i++) {
        unsigned mid = low + (high - low) / 2;
        if (table[mid][0] == code)
            return table[mid][1];
        if (table[mid][0] < code)
            low = mid;
        else
            high = mid;
    }
    return 0;
}

int utf8_to_unicode(const char* utf8, char* unicode, int unicode_nbyte)
{
    if (!utf8 || !unicode)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
    // Equality is refused as well, to keep a place for the zero unit: 10 bytes hold 5 units, so 4
    // characters pass and 5 do not.
    if (utf8_count(p) >= unicode_nbyte / 2)
        return 0;
    int n = 0;
    while (*p) {
        uint32_t value = 0;
        int len = utf8_decode(p, &value);
        if (len == 0)
            break;
        put_unit(unicode, n++, static_cast<uint16_t>(value & 0xFFFF));
        p += len;
    }
    // A broken character also ends up here, so the part converted before it is terminated and
    // counted.
    put_unit(unicode, n, 0);
    return n;
}

void truncate_utf8_string(const char* src, char* dest, int max_chars, int dest_size)
{
    if (!src || !dest || dest_size < 1)
        return;
    size_t walked = 0;
    for (int chars = 0; chars < max_chars && src[walked]; chars++) {
        size_t len = utf8_walk_len(static_cast<uint8_t>(src[walked]));
        // a character cut short by the end of the text ends the walk there
        for (size_t k = 0; k < len && src[walked]; k++)
            walked++;
    }
    // The 4 bytes are three dots and the NUL: "abcd" cut to 2 characters needs a dest_size of 6
    // for "ab...".
    if (src[walked] && walked + 4 <= static_cast<size_t>(dest_size)) {
        memcpy(dest, src, walked);
        memcpy(dest + walked, "...", 4);
        return;
    }
    size_t n = strlen(src);
    if (n > static_cast<size_t>(dest_size - 1))
        n = static_cast<size_t>(dest_size - 1);
    memmove(dest, src, n);
    dest[n] = '\0';
}

void GBKToUnicode(const char* from, unsigned from_size, char* to, int* to_size)
{
    int n = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(from);
    for (unsigned i = 0; from && to && i < from_size;) {
        uint16_t unit = in[i];
        if (unit < 0x80) {
            i++;
        } else if (i + 1 < from_size) {
            // The lead byte is the high half of the code. A pair the page lacks still uses up both
            // bytes and yields a zero unit.
            unit = ff_convert(static_cast<uint16_t>((in[i] << 8) | in[i + 1]), 1);
            i += 2;
        } else {
            break;  // a lead byte without its second byte
        }
        put_unit(to, n++, unit);
    }
    if (to_size)
        *to_size = 2 * n;
}

void UnicodeToGBK(const char* from, unsigned from_size, char* to, int* to_size)
{
    int n = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(from);
    // A null pointer skips the loop, which reports size 0, and an odd last byte is ignored.
    for (unsigned i = 0; from && to && i + 1 < from_size; i += 2) {
        uint16_t unit = static_cast<uint16_t>(in[i] | (in[i + 1] << 8));
        if (unit < 0x80) {
            to[n++] = static_cast<char>(unit);
            continue;
        }
        uint16_t code = ff_convert(unit, 0);
        to[n++] = static_cast<char>(code >> 8);
        to[n++] = static_cast<char>(code & 0xFF);
    }
    if (to_size)
        *to_size = n;
}

void UnicodeToUTF8(const char* from, unsigned from_size, char* to, int* to_size)
{
    int n = 0;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(from);
    for (unsigned i = 0; from && to && i + 1 < from_size; i += 2) {
        unsigned unit = in[i] | (in[i + 1] << 8);
        if (unit < 0x80) {
            to[n++] = static_cast<char>(unit);
        } else if (unit < 0x800) {
            to[n++] = static_cast<char>(0xC0 | (unit >> 6));
            to[n++] = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // 0x4E2D becomes E4 B8 AD. Two bytes growing to three is the worst case behind the 3/2
            // output size.
            to[n++] = static_cast<char>(0xE0 | (unit >> 12));
            to[n++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            to[n++] = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    if (to_size)
        *to_size = n;
}
