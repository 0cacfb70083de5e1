// The main window: construction, binding, showing and hiding, what its
// title-bar keys do, and the window's messages.
//
// Threads: main-loop thread only.
#include "qv_win/win_main.h"

#include <cstdlib>

#include "design/qv_outline_mode.h"
#include "design/qv_work_time.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xinclude.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_backlight.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

QV_REGISTER_WIN(win_main);

// The constructor and OnInit both set this, and the destructor clears it only while it still names
// the object being destroyed.
win_main* g_p_win_main = nullptr;

uint32_t win_main::cut_screen = 0;

namespace
{

const char* const k_screenshot = "是否开启截屏";
// Its length, 7, is written out as a number in on_menu_key's compare, so the two have to change
// together.
const char* const k_settings_prefix = "win_set";
const char* const k_wifi_device = "wlan0";
const unsigned k_pc_link_port = 222;
// The size includes the terminating zero, so an address or QR text has at most 49 characters.
const size_t k_ip_buffer = 50;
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

// Gives the page asked for, which can differ from the one on screen until switch_page has brought
// old_sub_view into line.
unsigned shown_sub_view()
{
    return win_main_base::sub_view;
}

void redraw_work_image()
{
    if (win_main_base::mp_img_work)
        win_main_base::mp_img_work->invalidate();
}

// The application holds a plain function pointer without an object, so the window is reached
// through g_p_win_main, which may be null.
void paint_title_clock()
{
    if (g_p_win_main)
        g_p_win_main->paint_clock();
}

// Reads plcd_cur at the time of each call, so ximg gets the page current at that moment and not
// the one current at OnInit.
uint32_t* shown_fb_page()
{
    return plcd_cur;
}

}  // namespace

// The order must be that of ENUM_SUB_VIEW, because shown_page() and switch_page use the enum value
// as the index: entry 2 is the hoop page, entry 3 the design page. The members themselves are
// declared in another order in the class.
win_main::win_main()
    : p_main_sub{&m_sub_emb_main,   &m_sub_chg_needle, &m_sub_emb_frame,  &m_sub_emb_design,
                 &m_sub_emb_colors, &m_sub_emb_quick,  &m_sub_emb_devide, &m_sub_emb_combine}
{
    // With both equal, a first request for the work page counts as no change and calls no OnHide
    // or OnShow.
    sub_view = old_sub_view = VIEW_EMB_MAIN;
    g_p_win_main = this;
}

win_main::~win_main()
{
    if (g_p_win_main == this)
        g_p_win_main = nullptr;
    // A hook of the application is removed only if it is still the one from this file; one that
    // was set by somebody else stays.
    if (app && app->sub_view_of == shown_sub_view)
        app->sub_view_of = nullptr;
    if (app && app->paint_title_clock == paint_title_clock)
        app->paint_title_clock = nullptr;
    g_p_work_image_redraw = nullptr;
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
    m_st = g_mac_state.get();
    old_emb_status = m_st.mac_state;
    m_title.bind(p_xwin);
    m_status.bind(p_xwin);
    const std::string marker = "X" + qv_path("/opt/" + g.project_name + "/win_main/emb_track.png");
    m_preview.bind(p_xwin, p_xwin->lv_obj(), marker.c_str());
    bind_pages();
    read_settings();
    // The hooks go in after the title, status, preview and pages are bound, so a callback finds
    // their widgets set up. The destructor takes them out again.
    g_p_work_image_redraw = redraw_work_image;
    ximg::set_fb_page_source(shown_fb_page);
    if (app) {
        app->sub_view_of = shown_sub_view;
        app->paint_title_clock = paint_title_clock;
    }
    // The clock and speed texts are not filled here: OnMsg does it when the messages arrive, from
    // a machine state read at that time.
    PostMsgToSelf(MSG_MAIN_CLOCK, 0, nullptr);
    PostMsgToSelf(MSG_MAIN_SPEED, 0, nullptr);
}

// The page and its container name are both picked by the same v, so the initialising order can
// change without mixing them up. The third step, for example, is VIEW_EMB_DESIGN = 3, which takes
// k_containers[3], "sub_emb_design".
void win_main::bind_pages()
{
    for (ENUM_SUB_VIEW v : k_init_order)
        p_main_sub[v]->OnInit(this, find_widget<xsub>(p_xwin, k_containers[v]));
}

// Each file is opened, read and released before the next one is opened. If one cannot be opened,
// its settings keep the values they had.
void win_main::read_settings()
{
    if (user_xml* x = user_xml::Inst(e_param_emb)) {
        // Reduced to 0 or 1: "5" gives 1, while "0", an empty value or text that is no number
        // gives 0.
        cut_screen = atoi(x->get_val(k_screenshot, "val").c_str()) != 0 ? 1 : 0;
        user_xml::Release();
        qv_tp_set_cut_screen(cut_screen);
    }
    if (user_xml* x = user_xml::Inst(e_param_config)) {
        g.b_btn_voice = x->get_val(SETTING_KEY_SOUND, "val") == SETTING_ON;
        user_xml::Release();
    }
}

// ---- showing and hiding -------------------------------------------------------------

void win_main::OnShow()
{
    // One state record serves every call below, so the preview, status column and title keys agree
    // with each other even if the board reports a change meanwhile.
    m_st = g_mac_state.get();
    long brightness = 0;
    if (stored_brightness(&brightness))
        apply_brightness(brightness);
    m_preview.on_show(m_st);
    m_status.show_angle_and_needle(m_st);
    m_status.show_all(m_st);
    m_preview.choose_layer_on_show(m_st);
    m_title.sync_float_keys(m_st);
    m_status.show_remaining_time(m_st);
    shown_page()->OnShow(this);
}

void win_main::OnHide()
{
    m_preview.on_hide();
    shown_page()->OnHide(this);
}

void win_main::OnExit()
{
    shown_page()->OnExit(this);
}

void win_main::OnReset()
{
    // Only the request is written. If page 3 was on screen, old_sub_view stays 3, and the later
    // switch_page to page 0 still sees a difference and does the hiding and showing.
    sub_view = VIEW_EMB_MAIN;
    m_preview.on_reset();
    m_st = g_mac_state.get();
    m_status.show_all(m_st);
}

bool win_main::switch_sub(ENUM_SUB_VIEW n)
{
    return switch_page(this, p_main_sub, n);
}

// ---- for the pages ----------------------------------------------------------------------

void win_main::snapshot_float_preview()
{
    // Works from the state read last for this window; no new one is fetched here.
    m_preview.snapshot_float_preview(m_st);
}

std::string win_main::colour_counter_text() const
{
    return m_status.colour_counter_text();
}

void win_main::clear_pattern_work_sti()
{
    // This forward and the ones below are static like their targets, so a caller needs no window
    // object for the time accounting.
    main_status_column::clear_pattern_work_sti();
}

void win_main::paint_add_sti_len(int16_t dx, int16_t dy)
{
    main_status_column::paint_add_sti_len(dx, dy);
}

void win_main::paint_sub_sti_len(int16_t dx, int16_t dy)
{
    main_status_column::paint_sub_sti_len(dx, dy);
}

float win_main::get_adjusted_time()
{
    return main_status_column::get_adjusted_time();
}

void win_main::update_emb_total_time(uint32_t total_sec)
{
    main_status_column::update_emb_total_time(total_sec);
}

// ---- input ------------------------------------------------------------------------------

void win_main::OnPressed(xobj* btn, uint32_t xy)
{
    // Presses go straight to the page; the title-bar keys act in OnClicked instead.
    shown_page()->OnPressed(this, btn, xy);
}

void win_main::OnClicked(xobj* btn, uint32_t param2)
{
    log::d("win_main::OnClicked() -> name=%s", btn ? btn->name().c_str() : "");
    // The title-bar keys are tested first, and a click on one of them is not passed on to the
    // page.
    if (m_title.is_menu_key(btn))
        on_menu_key();
    else if (m_title.is_qr_key(btn))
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
    // Without a current window the text "NULL" stands in; it does not match the settings prefix,
    // so the key then opens the settings hub.
    const std::string cur_name = cur ? cur->name : "NULL";
    log::d("[FLOAT_PREVIEW] btn_menu click sub=%u cur_win=%s frame_view=%d", sub_view, cur_name.c_str(),
           win_main_emb_frame::frame_view);
    if (!app)
        return;
    // Only the first 7 characters count, so "win_set_user_wifi" leads back to the work just as
    // "win_set" does, while "win_main" goes on to the else branch.
    if (cur_name.compare(0, 7, k_settings_prefix) == 0) {
        // The view mark and the menu picture are set before show_win, so they are already in place
        // when the other window comes up.
        win_main_emb_frame::frame_view = FRAME_WIN_CONFIG;
        m_title.set_menu_picture(0);
        app->show_win("win_main");
    } else {
        win_main_emb_frame::frame_view = FRAME_WIN_NULL;
        m_title.set_menu_picture(1);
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
        // The text is cut to 49 characters; ":222" takes 4 of them, so an address of up to 45 fits
        // whole.
        app->show_pop(e_qr_code, tprintf("%s:%u", ip, k_pc_link_port).substr(0, k_ip_buffer - 1));
        return;
    }
    // While the machine is busy the key does not lead away to the Wi-Fi window. The QR code above
    // is shown in that state too.
    if (mac_busy(g_mac_state.get()))
        return;
    app->show_win("win_set_user_wifi");
    app->show_pop(e_auto_hide, TEXT_NO_WIFI_ADDRESS);
}

// A running jog stops on its key's release and on the key's loss of focus.
bool win_main::OnLvEvent(xobj* obj, lv_event_t* e)
{
    const lv_event_code_t code = lv_event_get_code(e);
    // end_jog_of is called for these two event codes alone. When it reports that it ended a jog
    // for obj, the event is used up here and win::OnLvEvent does not get it.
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
        // The page is switched before the window is shown, so the window appears with the
        // requested page already in place. These messages return before the state is read.
        switch_sub(p.page);
        if (app)
            app->show_win("win_main");
        return;
    }
    m_st = g_mac_state.get();
    switch (param1) {
    case MSG_MAIN_CLOCK: m_title.show_clock(ui_utc_now()); break;
    case MSG_MAIN_SPEED:
        // Without a ready link the last speed text stays. The reported value counts in tens: 85 is
        // shown as "850".
        if (g_output_sci.cmd_type == LINK_READY && m_sub_emb_main.txt_speed)
            m_sub_emb_main.txt_speed->set_txt(tprintf("%u", m_st.maxis_speeding * 10u));
        break;
    case MSG_MAIN_SHOW_STATUS:
        m_status.show_win_main_emb_info(m_st);
        m_status.show_win_main_coor_info(m_st);
        m_status.show_win_main_color_info(m_st);
        break;
    case MSG_MAIN_PAINT_STATUS: paint_status_now(); break;
    default: break;
    }
}

// Draws from m_st without reading it, so the caller has to refresh it first, as OnMsg does ahead
// of its switch.
void win_main::paint_status_now()
{
    m_status.paint_win_main_emb_info(m_st);
    m_status.paint_win_main_color_info(m_st);
    m_status.paint_win_main_coor_info(m_st);
    m_status.paint_win_main_draw_sti(m_st, false);
    if (mp_img_work)
        mp_img_work->invalidate();
}

// ---- the title bar's paint ------------------------------------------------------------------

void win_main::OnPaintInclude(xinclude*)
{
    m_st = g_mac_state.get();  // this pass's state, kept for OnPaint
    m_st_fresh = true;
    // With emb_method 1 the live outline is left out while the machine is busy; as soon as it is
    // no longer busy the outline is drawn again, provided the link is ready and the work layer is
    // showing.
    const bool floating_fast = m_st.emb_method == 1 && mac_busy(m_st);
    if (g_output_sci.cmd_type == LINK_READY && m_preview.shows_work_layer() && !floating_fast)
        Outline_RealtimeDisplayByMode(m_st.cur_stitch, mac_busy(m_st) ? 5 : 255);
}
