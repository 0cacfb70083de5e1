/*
 * Holds a popup's answer in two flags: OnShow clears them, and close sets them and hides the
 * window.
 */
#include "qv_pop/pop.h"

#include "drivers/qv_fbdev.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/qv_app.h"

QV_REGISTER_WIN(pop);

e_pop_type pop::s_type = e_no;

pop* pop::CreateSlef(void*)
{
    return new pop();
}

void pop::OnInit()
{
    btn_no = xfind_optional<qvbtn2>(p_xwin, "btn_no");
    btn_yes = xfind_optional<qvbtn2>(p_xwin, "btn_yes");
}

void pop::OnShow()
{
    b_exit_pop = false;
    b_ret = false;
}

void pop::OnClicked(xobj* p_xbtn, uint32_t p)
{
    // A button missing from the layout is null, so a null p_xbtn must not match it; such calls are
    // decided by p alone.
    if ((p_xbtn && p_xbtn == btn_no) || (!p_xbtn && p == POP_CLOSE_NO))
        close(false);
    else if ((p_xbtn && p_xbtn == btn_yes) || (!p_xbtn && p == POP_CLOSE_YES))
        close(true);
}

void pop::close(bool ret)
{
    // Set before the root is checked, so the answer stands even without a window.
    b_exit_pop = true;
    b_ret = ret;
    if (!p_xwin)
        return;
    p_xwin->hide();
    if (p_xwin->w() != QV_SCREEN_W || p_xwin->h() != QV_SCREEN_H)
        qv_fbdev_copy_shown_to_back();
    if (app)
        app->update_lv_hander();
}
