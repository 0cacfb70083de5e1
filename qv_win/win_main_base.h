// win_main_base: the base of the main window's eight sub-pages. A sub-page
// is no window: it works on the widgets of one page container ("xsub") of
// the main window's tree and gets the window's events through the main
// window, which passes itself as the win* of every handler.
//
// The static sub_view names the page that is shown or is to be shown; a page
// asks for another page by writing it, and the main window's next paint
// performs the switch (switch_page). The statics below also hold the main
// window's preview objects that the pages draw into; the main window sets
// them in its OnInit and they stay valid for the run.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"

class win;
class xobj;
class xsub;
class ximg;

enum ENUM_SUB_VIEW : uint8_t {
    VIEW_EMB_MAIN = 0,     // work page
    VIEW_CHG_NEEDLE = 1,   // needle change
    VIEW_EMB_FRAME = 2,    // hoop
    VIEW_EMB_DESIGN = 3,   // design edit
    VIEW_EMB_COLORS = 4,   // colours
    VIEW_EMB_QUICK = 5,    // quick move
    VIEW_EMB_DEVIDE = 6,   // split
    VIEW_EMB_COMBINE = 7,  // combine
    VIEW_COUNT = 8,
};

class win_main_base
{
public:
    win_main_base() = default;
    virtual ~win_main_base() = default;
    win_main_base(const win_main_base&) = delete;
    win_main_base& operator=(const win_main_base&) = delete;

    // The base stores the page's container; every page calls it first.
    virtual void OnInit(win* p_win, xsub* p_ui);
    virtual void OnReset(win*) {}
    virtual void OnShow(win*) {}
    virtual void OnHide(win*) {}
    virtual void OnPaint(win*) {}
    virtual void OnExit(win*) {}
    virtual void OnPressed(win*, xobj*, uint32_t) {}
    virtual void OnClicked(win*, xobj*, uint32_t) {}

    // Shows or hides the page's container (nothing before OnInit).
    void show();
    void hide();
    // To the loaded window of that class; dropped when there is none.
    void PostMsgToWin(const std::string& name, uint32_t param1, uint32_t param2, void* p);

    xsub* container() const { return p_m_self; }

    // ---- shared by every page -------------------------------------------
    static ENUM_SUB_VIEW sub_view;      // shown, or asked for
    static ENUM_SUB_VIEW old_sub_view;  // actually shown
    static ximg* mp_img_work;           // the work image
    static lv_obj_t* mp_img_color_active_overlay;
    static lv_obj_t* mp_img_color_active_overlay_clip;
    static lv_draw_rect_dsc_t* mp_img_dsc;  // the hoop outline's style
    static lv_obj_t* mp_canvas_frame;       // the hoop outline canvas
    static uint32_t* mp_canvas_buff;        // its pixels

    // The switch to page n of the table pages (indexed by ENUM_SUB_VIEW):
    // sub_view = n; when n is not the shown page, the shown page's OnHide,
    // its hide, page n's show, its OnShow, and old_sub_view = n. True when
    // it switched.
    static bool switch_page(win* p_win, win_main_base* const pages[VIEW_COUNT], ENUM_SUB_VIEW n);

    // Re-renders the hoop preview at the frame position and redraws the hoop
    // outline (always with ifref, else when its colour changes); false when
    // there is nothing to draw (no design, or a state other than 0, 2, 4, 5).
    static bool refreshcontframe(bool ifref);
    // Shows or hides the colours page's active-colour overlay.
    static void set_color_active_overlay_visible(bool visible);

protected:
    xsub* p_m_self = nullptr;
};

// The hoop outline colours: the design inside the hoop's limits, or not.
constexpr uint32_t HOOP_OUTLINE_INSIDE = 0x8B93A8;
constexpr uint32_t HOOP_OUTLINE_OUTSIDE = 0xFF3300;
