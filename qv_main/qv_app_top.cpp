// Top overlays: shown over the current window on the top layer, with a
// reduced main loop (no hand-over, no machine keys) until they close.
//
// Threads: main-loop thread.
#include <unistd.h>

#include "design/qv_outline_mode.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_embstream.h"
#include "qv_top/top.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

namespace
{

const char* const k_trace_overlay = "top_trace";
const unsigned k_overlay_pass_us = 1000;

}  // namespace

bool qv_app::show_top(e_top_type kind)
{
    // Just the trace overlay can be shown by kind.
    return kind == e_trace ? show_top(k_trace_overlay) : false;
}

void qv_app::hide_top(e_top_type) {}

bool qv_app::show_top(const std::string& name)
{
    xwin_inf* inf = get_win_inf(name);
    bool ret = false;
    if (inf && inf->layer == E_LAYER_TOP) {
        xobj* layer = Layer::top();
        // The clickable layer keeps presses away from the window below until the flag is cleared
        // after the loop.
        lv_obj_add_flag(layer->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
        layer->show();
        m_p_inf_top = inf;
        inf->p_xwin->show();
        update_lv_hander();
        mouse_switch_layer();
        log::d("show_pop do_while entry");
        // The flag is static and shared by the overlays. It is not cleared here, so it must be
        // false by now, or the overlay closes at once.
        while (!top::b_exit_top) {
            usleep(k_overlay_pass_us);
            handler_tmr();
            handler_msg();
            handler_paint();
            handler_system_error();
            // Design data keeps flowing to the board while the overlay is open.
            SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
            lv_timer_handler();
        }
        log::d("show_top do_while exit");
        lv_obj_clear_flag(layer->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
        layer->hide();
        m_p_inf_top = nullptr;
        update_lv_hander();
        top* t = dynamic_cast<top*>(inf->p_call);
        // A window whose class is not a top gives false.
        ret = t && t->b_ret;
    }
    tp_clear();
    return ret;
}
