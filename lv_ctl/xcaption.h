// The caption of an image button or a text button: a toolkit label on the
// button whose text, font, alignment and colour come from the button's own
// element ("db_id", "txt", "ttf_id", "ttf_size", "ttf_type", "align",
// "ofs_x", "ofs_y", "up_txt_color").
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/txt_style.h"

// The caption's text: the entry of "db_id" (above 0) in the current
// language (into *entry), else "txt" in the font of "ttf_id" (default 0),
// "ttf_size" (default 22) and "ttf_type". False (logged) when the text id
// cannot be had.
bool caption_source(const xml_node& node, txt_source* src, DB_ID** entry);
// The remaining steps on a label made on the button: placed by the
// alignment and offsets, the shared style of font key, alignment and
// colour, wrap mode, the text (also stored in *txt). Gives the style.
txt_style_inf* caption_apply(const xml_node& node, lv_obj_t* label, const txt_source& src, std::string* txt);
