// A fresh sidecar record drawn from its design file, as the browser's
// import makes it and the start-up check remakes a missing one: the record
// set up by InitEmbInfo(1), the summary (colours, stitches, the four
// extents, as both the file's and the current ones) and the w x h thumbnail
// from the thumbnail maker, memory number 1 and the design's size.
//
// Threads: any thread, on the record it is given (the thumbnail maker reads
// the needle colours of g_emb_param).
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"
#include "uilt/fs_opt.h"

// The design entry.fname of folder path (ending in "/") into rec;
// busy_repaint() before every chunk. A file that cannot be read leaves an
// empty summary and picture.
void emb_sidecar_build(const char* path, const FILINFO& entry, uint16_t w, uint16_t h, _EMB_INFO* rec);
