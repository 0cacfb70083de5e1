// The engineer window's dirty check, Return and Save.
//
// Save takes the changed blocks in this order: X motor, Y motor, main
// motor (each downloaded, then stored under the saved kind of its motor),
// the machine block (downloaded, stored; the motor blocks then reloaded for
// the motor kinds it names, and downloaded when a kind changed, so the
// board never runs a kind with another kind's registers), and the curves
// (stored, then downloaded). Each block ends with the Save beep, or the
// notice of what did not reach board or file. Return asks about any of the
// five blocks.
//
// Threads: main-loop thread only.
#include <cstring>

#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_paramflash.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_engineer_machine.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

bool win_set_engineer_machine::dirty() const
{
    return param_block_dirty(m_x.block) || param_block_dirty(m_y.block) || param_block_dirty(m_main.block) ||
           param_block_dirty(m_mac) || param_block_dirty(m_curves);
}

void win_set_engineer_machine::OnPaint()
{
    param_dirty_check(btn_save, dirty());
}

void win_set_engineer_machine::on_save()
{
    const struct {
        const motor* m;
        const char* what;
    } motors[] = {
        {&m_x, ">>>正在保存X电机参数>>>"},
        {&m_y, ">>>正在保存Y电机参数>>>"},
        {&m_main, ">>>正在保存主轴电机参数>>>"},
    };
    for (const auto& s : motors)
        if (param_block_dirty(s.m->block)) {
            log::d(s.what);
            param_save_block(s.m->block);
        }
    if (param_block_dirty(m_mac))
        save_machine();
    if (param_block_dirty(m_curves))
        save_curves();
    OnReset();
}

void win_set_engineer_machine::save_machine()
{
    log::d(">>>正在保存机器参数>>>");
    if (CheckParamBlock(PARAM_MAC, &g_ui_mac_param) > 0 && !param_block_dirty(m_mac))
        return;
    const bool kinds_changed = g_ui_mac_param.xymotormode != g_mac_param.xymotormode ||
                               g_ui_mac_param.mmotormode != g_mac_param.mmotormode;
    if (kinds_changed)
        show_title(g_ui_mac_param.mmotormode <= 3 ? g_ui_mac_param.mmotormode : 0);
    memcpy(&g_mac_param, &g_ui_mac_param, sizeof(g_mac_param));
    bool sent = param_download(BLOCK_MAC, &g_mac_param, sizeof(g_mac_param));
    const bool stored = SetMacParam(&g_mac_param);
    // the registers of the kinds now in force
    for (const motor* m : {&m_x, &m_y, &m_main})
        memset(m->block.saved, 0, m->block.size);
    GetXMotorParam(static_cast<_PARAM_TYPE>(PARAM_X_OPEN + xy_kind()), &g_x_cloop_param);
    GetYMotorParam(static_cast<_PARAM_TYPE>(PARAM_Y_OPEN + xy_kind()), &g_y_cloop_param);
    GetMainMotorParam(static_cast<_PARAM_TYPE>(PARAM_M_OPEN + main_kind()), &g_main_motor_param);
    if (kinds_changed)
        for (const motor* m : {&m_x, &m_y, &m_main})
            sent = param_download(m->block.sub, m->block.saved, m->block.size) && sent;
    param_save_notice(tprintf("%s (%d,%d)", m_mac.name, CMD1_PARAM, m_mac.sub), sent, stored);
}

// The curve file first, then the board.
void win_set_engineer_machine::save_curves()
{
    log::d(">>>正在保存曲线参数>>>");
    memcpy(g_curve_param, g_ui_curve_param, sizeof(g_curve_param));
    const bool stored = m_curves.store(m_curves.saved);
    const bool sent = param_download(m_curves.sub, m_curves.saved, m_curves.size);
    param_save_notice(tprintf("%s (%d,%d)", m_curves.name, CMD1_PARAM, m_curves.sub), sent, stored);
}
