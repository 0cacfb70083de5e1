// A line cut into equal pieces shorter than a length: the jump paths between
// the designs of a build and the first move of each colour of a converted
// picture are cut this way.
//
// Threads: pure functions on the caller's buffer, any thread.
#pragma once

#include <cstdint>

// The number of pieces of a line of length line: 1 when length is not above
// 0 or the line is no longer than it; else line / length rounded, one more
// when a piece would come within 0.01 of the length.
int aver_line_pieces(double line, int length);

// Writes the start, the n - 1 points between (each coordinate truncated, one
// equal at both ends copied exactly) and the end as x, y pairs; returns the
// number of values written, 2 x (n + 1).
int aver_line_points(int sx, int sy, int ex, int ey, int n, int16_t* points);
