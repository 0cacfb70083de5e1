// The 216-colour palette that gives every needle its display colour: the
// 6 x 6 x 6 colour cube, index n = 36 red + 6 green + blue steps.
//
// Threads: any (pure).
#pragma once

#include <cstdint>

// Opaque 0xFFRRGGBB of palette index n; 216..255 wrap round the cube.
uint32_t Get216Color(uint8_t n);
