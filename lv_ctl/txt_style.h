// Texts of labels and captions: the shared text styles, one toolkit style
// per font, alignment and colour, made on first use and kept for the run,
// and the font of a layout element's font attributes.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"
#include "uilt/xml_node.h"

struct txt_style_inf {
    const lv_font_t* p_lv_font;
    lv_text_align_t align;
    uint32_t color;    // 0xAARRGGBB, alpha ignored
    lv_style_t style;  // text alignment, colour and font of the three above
    ~txt_style_inf() { lv_style_reset(&style); }
};

// The shared style of the three; every caller with the same three gets the
// same record.
txt_style_inf* txt_style_create(const lv_font_t* font, lv_text_align_t align, uint32_t color);

// The font of "ttf_id", "ttf_size" (default def_size) and "ttf_type": the
// built-in font of that pixel size where there is one, else the default
// font.
const lv_font_t* txt_font_of(const xml_node& node, const char* def_size);

// The text-id check of labels and captions: false, logged, when "db_id"
// names a text that cannot be had (the widget's load then fails).
bool txt_db_id_usable(const xml_node& node);

// "left", "right" and "auto" give their alignments; any other text centres.
lv_text_align_t txt_align_of(const std::string& text);
