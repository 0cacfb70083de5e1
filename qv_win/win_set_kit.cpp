#include "qv_win/win_set_kit.h"

#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

void set_widget_missing(const std::string& name)
{
    log::d("settings window: no widget %s", name.c_str());
}

void set_state_once(xobj* w, _QV_STATE s)
{
    if (w && w->get_state() != s)
        w->set_state(s);
}

void set_shown(xobj* w, bool show)
{
    if (!w || w->b_show() == show)
        return;
    if (show)
        w->show();
    else
        w->hide();
}

void set_confirm_beep()
{
    if (app)
        app->open_speaker(2, 6, 8);
}
