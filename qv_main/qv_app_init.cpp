// The application object's start: the toolkit, the shared styles, the
// display and touch registration (the whole portrait screen in one draw
// buffer, turned by the flush), fonts and texts, the parameter blocks and
// the board link; the screen push of a window switch; the lower layers'
// hooks; interface addresses.
//
// Threads: init on the first start-up thread; the rest on the main-loop
// thread.
#include <cstring>
#include <vector>

#include "drivers/qv_db_id.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_mouse.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/qv_style.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_uartlink.h"
#include "network/qv_net_panel.h"
#include "platform/qv_ifaddr_seam.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"
#include "uilt/popup_hook.h"

namespace
{

// the toolkit's clock step that makes its refresh due at once
const uint32_t k_refresh_step_ms = 30;
const size_t k_ip_text = 16;
const uint32_t k_dpi = 130;

// one draw buffer of the whole portrait screen
std::vector<lv_color_t> s_draw_px;
lv_disp_draw_buf_t s_draw_buf;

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

// The mouse's coming and going, told by the hot-plug layer.
void usb_app_msg(uint32_t param1, int32_t param2)
{
    qv_post_to_app(app, param1, static_cast<uint32_t>(param2), nullptr);
}

static_assert(NET_MSG_RECEIVE_DST_DATA_DO == MSG_PARAM1_TO_APP_RECEIVE_DST_DATA_DO &&
                  NET_MSG_RECEIVE_DST_DATA_END == MSG_PARAM1_TO_APP_RECEIVE_DST_DATA_END,
              "the PC link's messages");

void pc_link_app_msg(uint32_t param1)
{
    qv_post_to_app(app, param1, 0, nullptr);
}

}  // namespace

lv_disp_t* g_lv_disp = nullptr;
lv_disp_drv_t g_lv_disp_drv;
lv_indev_t* g_lv_indev_tp = nullptr;

void qv_hal_init()
{
    s_draw_px.assign(static_cast<size_t>(QV_SCREEN_W) * QV_SCREEN_H, lv_color_t());
    lv_disp_draw_buf_init(&s_draw_buf, s_draw_px.data(), nullptr, static_cast<uint32_t>(s_draw_px.size()));
    lv_disp_drv_init(&g_lv_disp_drv);
    g_lv_disp_drv.hor_res = QV_SCREEN_W;
    g_lv_disp_drv.ver_res = QV_SCREEN_H;
    g_lv_disp_drv.draw_buf = &s_draw_buf;
    g_lv_disp_drv.flush_cb = fbdev_flush;
    g_lv_disp_drv.sw_rotate = 1;  // the flush turns the screen
    g_lv_disp_drv.rotated = LV_DISP_ROT_NONE;
    g_lv_disp_drv.dpi = k_dpi;
    g_lv_disp = lv_disp_drv_register(&g_lv_disp_drv);
    qv_fbdev_set_last_flush_hook(qv_app::last_flush_marks);
    qv_disp_load_rotation();
    g_lv_indev_tp = qv_touch_lv_register();
}

void qv_app::last_flush_marks()
{
    if (!app || !app->color_enter_flush_pending || app->color_enter_btn_click_ms == 0)
        return;
    log::d("[COLOR_ENTER] screen_flush_done total=%ums", ms_elapsed(app->color_enter_btn_click_ms));
    app->color_enter_flush_pending = false;
    app->color_enter_btn_click_ms = 0;
}

void qv_hal_deinit()
{
    qv_usb_deinit();
    qv_tp_deinit();
    qv_tp_stop_driver(tp_dev.touchtype);
    qv_fbdev_deinit();
}

void qv_app::init()
{
    lv_log_register_print_cb(lv_cb_prinf);
    lv_init();
    qv_style_init();
    qv_hal_init();
    if (!qv_lv_font_and_db_id_init())
        log::d("[main] fonts or texts did not load; texts show in the built-in font or not at all");
    powerup_init_param();
    uart_init();
}

void qv_app::bind_ui_hooks()
{
    g_handover_ui = {ui_popup_current, ui_show_busy, ui_hide_busy, ui_ask, ui_show_win, ui_update_screen};
    g_p_show_pop = ui_show_text;
    g_laser_send_ui.busy_show = ui_show_busy;  // the laser tables' busy popup
    g_laser_send_ui.busy_hide = ui_hide_busy;
    qv_usb_set_app_msg_hook(usb_app_msg);
    g_p_net_post_app = pc_link_app_msg;
}

void qv_app::deinit()
{
    uart_deinit();
    qv_hal_deinit();
    qv_lv_font_and_db_id_deinit();
    qv_style_deinit();
}

// The hidden page is drawn whole before it is shown: it may lack what was
// drawn on the shown page since the last switch, and with nothing pending
// the switch would show a stale page.
void qv_app::update_lv_hander()
{
    b_show_win = true;
    if (lv_disp_get_default())
        lv_obj_invalidate(lv_scr_act());
    qv_fbdev_draw_to_back(true);
    lv_tick_inc(k_refresh_step_ms);
    lv_timer_handler();
    qv_fbdev_draw_to_back(false);
    b_show_win = false;
    qv_fbdev_switch_page();
}

void qv_app::tp_clear()
{
    qv_tp_clear();
}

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
