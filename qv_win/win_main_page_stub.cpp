/*
 * Binds one back key whose click sets sub_view; the main window's next paint pass makes the
 * switch.
 */
#include "qv_win/win_main_page_stub.h"

#include "lv_ctl/xsub.h"

void win_main_page_stub::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    m_back = p_ui ? p_ui->ByName("btn_back") : nullptr;
}

void win_main_page_stub::OnClicked(win*, xobj* btn, uint32_t)
{
    if (btn && btn == m_back)
        sub_view = VIEW_EMB_MAIN;
}
