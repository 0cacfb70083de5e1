/*
 * Changes widgets of the settings windows just where their state differs. set_user_tab looks for
 * the shared block among the include records, then leaves an absent tab or twin to the null test
 * of set_state_once.
 */
#include "qv_win/win_set_kit.h"

#include "lv_ctl/xinclude.h"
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

void set_user_tab(const std::string& stem)
{
    static const std::string k_block = "share/user_tab.xml";
    xobj* block = nullptr;
    // Matched by the end of the path, so leading directories do not matter; the size test keeps
    // the subtraction from wrapping. With several matches the last one is used.
    for (const xinclude_inf* r : xinclude::records())
        if (r->path_xml.size() >= k_block.size() &&
            r->path_xml.compare(r->path_xml.size() - k_block.size(), k_block.size(), k_block) == 0)
            block = r->p_xcont;
    if (!block)
        return;
    for (const char* tab : {"sys", "time", "lang", "wifi", "wired_net"})
        for (const char* twin : {"", "_nowired"}) {
            xobj* b = block->ByName(std::string("btn_") + tab + twin);
            set_state_once(b, stem == tab ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        }
}

void set_confirm_beep()
{
    if (app)
        app->open_speaker(2, 6, 8);
}
