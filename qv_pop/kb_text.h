// Text rules the four on-screen keyboards share: their texts are UTF-8 and
// a delete always takes a whole character; the pinyin, Russian and Arabic
// keyboards hand their text to the lettering window as UTF-16LE.
//
// Threads: any (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The page of the Latin and pinyin keyboards.
enum _e_ui_type { e_small = 0, e_big = 1, e_num = 2, e_chi = 3 };

// UTF-8 to UTF-16 little-endian: one- to three-byte sequences give one unit
// each; any other byte (a stray continuation byte, a sequence cut short or
// malformed, the bytes of a four-byte sequence) is skipped on its own. An
// empty text gives the two bytes 0, 0; no terminating zero otherwise.
std::vector<uint8_t> utf8_to_utf16le(const std::string& utf8);

// The characters of a UTF-8 text, counted by their lead bytes (110xxxxx two
// bytes, 1110xxxx three, 11110xxx four, anything else one).
int getUtf8CharCount(const std::string& utf8);

// Removes the last character: steps back over continuation bytes to the
// lead byte and cuts there. Nothing on an empty text.
void removeLastUtf8Char(std::string& utf8);

// The text masked but for its last character: one '*' a character before it.
std::string mask_but_last_char(const std::string& utf8);
