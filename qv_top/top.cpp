/*
 * Turns click code 1 or 2 into the shared close request and the yes/no result; both are cleared on
 * each show, so an earlier close cannot end the next overlay at once.
 */
#include "qv_top/top.h"

#include "qv_zpp/qv_app.h"

QV_REGISTER_WIN(top);

bool top::b_exit_top = false;

namespace
{

const uint32_t k_close_yes = 1;
const uint32_t k_close_no = 2;

}  // namespace

top* top::CreateSlef(void*)
{
    return new top();
}

void top::OnShow()
{
    b_exit_top = false;
    b_ret = false;
}

void top::OnClicked(xobj*, uint32_t p)
{
    if (p != k_close_yes && p != k_close_no)
        return;
    b_exit_top = true;
    b_ret = p == k_close_yes;
    if (p_xwin)
        p_xwin->hide();
    if (app)
        app->update_lv_hander();
}
