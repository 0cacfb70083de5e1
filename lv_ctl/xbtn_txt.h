// xbtn_txt: a button with a caption whose font, alignment and colour come
// from its element, and up, down and disabled looks from the shared style
// table. It takes its down look on press and its up look on release (a
// press that slides off changes nothing). Its caption keeps the language
// in which it was loaded.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xbtn.h"

struct txt_style_inf;

class xbtn_txt : public xbtn
{
public:
    explicit xbtn_txt(xobj* parent);
    ~xbtn_txt() override;
    static xbtn_txt* CreateSlef(xobj* parent);

    // False (logged) when the caption's text id cannot be had.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj) override;
    void update_language(uint8_t) override {}

    void set_txt(const std::string& t);
    std::string txt() const { return m_txt; }

private:
    int16_t m_style_id[4] = {-1, -1, -1, -1};
    std::string m_txt;
    DB_ID* m_p_db_id = nullptr;
    txt_style_inf* m_p_style_inf = nullptr;
    lv_obj_t* m_p_lv_lable = nullptr;
};
