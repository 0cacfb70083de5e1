// Texts of the text database.
//
// Threads: see qv_db_id.h.
#include "drivers/qv_db_id.h"

#include <cstdlib>

#include "uilt/CSql.h"
#include "uilt/log.h"

std::map<uint32_t, DB_ID*> g_map_db_id;

namespace
{

const char* const k_text_table_prefix = "tdbid_";
// FreeType: faces kept open, sizes per face, cache bytes (0: the default)
const uint16_t k_ft_max_faces = 64;
const uint16_t k_ft_max_sizes = 1;
// room reserved for the rows of all text tables
const int k_rows_reserved = 131200;
// the column the statement puts before each table's own: the table's
// place, so that the first table wins an id that several tables hold
const int k_lead_columns = 1;

// A table name as one quoted identifier, whatever it holds.
std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

std::vector<std::string> text_tables()
{
    std::vector<std::string> names;
    CSqlResult rows;
    if (!CSql::exec("select name from sqlite_master", rows))
        return names;
    for (int r = 0; r < rows.Hangs(); r++) {
        std::string n = rows.Get(r, 0);
        if (n.compare(0, 6, k_text_table_prefix) == 0)
            names.push_back(n);
    }
    return names;
}

// One statement over every table: "SELECT <place>, * FROM ... UNION ...
// ORDER BY db_id, <place>". Without tables only the order clause is left
// and the statement fails (logged by the database service).
std::string union_statement(const std::vector<std::string>& tables)
{
    std::string sql;
    for (size_t i = 0; i < tables.size(); i++) {
        sql += i == 0 ? "SELECT " : " UNION SELECT ";
        sql += std::to_string(i) + " AS qv_table_place, * FROM  " + quoted(tables[i]);
    }
    return sql + " ORDER BY db_id" + (tables.empty() ? "" : ", qv_table_place");
}

lv_ft_info_t* font_of(FONT_KEY key)
{
    lv_ft_info_t* f = qv_find_lv_font(key);
    return f ? f : qv_create_lv_font(key);
}

DB_ID* entry_of_row(const CSqlResult& rows, int r, int langs)
{
    auto* e = new DB_ID;
    for (int i = 0; i < langs; i++) {
        auto* t = new TXT_INF;
        t->txt = rows.Get(r, k_lead_columns + 1 + i);
        t->key = qv_font_key(atol(rows.Get(r, k_lead_columns + 1 + langs + i).c_str()),
                             atol(rows.Get(r, k_lead_columns + 1 + 2 * langs + i).c_str()), 0);
        t->p_lv_ft_inf = font_of(t->key);
        if (!t->p_lv_ft_inf)
            log::d("find lv create key,fail ");
        e->m_v.push_back(t);  // the place is the language, font or not
    }
    return e;
}

}  // namespace

DB_ID::~DB_ID()
{
    for (TXT_INF* t : m_v) {
        t->p_lv_ft_inf = nullptr;
        t->txt.clear();
        delete t;
    }
    m_v.clear();
}

std::string DB_ID::txt(unsigned char lang_id) const
{
    const TXT_INF* t = at(lang_id);
    return t ? t->txt : std::string();
}

bool qv_load_db_id()
{
    CSqlResult rows(k_rows_reserved, 0);
    if (!CSql::exec(union_statement(text_tables()), rows))
        return false;
    int langs = (rows.Lies() - k_lead_columns - 1) / 3;
    for (int r = 0; r < rows.Hangs(); r++) {
        uint32_t id = static_cast<uint32_t>(atoi(rows.Get(r, k_lead_columns).c_str()));
        if (g_map_db_id.count(id))
            continue;  // a later row of an id already loaded
        g_map_db_id[id] = entry_of_row(rows, r, langs < 0 ? 0 : langs);
    }
    return !g_map_db_id.empty();
}

DB_ID* qv_find_db_id(int db_id)
{
    auto it = g_map_db_id.find(static_cast<uint32_t>(db_id));
    if (it == g_map_db_id.end()) {
        log::d("find db_id=%d,fail ", db_id);
        return nullptr;
    }
    return it->second;
}

bool qv_lv_font_and_db_id_init()
{
    lv_freetype_init(k_ft_max_faces, k_ft_max_sizes, 0);
    bool fonts = qv_check_ttf();
    bool texts = qv_load_db_id();
    unsigned n_fonts = static_cast<unsigned>(g_map_ttf_path.size());
    unsigned n_texts = static_cast<unsigned>(g_map_db_id.size());
    if (fonts && texts)
        log::d("fonts and texts: %u fonts, %u text ids", n_fonts, n_texts);
    else
        log::d("fonts and texts: init fail, %u fonts, %u text ids", n_fonts, n_texts);
    return fonts && texts;
}

void qv_lv_font_and_db_id_deinit()
{
    qv_font_registry_clear();
    for (auto& entry : g_map_db_id)
        delete entry.second;
    g_map_db_id.clear();
    lv_freetype_destroy();
}
