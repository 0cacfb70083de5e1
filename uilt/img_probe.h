// Picture probe: the width and height of a PNG, JPEG or BMP file, read from
// its header (libpng, libjpeg; BMP by its file and info headers). The
// folder listing uses it to leave unreadable pictures out, and the canvas
// widget answers its picture-size question with it.
//
// Threads: any (no shared state).
#pragma once

#include <string>

// True, with *w and *h set, when path (a system path) ends in .png, .jpg,
// .jpeg or .bmp, each in all lower or all upper case (".Png" is refused),
// and the file starts as a PNG, JPEG or BMP
// picture (told by its content, as the toolkit's decoders tell it) whose
// header gives a width and a height above zero. False otherwise; *w and *h
// are then left untouched.
bool img_probe_size(const std::string& path, int* w, int* h);
