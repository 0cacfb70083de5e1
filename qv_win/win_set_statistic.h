// win_set_statistic: the production statistics. The machine's totals
// (power-on time, stitches, trims, followed while shown) and the records of
// the statistics store, numbered from the oldest, five a page with the page
// keys, a page bar and, on a capacitive panel, swipes. Clear (after a
// question) empties the store and its file and resets the board's three
// counters. The records are read once after start-up; the work flow adds
// to them meanwhile, and they show the next time the window is shown. The
// settings hub opens it; it goes back there.
//
// Threads: main-loop thread only (the swipe callback runs in the toolkit's
// timers on that thread).
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"
#include "machine/qv_statistic.h"
#include "qv_ctl/qv_list.h"
#include "qv_zpp/win.h"

class xbtn;
class xtxt;

constexpr int STATISTIC_ROWS = 5;
constexpr int TEXT_STATISTIC_CLEAR_ASK = 60042;
constexpr lv_coord_t STATISTIC_BAR_Y = 1068;

typedef _STATISTIC Statistic;

class win_set_statistic : public win
{
public:
    static win_set_statistic* CreateSlef(void*) { return new win_set_statistic(); }
    ~win_set_statistic() override;

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    // The swipe callback of the rows' container.
    static void turn_page(lv_event_t* e);
    // The list's cell callback: row item - (first item of the page).
    static void set_statistic_template(void* list, RECT cell, uint16_t item, uint16_t selected);

    // "%02d:%02d:%02d" of whole hours (not wrapped), minutes and seconds.
    static std::string format_power_time(uint32_t seconds);

    lv_obj_t* page_bar = nullptr;
    uint8_t g_page_cur = 1;
    uint8_t g_page_tol = 1;
    uint32_t start_No = 0;
    Statistic* m_statistic = nullptr;
    CList m_statistic_list{};
    uint32_t m_power_time = 0;
    uint32_t m_stitches_totle = 0;
    uint32_t m_trim_totle = 0;
    xtxt* txt_time_totle = nullptr;
    xtxt* txt_stitch_totle = nullptr;
    xtxt* txt_trim_totle = nullptr;
    xtxt* txt_emb_No[STATISTIC_ROWS] = {};
    xtxt* txt_emb_name[STATISTIC_ROWS] = {};
    xtxt* txt_emb_time[STATISTIC_ROWS] = {};
    xtxt* title_emb_stitches[STATISTIC_ROWS] = {};
    xtxt* title_emb_completes[STATISTIC_ROWS] = {};
    xtxt* title_emb_break[STATISTIC_ROWS] = {};
    xtxt* txt_emb_stitches[STATISTIC_ROWS] = {};
    xtxt* txt_emb_completes[STATISTIC_ROWS] = {};
    xtxt* txt_emb_break[STATISTIC_ROWS] = {};
    xobj* cont_statistic_info = nullptr;
    xbtn* btn_statistic_list_pre = nullptr;
    xbtn* btn_statistic_list_bck = nullptr;
    xtxt* txt_statistic_list_cur_page = nullptr;
    xtxt* txt_statistic_list_all_page = nullptr;
    xbtn* btn_return = nullptr;
    xbtn* btn_delete = nullptr;

private:
    void show_totals();
    // The list built again from the store (its first page drawn) and the bar set.
    void rebuild_list();
    void draw_row(uint16_t item);
    void next_page();
    void previous_page();
    void clear_all();
};
