// pop_msgbox: the message box of the kinds e_string, e_inf, e_tip (a
// question with yes and no), e_err and e_err_left_justify. OnShow takes its
// look from pop::s_type (which buttons, title and colours) and its text
// from s_db_id (a text of the database, in the current language) or else
// s_p_str (a literal text the caller keeps alive until show_pop returns).
// The question's no closes with false; every yes closes with true.
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class DB_ID;
class xtxt;

class pop_msgbox : public pop
{
public:
    static pop_msgbox* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;
    bool OnLvEvent(xobj* p_xobj, lv_event_t* e) override;

    xobj* txt_bg = nullptr;  // the coloured background
    xtxt* txt_title_msg = nullptr;
    xtxt* txt_title_tip = nullptr;
    xtxt* txt_title_err = nullptr;
    xtxt* txt_str = nullptr;  // the message
    qvbtn2* btn_no_tip = nullptr;
    qvbtn2* btn_yes_tip = nullptr;
    xtxt* txt_no_tip = nullptr;
    xtxt* txt_yes_tip = nullptr;
    qvbtn2* btn_yes_msg = nullptr;
    xtxt* txt_yes_msg = nullptr;
    qvbtn2* btn_yes_err = nullptr;
    xtxt* txt_yes_err = nullptr;

    static DB_ID* s_db_id;
    static const char* s_p_str;

private:
    void show_text();
    void apply_look(e_pop_type kind);
};
