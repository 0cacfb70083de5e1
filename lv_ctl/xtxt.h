// xtxt: the general text, a toolkit label inside a plain container, its
// text and font taken from the text database by text id ("db_id") or given
// by the layout ("txt", "ttf_id", "ttf_size", "ttf_type"), centred
// vertically by the font's line height. Touches pass through it.
//
// The class also keeps what every text-bearing widget shares: the current
// language (the language column of the text database) and the cache of
// shared text styles, one per font key, alignment and colour.
//
// Threads: main-loop thread only (the application changes the language
// on the same thread).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "drivers/qv_db_id.h"
#include "lv_ctl/txt_style.h"
#include "lv_ctl/xobj.h"

class xtxt : public xobj
{
public:
    explicit xtxt(xobj* parent);
    ~xtxt() override;
    static xtxt* CreateSlef(xobj* parent);

    // The common attributes, the text of "db_id" in the current language
    // (another language falls back to language 0 with a warning; a missing
    // id shows "txt" in the default font), "align" (default "center") and
    // "up_txt_color" (default "000000"). Always true.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}
    // The entry's text and font of that language (style kept), its "%s"
    // filled again when it was set as a pattern; nothing without an entry
    // (a text of the caller's own stays) or for a language the entry
    // lacks. The vertical offset of the load stays.
    void update_language(uint8_t lang) override;
    // Keeps text without showing it.
    virtual void update_language_ex(uint8_t lang, std::string text);

    // Shows t, a text of the caller's own (the label copies it): the text
    // id shown before is dropped, so a language change leaves t as it is.
    // No toolkit work when t is the text shown.
    void set_txt(const std::string& t);
    // The same from the widget's own copy, without a toolkit copy.
    void set_txt_static(const std::string& t);
    // The entry of the text id, shown in the current language; false,
    // logged, when the id is missing.
    bool set_db_id(int id);
    // The entry of the text id with its "%s" replaced by fill, in the
    // current language and after each language change; false, logged,
    // when the id is missing.
    bool set_db_pattern(int id, const std::string& fill);
    // False for null or an entry without languages.
    bool set_p_db_id(DB_ID* e);
    // Local text colour; nothing when c is the colour last set.
    void set_txt_color(lv_color_t c);
    void set_w(int32_t w);

    // The size of the text in the style's font, wrapped at the widget's
    // width (no letter or line spacing); of s wrapped at 800 pixels.
    int get_str_w();
    int get_str_h();
    lv_point_t get_str_wh();
    lv_point_t get_str_wh(const char* s);

    lv_obj_t* lv_lable() const { return m_p_lv_lable; }
    std::string txt() const { return m_txt; }
    DB_ID* db_id() const { return m_p_db_id; }
    const txt_style_inf* style_inf() const { return m_p_style_inf; }
    void set_style_text_color(lv_color_t c);
    void set_style_text_font(const lv_font_t* f);
    void set_style_text_align(lv_text_align_t a);

    // ---- shared by every text-bearing widget ----------------------------
    // The current language; -1 until read.
    static int8_t s_lang_id;
    // The current language, read on first use from "当前语言id" of the
    // configuration file (the low 8 bits of its "val"); 0, logged, when
    // the file cannot be read.
    static int8_t lang_id();
    // The cached font of the key, else a new one; null (logged "create lv
    // font key=%x fail") when neither can be had.
    static lv_ft_info_t* create_lv_font(FONT_KEY* key);
    // The cached style of the key's font key, alignment and colour, or null.
    static txt_style_inf* find_style(const txt_style_inf* key);
    // The cached style of the key, made with the key's font when new.
    static txt_style_inf* create_style(const txt_style_inf* key);
    // Forgets every cached style (their fonts may go next). No widget may
    // still use one.
    static void release_styles();

private:
    void apply_source(const txt_source& src, lv_text_align_t align, uint32_t colour);
    // The entry shown (a pattern filled with m_fill); false for null or an
    // entry without languages.
    bool take_entry(DB_ID* e, bool pattern);
    // Shows a text of the entry (kept), filled when a pattern.
    void show_entry_text(const std::string& t);
    void put_text(const std::string& t);

    std::string m_txt;
    DB_ID* m_p_db_id = nullptr;
    bool m_b_pattern = false;  // the entry's "%s" is filled with m_fill
    std::string m_fill;
    txt_style_inf* m_p_style_inf = nullptr;
    lv_obj_t* m_p_lv_lable = nullptr;
    lv_color_t m_txt_color{};
    bool m_b_txt_color = false;  // a colour was set (the first call always applies)
    bool m_b_static = false;     // the label shows m_txt's own buffer

    static std::map<uint64_t, std::unique_ptr<txt_style_inf>> s_map_style;
};
