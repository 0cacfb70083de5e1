// The caption of an image button or a text button: a toolkit label on the
// button whose text, font, alignment and colour come from the button's own
// element ("db_id", "txt", "ttf_id", "ttf_size", "ttf_type", "align",
// "ofs_x", "ofs_y", "up_txt_color").
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lvgl/lvgl.h"
#include "uilt/xml_node.h"

struct txt_style_inf;

// The remaining steps on a label made on the button: placed by the
// alignment and offsets, the shared style of font, alignment and colour,
// wrap mode, the text of "txt" (also stored in *txt). Gives the style.
txt_style_inf* caption_apply(const xml_node& node, lv_obj_t* label, std::string* txt);
