// Working designs built by code for the renderer, track, frame-move and
// outline tests: stitch words from a list of steps, loaded into the working
// design buffer with a design record that describes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_stitch.h"

namespace design_fixture
{

typedef std::vector<uint16_t> words;

// A move word (|x|, |y| at most 127).
inline uint16_t mv(int x, int y)
{
    return st_move(x, y);
}

struct extent {
    int xp, xn, yp, yn;  // magnitudes, 0.1 mm from the start
};

// Extents of the needle positions of a stream (up to its end word).
extent extent_of(const words& w);
// Colour changes of a stream.
int colour_changes(const words& w);

// Copies the words into MEM_FILE_START and makes g_emb_info describe them:
// memory number 1, the extents, one colour more than there are colour
// changes, one repeat, memory_totle, the file name.
void load(const words& w, const std::string& filename = "TEST.DST");

// Stitches from the first corner round a closed polygon through the
// corners (each edge cut into equal stitches of at most stitch_len), ending
// with the end word.
words polygon(const std::vector<std::pair<int, int>>& corners, int stitch_len);

// The machine state, the design record, the embroidery parameters and the
// canvases back to their start.
void reset_all();

}  // namespace design_fixture
