// Texts of the text widgets, labels and button captions: the shared text
// styles (one toolkit style per font key, alignment and colour, made on
// first use by xtxt::create_style and kept for the run), and where a text
// comes from: a text-database entry in the current language, or the
// layout's font attributes and "txt".
//
// A text whose font cannot be had is drawn in the built-in 16-pixel font.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/qv_db_id.h"
#include "lvgl/lvgl.h"
#include "uilt/xml_node.h"

// One shared text style and its key (font key, alignment, colour).
struct txt_style_inf {
    FONT_KEY font_key{};
    lv_text_align_t align = LV_TEXT_ALIGN_AUTO;
    uint32_t color = 0;                 // 0xAARRGGBB, alpha ignored
    lv_style_t style{};                 // text alignment, colour and font of the key
    lv_ft_info_t* p_lv_font = nullptr;  // not owned

    txt_style_inf() = default;
    txt_style_inf(FONT_KEY k, lv_text_align_t a, uint32_t c, lv_ft_info_t* f)
        : font_key(k), align(a), color(c), p_lv_font(f)
    {
    }
    ~txt_style_inf() { lv_style_reset(&style); }
    txt_style_inf(const txt_style_inf&) = delete;
    txt_style_inf& operator=(const txt_style_inf&) = delete;

    // The toolkit font the style draws with.
    const lv_font_t* lv_font() const { return qv_lv_font_of(p_lv_font); }
};

// What a text shows: its font key, font and text.
struct txt_source {
    FONT_KEY key{};
    lv_ft_info_t* font = nullptr;
    std::string txt;
};

// The font key of "ttf_id" (default def_id, low 6 bits), "ttf_size"
// (default "22", low 8 bits) and "ttf_type" ("italic" 1, "bold" 2, any
// other text normal).
FONT_KEY txt_font_key_of(const xml_node& node, const char* def_id);
// The layout's text: that key, its font (xtxt::create_lv_font) and "txt".
txt_source txt_source_of(const xml_node& node, const char* def_id);
// A text-database record's key, font and text.
txt_source txt_source_of(const TXT_INF& rec);

// The strict text-id step of labels and captions, for a "db_id" above 0:
// its entry must exist ("db_id=%d,error") and hold the current language
// ("lang_id=%d,error"); false, logged, otherwise. With *entry and *rec set
// on success.
bool txt_strict_entry(int db_id, DB_ID** entry, const TXT_INF** rec);

// The record of an entry in the current language, else (with the warning,
// a format of the language index, when not null) in language 0; null for
// an entry without languages.
const TXT_INF* txt_record_or_first(const DB_ID* e, const char* warning);

// Moves a label styled cur to the style for showing rec: rec's size and
// font id, cur's font style, alignment and colour (a missing font logged).
// Returns the new style (cur when cur is null).
txt_style_inf* txt_follow_record(lv_obj_t* label, txt_style_inf* cur, const TXT_INF* rec);

// "left", "right" and "auto" give their alignments; any other text centres.
lv_text_align_t txt_align_of(const std::string& text);
