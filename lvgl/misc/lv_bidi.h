// Bidirectional text: whether a text needs the bidirectional algorithm at
// all, the base direction of a text and the alignment that follows it, and
// the visual order of the directional runs of a line, by FriBidi's Unicode
// bidirectional algorithm.
//
// Threads: the toolkit's thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "lv_style.h"

// A directional run of a line: bytes [start, start + len) of its text.
typedef struct {
    uint32_t start;
    uint32_t len;
    bool rtl;
} lv_bidi_run_t;

// True when txt[0..len) (to its zero byte at most) holds a right-to-left
// letter (Hebrew, Arabic, Persian and their kin, presentation forms
// included) or a right-to-left mark, embedding, override or isolate. A text
// without one is drawn as it stands.
bool _lv_bidi_has_rtl(const char* txt, uint32_t len);
// The direction of the text's first strong letter; LTR when it has none.
lv_base_dir_t _lv_bidi_detect_base_dir(const char* txt);
// Resolves LV_BASE_DIR_AUTO from the text, then LV_TEXT_ALIGN_AUTO from the
// base direction (right for right-to-left, left otherwise).
void lv_bidi_calculate_align(lv_text_align_t* align, lv_base_dir_t* base_dir, const char* txt);
// The directional runs of the line txt[0..len), taken as one paragraph of
// base direction base_dir (LTR or RTL), in visual order, left to right.
void _lv_bidi_line_runs(const char* txt, uint32_t len, lv_base_dir_t base_dir,
                        std::vector<lv_bidi_run_t>* runs);
