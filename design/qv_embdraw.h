// The design's two index maps, drawn when a design is selected for work:
// MEM_EMB_IMAGE_BASE at track scale (its entry (c, r) lies under pixel
// (c + 6, r + 6) of the hoop canvas, so the silhouette and the live track
// coincide) and MEM_EMB_MOVE_BASE at hoop-preview scale (the larger of the
// selected hoop and the design fitted to the map, one pixel in from the
// design's left and top edge). Entries are the colour number + 1.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "design/qv_combine.h"

struct emb_extent {
    uint16_t xplusa, xnegative, yplusa, ynegative;  // 0.1 mm from the start
};

// Clears both maps and draws the nwords words (up to the end word) into
// them: shaded lines with if3D = 1, else 1-pixel lines, the same entries as
// drawn one by one from the first word, though drawn from the last line to
// the first beneath the lines after them, so that the lines later ones hide
// cost little.
void emb_draw_index_maps(const uint16_t* words, uint32_t nwords, const emb_extent& ext, int if3D);

// Both maps of the working design (MEM_FILE_START) as the design builder
// left it: its words and extents from the build's summary.
void buildembdrawmemory(const _COMBINE_INFO* combine_info, int if3D);
