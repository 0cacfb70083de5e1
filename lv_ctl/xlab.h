// xlab: a label whose text colour follows the widget state; the buttons use
// it as their caption. Its own object is a toolkit label in wrap mode,
// placed on its "rect" or, without one, on its parent's rectangle, and
// centred vertically on it by the font's line height. Its text comes from
// the text database ("db_id") in the current language, or from "txt" in
// the font of "ttf_id" (default 63), "ttf_size" (default 22), "ttf_type".
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xobj.h"

struct txt_style_inf;

class xlab : public xobj
{
public:
    explicit xlab(xobj* parent);
    ~xlab() override;
    static xlab* CreateSlef(xobj* parent);

    // False (logged) when "db_id" (above 0) names a text the database
    // lacks, or one without the current language.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    // Stores s; the up, down and disabled looks apply their text colour
    // when the layout gave one ("up_txt_color", "down_txt_color",
    // "dis_txt_color"). The label's toolkit state is not changed.
    void set_state(_QV_STATE s) override;
    // The entry's text and font of that language; nothing without an entry
    // (a text of the caller's own stays) or for a language the entry lacks.
    void update_language(uint8_t lang) override;

    // Shows t, a text of the caller's own, also when unchanged: the text id
    // shown before is dropped, so a language change leaves t as it is.
    void set_txt(const std::string& t);
    // The entry of the text id in the current language (language 0 when
    // the entry lacks it): its font and text. False, logged, for a missing id.
    bool set_db_id(int id);
    std::string txt() const { return m_txt; }
    DB_ID* db_id() const { return m_p_db_id; }
    const txt_style_inf* style_inf() const { return m_p_style_inf; }
    void set_txt_color(lv_color_t c) { set_style_text_color(c); }
    void set_style_text_color(lv_color_t c);
    void set_style_text_font(const lv_font_t* f);

private:
    void put_text(const std::string& t);

    uint32_t m_txt_color[4] = {};
    bool m_b_txt_color[4] = {};
    std::string m_txt;
    DB_ID* m_p_db_id = nullptr;
    txt_style_inf* m_p_style_inf = nullptr;
};
