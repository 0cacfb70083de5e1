// Font registry and font cache.
//
// Threads: see qv_font.h.
#include "drivers/qv_font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/CSql.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

std::map<uint8_t, std::string> g_map_ttf_path;
std::map<uint16_t, lv_ft_info_t*> g_map_font;

namespace
{

const char* const k_font_table_sql = "SELECT * FROM table_00_all_ttf";

bool file_readable(const std::string& sys_path)
{
    FILE* f = fopen(qv_path(sys_path).c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

}  // namespace

// The masks wrap a number that is too large instead of clamping it: a size of 300 becomes 44. Size
// 24, id 5 and type 2 later give the cache key 24 * 256 + 5 * 4 + 2 = 6166.
FONT_KEY qv_font_key(long size, long id, long type)
{
    FONT_KEY k;
    k.ttf_size = static_cast<uint8_t>(size & 0xFF);
    k.ttf_id = static_cast<uint8_t>(id & 0x3F);
    k.ttf_type = static_cast<uint8_t>(type & 0x3);
    return k;
}

bool qv_check_ttf()
{
    CSqlResult rows;
    if (!CSql::exec(k_font_table_sql, rows))
        return false;  // logged by the database service
    for (int r = 0; r < rows.Hangs(); r++) {
        // The query takes every column, so column order matters: 0 is the file name, 1 the font
        // id. Nothing is put between folder and name, so g.dir_ttf has to end in a separator.
        std::string path = g.dir_ttf + rows.Get(r, 0);
        if (!file_readable(path))
            log::d("no find file %s", path.c_str());
        uint8_t id = static_cast<uint8_t>(atoi(rows.Get(r, 1).c_str()) & 0xFF);
        g_map_ttf_path.emplace(id, path);
    }
    return !g_map_ttf_path.empty();
}

lv_ft_info_t* qv_find_lv_font(FONT_KEY key)
{
    auto it = g_map_font.find(qv_font_cache_key(key));
    return it == g_map_font.end() ? nullptr : it->second;
}

lv_ft_info_t* qv_create_lv_font(FONT_KEY key)
{
    auto path = g_map_ttf_path.find(key.ttf_id);
    if (path == g_map_ttf_path.end()) {
        log::d("find ttf_id=%d,fail ", key.ttf_id);
        return nullptr;
    }
    // Zeroed, so that a failure before FreeType sets the font leaves a null there for
    // qv_delete_lv_font(), not garbage.
    auto* f = new lv_ft_info_t{};
    f->name = strdup(path->second.c_str());
    f->weight = key.ttf_size;
    f->style = key.ttf_type;
    if (!f->name || !lv_ft_font_init(f)) {
        qv_delete_lv_font(f);
        return nullptr;
    }
    // Reached only on success, so the cache holds no half-made record. The assignment would
    // replace an earlier record of this key without destroying it, hence the lookup callers make
    // first.
    g_map_font[qv_font_cache_key(key)] = f;
    return f;
}

void qv_delete_lv_font(lv_ft_info_t* f)
{
    if (!f)
        return;
    lv_ft_font_destroy(f->font);
    free(const_cast<char*>(f->name));
    delete f;
}

void qv_font_registry_clear()
{
    g_map_ttf_path.clear();
    // Record pointers handed out earlier dangle from here on.
    for (auto& entry : g_map_font)
        qv_delete_lv_font(entry.second);
    g_map_font.clear();
}

const lv_font_t* qv_lv_font_of(const lv_ft_info_t* f)
{
    return f && f->font ? f->font : &lv_font_montserrat_16;
}
