// Fonts: the font registry (font id -> file in the program's font folder,
// from the font table "table_00_all_ttf" of the text database) and the
// cache of FreeType fonts, one per font key (pixel size, font id, style),
// shared by every text, widget and popup that asks for that key.
//
// Threads: qv_check_ttf() runs on the start-up thread that builds the
// application object, before any window exists; afterwards only the
// main-loop thread reads the maps and adds fonts (widgets make the fonts of
// their own keys while windows are built). No lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "lvgl/lvgl.h"

// A font key, passed by value.
struct _FONT_KEY {
    uint8_t ttf_size;      // pixel size
    uint8_t ttf_id : 6;    // font id of the font table
    uint8_t ttf_type : 2;  // LV_FT_FONT_STYLE: 0 normal, 1 italic, 2 bold
};
typedef _FONT_KEY FONT_KEY;
static_assert(sizeof(FONT_KEY) == 2, "a font key is two bytes");

// The key of the numbers as a layout or the database gives them: the low 8
// bits of size, the low 6 of id, the low 2 of type.
FONT_KEY qv_font_key(long size, long id, long type);
// The 16-bit cache key: size in the high byte, id in bits 2-7, style in
// bits 0-1.
inline uint16_t qv_font_cache_key(FONT_KEY k)
{
    return static_cast<uint16_t>(k.ttf_size * 256 + k.ttf_id * 4 + k.ttf_type);
}

// font id -> system path of its file (font folder + name)
extern std::map<uint8_t, std::string> g_map_ttf_path;
// cache key -> font record; owns the records, their file names and fonts
extern std::map<uint16_t, lv_ft_info_t*> g_map_font;

// Reads the font table into g_map_ttf_path (a listed file that cannot be
// opened is logged, "no find file %s", and kept; an id listed twice keeps
// its first file). False when the table cannot be read or lists no font.
bool qv_check_ttf();
// The cached font of key, or null; never logs.
lv_ft_info_t* qv_find_lv_font(FONT_KEY key);
// Makes and caches the font of key: null (logged "find ttf_id=%d,fail ")
// when its font id is not registered, null when FreeType cannot open the
// file at that size (nothing cached then). Callers try qv_find_lv_font
// first.
lv_ft_info_t* qv_create_lv_font(FONT_KEY key);
// Destroys one font record made by qv_create_lv_font (not in the cache).
void qv_delete_lv_font(lv_ft_info_t* f);
// Empties the registry, and destroys and forgets every cached font.
void qv_font_registry_clear();

// The toolkit font of a record; the built-in 16-pixel font for a text
// whose font could not be had (null record or record without a font).
const lv_font_t* qv_lv_font_of(const lv_ft_info_t* f);
