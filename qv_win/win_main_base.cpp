/*
 * Keeps the state that the sub-pages share and carries out the change from one page to another. A
 * request lands in sub_view, while old_sub_view remembers what is really on screen; switch_page
 * compares the two and runs the page handlers around the containers stored by OnInit. Messages to
 * other windows pass through the application object and are dropped without one.
 */
#include "qv_win/win_main_base.h"

#include "lv_ctl/xsub.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/win_state_hook.h"

ENUM_SUB_VIEW win_main_base::sub_view = VIEW_EMB_MAIN;
ENUM_SUB_VIEW win_main_base::old_sub_view = VIEW_EMB_MAIN;
ximg* win_main_base::mp_img_work = nullptr;
// the trace overlay redraws it when it stores the design's start
static win_state_bind s_img_work_hook([] { g_win_state.img_work = &win_main_base::mp_img_work; });
lv_obj_t* win_main_base::mp_img_color_active_overlay = nullptr;
lv_obj_t* win_main_base::mp_img_color_active_overlay_clip = nullptr;
lv_draw_rect_dsc_t* win_main_base::mp_img_dsc = nullptr;
lv_obj_t* win_main_base::mp_canvas_frame = nullptr;
uint32_t* win_main_base::mp_canvas_buff = nullptr;

void win_main_base::OnInit(win*, xsub* p_ui)
{
    p_m_self = p_ui;
}

void win_main_base::show()
{
    if (p_m_self)
        p_m_self->show();
}

void win_main_base::hide()
{
    if (p_m_self)
        p_m_self->hide();
}

void win_main_base::PostMsgToWin(const std::string& name, uint32_t param1, uint32_t param2, void* p)
{
    if (app)
        app->PostMsgToWin(name, param1, param2, p);
}

bool win_main_base::switch_page(win* p_win, win_main_base* const pages[VIEW_COUNT], ENUM_SUB_VIEW n)
{
    // VIEW_COUNT is one past the table's end, so it is refused before sub_view is touched.
    if (n >= VIEW_COUNT)
        return false;
    sub_view = n;
    // The page to leave comes from old_sub_view, because sub_view may already hold n when a page
    // asked for the switch itself.
    const ENUM_SUB_VIEW o = old_sub_view;
    if (n == o)
        return false;
    pages[o]->OnHide(p_win);
    pages[o]->hide();
    pages[n]->show();
    pages[n]->OnShow(p_win);
    old_sub_view = n;
    return true;
}
