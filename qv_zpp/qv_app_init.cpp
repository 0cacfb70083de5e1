// The application object's start: the toolkit, the shared styles, the
// display and input drivers, fonts and texts, the parameter blocks and the
// board link; the screen push of a window switch; interface addresses.
//
// Threads: init on the first start-up thread; the rest on the main-loop
// thread.
#include <cstring>

#include "lv_ctl/qv_style.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_ifaddr_seam.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "uilt/log.h"
#include "uilt/popup_hook.h"

namespace
{

// the toolkit's clock step that makes its refresh due at once
const uint32_t k_refresh_step_ms = 30;
const size_t k_ip_text = 16;

void lv_cb_prinf(const char* line)
{
    log::d(line);
}

// The hand-over's popups and window switch through the application object.
bool ui_popup_current()
{
    return app && app->overlay_current();
}

void ui_show_busy()
{
    if (app)
        app->show_pop(e_gif);
}

void ui_hide_busy()
{
    if (app)
        app->hide_pop(e_gif);
}

bool ui_ask(int text_id)
{
    return app && app->show_pop(e_tip, text_id);
}

void ui_show_win(const char* name)
{
    if (app)
        app->show_win(name);
}

void ui_update_screen()
{
    if (app)
        app->update_lv_hander();
}

bool ui_show_text(int kind, const std::string& text)
{
    return app && app->show_pop(static_cast<e_pop_type>(kind), text);
}

}  // namespace

void qv_app::init()
{
    lv_log_register_print_cb(lv_cb_prinf);
    lv_init();
    qv_style_init();
    powerup_init_param();
    uart_init();
}

void qv_app::bind_ui_hooks()
{
    g_handover_ui = {ui_popup_current, ui_show_busy, ui_hide_busy, ui_ask, ui_show_win, ui_update_screen};
    g_p_show_pop = ui_show_text;
}

void qv_app::deinit()
{
    uart_deinit();
    qv_style_deinit();
}

void qv_app::update_lv_hander()
{
    b_show_win = true;
    lv_tick_inc(k_refresh_step_ms);
    lv_timer_handler();
    b_show_win = false;
}

void qv_app::tp_clear() {}

char* qv_app::get_ip(const char* dev, char* ip_buf)
{
    std::string dotted;
    if (!dev || !ip_buf || !qv_if_get_addr(dev, &dotted) || dotted.size() >= k_ip_text)
        return nullptr;
    memcpy(ip_buf, dotted.c_str(), dotted.size() + 1);
    return ip_buf;
}

bool qv_app::set_ip(const char* dev, const char* ip_buf)
{
    return dev && ip_buf && qv_if_set_addr(dev, ip_buf);
}
