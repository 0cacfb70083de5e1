// xlab: a label whose text colour follows the widget state; the buttons use
// it as their caption. Its own object is a toolkit label in wrap mode,
// placed on its "rect" or, without one, on its parent's rectangle, and
// centred vertically on it by the font's line height.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xobj.h"

struct txt_style_inf;

class xlab : public xobj
{
public:
    explicit xlab(xobj* parent);
    ~xlab() override;
    static xlab* CreateSlef(xobj* parent);

    // False (logged) when the element names a text id ("db_id" above 0)
    // that cannot be had.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    // Stores s; the up, down and disabled looks apply their text colour
    // when the layout gave one ("up_txt_color", "down_txt_color",
    // "dis_txt_color"). The label's toolkit state is not changed.
    void set_state(_QV_STATE s) override;

    // Shows t, also when unchanged.
    void set_txt(const std::string& t);
    std::string txt() const { return m_txt; }
    void set_txt_color(lv_color_t c) { set_style_text_color(c); }
    void set_style_text_color(lv_color_t c);
    void set_style_text_font(const lv_font_t* f);

private:
    uint32_t m_txt_color[4] = {};
    bool m_b_txt_color[4] = {};
    std::string m_txt;
    txt_style_inf* m_p_style_inf = nullptr;
};
