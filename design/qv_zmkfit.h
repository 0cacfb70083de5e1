// Lettering size fitting: the extra scale that makes a lettering design's
// height or width equal a target, found by building and measuring.
//
// Threads: main-loop thread only (it runs the layout builder).
#pragma once

#include <cstdint>

#include "design/qv_zmklayout.h"

// axis 0 fits the height, any other the width; target in 0.1 mm (0 or less:
// the request's height); dir the preferred side of two equally close
// results (above 0 the larger, below 0 the smaller); entry the size before
// the operator's change (0 or less: none). The design area holds the chosen
// build. Returns its size in bytes, 0 when a build fails.
uint32_t BuildFontFlower_height_fixed(const _ZMK_PARAM& zmk_param, _ZMK_EMB* zmk_emb, int axis, int target,
                                      int dir, int entry);
