// The file side of a design build: the callback contract of the design
// builder served from real files. DECODE_OPEN opens path + name (the path
// alone when it already ends with the name); DECODE_READ hands the file over
// 512 bytes a request from reads of 2,048 bytes; DECODE_COMPLETE closes it.
//
// Threads: main-loop thread only; one file is open at a time (one build at a
// time, as the builder itself).
#pragma once

#include <string>

#include "design/qv_combine.h"

constexpr unsigned DESIGN_FILE_CHUNK = 2048;

// path + name with every "//" made "/"; empty when longer than 255 bytes.
std::string design_file_join(const std::string& path, const std::string& name);

// Serves one request; tag names the caller in the log line of a failed open.
bool design_file_request(_COMBINE_INFO* info, _COMBINE_FLOWER* flower, const char* tag);

// The callback used when a design is loaded for work.
bool buildembcallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower);

// True while a design file is open (between OPEN and COMPLETE).
bool design_file_is_open();
