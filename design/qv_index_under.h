// Index-map paths drawn beneath what a map already holds, so that a design
// can be drawn from its last line to its first, each entry written once and
// the lines that later ones hide passed over, with the same map as drawing
// it forwards with Mem3DLine2 or MemLine2.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "design/qv_render.h"

// Which tiles of 8 x 8 entries of an index map hold no empty entry, so
// that lines drawn beneath the map pass over the tiles that hide them.
// Tiles drawn into are looked at again when a path is done.
struct index_cover {
    static constexpr int TILE_SHIFT = 3;
    static constexpr int MAX_TILES = 128;                 // along each axis
    static constexpr int ROW_WORDS = MAX_TILES / 64 + 1;  // a spare word ends each row
    bool usable;                                          // the map's area fits the tiles
    bool all_dirty;                                       // a clipped line may have drawn anywhere
    RECT area;
    int64_t stride;
    int tiles_w, tiles_h;
    int dirty_top, dirty_bottom;           // the rows of tiles drawn into
    uint64_t full[MAX_TILES][ROW_WORDS];   // bit c of row r: tile (c, r) has no empty entry
    uint64_t dirty[MAX_TILES][ROW_WORDS];  // tiles drawn into since the last look
    uint8_t hole[MAX_TILES][MAX_TILES];    // where the last look found an empty entry
};

// The cover of the map's entries inside area_rect.
void index_cover_init(index_cover* cover, const uint16_t* map, const RECT* area_rect);

// Index-map lines along a path of count points, line i from points[i] to
// points[i + 1] with color_times[i], shaded as by Mem3DLine2 or 1-pixel as
// by MemLine2, drawn beneath what the map already holds: an entry is
// written only where the map is still empty. So drawing a design's paths
// from the last to the first gives the map that drawing its lines one by
// one, first to last, gives over an empty map, without the work of the
// lines that later ones hide. area_rect starts at x = 0, as a canvas's
// does (nothing is drawn otherwise: entries of one line could share an
// index); colour numbers (color_times & 0x0FFF) must not be 0; cover
// belongs to the same map and area and is kept up to date.
void index_path_under(const POINT* points, const uint16_t* color_times, int count, const RECT* area_rect,
                      uint16_t* map, bool shaded, index_cover* cover);
