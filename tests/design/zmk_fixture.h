// Lettering fixtures built by code: glyph records and font files from
// point lists, the lettering work memory, the generated fonts installed in
// the test root, and a picture of a design's stitches written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_zmkfont.h"
#include "design/qv_zmklayout.h"

namespace zmk_fixture
{

struct P {
    int x, y;
};
using points = std::vector<P>;

// A straight cubic chain through the points (handles at thirds).
points chain(const points& through);
// Handles on the on-curve points: every joint a corner.
points corners(const points& through);

// A running-outline glyph record of contours (control points).
std::string outline_glyph(const std::vector<points>& contours);

struct satin_stroke {
    points lead, rail1, rail2;
};
// A satin glyph record.
std::string satin_glyph(const std::vector<satin_stroke>& strokes);

// A plain font file: header with m_High = high, the map in the order given
// (codes may repeat), then the records.
struct glyph_entry {
    int code;
    std::string record;
};
std::string font_file(int high, const std::vector<glyph_entry>& glyphs);

// The lettering work memory of the tests, set up afresh.
void setup_memory();

// The generated fonts in the root's lettering font folder; returns that
// folder (a system path ending with '/').
std::string generated_fonts();

// A request for a text in a font kind, defaults otherwise.
_ZMK_PARAM request(const std::u16string& text, int kind);

// The finished design of the last build.
std::string design_bytes(uint32_t size);

// ---- pictures ----------------------------------------------------------------------------------

struct picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xAARRGGBB
};

// The stitches of a stream of stitch words drawn as lines on white, jumps
// left out, scaled to fit width x height pixels with a margin.
picture draw_stitches(const std::vector<uint16_t>& words, int width, int height);

}  // namespace zmk_fixture
