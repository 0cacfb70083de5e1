#include "qv_pop/pop_net.h"

#include "machine/qv_oprationcmd.h"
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
    const uint8_t phase = g_output_sci.cmd_type;
    return g_WorkOrder.IfOpen == k_order_open && (phase == LINK_ANSWERED || phase == LINK_READY);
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
    if (!transfer_open())
        return;
    log::d("call_pop_net entry 1");
    xwin_inf* inf = app ? app->get_win_inf(k_popup) : nullptr;
    if (!inf)
        return;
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
