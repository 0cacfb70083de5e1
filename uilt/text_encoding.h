// Text encodings: UTF-8 (the panel's own), 16-bit Unicode (UTF-16
// little-endian, one unit per character, nothing beyond U+FFFF) and GBK
// (code page 936, the PC program's file names), and shortening a UTF-8
// text for display.
//
// The GBK and Unicode conversions take sizes in bytes, do not stop at a
// NUL and write no terminator: the caller zeroes its output and uses the
// size returned in *to_size.
//
// Threads: any (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>

// One code through the code page: dir 1 GBK -> Unicode, dir 0 Unicode ->
// GBK. Codes 0-127 map to themselves; a code the page lacks gives 0.
uint16_t ff_convert(uint16_t code, unsigned dir);

// The NUL-terminated UTF-8 text as Unicode units, unit i at byte 2 i, and a
// zero unit after the last one. Returns the number of characters converted:
// 0, nothing written, when the text has unicode_nbyte / 2 characters or
// more; a stray continuation byte or a missing one stops the conversion.
int utf8_to_unicode(const char* utf8, char* unicode, int unicode_nbyte);

// Bytes of the UTF-8 character whose first byte is b, by its lead-byte
// pattern; anything that is not a lead byte counts as one.
size_t utf8_walk_len(uint8_t b);

// At most max_chars characters of src into dest (dest_size bytes, always
// terminated), followed by "..." when it had to cut and the ellipsis fits.
void truncate_utf8_string(const char* src, char* dest, int max_chars, int dest_size);

// GBK bytes to Unicode; to holds 2 x from_size bytes.
void GBKToUnicode(const char* from, unsigned from_size, char* to, int* to_size);
// Unicode to GBK (1 or 2 bytes a unit, 00 00 for a unit the page lacks);
// to holds from_size bytes.
void UnicodeToGBK(const char* from, unsigned from_size, char* to, int* to_size);
// Unicode to UTF-8 (1 to 3 bytes a unit); to holds 3/2 x from_size bytes.
void UnicodeToUTF8(const char* from, unsigned from_size, char* to, int* to_size);
