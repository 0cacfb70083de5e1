// The main window: construction, binding, showing and hiding, the title
// bar (clock, menu and QR keys), the window's messages and the brightness.
//
// Threads: main-loop thread only.
#include "qv_win/win_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "design/qv_outline_mode.h"
#include "design/qv_work_time.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xinclude.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/ui_clock.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

QV_REGISTER_WIN(win_main);

win_main* g_p_win_main = nullptr;

ximg_mult* win_main::img_mult_signal = nullptr;
lv_obj_t* win_main::img_emb_track = nullptr;
uint32_t win_main::cut_screen = 0;
uint32_t win_main::get_work_time = 0;
uint32_t win_main::get_work_time_bak = 0;
uint32_t win_main::get_emb_all_time = 0;
xtxt* win_main::txt_emb_total = nullptr;
xtxt* win_main::txt_sti_cur = nullptr;
xtxt* win_main::txt_col = nullptr;
bool win_main::m_float_preview_restore_enable = false;
const lv_img_dsc_t* win_main::m_float_preview_dsc = nullptr;
unsigned (*win_main::s_clock_ms)() = ms;

namespace
{

const char* const k_backlight = "/sys/class/backlight/pwm-backlight/brightness";
const char* const k_screenshot = "是否开启截屏";
const char* const k_settings_prefix = "win_set";
const char* const k_wifi_device = "wlan0";
const unsigned k_pc_link_port = 222;
const size_t k_ip_buffer = 50;
const unsigned k_clock_period_ms = 10000;
const int TEXT_NO_WIFI_ADDRESS = 60533;

// The container names in ENUM_SUB_VIEW order.
const char* const k_containers[VIEW_COUNT] = {
    "sub_emb_main",   "sub_chg_needle", "sub_emb_frame",  "sub_emb_design",
    "sub_emb_colors", "sub_emb_quick",  "sub_emb_devide", "sub_emb_combine",
};

// The order in which the pages are initialised.
const ENUM_SUB_VIEW k_init_order[VIEW_COUNT] = {
    VIEW_EMB_MAIN,  VIEW_CHG_NEEDLE, VIEW_EMB_DESIGN, VIEW_EMB_COLORS,
    VIEW_EMB_FRAME, VIEW_EMB_QUICK,  VIEW_EMB_DEVIDE, VIEW_EMB_COMBINE,
};

unsigned shown_sub_view()
{
    return win_main_base::sub_view;
}

void redraw_work_image()
{
    if (win_main_base::mp_img_work)
        win_main_base::mp_img_work->invalidate();
}

uint32_t* shown_fb_page()
{
    return plcd_cur;
}

}  // namespace

win_main::win_main()
    : p_main_sub{&m_sub_emb_main,   &m_sub_chg_needle, &m_sub_emb_frame,  &m_sub_emb_design,
                 &m_sub_emb_colors, &m_sub_emb_quick,  &m_sub_emb_devide, &m_sub_emb_combine}
{
    sub_view = old_sub_view = VIEW_EMB_MAIN;
    m_float_preview_restore_enable = false;
    m_float_preview_dsc = nullptr;
    get_work_time = get_work_time_bak = get_emb_all_time = 0;
    lv_draw_rect_dsc_init(&img_dsc);
    g_p_win_main = this;
}

win_main::~win_main()
{
    if (g_p_win_main == this)
        g_p_win_main = nullptr;
    if (app && app->sub_view_of == shown_sub_view)
        app->sub_view_of = nullptr;
    g_p_work_image_redraw = nullptr;
    mp_img_work = nullptr;
    mp_canvas_frame = nullptr;
    mp_canvas_buff = nullptr;
    mp_img_dsc = nullptr;
    mp_img_color_active_overlay = mp_img_color_active_overlay_clip = nullptr;
    img_mult_signal = nullptr;
    img_emb_track = nullptr;
    txt_emb_total = txt_sti_cur = txt_col = nullptr;
    ximg::set_fb_page_source(nullptr);
}

win_main* win_main::CreateSlef(void*)
{
    return new win_main();
}

// ---- initialisation -------------------------------------------------------------

void win_main::OnInit()
{
    g_p_win_main = this;
    main_root_obj = p_xwin->lv_obj();
    m_st = g_mac_state.get();
    old_emb_status = m_st.mac_state;
    bind_widgets();
    img_emb_track = lv_img_create(img_work ? img_work->lv_obj() : main_root_obj);
    const std::string marker = "X" + qv_path("/opt/" + g.project_name + "/win_main/emb_track.png");
    lv_img_set_src(img_emb_track, marker.c_str());
    lv_obj_add_flag(img_emb_track, LV_OBJ_FLAG_HIDDEN);
    bind_pages();
    read_settings();
    build_layers();
    build_frame_canvas();
    build_colour_view_objects();
    record_default_layout();
    lv_obj_move_foreground(img_emb_track);
    g_p_work_image_redraw = redraw_work_image;
    ximg::set_fb_page_source(shown_fb_page);
    if (app)
        app->sub_view_of = shown_sub_view;
    PostMsgToSelf(MSG_MAIN_CLOCK, 0, nullptr);
    PostMsgToSelf(MSG_MAIN_SPEED, 0, nullptr);
}

void win_main::bind_widgets()
{
    xobj* r = p_xwin;
    include_title = find_widget<xinclude>(r, "include_title");
    btn_wifiQR = find_widget<qvbtn2>(r, "btn_wifiQR");
    img_mult_signal = find_widget<ximg_mult>(r, "img_mult_signal");
    btn_scr = find_widget<qvbtn2>(r, "btn_scr");
    btn_menu = find_widget<qvbtn2>(r, "btn_menu");
    img_mult_menu = find_widget<ximg_mult>(r, "img_mult_menu");
    txt_month = find_widget<xtxt>(r, "txt_month");
    txt_year = find_widget<xtxt>(r, "txt_year");
    txt_time = find_widget<xtxt>(r, "txt_time");
    txt_week = find_widget<xtxt>(r, "txt_week");
    txt_emb_total = find_widget<xtxt>(r, "txt_emb_total");
    img_frame_bg = find_widget<ximg>(r, "img_frame_bg");
    txt_emb_name = find_widget<xtxt>(r, "txt_emb_name");
    txt_emb_name_dbid = find_widget<xtxt>(r, "txt_emb_name_dbid");
    txt_emb_rect = find_widget<xtxt>(r, "txt_emb_rect");
    txt_needle = find_widget<xtxt>(r, "txt_needle");
    txt_main_angle = find_widget<xtxt>(r, "txt_main_angle");
    txt_sti_cur = find_widget<xtxt>(r, "txt_sti_cur");
    txt_sti_tol = find_widget<xtxt>(r, "txt_sti_tol");
    line_sti_line = find_widget<xline>(r, "line_sti_line");
    txt_tol_time = find_widget<xtxt>(r, "txt_tol_time");
    txt_col = find_widget<xtxt>(r, "txt_col");
    img_mult_mac_state = find_widget<ximg_mult>(r, "img_mult_mac_state");
    txt_mac_state = find_widget<xtxt>(r, "txt_mac_state");
    txt_col_last = find_widget<xtxt>(r, "txt_col_last");
    txt_col_curr = find_widget<xtxt>(r, "txt_col_curr");
    txt_col_next = find_widget<xtxt>(r, "txt_col_next");
    txt_frame_name = find_widget<xtxt>(r, "txt_frame_name");
    txt_frame_rect = find_widget<xtxt>(r, "txt_frame_rect");
    txt_ax = find_widget<xtxt>(r, "txt_ax");
    txt_ay = find_widget<xtxt>(r, "txt_ay");
    txt_px = find_widget<xtxt>(r, "txt_px");
    txt_py = find_widget<xtxt>(r, "txt_py");
    img_work = find_widget<ximg>(r, "img_work");
    mp_img_work = img_work;
}

void win_main::bind_pages()
{
    for (int i = 0; i < VIEW_COUNT; i++)
        sub_containers[i] = find_widget<xsub>(p_xwin, k_containers[i]);
    for (ENUM_SUB_VIEW v : k_init_order)
        p_main_sub[v]->OnInit(this, sub_containers[v]);
}

void win_main::read_settings()
{
    if (user_xml* x = user_xml::Inst(e_param_emb)) {
        cut_screen = atoi(x->get_val(k_screenshot, "val").c_str()) != 0 ? 1 : 0;
        user_xml::Release();
        qv_tp_set_cut_screen(cut_screen);
    }
    if (user_xml* x = user_xml::Inst(e_param_config)) {
        g.b_btn_voice = x->get_val(SETTING_KEY_SOUND, "val") == SETTING_ON;
        user_xml::Release();
    }
}

// ---- brightness -------------------------------------------------------------------

bool win_main::stored_brightness(long* v)
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return false;
    *v = strtol(x->get_val(SETTING_BRIGHTNESS, "val").c_str(), nullptr, 10);
    user_xml::Release();
    return true;
}

// The level is appended to the backlight's brightness file as "echo" would
// append it, written straight into the file (no shell is started for it).
bool win_main::apply_brightness(long setting)
{
    const std::string line = tprintf("%d\n", backlight_level(setting));
    const int fd = open(qv_path(k_backlight).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::d("win_main: the backlight cannot be opened");
        return false;
    }
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed)
        log::d("win_main: the backlight level was not written");
    return written && closed;
}

// ---- showing and hiding -------------------------------------------------------------

void win_main::OnShow()
{
    m_st = g_mac_state.get();
    long brightness = 0;
    if (stored_brightness(&brightness))
        apply_brightness(brightness);
    drawembstitches();
    apply_color_view_info_mask(sub_view == VIEW_EMB_COLORS);
    apply_color_view_expanded_layout(sub_view == VIEW_EMB_COLORS);
    apply_color_view_zoom(false);
    set_color_active_overlay_visible(false);
    cur_color_bak = g_emb_info.emb_base.cur_colors;
    show_angle_and_needle();
    show_status_whole();
    choose_layer_on_show();
    sync_float_title_btn_state(m_st);
    show_remaining_time();
    shown_page()->OnShow(this);
}

void win_main::show_status_whole()
{
    show_win_main_emb_info();
    show_win_main_color_info();
    show_win_main_coor_info();
}

void win_main::OnHide()
{
    apply_color_view_info_mask(false);
    apply_color_view_expanded_layout(false);
    apply_color_view_zoom(false);
    shown_page()->OnHide(this);
}

void win_main::OnExit()
{
    shown_page()->OnExit(this);
}

void win_main::OnReset()
{
    sub_view = VIEW_EMB_MAIN;
    color_view_enter_need_full_present = false;
    color_view_leave_need_full_present = false;
    apply_color_view_info_mask(false);
    apply_color_view_expanded_layout(false);
    apply_color_view_zoom(false);
    m_emb_wait_work_hold = false;
    m_st = g_mac_state.get();
    show_status_whole();
}

bool win_main::switch_sub(ENUM_SUB_VIEW n)
{
    return switch_page(this, p_main_sub, n);
}

// ---- input ------------------------------------------------------------------------------

void win_main::OnPressed(xobj* btn, uint32_t xy)
{
    shown_page()->OnPressed(this, btn, xy);
}

void win_main::OnClicked(xobj* btn, uint32_t param2)
{
    log::d("win_main::OnClicked() -> name=%s", btn ? btn->name().c_str() : "");
    if (btn && btn == btn_menu)
        on_menu_key();
    else if (btn && btn == btn_wifiQR)
        on_wifi_qr_key();
    else
        shown_page()->OnClicked(this, btn, param2);
}

// The menu key toggles between the settings hub and this window, from any
// window that shows the title bar; the work page is shown either way.
void win_main::on_menu_key()
{
    switch_sub(VIEW_EMB_MAIN);
    xwin_inf* cur = app ? app->get_cur_win_inf() : nullptr;
    const std::string cur_name = cur ? cur->name : "NULL";
    log::d("[FLOAT_PREVIEW] btn_menu click sub=%u cur_win=%s frame_view=%d restore_en=%d hold=%d dsc=%p",
           sub_view, cur_name.c_str(), win_main_emb_frame::frame_view, m_float_preview_restore_enable,
           m_emb_wait_work_hold, static_cast<const void*>(shown_layer()));
    if (!app)
        return;
    if (cur_name.compare(0, 7, k_settings_prefix) == 0) {
        win_main_emb_frame::frame_view = FRAME_WIN_CONFIG;
        if (img_mult_menu)
            img_mult_menu->set_img_id(0);
        app->show_win("win_main");
    } else {
        win_main_emb_frame::frame_view = FRAME_WIN_NULL;
        if (img_mult_menu)
            img_mult_menu->set_img_id(1);
        app->show_win("win_set");
    }
}

// The PC link's address as a QR code; without one the Wi-Fi window.
void win_main::on_wifi_qr_key()
{
    if (!app)
        return;
    char ip[k_ip_buffer] = {};
    if (app->get_ip(k_wifi_device, ip)) {
        app->show_pop(e_qr_code, tprintf("%s:%u", ip, k_pc_link_port).substr(0, k_ip_buffer - 1));
        return;
    }
    if (mac_busy(g_mac_state.get()))
        return;
    app->show_win("win_set_user_wifi");
    app->show_pop(e_auto_hide, TEXT_NO_WIFI_ADDRESS);
}

// A running jog stops on its key's release and on the key's loss of focus.
bool win_main::OnLvEvent(xobj* obj, lv_event_t* e)
{
    const lv_event_code_t code = lv_event_get_code(e);
    if ((code == LV_EVENT_RELEASED || code == LV_EVENT_DEFOCUSED) && m_sub_emb_main.end_jog_of(obj)) {
        if (app)
            app->open_speaker(0, 10, 0);
        return true;
    }
    return win::OnLvEvent(obj, e);
}

// ---- messages ---------------------------------------------------------------------------

void win_main::OnMsg(uint32_t param1, uint32_t, void*)
{
    struct page_msg {
        uint32_t msg;
        ENUM_SUB_VIEW page;
    };
    static const page_msg k_pages[] = {
        {MSG_PARAM1_SELF_MIN_main_emb_main_, VIEW_EMB_MAIN},
        {MSG_PARAM1_SELF_MIN_main_emb_devide_, VIEW_EMB_DEVIDE},
        {MSG_PARAM1_SELF_MIN_main_emb_combine_, VIEW_EMB_COMBINE},
        {MSG_PARAM1_SELF_MIN_main_emb_frame_, VIEW_EMB_FRAME},
    };
    for (const page_msg& p : k_pages) {
        if (param1 != p.msg)
            continue;
        switch_sub(p.page);
        if (app)
            app->show_win("win_main");
        return;
    }
    m_st = g_mac_state.get();
    switch (param1) {
    case MSG_MAIN_CLOCK: show_clock(ui_utc_now()); break;
    case MSG_MAIN_SPEED:
        if (g_output_sci.cmd_type == LINK_READY && m_sub_emb_main.txt_speed)
            m_sub_emb_main.txt_speed->set_txt(tprintf("%u", m_st.maxis_speeding * 10u));
        break;
    case MSG_MAIN_SHOW_STATUS:
        show_win_main_emb_info();
        show_win_main_coor_info();
        show_win_main_color_info();
        break;
    case MSG_MAIN_PAINT_STATUS: paint_status_now(); break;
    default: break;
    }
}

void win_main::paint_status_now()
{
    paint_win_main_emb_info();
    paint_win_main_color_info();
    paint_win_main_coor_info();
    paint_win_main_draw_sti(false);
    if (img_work)
        img_work->invalidate();
}

// ---- title bar ------------------------------------------------------------------------------

void win_main::show_clock(time_t t)
{
    const clock_texts c = clock_texts_of(t);
    if (txt_year)
        txt_year->set_txt(c.year);
    if (txt_time)
        txt_time->set_txt(c.time);
    if (txt_month)
        txt_month->set_txt(c.month);
    if (txt_week)
        txt_week->set_txt(c.week);
}

void win_main::OnPaintInclude(xinclude* inc)
{
    if (inc && inc == include_title && !(app && app->overlay_current())) {
        const unsigned now = s_clock_ms();
        if (!m_clock_started) {
            m_clock_started = true;
            m_clock_since = now;
        } else if (ms_elapsed_at(now, m_clock_since) >= k_clock_period_ms) {
            m_clock_since = now;
            show_clock(ui_utc_now());
        }
    }
    m_st = g_mac_state.get();  // this pass's state, kept for OnPaint
    m_st_fresh = true;
    const bool floating_fast = m_st.emb_method == 1 && mac_busy(m_st);
    if (g_output_sci.cmd_type == LINK_READY && shows(&m_lv_dsc_work) && !floating_fast)
        Outline_RealtimeDisplayByMode(m_st.cur_stitch, mac_busy(m_st) ? 5 : 255);
}

void win_main::sync_float_title_btn_state(const _MAC_STATE& st)
{
    const bool floating = st.emb_method == 1 || st.emb_method == 2;
    for (qvbtn2* b : {btn_menu, btn_wifiQR}) {
        if (!b)
            continue;
        if (floating && b->get_state() != QV_STATE_DISABLE) {
            b->set_state(QV_STATE_DISABLE);
            if (b == btn_menu)
                log::d("[FLOAT_PREVIEW] menu_btn disable emb_method=%u", st.emb_method);
        } else if (!floating && b->get_state() == QV_STATE_DISABLE) {
            b->set_state(QV_STATE_DEFAULT);
            if (b == btn_menu)
                log::d("[FLOAT_PREVIEW] menu_btn enable emb_method=%u", st.emb_method);
        }
    }
}
