/*
 * Gives windows their shared behaviour: include blocks are painted through the main window, while
 * posts, widget events and clicks are passed on to the app or the message functions. Posts to a
 * named window and key clicks are dropped while app is null.
 */
#include "qv_zpp/win.h"

#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"

namespace
{

const char* const k_main_window = "win_main";

}  // namespace

win::win(win*) {}

void win::OnPaintInclude(xinclude* p_xinc)
{
    // A main window that inherits this method finds itself here; without the test against this it
    // would call itself without end.
    xwin_inf* main_inf = app ? app->get_win_inf(k_main_window) : nullptr;
    // the main window itself without a painter of its own: nothing to forward to
    if (main_inf && main_inf->p_call && main_inf->p_call != this)
        main_inf->p_call->OnPaintInclude(p_xinc);
}

void win::PostMsgToSelf(uint32_t param1, uint32_t param2, void* p_void)
{
    qv_post_to_win(this, param1, param2, p_void);
}

void win::PostMsgToWin(const std::string& class_name, uint32_t param1, uint32_t param2, void* p_void)
{
    if (app)
        app->PostMsgToWin(class_name, param1, param2, p_void);
}

void win::PostMsgToApp(uint32_t param1, uint32_t param2, void* p_void)
{
    qv_post_to_app(app, param1, param2, p_void);
}

void win::post_from_lv(uint32_t code, uint32_t xy, xobj* widget)
{
    qv_post_from_lv(this, code, xy, widget);
}

void win::key_click()
{
    if (app)
        app->open_speaker(0, 10, 0);
}

void win::tp_clear()
{
    qv_app::tp_clear();
}
