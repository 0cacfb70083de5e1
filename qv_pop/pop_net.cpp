/*
 * Hands the PC link a copy of the design data and, while a transfer is open, keeps the main thread
 * in a loop behind a popup. The entry function is meant to be called again and again: it refreshes
 * the copy on each call and returns at once when no transfer is open. The system layer is acquired
 * before the popup is shown and released after it is hidden, so both calls must stay paired.
 */
#include "qv_pop/pop_net.h"

#include <cstdio>
#include <cstring>

#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_oprationcmd.h"
#include "network/qv_net_panel.h"
#include "network/qv_work_order.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_net);

namespace
{

const char* const k_popup = "pop_net";
const char* const k_owner = "net";
const uint8_t k_order_open = 1;

bool transfer_open()
{
    // Both conditions are read afresh on each call, so a lost board link ends the popup's loop
    // even while the order is still open.
    const uint8_t phase = g_output_sci.cmd_type;
    return g_WorkOrder.IfOpen == k_order_open && (phase == LINK_ANSWERED || phase == LINK_READY);
}

// The PC link runs on its own thread and reads none of the main loop's
// records: it gets a copy of what it needs, renewed when it changes.
void publish_to_pc_link()
{
    static net_panel_view s_last;
    static bool s_published = false;
    net_panel_view v;
    v.mem_no = g_emb_info.emb_base.mem_No;
    // Path and name are cut to 127 characters each, so together they need at most 254 plus the
    // terminator.
    if (v.mem_no != 0)
        snprintf(v.work_design, sizeof(v.work_design), "%.127s%.127s", g_emb_info.filepath,
                 g_emb_info.filename);
    for (int i = 0; i < NET_THUMB_COLORS; i++)
        v.thumb_colors[i] = static_cast<uint8_t>(g_emb_param.change_color[i]);
    // s_published forces the first publication, when s_last holds nothing that was ever sent.
    if (s_published && v.mem_no == s_last.mem_no && strcmp(v.work_design, s_last.work_design) == 0 &&
        memcmp(v.thumb_colors, s_last.thumb_colors, sizeof(v.thumb_colors)) == 0)
        return;
    net_panel_publish(v);
    s_last = v;
    s_published = true;
}

}  // namespace

pop_net* pop_net::CreateSlef(void*)
{
    return new pop_net();
}

void pop_net::OnInit()
{
    pop::OnInit();
    net_tip = pop_find<xobj>(p_xwin, "net_tip");
}

void call_pop_net()
{
    publish_to_pc_link();
    if (!transfer_open())
        return;
    log::d("call_pop_net entry 1");
    xwin_inf* inf = app ? app->get_win_inf(k_popup) : nullptr;
    if (!inf)
        return;
    // Acquired after the window lookup, so the early returns above have nothing to release.
    app->sys_layer_acquire(k_owner, true);
    inf->p_xwin->show();
    lv_obj_move_foreground(inf->p_xwin->lv_obj());
    log::d("call_pop_net entry 2");
    app->update_lv_hander();
    log::d("call_pop_net do_while entry");
    while (transfer_open()) {
        qv_app::tp_clear();
        app->wait_pass();
    }
    app->open_speaker(2, 6, 8);
    inf->p_xwin->hide();
    log::d("call_pop_net do_while exit");
    app->sys_layer_release(k_owner);
    app->restore_blocking_pop_foreground();
    qv_app::tp_clear();
    app->update_lv_hander();
}
