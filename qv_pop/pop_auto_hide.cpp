/*
 * Stamps the time in OnShow and closes with false from OnPaint once the stamp is old enough, or
 * from OnPressed on the covering button.
 */
#include "qv_pop/pop_auto_hide.h"

#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/ui_clock.h"
#include "qv_zpp/win_state_hook.h"

QV_REGISTER_WIN(pop_auto_hide);

DB_ID* pop_auto_hide::s_db_id = nullptr;
const char* pop_auto_hide::s_p_str = nullptr;

pop_auto_hide* pop_auto_hide::CreateSlef(void*)
{
    return new pop_auto_hide();
}

void pop_auto_hide::OnInit()
{
    // The base looks up the two buttons, so it must run before they are hidden.
    pop::OnInit();
    if (btn_yes)
        btn_yes->hide();
    if (btn_no)
        btn_no->hide();
    btn_blank = pop_find<xobj>(p_xwin, "btn_blank");
    txt_msg = pop_find<xtxt>(p_xwin, "txt_msg");
    img_mult = pop_find<ximg_mult>(p_xwin, "img_mult");
    if (txt_msg && txt_msg->lv_lable())
        lv_label_set_long_mode(txt_msg->lv_lable(), LV_LABEL_LONG_SCROLL_CIRCULAR);
}

void pop_auto_hide::OnShow()
{
    pop::OnShow();
    m_ms = ui_ms();
    if (!txt_msg)
        return;
    // s_db_id wins when both are set, so s_p_str shows only while it is null. With neither, the
    // label is left as it was.
    if (s_db_id)
        txt_msg->set_p_db_id(s_db_id);
    else if (s_p_str)
        txt_msg->set_txt(s_p_str);
}

void pop_auto_hide::OnPaint()
{
    // Once a close has been asked for, b_exit_pop keeps later paints from closing again.
    if (!b_exit_pop && !win_state_flag(g_win_state.update_start) && ui_elapsed(m_ms) > TOAST_MS)
        close(false);
}

void pop_auto_hide::OnPressed(xobj* p_xbtn, uint32_t)
{
    if (p_xbtn && p_xbtn == btn_blank)
        close(false);
}
