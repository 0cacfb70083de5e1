// The generator's view of an outline font: glyph outlines in font units,
// their raster, and the frame that maps both onto lettering font units.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "zmk_fontgen.h"

namespace zmkgen
{

// Maps a glyph from the outline font onto lettering font units: x from the
// glyph's left ink edge, y downwards with the baseline at `bottom`.
struct frame {
    double fu_per_unit;  // lettering font units per outline font unit
    double condense;     // extra horizontal scale
    double left_units;   // the glyph's left ink edge, outline font units
    double bottom;       // the reference line, lettering font units
    // the raster: pixels per outline unit, and where pixel (0, 0) lies
    double px_per_unit = 0;
    int x0 = 0, y0 = 0, rows = 0;

    pt units_to_fu(double x, double y) const
    {
        return {(x - left_units) * fu_per_unit * condense, bottom - y * fu_per_unit};
    }
    // a point of the raster (pixels, y down) in lettering font units
    pt px_to_fu(pt p) const
    {
        return units_to_fu((p.x + x0) / (px_per_unit * condense), (rows - p.y + y0) / px_per_unit);
    }
};

// The glyph's contours as closed cubic chains (3k+1 points, the last the
// first), each starting at its leftmost point, ordered from left to right.
std::vector<std::vector<pt>> contours_of(FT_Outline* outline, const frame& fr);

}  // namespace zmkgen
