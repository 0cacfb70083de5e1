// win_main: the operator's home screen and the window the panel shows while
// it sews: the title bar (shared with other windows), the design in its hoop
// (the work image with its preview layers), the status column kept in step
// with the machine, and eight sub-pages of which one is shown at a time. It
// hosts the sub-page objects, forwards its events to the shown one and
// performs the page switches.
//
// Other windows reach it by message to "win_main": 413 to 416 show the work,
// split, combine or frame page; 421 redraws the status column; 422 repaints
// it and the work image at once.
//
// The window's three parts keep their widgets to themselves, each in a file
// pair of its own: the title bar (win_main_title.h), the status column
// (win_main_status.h) and the work image's layers (win_main_preview.h);
// win_main_paint.cpp is the paint pass.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "machine/qv_macstate.h"
#include "qv_win/win_main_base.h"
#include "qv_win/win_main_chg_needle.h"
#include "qv_win/win_main_emb_colors.h"
#include "qv_win/win_main_emb_combine.h"
#include "qv_win/win_main_emb_design.h"
#include "qv_win/win_main_emb_devide.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_emb_quick.h"
#include "qv_win/win_main_preview.h"
#include "qv_win/win_main_status.h"
#include "qv_win/win_main_title.h"
#include "qv_zpp/win.h"

class xinclude;

// Messages of the window's own range.
enum : uint32_t {
    MSG_MAIN_CLOCK = 419,         // the title-bar clock
    MSG_MAIN_SPEED = 420,         // the work page's speed text
    MSG_MAIN_SHOW_STATUS = 421,   // the status column drawn whole
    MSG_MAIN_PAINT_STATUS = 422,  // the status column and the work image repainted now
};

class win_main : public win, public win_main_base
{
public:
    using win::PostMsgToWin;
    win_main();
    ~win_main() override;
    static win_main* CreateSlef(void* parent);

    void OnInit() override;
    void OnReset() override;
    void OnShow() override;
    void OnPaint() override;
    void OnPaintInclude(xinclude* inc) override;
    void OnHide() override;
    void OnExit() override;
    void OnPressed(xobj* btn, uint32_t xy) override;
    void OnClicked(xobj* btn, uint32_t param2) override;
    bool OnLvEvent(xobj* obj, lv_event_t* e) override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;
    // The title bar's clock, refreshed when its time has come; the
    // application's paint step calls it in every pass, under popups too.
    void paint_clock() { m_title.paint_clock(); }

    // ---- the pages ---------------------------------------------------------
    win_main_chg_needle m_sub_chg_needle;
    win_main_emb_design m_sub_emb_design;
    win_main_emb_colors m_sub_emb_colors;
    win_main_emb_frame m_sub_emb_frame;
    win_main_emb_main m_sub_emb_main;
    win_main_emb_quick m_sub_emb_quick;
    win_main_emb_devide m_sub_emb_devide;
    win_main_emb_combine m_sub_emb_combine;
    // The pages in ENUM_SUB_VIEW order; an entry may be replaced before
    // OnInit (tests).
    win_main_base* p_main_sub[VIEW_COUNT];

    // The machine state of this paint pass, read once as one record; the
    // pages take it from here.
    const _MAC_STATE& pass_state() const { return m_st; }

    // ---- for the pages and the renderer --------------------------------------
    // The work page remembers the picture before it opens the quick-move page.
    void snapshot_float_preview();
    // The colour counter ("3/5"), shown again by the quick-move page.
    std::string colour_counter_text() const;
    // The time accounting: the sewn-time buckets of the live track, and the
    // design's time shown as the time left.
    static void clear_pattern_work_sti();
    static void paint_add_sti_len(int16_t dx, int16_t dy);
    static void paint_sub_sti_len(int16_t dx, int16_t dy);
    static float get_adjusted_time();
    static void update_emb_total_time(uint32_t total_sec);

    // Screenshot by touch enabled (1) or not (0), from the embroidery
    // parameters; the touch driver acts on it.
    static uint32_t cut_screen;

private:
    win_main_base* shown_page() const { return p_main_sub[sub_view]; }
    bool switch_sub(ENUM_SUB_VIEW n);
    void bind_pages();
    void read_settings();
    void on_menu_key();
    void on_wifi_qr_key();
    void paint_status_now();
    // The paint pass's steps (win_main_paint.cpp).
    void paint_outline_recovery();
    bool paint_pending_switch();
    void paint_mouse_trace(unsigned started);

    main_title_bar m_title;
    main_preview m_preview;
    main_status_column m_status{m_preview};

    _MAC_STATE m_st = {};
    bool m_st_fresh = false;     // m_st was read by the title bar's paint of this pass
    uint8_t old_emb_status = 0;  // the state the layer was last chosen for
    bool m_outline_seen = false;
    bool m_layout_walked = false;  // the start-up's layout walk done
    unsigned m_outline_try_ms = 0;
    bool m_outline_tried = false;
};

// The single main window (null until it is constructed).
extern win_main* g_p_win_main;
