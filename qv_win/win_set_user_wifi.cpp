// The Wi-Fi window: start-up, showing, the buttons and the messages. The
// worker threads are in win_set_user_wifi_thr.cpp.
#include "qv_win/win_set_user_wifi.h"

#include <cstring>

#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "network/qv_pc_link.h"
#include "platform/qv_ifaddr_seam.h"
#include "qv_bsp/qv_keyboard_manager.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_kb.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_set_user_wirednet.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/CThread.h"
#include "uilt/e_param_type.h"
#include "uilt/user_xml.h"
#include "uilt/wifi_dat.h"

// Turns clicks, timer ticks and worker reports into posted messages, and drives the adapter, the
// joins and the panels from them. A toggle is stored first; the switch timer then posts the power
// message, a power thread carries it out, and its report leads to a join of the stored network and
// a restart of the PC link server. Scans run beside this and hand over their records in ssid_sort,
// which is copied under s_lock_ssid before use. OnInit must come first, since it binds the
// widgets, sets s_p_this and creates both timers, and most messages are checked against the stored
// switch when they arrive.
QV_REGISTER_WIN(win_set_user_wifi);

_ssid_n ssid_sort[WIFI_TABLE];
std::mutex s_lock_ssid;

qvbtn2* win_set_user_wifi::btn_sys = nullptr;
qvbtn2* win_set_user_wifi::btn_time = nullptr;
qvbtn2* win_set_user_wifi::btn_lang = nullptr;
qvbtn2* win_set_user_wifi::btn_wifi = nullptr;
qvbtn2* win_set_user_wifi::btn_wired_net = nullptr;
qvbtn2* win_set_user_wifi::btn_sys_nowired = nullptr;
qvbtn2* win_set_user_wifi::btn_time_nowired = nullptr;
qvbtn2* win_set_user_wifi::btn_lang_nowired = nullptr;
qvbtn2* win_set_user_wifi::btn_wifi_nowired = nullptr;
std::atomic<CThread*> win_set_user_wifi::thr_scanf{nullptr};
std::atomic<CThread*> win_set_user_wifi::thr_connect{nullptr};
std::atomic<CThread*> win_set_user_wifi::thr_disconnect{nullptr};
std::atomic<CThread*> win_set_user_wifi::thr_power{nullptr};
std::atomic<bool> win_set_user_wifi::s_power_want{false};
pc_link_thread* win_set_user_wifi::thr_data = nullptr;
lv_timer_t* win_set_user_wifi::m_p_lv_tmr_scanf = nullptr;
lv_timer_t* win_set_user_wifi::m_p_lv_tmr_switch = nullptr;
int win_set_user_wifi::s_scan_wait_ms = 3000;

namespace
{

const char* const k_class = "win_set_user_wifi";
const char* const k_allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+-:@.,!# ";
const char* const k_wlan = "wlan0";
// Both creation periods are replaced by the shorter ones below before OnInit pauses the timers, so
// neither timer normally runs at these values.
const uint32_t k_scan_timer_created_ms = 30000;
const uint32_t k_switch_timer_created_ms = 15000;
const uint32_t k_scan_period_ms = 4500;
const uint32_t k_switch_period_ms = 1800;
// Both ends are allowed and the length is counted in bytes: 8 and 64 pass, 7 and 65 bring the key
// length message.
const size_t k_key_min = 8;
const size_t k_key_max = 64;
const int k_latin_keyboard_language = 1;

const int TEXT_SWITCHED_ON = 60560;
const int TEXT_ASK_DISCONNECT = 60534;
const int TEXT_BAD_CHARACTERS = 60514;
const int TEXT_ALREADY_CONNECTED = 60512;
const int TEXT_KEY_LENGTH = 60513;
const int TEXT_CONNECT_FAILED = 60515;
const char* const k_disconnect_failed = "Disconnection failed,please retry";

const uint32_t MSG_WIRED_FORCE_OFF = 627;

win_set_user_wifi* s_p_this = nullptr;  // for the timers, created without user data
// Only the destructor clears this, so neither a new toggle nor a manual join earns another
// automatic retry.
bool s_b_second_auto_connet = false;    // the one automatic retry of the run was posted

// The tabs of the shared bar, each with its window.
struct tab {
    // These are addresses of the static button pointers, not the pointers themselves, because the
    // table is filled before bind_widgets has found the buttons. A null nowired means the tab has
    // no counterpart in the bar without Ethernet.
    qvbtn2** wired;
    qvbtn2** nowired;
    const char* window;
};
const tab k_tabs[] = {
    {&win_set_user_wifi::btn_sys, &win_set_user_wifi::btn_sys_nowired, "win_set_user_system"},
    {&win_set_user_wifi::btn_time, &win_set_user_wifi::btn_time_nowired, "win_set_user_time"},
    {&win_set_user_wifi::btn_lang, &win_set_user_wifi::btn_lang_nowired, "win_set_user_language"},
    {&win_set_user_wifi::btn_wifi, &win_set_user_wifi::btn_wifi_nowired, "win_set_user_wifi"},
    {&win_set_user_wifi::btn_wired_net, nullptr, "win_set_user_wirednet"},
};

// The tab of index selected marked, the others not.
void mark_tab(size_t selected)
{
    for (size_t i = 0; i < sizeof(k_tabs) / sizeof(k_tabs[0]); i++) {
        // The disabled state doubles as the mark of the open tab. Both bars are updated whichever
        // one is visible, so swapping the containers needs no repainting.
        const _QV_STATE s = i == selected ? QV_STATE_DISABLE : QV_STATE_DEFAULT;
        set_widget_state(*k_tabs[i].wired, s);
        if (k_tabs[i].nowired)
            set_widget_state(*k_tabs[i].nowired, s);
    }
}

// This is a position in k_tabs and has to change with it if the entries are reordered, or OnShow
// would mark the wrong tab.
const size_t k_tab_wifi = 3;

std::string wlan_address()
{
    std::string a;
    // When the query fails, whatever may have been put in the buffer is dropped, so callers can
    // take an empty string as "no address".
    return qv_if_get_addr(k_wlan, &a) ? a : std::string();
}

pc_link_options wifi_link_options()
{
    pc_link_options o;
    o.owner = k_class;
    o.tag = "WiFi";
    o.bind_retries = 0;
    return o;
}

}  // namespace

bool has_special_chars(const std::string& text)
{
    // Empty text passes, because the search then returns npos. The check goes byte by byte, so an
    // accented or other non-ASCII character in UTF-8 is refused: none of its bytes are in
    // k_allowed.
    return text.find_first_not_of(k_allowed) != std::string::npos;
}

uint8_t wifi_signal_icon(uint8_t level)
{
    // Tested from the top down, so each step needs only its lower bound: 80 gives 4, 79 gives 3,
    // 21 gives 1 and 20 gives 0.
    if (level >= 80)
        return 4;
    if (level >= 60)
        return 3;
    if (level >= 40)
        return 2;
    if (level >= 21)
        return 1;
    return 0;
}

// ---- life ---------------------------------------------------------------------------

win_set_user_wifi::win_set_user_wifi() = default;

// Windows live for the run; this is the end of a run (or of a test): the
// timers go, every worker is stopped and joined.
win_set_user_wifi::~win_set_user_wifi()
{
    // The timers go first so that no tick can start a new scan thread while the workers are being
    // stopped.
    for (lv_timer_t** t : {&m_p_lv_tmr_scanf, &m_p_lv_tmr_switch}) {
        if (*t)
            lv_timer_del(*t);
        *t = nullptr;
    }
    // All four are told to exit before the first one is joined, so they wind down side by side and
    // the waits do not add up.
    for (std::atomic<CThread*>* t : {&thr_scanf, &thr_connect, &thr_disconnect, &thr_power})
        if (CThread* c = t->load())
            c->set_state(state_exit);
    for (std::atomic<CThread*>* t : {&thr_scanf, &thr_connect, &thr_disconnect, &thr_power})
        join_delete(*t);
    delete thr_data;  // stops it and closes every connection
    thr_data = nullptr;
    // The tab pointers are static and would outlast this object, so they are cleared here through
    // the table.
    for (const tab& t : k_tabs) {
        *t.wired = nullptr;
        if (t.nowired)
            *t.nowired = nullptr;
    }
    s_b_second_auto_connet = false;
    CWifi::b_power_on = false;
    // The check leaves the pointer alone if another instance has already put itself there in
    // OnInit.
    if (s_p_this == this)
        s_p_this = nullptr;
}

void win_set_user_wifi::bind_widgets()
{
    btn_return = find_widget<xbtn>(p_xwin, "btn_return");
    btn_sys = find_widget<qvbtn2>(p_xwin, "btn_sys");
    btn_time = find_widget<qvbtn2>(p_xwin, "btn_time");
    btn_lang = find_widget<qvbtn2>(p_xwin, "btn_lang");
    btn_wifi = find_widget<qvbtn2>(p_xwin, "btn_wifi");
    btn_wired_net = find_widget<qvbtn2>(p_xwin, "btn_wired_net");
    cont_title_wired = find_widget<xcont>(p_xwin, "cont_title_wired");
    cont_title_nowired = find_widget<xcont>(p_xwin, "cont_title_nowired");
    btn_sys_nowired = find_widget<qvbtn2>(p_xwin, "btn_sys_nowired");
    btn_time_nowired = find_widget<qvbtn2>(p_xwin, "btn_time_nowired");
    btn_lang_nowired = find_widget<qvbtn2>(p_xwin, "btn_lang_nowired");
    btn_wifi_nowired = find_widget<qvbtn2>(p_xwin, "btn_wifi_nowired");
    txt_hide = find_widget<xtxt>(p_xwin, "txt_hide");
    line_hide = find_widget<xline>(p_xwin, "line_hide");
    switch_wifi = find_widget<xswitch>(p_xwin, "switch_wifi");
    cont_wifi_list = find_widget<xcont>(p_xwin, "cont_wifi_list");
    for (int i = 0; i < WIFI_ROWS; i++) {
        cont_wifi[i] = find_widget_at<xcont>(p_xwin, "cont_wifi", i);
        txt_ssid[i] = find_widget_at<xtxt>(p_xwin, "txt_ssid", i);
        img_lock[i] = find_widget_at<ximg>(p_xwin, "img_lock", i);
        img_mult_signal[i] = find_widget_at<ximg_mult>(p_xwin, "img_mult_signal", i);
        btn_ssid[i] = find_widget_at<qvbtn2>(p_xwin, "btn_ssid", i);
    }
    txt_ssid_ok = find_widget<xtxt>(p_xwin, "txt_ssid_ok");
    txt_ip_ok = find_widget<xtxt>(p_xwin, "txt_ip_ok");
    line_connect_ok = find_widget<xline>(p_xwin, "line_connect_ok");
    btn_ssid_ok = find_widget<qvbtn2>(p_xwin, "btn_ssid_ok");
    if (cont_wifi_list) {
        // Has to be read before place_list first moves the list. With the heading at y 100, the
        // list at 300 and its first row at 310, the alone position is 100 - (310 - 300) = 90,
        // which puts the first row exactly at 100. If the heading or the first row is not found,
        // both positions stay equal and the list never moves.
        m_list_y_under_panel = m_list_y_alone = cont_wifi_list->y();
        // the first row where the panel's heading starts
        if (txt_hide && cont_wifi[0])
            m_list_y_alone = txt_hide->y() - (cont_wifi[0]->y() - cont_wifi_list->y());
    }
}

void win_set_user_wifi::OnInit()
{
    // Set before the timers exist, because their callbacks find the window only through this
    // pointer and return at once while it is null.
    s_p_this = this;
    bind_widgets();
    // the bar as the panel has it, also for the windows shown before this one
    const bool wired = win_set_user_wirednet::check_ethernet_hardware();
    show_widget(cont_title_wired, wired);
    show_widget(cont_title_nowired, !wired);
    ui_clear_scanf();
    ui_clear_connect();
    ui_hide_connect();
    ui_hide_scanf();
    m_wifi_inst.watch_thread(&thr_connect);
    m_wifi_inst.init();
    m_p_lv_tmr_scanf = lv_timer_create(scanf_lv_timer_cb, k_scan_timer_created_ms, nullptr);
    m_p_lv_tmr_switch = lv_timer_create(switch_lv_timer_cb, k_switch_timer_created_ms, nullptr);
    scanf_set_period(k_scan_period_ms);
    switch_set_period(k_switch_period_ms);
    scanf_pause();
    switch_pause();
    // Both branches post a message, so the adapter is brought in line with the stored setting at
    // start-up even when that is off. The 0 in the switch-on message means that no scan starts
    // before the adapter has been powered.
    if (xml_wifi_state_on()) {
        set_widget_state(switch_wifi, QV_STATE_PRESSED);
        PostMsgToSelf(MSG_PARAM1_TO_WIFI_SWITCH_ON, 0, nullptr);
    } else {
        set_widget_state(switch_wifi, QV_STATE_DEFAULT);
        PostMsgToSelf(MSG_PARAM1_TO_WIFI_SWITCH_OFF, 0, nullptr);
    }
}

void win_set_user_wifi::OnShow()
{
    mark_tab(k_tab_wifi);
    const bool wired = win_set_user_wirednet::check_ethernet_hardware();
    show_widget(cont_title_wired, wired);
    show_widget(cont_title_nowired, !wired);
    if (xml_wifi_state_on()) {
        // The callback is run by hand to get a list at once instead of after a full period. The
        // reset then makes the next tick come 4.5 s from now.
        scanf_lv_timer_cb(m_p_lv_tmr_scanf);
        scanf_reset();
        scanf_start();
    }
}

void win_set_user_wifi::OnHide()
{
    // Only the scan stops. The switch timer keeps running, so a toggle made just before leaving
    // the window still reaches the adapter.
    scanf_pause();
}

bool win_set_user_wifi::current() const
{
    const xwin_inf* inf = app ? app->get_cur_win_inf() : nullptr;
    return inf && inf->p_call == this;
}

// ---- the stored switch ------------------------------------------------------------------

bool win_set_user_wifi::xml_wifi_state_on()
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return false;
    // The value is compared before Release gives the instance back. Anything but SETTING_ON counts
    // as off, and so does a missing instance above.
    const bool on = x->get_val(SETTING_WIFI, "val") == SETTING_ON;
    user_xml::Release();
    return on;
}

void win_set_user_wifi::xml_wifi_state_set(const char* value)
{
    user_xml* x = user_xml::Inst(e_param_config);
    // Without an instance nothing is stored, and the handlers that read the switch later go on
    // with the old value.
    if (!x)
        return;
    x->set_val(SETTING_WIFI, "val", value);
    x->save();
    user_xml::Release();
}

void win_set_user_wifi::shutdown_wired()
{
    PostMsgToWin("win_set_user_wirednet", MSG_WIRED_FORCE_OFF, 0, nullptr);
}

// ---- the timers -------------------------------------------------------------------------

void win_set_user_wifi::scanf_start()
{
    m_b_scanf_paused = false;
    if (m_p_lv_tmr_scanf)
        lv_timer_resume(m_p_lv_tmr_scanf);
}

void win_set_user_wifi::scanf_pause()
{
    // The flag is kept besides the timer's own paused state because on_scan_result reads it: a
    // scan already running when the timer is paused can still deliver, and its result must then be
    // dropped.
    m_b_scanf_paused = true;
    if (m_p_lv_tmr_scanf)
        lv_timer_pause(m_p_lv_tmr_scanf);
}

void win_set_user_wifi::scanf_reset()
{
    if (m_p_lv_tmr_scanf)
        lv_timer_reset(m_p_lv_tmr_scanf);
}

void win_set_user_wifi::scanf_set_period(uint32_t ms)
{
    if (m_p_lv_tmr_scanf)
        lv_timer_set_period(m_p_lv_tmr_scanf, ms);
}

void win_set_user_wifi::switch_start()
{
    if (m_p_lv_tmr_switch)
        lv_timer_resume(m_p_lv_tmr_switch);
}

void win_set_user_wifi::switch_pause()
{
    if (m_p_lv_tmr_switch)
        lv_timer_pause(m_p_lv_tmr_switch);
}

void win_set_user_wifi::switch_reset()
{
    if (m_p_lv_tmr_switch)
        lv_timer_reset(m_p_lv_tmr_switch);
}

void win_set_user_wifi::switch_set_period(uint32_t ms)
{
    if (m_p_lv_tmr_switch)
        lv_timer_set_period(m_p_lv_tmr_switch, ms);
}

// At most one scan thread: a finished one is replaced, a running one left.
void win_set_user_wifi::scanf_lv_timer_cb(lv_timer_t* t)
{
    // OnShow and OnMsg also call this directly with the static timer pointer, which is null before
    // OnInit and after the destructor.
    if (!t || t != m_p_lv_tmr_scanf || !s_p_this)
        return;
    log::d("win_set_user_wifi::scanf_lv_timer_cb");
    CThread* c = thr_scanf.load();
    if (c && c->get_state() != state_exit_ok) {
        log::d("scanf_lv_timer_cb return , thr_scanf_cb is doing ...");
        return;
    }
    // The finished thread has to be joined and freed before the pointer is overwritten, or it
    // would be lost.
    join_delete(thr_scanf);
    thr_scanf = new CThread(thr_scanf_cb, s_p_this);
}

// Once, 1.8 s after the last toggle: the adapter follows the switch stored last.
void win_set_user_wifi::switch_lv_timer_cb(lv_timer_t* t)
{
    if (!t || t != m_p_lv_tmr_switch || !s_p_this)
        return;
    log::d("win_set_user_wifi::switch_lv_timer_cb()");
    // LVGL timers repeat, so pausing is what makes this a single shot. Toggles at 0 s and 1 s, for
    // example, give one tick at about 2.8 s, and only the setting stored by then counts.
    s_p_this->switch_pause();
    app->PostMsgToWin(k_class,
                      xml_wifi_state_on() ? MSG_PARAM1_TO_WIFI_POWER_ON_DO : MSG_PARAM1_TO_WIFI_POWER_OFF_DO,
                      0, nullptr);
}

// ---- the panels ---------------------------------------------------------------------------

void win_set_user_wifi::ui_clear_scanf()
{
    for (int i = 0; i < WIFI_ROWS; i++) {
        set_widget_text(txt_ssid[i], "");
        // A blank row must not take clicks; on_scan_result enables the button again for each row
        // it fills.
        set_widget_state(btn_ssid[i], QV_STATE_DISABLE);
        show_widget(img_lock[i], false);
        show_widget(img_mult_signal[i], false);
    }
}

void win_set_user_wifi::ui_clear_connect()
{
    show_widget(line_connect_ok, false);
    set_widget_text(txt_ssid_ok, "");
    set_widget_text(txt_ip_ok, "");
}

void win_set_user_wifi::ui_hide_connect()
{
    // The casts give the widgets of different classes one common pointer type, which the
    // initializer list needs in order to be deduced.
    for (xobj* w :
         {static_cast<xobj*>(txt_hide), static_cast<xobj*>(line_hide), static_cast<xobj*>(line_connect_ok),
          static_cast<xobj*>(txt_ssid_ok), static_cast<xobj*>(txt_ip_ok), static_cast<xobj*>(btn_ssid_ok)})
        show_widget(w, false);
    place_list(false);
}

void win_set_user_wifi::ui_show_connect()
{
    for (xobj* w :
         {static_cast<xobj*>(txt_hide), static_cast<xobj*>(line_hide), static_cast<xobj*>(line_connect_ok),
          static_cast<xobj*>(txt_ssid_ok), static_cast<xobj*>(txt_ip_ok), static_cast<xobj*>(btn_ssid_ok)})
        show_widget(w, true);
    place_list(true);
}

namespace
{

// A widget moved down by dy with everything in it (the toolkit places the
// children by their parent; their rectangles, which touches are found by,
// follow).
void translate_tree(xobj* o, int32_t dy)
{
    o->translate(0, dy);
    for (xobj* c : o->children())
        translate_tree(c, dy);
}

}  // namespace

void win_set_user_wifi::place_list(bool under_panel)
{
    // The move is the distance from the present position to the wanted one, so repeated calls do
    // no harm: from 300 to 90 the list moves by -210, and a second call moves it by 0.
    if (cont_wifi_list)
        translate_tree(cont_wifi_list,
                       (under_panel ? m_list_y_under_panel : m_list_y_alone) - cont_wifi_list->y());
}

void win_set_user_wifi::ui_hide_scanf()
{
    show_widget(cont_wifi_list, false);
}

void win_set_user_wifi::ui_show_scanf()
{
    show_widget(cont_wifi_list, true);
}

// ---- the buttons ------------------------------------------------------------------------

void win_set_user_wifi::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_user_wifi::OnClicked() ->name=%s", btn->name().c_str());
    if (btn == btn_return) {
        app->show_win("win_set");
        return;
    }
    for (size_t i = 0; i < sizeof(k_tabs) / sizeof(k_tabs[0]); i++) {
        // The nowired address must be tested before it is followed, since the wired network entry
        // has none.
        if (btn == *k_tabs[i].wired || (k_tabs[i].nowired && btn == *k_tabs[i].nowired)) {
            mark_tab(i);
            app->show_win(k_tabs[i].window);
            return;
        }
    }
    if (btn == switch_wifi) {
        on_switch();
        return;
    }
    if (btn == btn_ssid_ok) {
        on_disconnect();
        return;
    }
    for (int i = 0; i < WIFI_ROWS; i++) {
        if (btn == btn_ssid[i]) {
            on_row(i);
            return;
        }
    }
}

// The stored switch, not the widget's look, decides the direction.
void win_set_user_wifi::on_switch()
{
    if (xml_wifi_state_on()) {
        PostMsgToSelf(MSG_PARAM1_TO_WIFI_SWITCH_OFF, 1, nullptr);
        return;
    }
    // Only the operator's click takes this step; the start-up path in OnInit posts the switch-on
    // message without touching the wired network.
    shutdown_wired();
    app->show_pop(e_auto_hide, TEXT_SWITCHED_ON);
    PostMsgToSelf(MSG_PARAM1_TO_WIFI_SWITCH_ON, 1, nullptr);
}

void win_set_user_wifi::on_disconnect()
{
    if (!app->show_pop(e_tip, TEXT_ASK_DISCONNECT))
        return;
    // This popup outlives the method. It is taken down in OnMsg when the disconnect message
    // arrives, so the thread has to report a failure as well as a success.
    app->show_pop(e_gif);
    CThread* c = thr_disconnect.load();
    if (c && c->get_state() == state_do) {
        log::d("win_set_user_wifi: Disconnection thread is already running.");
        return;  // the busy popup stays until that thread's 616
    }
    // Here the thread is in some state other than state_do, so it is joined and freed before a new
    // one takes its place.
    if (c) {
        join_delete(thr_disconnect);
        log::d("win_set_user_wifi: Cleaned up finished thread object.");
    }
    thr_disconnect = new CThread(thr_disconnect_cb, this);
    log::d("win_set_user_wifi: Disconnect thread object created.");
    log::d("win_set_user_wifi: Disconnect thread started.");
}

void win_set_user_wifi::on_row(int row)
{
    // A private copy lets the lock go before any popup or keyboard opens; holding it through those
    // would block the scan thread from writing its table.
    _ssid_n shown[WIFI_TABLE];
    {
        std::lock_guard<std::mutex> g(s_lock_ssid);
        memcpy(shown, ssid_sort, sizeof(shown));
    }
    const _ssid_n& rec = shown[row];
    if (has_special_chars(rec.ssid)) {
        app->show_pop(e_err, TEXT_BAD_CHARACTERS);
        return;
    }
    const std::string ip = wlan_address();
    const std::string stored = get_wifi_name();
    if (!ip.empty() && ip != "0.0.0.0" && !stored.empty() && stored == rec.ssid) {
        scanf_pause();
        app->show_pop(e_auto_hide, TEXT_ALREADY_CONNECTED);
        scanf_start();
        return;
    }
    // Scan results are ignored from here on, so the list cannot change under the keyboard or
    // during the join. Every path below must end in scanf_start, or the list would stay frozen.
    scanf_pause();
    // The name is taken from the row's text, which is what the operator saw and clicked; the
    // record serves only when the row has no text widget.
    const std::string name = txt_ssid[row] ? txt_ssid[row]->txt() : std::string(rec.ssid);
    if (rec.lock == 1) {
        pop_kb::set_txt("wifi :" + name);
        if (!QvKeyboardManager::show_appropriate_keyboard(k_latin_keyboard_language)) {
            scanf_start();
            return;
        }
        const std::string key = QvKeyboardManager::get_input_text();
        if (key.size() < k_key_min || key.size() > k_key_max) {
            app->show_pop(e_tip, TEXT_KEY_LENGTH);
        } else if (has_special_chars(key)) {
            // refused before any worker or the PC link server is stopped
            app->show_pop(e_err, TEXT_BAD_CHARACTERS);
        } else {
            connect_manual(name, &key, rec.level);
        }
    } else {
        connect_manual(name, nullptr, rec.level);
    }
    scanf_start();
}

void win_set_user_wifi::connect_manual(const std::string& name, const std::string* key, uint8_t level)
{
    // The workers are stopped before the queue is emptied. In the other order, a thread that was
    // just ending could post a stale result after the queue had been cleared.
    clear_wifi_thr();
    clear_wifi_msg();
    app->show_pop(e_gif);
    // A null key stands for a network without a lock. The call runs on the main loop, which is why
    // the busy popup is put up before it and removed right after.
    const bool made = m_wifi_inst.connet(name.c_str(), key ? key->c_str() : nullptr, is_manual);
    app->hide_pop(e_gif);
    if (!made) {
        app->show_pop(e_tip, TEXT_CONNECT_FAILED);
        // The 1 marks the failure as manual, so it does not use up the automatic retry. The second
        // message then goes back to the stored network, whose entry has not been changed because
        // set_wifi runs only after a successful join.
        PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_FAIL, 1, nullptr);
        PostMsgToSelf(MSG_PARAM1_TO_WIFI_AUTO_CONNECT, 0, nullptr);
        return;
    }
    // Stored before the connect message is posted, because on_connected shows the name it reads
    // back with get_wifi_name. A failed save is only logged, and the connection is kept.
    if (!set_wifi(name, key ? *key : std::string()))
        log::d("Keyboard input Failed to save WiFi credentials");
    PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_CONNET_OK, 0, nullptr);
    PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_OK, 0, nullptr);
    PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH, level, nullptr);
}

// ---- the messages ----------------------------------------------------------------------

void win_set_user_wifi::OnMsg(uint32_t param1, uint32_t param2, void*)
{
    // The messages in this first switch are handled whatever the stored setting is, since two of
    // them change it and the third has to take down a popup.
    switch (param1) {
    case MSG_PARAM1_TO_WIFI_SWITCH_ON:
        xml_wifi_state_set(SETTING_ON);
        // The count starts over with every toggle, so the adapter is left alone until the switch
        // has been quiet for 1.8 s.
        switch_reset();
        switch_start();
        if (param2 == 1)
            scanf_lv_timer_cb(m_p_lv_tmr_scanf);  // a scan before the adapter is powered again
        return;
    case MSG_PARAM1_TO_WIFI_SWITCH_OFF:
        xml_wifi_state_set(SETTING_OFF);
        switch_reset();
        switch_start();
        // A thread that is still running is only told to exit and not joined, so the main loop
        // does not wait and the panels clear at once.
        release_or_stop(thr_connect);
        release_or_stop(thr_scanf);
        // The data thread gets the same treatment: joined if it has finished, otherwise only asked
        // to exit. The object itself is kept for restart_data_thread.
        if (thr_data && thr_data->running()) {
            if (thr_data->thread()->get_state() == state_exit_ok)
                thr_data->stop();
            else
                thr_data->thread()->set_state(state_exit);
        }
        scanf_reset();
        scanf_pause();
        ui_clear_connect();
        ui_hide_connect();
        ui_clear_scanf();
        ui_hide_scanf();
        return;
    // Handled even with Wi-Fi switched off, because the busy popup from on_disconnect would
    // otherwise stay up.
    case MSG_PARAM1_WIFI_TO_WIFI_UI_DISCONNECT_FINISHED:
        log::d("win_set_user_wifi: Received disconnect finished message. Success: %d", param2 ? 1 : 0);
        app->hide_pop(e_gif);
        if (param2) {
            ui_clear_connect();
            ui_hide_connect();
        } else {
            log::d("win_set_user_wifi: Disconnection failed.");
            app->show_pop(e_tip, k_disconnect_failed);
        }
        return;
    default: break;
    }
    // Read afresh for each message, so one that was queued before a toggle is dropped if it no
    // longer fits. A power-on request, for example, does nothing once off has been stored.
    const bool on = xml_wifi_state_on();
    switch (param1) {
    case MSG_PARAM1_TO_WIFI_POWER_OFF_DO:
        if (on)
            return;
        log::d(" ---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO");
        PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_OFF, 0, nullptr);
        scanf_pause();
        set_widget_state(switch_wifi, QV_STATE_DEFAULT);
        ui_clear_connect();
        ui_hide_connect();
        ui_clear_scanf();
        ui_hide_scanf();
        start_power(false);
        return;
    case MSG_PARAM1_TO_WIFI_POWER_ON_DO:
        if (!on)
            return;
        log::d(" --->MSG_PARAM1_TO_WIFI_POWER_ON_DO");
        start_power(true);
        return;
    case MSG_PARAM1_WIFI_TO_WIFI_UI_POWER_DONE:
        // switched off meanwhile: its 608 follows and powers off again
        if (param2 == 1 && on)
            on_powered_on();
        return;
    case MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK:
        if (on)
            on_scan_result(param2);
        return;
    case MSG_PARAM1_TO_WIFI_AUTO_CONNECT:
    case MSG_PARAM1_TO_WIFI_AUTO_CONNECT_RETRY:
        if (on)
            start_connect_thread();
        return;
    case MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_OK:
        if (on)
            on_connected();
        return;
    case MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_FAIL:
        if (!on)
            return;
        ui_clear_connect();
        ui_hide_connect();
        // Only an automatic failure can lead to a retry. The first one posts it and sets the flag;
        // a second failure just leaves the panel hidden.
        if (param2 == 0 && !s_b_second_auto_connet) {
            PostMsgToSelf(MSG_PARAM1_TO_WIFI_AUTO_CONNECT_RETRY, 0, nullptr);
            s_b_second_auto_connet = true;
        }
        return;
    default: return;
    }
}

void win_set_user_wifi::start_power(bool on)
{
    join_delete(thr_power);  // one change at a time, in the order of the switches
    // Written between the join of the old thread and the creation of the new one, so a thread
    // still running never sees its order change. The join can hold up the main loop until the
    // earlier change is done.
    s_power_want = on;
    thr_power = new CThread(thr_power_cb, this);
}

void win_set_user_wifi::on_powered_on()
{
    PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_PWOER_ON, 0, nullptr);
    set_widget_state(switch_wifi, QV_STATE_PRESSED);
    // The scan timer runs only while this window is in front; otherwise OnShow starts it later.
    // The join below is requested in either case.
    if (current())
        scanf_start();
    PostMsgToSelf(MSG_PARAM1_TO_WIFI_AUTO_CONNECT, 0, nullptr);
}

void win_set_user_wifi::on_scan_result(uint32_t count_in)
{
    if (m_b_scanf_paused) {
        log::d("Scan result ignored because timer is paused");
        return;
    }
    log::d("MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK");
    ui_clear_scanf();
    ui_show_scanf();
    const uint8_t count = static_cast<uint8_t>(count_in);
    // An empty result leaves the list visible with its rows blank and disabled, as ui_clear_scanf
    // has just made them.
    if (count == 0)
        return;
    // Copied so that the lock is not held during the widget work below.
    _ssid_n shown[WIFI_TABLE];
    {
        std::lock_guard<std::mutex> g(s_lock_ssid);
        memcpy(shown, ssid_sort, sizeof(shown));
    }
    const std::string stored = get_wifi_name();
    int i = 0;
    // Stops at the eight rows even when the table holds more: 12 records fill rows 0 to 7. With 3
    // records, rows 0 to 2 are filled and the loop further down hides rows 3 to 7.
    for (; i < WIFI_ROWS && i < count; i++) {
        const _ssid_n& r = shown[i];
        show_widget(btn_ssid[i], true);
        set_widget_state(btn_ssid[i], QV_STATE_DEFAULT);
        show_widget(cont_wifi[i], true);
        set_widget_text(txt_ssid[i], r.ssid);
        show_widget(img_mult_signal[i], true);
        if (img_mult_signal[i])
            img_mult_signal[i]->set_img_id(wifi_signal_icon(r.level));
        // Each scan that finds the stored network passes its level on to the application, so the
        // strength is refreshed without a new join.
        if (!stored.empty() && stored == r.ssid)
            PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH, r.level, nullptr);
        show_widget(img_lock[i], r.lock == 1);
    }
    for (; i < WIFI_ROWS; i++) {
        show_widget(cont_wifi[i], false);
        show_widget(btn_ssid[i], false);
    }
    // The next scan is timed from the display of this result and not from the last tick, so a slow
    // scan still leaves a full period before the next one.
    scanf_reset();
}

void win_set_user_wifi::on_connected()
{
    ui_clear_connect();
    ui_show_connect();
    const std::string ip = wlan_address();
    // Without an address the panel still appears, but with both texts empty, and the data thread
    // below is restarted all the same.
    if (!ip.empty()) {
        set_widget_text(txt_ssid_ok, get_wifi_name());
        set_widget_text(txt_ip_ok, ip);
    }
    restart_data_thread();
}

void win_set_user_wifi::start_connect_thread()
{
    CThread* c = thr_connect.load();
    if (c && c->get_state() != state_exit_ok)
        return;  // one still running: a retry that comes meanwhile is dropped
    join_delete(thr_connect);
    thr_connect = new CThread(thr_connect_cb, this);
}

void win_set_user_wifi::restart_data_thread()
{
    // The object is made at the first connection and reused after that. It is stopped before every
    // start, so a new connection never leaves two servers running.
    if (!thr_data)
        thr_data = new pc_link_thread();
    thr_data->stop();  // told to exit, joined
    thr_data->start(wifi_link_options());
}
