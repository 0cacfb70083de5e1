// The text database "language.db" in memory: every text id with its text,
// font key and font in each language, loaded once at start-up from every
// table whose name begins with "tdbid_" (read together with one UNION) and
// kept for the run, so showing a text or switching the language costs no
// database access.
//
// A text table's columns: db_id, then the text of language 0 .. L-1, then
// their font sizes, then their font ids (L = (columns - 1) / 3; further
// columns are ignored). A language is a column position.
//
// Threads: qv_lv_font_and_db_id_init() on the start-up thread that builds
// the application object, after the toolkit started and before any window
// is built; afterwards the main-loop thread only reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "drivers/qv_font.h"

// The text of one id in one language.
struct TXT_INF {
    FONT_KEY key{};
    lv_ft_info_t* p_lv_ft_inf = nullptr;  // the shared font of key (not owned); null when none could be had
    std::string txt;
};

// One text id: its texts indexed by language; owns the records.
class DB_ID
{
public:
    DB_ID() { m_v.reserve(20); }
    ~DB_ID();
    DB_ID(const DB_ID&) = delete;
    DB_ID& operator=(const DB_ID&) = delete;

    // The text in that language; "" when the entry has no such language.
    std::string txt(unsigned char lang_id) const;
    // The record of that language, or null.
    const TXT_INF* at(unsigned lang_id) const { return lang_id < m_v.size() ? m_v[lang_id] : nullptr; }
    unsigned langs() const { return static_cast<unsigned>(m_v.size()); }

    std::vector<TXT_INF*> m_v;
};

// text id -> entry; owns the entries
extern std::map<uint32_t, DB_ID*> g_map_db_id;

// Starts FreeType, reads the font table and every text. False (logged)
// when no font or no text could be loaded; whatever did load stays usable.
bool qv_lv_font_and_db_id_init();
// Empties the font registry, destroys every cached font, deletes every
// entry and stops FreeType.
void qv_lv_font_and_db_id_deinit();

// The entry of a text id, or null (logged "find db_id=%d,fail ").
DB_ID* qv_find_db_id(int db_id);

// Reads every text table into g_map_db_id (the first row of an id wins;
// the tables count in the database's own order). A language whose font
// cannot be had keeps its place with its text and no font, logged "find
// lv create key,fail ". False when nothing was loaded.
bool qv_load_db_id();
