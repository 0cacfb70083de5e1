// win_main_emb_main: the work page of the main window (sub-page
// VIEW_EMB_MAIN), the operator's control panel for the machine. Three inner
// views: preparation (mac_state 0: the design browser, design edit,
// colours and hoop pages, and the ready key), embroidery (mac_state not 0:
// start and stop, speed, outline mode and trace, quick move, colours,
// origin, offset and stop points) and the settings the operator opens with
// "btn_other" (brightness, key sound, Wi-Fi, light, colour-change type,
// break recovery, origin mode, screen calibration). Below the views lie the
// jog keys.
//
// Board commands of this page wait for the board's acknowledgement unless
// marked; the machine actions are refused while the machine is busy. On a
// capacitive panel start, main shaft to 100 degrees and cut act only after
// the key was held until its indicator filled.
//
// The implementation: win_main_emb_main.cpp (views, jogs, holds, paint),
// win_main_emb_main_click.cpp (the keys), win_main_emb_main_set.cpp (the
// settings view and the brightness).
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_macstate.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class xbtn_img;
class xcont;
class ximg;
class ximg_mult;
class xtxt;

enum ENUM_EMB_VIEW : uint8_t {
    EMB_WIN_PREPARATION = 0,
    EMB_WIN_EMB = 1,
    EMB_WIN_CHG_SET = 2,
};

enum ENUM_FACT_KEY : uint8_t {
    FACT_KEY_NULL = 0,
    FACT_KEY_UP = 1,
    FACT_KEY_LEFT = 2,
    FACT_KEY_RIGHT = 3,
    FACT_KEY_BOTTOM = 4,
};

// A hold on the capacitive panel fills its indicator by one step a paint
// pass, at most one step each step time (a time stamp, the main loop does
// not sleep for it); the action takes only a full indicator.
constexpr uint8_t HOLD_FULL = 100;
constexpr unsigned HOLD_START_STEP_MS = 4;  // the start key: at least 400 ms
constexpr unsigned HOLD_BAR_STEP_MS = 2;    // main shaft and cut: at least 200 ms

// Texts of the page's confirmations and notices.
enum : int {
    TEXT_AUTO_ORIGIN = 60037,
    TEXT_MANUAL_ORIGIN = 60038,
    TEXT_TO_PREPARATION = 60300,
    TEXT_TO_EMBROIDERY = 60301,
    TEXT_BREAK_RECOVER = 60305,
    TEXT_NO_OUTLINE = 60413,
    TEXT_NO_DESIGN = 60421,
    TEXT_SET_OFFSET = 60423,
    TEXT_TO_ORIGIN = 60424,
    TEXT_CALIBRATE = 60430,
    TEXT_TO_OFFSET = 60518,
    TEXT_TO_STOP_POINT = 60519,
};

class win_main_emb_main : public win_main_base
{
public:
    // Forgets the indicators (they go with the main window's tree).
    ~win_main_emb_main() override;
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnPressed(win* p_win, xobj* btn, uint32_t xy) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    void show_win_main_chg_set(win* p_win);
    void paint_win_main_chg_set();

    // Ends a running jog started by key btn (its release or loss of focus,
    // told by the main window): true when one ran and was stopped. On a
    // release the key is drawn up first, since the stop waits for the board.
    bool end_jog_of(xobj* btn, bool released);

    // ---- shared with other pages and windows --------------------------------
    static ENUM_EMB_VIEW emb_view;
    static lv_obj_t* emb_arc;
    static lv_obj_t* jog_bar;
    static lv_obj_t* cut_bar;
    static bool b_quick_status;

    // ---- widgets --------------------------------------------------------------
    xtxt* txt_speed = nullptr;
    xtxt* txt_max_speed = nullptr;
    xobj* sub_emb_prepare = nullptr;
    xobj* sub_emb_work = nullptr;
    xobj* sub_chg_set = nullptr;
    xcont* cont_dir_tol = nullptr;
    qvbtn2* btn_dir_move_low = nullptr;
    qvbtn2* btn_dir_move_high = nullptr;
    qvbtn2* btn_set_offset = nullptr;
    qvbtn2* btn_back_origin = nullptr;
    qvbtn2* btn_back_offset = nullptr;
    qvbtn2* btn_back_stop = nullptr;
    qvbtn2* btn_enter_manual_color = nullptr;
    qvbtn2* btn_axis_100 = nullptr;
    qvbtn2* btn_cut = nullptr;
    qvbtn2* btn_other = nullptr;
    ximg* btn_emb_ready = nullptr;
    qvbtn2* btn_emb_start = nullptr;
    qvbtn2* btn_emb_stop = nullptr;
    qvbtn2* btn_prep = nullptr;
    qvbtn2* btn_enter_select_pattern = nullptr;
    xobj* btn_enter_edit_pattern = nullptr;
    qvbtn2* btn_enter_edit_color = nullptr;
    xobj* btn_enter_select_frame = nullptr;
    qvbtn2* btn_conver = nullptr;
    ximg_mult* img_mult_conver_emb = nullptr;
    ximg_mult* img_mult_conver_special = nullptr;
    qvbtn2* btn_emb = nullptr;
    qvbtn2* btn_speed_sub = nullptr;
    qvbtn2* btn_speed_add = nullptr;
    qvbtn2* btn_emb_circle = nullptr;
    qvbtn2* btn_emb_quick = nullptr;
    qvbtn2* btn_enter_emb_color = nullptr;
    qvbtn2* btn_wifi = nullptr;
    ximg* img_wifi_open = nullptr;
    ximg* img_wifi_close = nullptr;
    qvbtn2* btn_beep = nullptr;
    ximg* img_beep_open = nullptr;
    ximg* img_beep_close = nullptr;
    lv_obj_t* slider = nullptr;
    ximg* img_light_switch = nullptr;
    lv_obj_t* line_00 = nullptr;
    lv_obj_t* line_01 = nullptr;
    lv_obj_t* line_02 = nullptr;
    lv_obj_t* img_slider = nullptr;
    qvbtn2* btn_light = nullptr;
    qvbtn2* btn_laser = nullptr;
    qvbtn2* btn_aa = nullptr;
    qvbtn2* btn_screen_adjust = nullptr;
    qvbtn2* btn_break_recover = nullptr;
    qvbtn2* btn_auto_origin = nullptr;
    qvbtn2* btn_manu_origin = nullptr;
    qvbtn2* btn_dir_up = nullptr;
    qvbtn2* btn_dir_left = nullptr;
    qvbtn2* btn_dir_right = nullptr;
    qvbtn2* btn_dir_bottom = nullptr;

    // ---- state ------------------------------------------------------------------
    uint8_t old_emb_status = 0;
    ENUM_EMB_VIEW old_emb_view = EMB_WIN_PREPARATION;
    uint16_t main_speed = 0;
    uint16_t max_main_speed = 0;
    bool g_emb_status = false;
    bool g_axis_status = false;
    bool g_cut_status = false;
    uint8_t g_arc_val = 0;
    uint8_t g_bar_val = 0;
    unsigned m_arc_step_ms = 0;      // ui_ms() of the arc's last step (or of the press)
    bool m_arc_full_logged = false;  // "[WORK] start key ring full" logged for this hold
    unsigned m_bar_step_ms = 0;      // the same for the held bar
    int32_t light_size_val = 0;
    ENUM_FACT_KEY dir_factkey = FACT_KEY_NULL;

private:
    void bind_widgets();
    void make_slider();
    void make_hold_indicators(win* p_win);
    void show_view(ENUM_EMB_VIEW v);
    void set_mode_images(bool outline);
    void show_outline_mode(bool outline);  // the mode images and the keys outline mode locks
    // Paint-pass steps (win_main_emb_main.cpp).
    void paint_enable_states(const _MAC_STATE& st);
    void set_enable_states(bool busy);  // the keys of the view for a machine busy or not
    void paint_view_change();
    void paint_prep_and_emb(const _MAC_STATE& st);
    void paint_run_keys(const _MAC_STATE& st);
    void paint_speeds(const _MAC_STATE& st);
    void paint_jog_release();
    void paint_holds();
    // True, and the stamp renewed, when step_ms have passed since it.
    static bool hold_step_due(unsigned* stamp, unsigned step_ms);
    void paint_outline_trace_end(const _MAC_STATE& st);
    void start_jog(xobj* btn, const _MAC_STATE& st);
    // Keys (win_main_emb_main_click.cpp).
    bool click_common(win* p_win, xobj* btn);
    void click_win_main_chg_set(win* p_win, xobj* btn);
    void click_win_main_emb_prepare(win* p_win, xobj* btn);
    void click_win_main_emb_work(win* p_win, xobj* btn);
    void on_prep();
    void on_emb();
    void on_other(win* p_win);
    void on_start();
    void on_stop();
    void on_conver();
    void on_circle();
    void on_set_offset();
    void on_back_origin();
    void on_beep();
    void on_wifi();
    void label_change_type();  // the board's type
    void label_change_type(uint8_t type);
    void on_screen_adjust();
    bool hold_full(uint8_t* val);

    bool m_holds_ready = false;  // the capacitive panel's indicators exist
};

// The panel is the capacitive one (holds confirm the start, shaft and cut keys).
bool capacitive_panel();

// Busy: the machine runs (1) or moves (6).
inline bool mac_busy(const _MAC_STATE& st)
{
    return st.mac_state == MAC_STATE_RUNNING || st.mac_state == MAC_STATE_MOVING;
}
