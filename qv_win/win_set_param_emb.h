// win_set_param_emb: the embroidery parameter window. The 44 parameters of
// the embroidery block, each an option row (a value between two arrows),
// on four tabs: trimming, thread break, speed (two pages) and other (three
// pages, with the screenshot switch, which lives only in the parameter
// file). Save logs a snapshot of every value, stores the screenshot switch
// when it changed, and downloads and stores the block when it changed;
// Return asks before dropping changes of the block. The settings hub opens
// it; it goes back there.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qv_win/param_edit.h"
#include "qv_win/param_pager.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xbtn_img;
class xcont;
class xtxt;

// The tabs.
enum ebtn_param_emb : uint8_t {
    ebtn_set_unkonw_entry = 0,
    ebtn_cut_entry = 1,
    ebtn_break_entry = 2,
    ebtn_speed_entry = 3,
    ebtn_other_entry = 4,
};

constexpr int EMB_PARAM_ROWS = 44;
// The screenshot switch's element in the embroidery parameter file.
constexpr const char* EMB_SCREENSHOT_CAPTION = "是否开启截屏";
// Texts of the switch: off and on.
constexpr int TEXT_OFF = 49001;
constexpr int TEXT_ON = 49000;

class win_set_param_emb : public win
{
public:
    static win_set_param_emb* CreateSlef(void*) { return new win_set_param_emb(); }

    void OnInit() override;
    void OnShow() override;
    // The editing copy made the saved one again, every row shown from it,
    // and the screenshot switch read from the file.
    void OnReset() override;
    void OnPaint() override;
    void OnHide() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    // The swipe callback of the speed and other pages.
    static void turn_page(lv_event_t* e);
    void hide_all_cont();
    void hide_all_txt();
    void hide_all_state();

    // the block and its rows, in table order
    param_block m_block{};
    param_row m_rows[EMB_PARAM_ROWS];
    param_pager m_pager;

    ebtn_param_emb param_emb_entry = ebtn_cut_entry;
    int g_page_speed = 1;
    int g_page_other = 1;
    int m_page_single = 1;          // the one page of the trim and break tabs
    uint8_t g_open_screen = 0;      // the switch as read or saved
    uint8_t g_open_screen_new = 0;  // the switch as edited

    qvbtn2* btn_emb = nullptr;
    qvbtn2* btn_frame = nullptr;
    qvbtn2* btn_adjust = nullptr;
    qvbtn2* btn_recover = nullptr;
    qvbtn2* btn_cut = nullptr;
    qvbtn2* btn_break = nullptr;
    qvbtn2* btn_speed = nullptr;
    qvbtn2* btn_other = nullptr;
    xtxt* select_cut = nullptr;
    xtxt* select_needle = nullptr;
    xtxt* select_speed = nullptr;
    xtxt* select_other = nullptr;
    xcont* cont_cut = nullptr;
    xcont* cont_break = nullptr;
    xcont* cont_speed00 = nullptr;
    xcont* cont_speed01 = nullptr;
    xcont* cont_mac00 = nullptr;
    xcont* cont_mac01 = nullptr;
    xcont* cont_mac02 = nullptr;
    xtxt* txt_open_screen = nullptr;
    qvbtn2* btn_open_screen_left = nullptr;
    qvbtn2* btn_open_screen_right = nullptr;
    qvbtn2* btn_page_left = nullptr;
    qvbtn2* btn_page_right = nullptr;
    xtxt* txt_page = nullptr;
    qvbtn2* btn_save = nullptr;
    xbtn_img* btn_return = nullptr;

private:
    void open_tab(ebtn_param_emb tab);
    void on_save();
    void save_screenshot_switch();
    bool switch_changed() const { return g_open_screen != g_open_screen_new; }

    std::vector<xobj*> m_pages_cut, m_pages_break, m_pages_speed, m_pages_other;
};
