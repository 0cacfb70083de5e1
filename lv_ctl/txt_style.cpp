// Shared text styles, the current language, and the sources of texts.
//
// Threads: main-loop thread only.
#include "lv_ctl/txt_style.h"

#include <cstdlib>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xtxt.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

// Builds and shares text styles and works out which font, text and language a widget shows. A
// layout node or a database record gives a font key, from which create_lv_font gets a font and
// create_style a shared style. The cached language id, -1 until first read, picks the record of a
// database entry, and txt_follow_record moves a label to the style that record needs.
int8_t xtxt::s_lang_id = -1;
std::map<uint64_t, std::unique_ptr<txt_style_inf>> xtxt::s_map_style;

namespace
{

const char* const k_lang_caption = "当前语言id";

// Packs the colour into bits 0-31, the alignment from bit 32 and the font key from bit 40, so the
// font key must fit 24 bits. The font pointer is not part of the key.
uint64_t style_key(const txt_style_inf* k)
{
    return (uint64_t)qv_font_cache_key(k->font_key) << 40 | (uint64_t)k->align << 32 | k->color;
}

}  // namespace

int8_t xtxt::lang_id()
{
    if (s_lang_id >= 0)
        return s_lang_id;
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg) {
        log::d("xtxt: the configuration cannot be read, language 0");
        s_lang_id = 0;
        return s_lang_id;
    }
    // Text that is not a number gives 0. Values from 128 to 255 turn negative in int8_t (200 gives
    // -56), so callers test the sign.
    s_lang_id = static_cast<int8_t>(atoi(cfg->get_val(k_lang_caption, "val").c_str()) & 0xFF);
    user_xml::Release();
    return s_lang_id;
}

lv_ft_info_t* xtxt::create_lv_font(FONT_KEY* key)
{
    lv_ft_info_t* f = qv_find_lv_font(*key);
    if (!f)
        f = qv_create_lv_font(*key);
    if (!f)
        log::d("create lv font key=%x fail", static_cast<unsigned>(qv_font_cache_key(*key)));
    return f;
}

txt_style_inf* xtxt::find_style(const txt_style_inf* key)
{
    auto it = s_map_style.find(style_key(key));
    return it == s_map_style.end() ? nullptr : it->second.get();
}

txt_style_inf* xtxt::create_style(const txt_style_inf* key)
{
    // An existing style wins, and the font pointer in key is then ignored.
    if (txt_style_inf* found = find_style(key))
        return found;
    auto* s = new txt_style_inf(key->font_key, key->align, key->color, key->p_lv_font);
    lv_style_init(&s->style);
    lv_style_set_text_align(&s->style, s->align);
    lv_style_set_text_color(&s->style, lv_color_hex(s->color));
    lv_style_set_text_font(&s->style, s->lv_font());
    s_map_style[style_key(s)].reset(s);
    return s;
}

void xtxt::release_styles()
{
    // Destroying an entry resets its toolkit style, so labels must have dropped these styles
    // first.
    s_map_style.clear();
}

FONT_KEY txt_font_key_of(const xml_node& node, const char* def_id)
{
    std::string type = xattr(node, "ttf_type");
    long style = type == "italic" ? FT_FONT_STYLE_ITALIC : type == "bold" ? FT_FONT_STYLE_BOLD : 0;
    return qv_font_key(xattr_int(node, "ttf_size", "22"), xattr_int(node, "ttf_id", def_id), style);
}

txt_source txt_source_of(const xml_node& node, const char* def_id)
{
    txt_source s;
    s.key = txt_font_key_of(node, def_id);
    s.font = xtxt::create_lv_font(&s.key);
    s.txt = xattr(node, "txt");
    return s;
}

txt_source txt_source_of(const TXT_INF& rec)
{
    txt_source s;
    s.key = rec.key;
    s.font = rec.p_lv_ft_inf;
    s.txt = rec.txt;
    return s;
}

bool txt_strict_entry(int db_id, DB_ID** entry, const TXT_INF** rec)
{
    DB_ID* e = qv_find_db_id(db_id);
    if (!e) {
        log::d("db_id=%d,error", db_id);
        return false;
    }
    int8_t lang = xtxt::lang_id();
    // The sign test comes first, since a negative index would become a huge unsigned one.
    if (lang < 0 || !e->at(static_cast<unsigned>(lang))) {
        log::d("lang_id=%d,error", lang);
        return false;
    }
    *entry = e;
    *rec = e->at(static_cast<unsigned>(lang));
    return true;
}

const TXT_INF* txt_record_or_first(const DB_ID* e, const char* warning)
{
    int8_t lang = xtxt::lang_id();
    if (lang < 0 || static_cast<unsigned>(lang) >= e->langs()) {
        if (warning)
            log::d(warning, lang);
        lang = 0;
    }
    return e->at(static_cast<unsigned>(lang));
}

txt_style_inf* txt_follow_record(lv_obj_t* label, txt_style_inf* cur, const TXT_INF* rec)
{
    if (!cur)
        return cur;
    FONT_KEY key = rec->key;
    // The record sets size and font id while the label keeps its font style: a bold 22 label
    // showing a size 30 record becomes bold 30.
    key.ttf_type = cur->font_key.ttf_type;
    lv_ft_info_t* font = xtxt::create_lv_font(&key);
    if (!font)
        log::d("p_lv_font==NULL,error,ttf_if=%d,ttf_size=%d,ttf_type=%d", key.ttf_id, key.ttf_size,
               key.ttf_type);
    txt_style_inf want(key, cur->align, cur->color, font);
    txt_style_inf* to = xtxt::create_style(&want);
    // Equal keys give the same pointer, so an unchanged look leaves the label alone. cur is not
    // deleted, as other labels may share it.
    if (label && to != cur) {
        lv_obj_remove_style(label, &cur->style, LV_PART_MAIN);
        lv_obj_add_style(label, &to->style, LV_PART_MAIN);
    }
    return to;
}

lv_text_align_t txt_align_of(const std::string& text)
{
    if (text == "left")
        return LV_TEXT_ALIGN_LEFT;
    if (text == "right")
        return LV_TEXT_ALIGN_RIGHT;
    if (text == "auto")
        return LV_TEXT_ALIGN_AUTO;
    return LV_TEXT_ALIGN_CENTER;
}
