// Arabic shaping: a UTF-16 Arabic text turned into its contextual
// presentation forms (isolated, initial, medial, final) and the lam-alef
// ligatures, for the lettering window's stroke fonts.
//
// Threads: any (the tables are constant, nothing else is kept).
#pragma once

#include <cstddef>
#include <cstdint>

// The letters that join both ways, and those that take a join from the
// letter before them (the first set and the right-joining letters).
extern const uint16_t theSet1[23];
extern const uint16_t theSet2[35];

// The forms of U+0621 .. U+064A, one row a code point.
enum arabic_form : uint8_t { FORM_FINAL = 0, FORM_INITIAL = 1, FORM_MEDIAL = 2, FORM_ISOLATED = 3 };
constexpr uint16_t ARABIC_FIRST = 0x0621;
constexpr uint16_t ARABIC_LAST = 0x064A;
extern const uint16_t Arbic_Position[ARABIC_LAST - ARABIC_FIRST + 1][4];

// Lam followed by one of four alefs: the isolated and the final ligature.
struct arabic_spec {
    uint16_t alef;
    uint16_t isolated;
    uint16_t final_form;
};
extern const arabic_spec arabic_specs[4];

// Shapes the UTF-16 units of srcbuff (host order), which end at a zero unit
// or after src_units units, whichever comes first, into getbuff, which has
// room for dst_units units (no terminating zero is written). Returns the
// number of units written; shaping stops when getbuff is full.
uint16_t arabic_format(const uint8_t* srcbuff, size_t src_units, uint8_t* getbuff, size_t dst_units);
