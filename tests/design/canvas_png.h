// Writes a canvas to a PNG file so that a person can look at what the
// renderer drew: an ARGB canvas as it stands (alpha kept), or an index map
// with each colour number in a colour of its own and its shade codes
// darkened as the hoop preview would.
//
// The files go to the folder named by QV_CANVAS_PNG_DIR (a host folder,
// kept after the run) or else to "/tmp/canvas/" under the test's root.
#pragma once

#include <cstdint>
#include <string>

namespace canvas_png
{

// The file the next write of name goes to.
std::string path_of(const std::string& name);
// False when the file cannot be written. With a background (0xRRGGBB) the
// canvas is laid over it, so that pale and translucent pixels show;
// without one its alpha is kept.
bool write_argb(const std::string& name, const uint32_t* argb, int w, int h, int32_t background = -1);
bool write_index_map(const std::string& name, const uint16_t* map, int w, int h, int stride);

}  // namespace canvas_png
