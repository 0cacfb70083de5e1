// The wired network window: the switch, DHCP or the static address, the
// configuration file, the 2 s status watch and the data thread.
#include "qv_win/win_set_user_wirednet.h"

#include <dirent.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "network/qv_pc_link.h"
#include "platform/qv_files.h"
#include "platform/qv_ifaddr_seam.h"
#include "platform/qv_root.h"
#include "qv_bsp/ethernet_conf.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/e_param_type.h"
#include "uilt/shell.h"
#include "uilt/user_xml.h"

// Runs the wired port from stored settings and user input, and turns its live state into messages.
// OnInit applies the configuration file, clicks change the switch, mode or octets and write them
// back, and a timer compares the cable and address with the last state it reported. A change to
// ready or lost comes back to the window as its own message, which starts the data thread or asks
// it to stop. The file and the window exchange values through one configuration structure. Without
// Ethernet hardware there is no timer, start-up stops early and messages are ignored.
QV_REGISTER_WIN(win_set_user_wirednet);

pc_link_thread* win_set_user_wirednet::thr_data = nullptr;

namespace
{

const char* const k_class = "win_set_user_wirednet";
const char* const k_mdio = "/sys/bus/mdio_bus/devices/";
const char* const k_carrier = "/sys/class/net/eth0/carrier";
const uint32_t k_monitor_ms = 2000;
// Posted by shutdown_wifi() to the Wi-Fi window when the wired port is switched on.
const uint32_t MSG_WIFI_SWITCH_OFF = 606;

const int TEXT_LOOP_ADDR = 60552;
const int TEXT_MULTICAST_ADDR = 60553;
const int TEXT_RESERVED_ADDR = 60554;
const int TEXT_SWITCHED_ON = 60555;
const int TEXT_NO_ADDRESS = 60556;
const int TEXT_MASK_ZERO = 60557;
const int TEXT_APPLY_FAILED = 60558;
const int TEXT_APPLIED = 60043;

// Values of m_last_reported_state, which lets the watch post on a change instead of on every tick.
// REPORTED_NONE equals none of the states the watch can find, so the first tick always reports.
enum reported : int {
    REPORTED_NONE = -1,
    REPORTED_OFF = 0,
    REPORTED_READY = 1,
    REPORTED_NOT_READY = 2,
};

// An address that cannot be read comes back as an empty string, which the watch takes as not ready
// and the text widgets show as blank.
std::string eth_address()
{
    std::string a;
    return qv_if_get_addr("eth0", &a) ? a : std::string();
}

// Only a leading '1' counts as plugged, so "1" followed by a newline passes. A failed read or an
// empty file counts as unplugged.
bool carrier_plugged()
{
    std::string c;
    return qv_read_small_file(qv_path(k_carrier), &c, 16) && !c.empty() && c[0] == '1';
}

void set_checked_look(qvbtn2* b, bool selected)
{
    set_widget_state(b, selected ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

// The configuration saved by the static set-up; the strings are what the
// window holds already.
bool save_callback(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&)
{
    // The callback gets no window pointer, so the window is looked up by class name on each call.
    // With no application, no such window or one of another type, the save reports failure instead
    // of touching a bad pointer.
    auto* w = app ? dynamic_cast<win_set_user_wirednet*>(app->get_win(k_class)) : nullptr;
    return w && w->save_to_config_file();
}

}  // namespace

// ---- construction and the hardware --------------------------------------------------

win_set_user_wirednet::win_set_user_wirednet()
{
    // Decided once for the life of the window: OnInit and OnMsg rely on m_hardware, and without
    // hardware the timer pointer stays null.
    m_hardware = check_ethernet_hardware();
    if (!m_hardware) {
        log::d("WiredNet: 无网卡硬件，不启动网络监控定时器。");
        return;
    }
    m_timer_net_monitor = lv_timer_create(static_timer_cb, k_monitor_ms, this);
    // Makes the timer due at once, so the first status report does not wait the full 2 s.
    lv_timer_ready(m_timer_net_monitor);
}

win_set_user_wirednet::~win_set_user_wirednet()
{
    // The timer holds a raw pointer to this window as its user data, so it has to go before the
    // window does, or a later tick would call into a destroyed object.
    if (m_timer_net_monitor)
        lv_timer_del(m_timer_net_monitor);
    m_timer_net_monitor = nullptr;
    delete thr_data;  // stops the thread and closes every connection
    thr_data = nullptr;
    // WNOHANG keeps the destructor from blocking: a client that has ended is reaped, one that
    // still runs is left alone.
    if (m_boot_dhcp > 0)
        waitpid(m_boot_dhcp, nullptr, WNOHANG);
}

// Devices on the MDIO bus are named by bus and address with a colon between them, for example
// "stmmac-0:01". The first entry with a colon settles the answer; a directory that cannot be
// opened or holds no such entry means no hardware.
bool win_set_user_wirednet::check_ethernet_hardware()
{
    DIR* d = opendir(qv_path(k_mdio).c_str());
    if (!d) {
        log::d("【硬件检测】无法打开 MDIO 总线目录，无有线网络硬件");
        return false;
    }
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        if (strchr(e->d_name, ':')) {
            log::d("【硬件检测】发现 PHY 设备，地址: %s", e->d_name);
            found = true;
            break;
        }
    }
    closedir(d);
    if (!found)
        log::d("【硬件检测】MDIO 目录为空，未检测到任何 PHY 芯片");
    return found;
}

// ---- start-up and showing ---------------------------------------------------------

void win_set_user_wirednet::OnInit()
{
    btn_return = find_widget<xobj>(p_xwin, "btn_return");
    btn_save = find_widget<qvbtn2>(p_xwin, "btn_save");
    btn_wirednet_dhcp = find_widget<qvbtn2>(p_xwin, "btn_wirednet_dhcp");
    btn_wirednet_staticIP = find_widget<qvbtn2>(p_xwin, "btn_wirednet_staticIP");
    for (int i = 0; i < 4; i++) {
        btn_ip_octet_[i] = find_widget_at<qvbtn2>(p_xwin, "btn_ip_octet_", i);
        btn_smask_octet_[i] = find_widget_at<qvbtn2>(p_xwin, "btn_smask_octet_", i);
        btn_gateway_octet_[i] = find_widget_at<qvbtn2>(p_xwin, "btn_gateway_octet_", i);
        btn_dns_octet_[i] = find_widget_at<qvbtn2>(p_xwin, "btn_dns_octet_", i);
    }
    cont_dhcp_resultIP = find_widget<xcont>(p_xwin, "cont_dhcp_resultIP");
    cont_static_wirednet_setting = find_widget<xcont>(p_xwin, "cont_static_wirednet_setting");
    cont_staticIP = find_widget<xcont>(p_xwin, "cont_staticIP");
    cont_dhcp = find_widget<xcont>(p_xwin, "cont_dhcp");
    switch_wirednet = find_widget<xswitch>(p_xwin, "switch_wirednet");
    txt_dhcp_resultIP = find_widget<xtxt>(p_xwin, "txt_dhcp_resultIP");
    // Registered before the hardware test, and so before any set_static_ip() call made by this
    // window.
    m_ethernet_instance.set_save_config_callback(save_callback);
    if (!m_hardware) {
        log::d("WiredNet: 无网卡硬件，OnInit 逻辑熔断，忽略配置文件加载与网络启动。");
        return;
    }
    // The result is not needed here: when loading fails the members keep their values, which at
    // first start are switch off and no mode, so the branch below turns the port off.
    load_from_config_file();
    if (!m_is_switch_wirednet_on) {
        show_switch(false);
        m_ethernet_instance.set_interface_off(m_ethernet_instance.m_interface);
        hide_settings();
        PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF, 0, nullptr);
        return;
    }
    show_switch(true);
    m_ethernet_instance.set_interface_on(m_ethernet_instance.m_interface);
    show_widget(cont_dhcp, true);
    show_widget(cont_staticIP, true);
    update_display_by_netmode(m_current_wired_net_mode);
    // Both modes report "disconnected" whatever the set-up did; only the watch reports ready, once
    // it has seen cable and address. With the debug marker present the port is still switched on,
    // but its address is left as it is. With no mode chosen neither branch runs.
    if (m_current_wired_net_mode == ETHERNET_MODE_STATIC) {
        if (CEthernet::debug_marker())
            log::d("【DEBUG】检测到调试文件，跳过开机自启动的静态ip设置，防止断网！");
        else
            m_ethernet_instance.set_static_ip();
        PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT, 0, nullptr);
    } else if (m_current_wired_net_mode == ETHERNET_MODE_DHCP) {
        if (CEthernet::debug_marker())
            log::d("【DEBUG】检测到调试文件，跳过开机自启动的dhcp，防止断网！");
        else
            start_silent_dhcp();
        PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT, 0, nullptr);
    }
}

// Nothing waits for it: it goes to the background until a lease comes and
// then quits.
void win_set_user_wirednet::start_silent_dhcp()
{
    log::d("OnInit: Triggered silent DHCP for eth0");
    // The process id is kept so that the watch can reap the child after it ends.
    m_boot_dhcp = shell::start({"udhcpc", "-i", "eth0", "-b", "-q"});
}

void win_set_user_wirednet::OnShow()
{
    set_user_tab("wired_net");
    // Reading the file again drops octets that were edited but not saved.
    load_from_config_file();
    set_widget_text(txt_dhcp_resultIP, eth_address());
}

void win_set_user_wirednet::show_switch(bool on)
{
    set_widget_state(switch_wirednet, on ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

void win_set_user_wirednet::hide_settings()
{
    show_widget(cont_dhcp, false);
    show_widget(cont_staticIP, false);
    show_widget(cont_static_wirednet_setting, false);
    show_widget(btn_save, false);
}

// With ETHERNET_MODE_NONE neither button looks pressed and the static fields and save button are
// hidden. The DHCP result box is then left as it was, so the click and force-off paths that switch
// off hide it themselves.
void win_set_user_wirednet::update_display_by_netmode(uint16_t mode)
{
    set_checked_look(btn_wirednet_dhcp, mode == ETHERNET_MODE_DHCP);
    set_checked_look(btn_wirednet_staticIP, mode == ETHERNET_MODE_STATIC);
    const bool fixed = mode == ETHERNET_MODE_STATIC;
    show_widget(btn_save, fixed);
    show_widget(cont_static_wirednet_setting, fixed);
    if (mode == ETHERNET_MODE_DHCP) {
        set_widget_text(txt_dhcp_resultIP, eth_address());
        show_widget(cont_dhcp_resultIP, true);
    } else if (fixed) {
        show_widget(cont_dhcp_resultIP, false);
    }
}

// ---- the configuration file -----------------------------------------------------------

ethernet_conf win_set_user_wirednet::config() const
{
    // The address octets live in the CEthernet object, the switch and mode in the window; this
    // gathers both, so a save always writes the full set, including octets edited but not yet
    // applied.
    const CEthernet& e = m_ethernet_instance;
    ethernet_conf c;
    c.enable = m_is_switch_wirednet_on;
    c.mode = m_current_wired_net_mode;
    memcpy(c.ip, e.m_ip_octet, 4);
    memcpy(c.mask, e.m_smask_octet, 4);
    memcpy(c.gateway, e.m_gateway_octet, 4);
    memcpy(c.dns, e.m_dns_octet, 4);
    c.interface = e.m_interface;
    return c;
}

bool win_set_user_wirednet::save_to_config_file()
{
    return ethernet_conf_save(config());
}

bool win_set_user_wirednet::load_from_config_file()
{
    // The structure starts from the window's present values, and nothing is copied back unless the
    // load succeeds. A failed load therefore leaves the window as it was. The mode buttons are not
    // redrawn here, only the octets.
    ethernet_conf c = config();
    if (!ethernet_conf_load(&c))
        return false;
    CEthernet& e = m_ethernet_instance;
    m_is_switch_wirednet_on = c.enable;
    m_current_wired_net_mode = c.mode;
    memcpy(e.m_ip_octet, c.ip, 4);
    memcpy(e.m_smask_octet, c.mask, 4);
    memcpy(e.m_gateway_octet, c.gateway, 4);
    memcpy(e.m_dns_octet, c.dns, 4);
    show_octets();
    return true;
}

void win_set_user_wirednet::show_octets()
{
    const CEthernet& e = m_ethernet_instance;
    for (int i = 0; i < 4; i++) {
        if (btn_ip_octet_[i])
            btn_ip_octet_[i]->set_txt(std::to_string(e.m_ip_octet[i]));
        if (btn_smask_octet_[i])
            btn_smask_octet_[i]->set_txt(std::to_string(e.m_smask_octet[i]));
        if (btn_gateway_octet_[i])
            btn_gateway_octet_[i]->set_txt(std::to_string(e.m_gateway_octet[i]));
        if (btn_dns_octet_[i])
            btn_dns_octet_[i]->set_txt(std::to_string(e.m_dns_octet[i]));
    }
}

// ---- the buttons ----------------------------------------------------------------------

void win_set_user_wirednet::OnClicked(xobj* btn, uint32_t)
{
    // Widget members can be null, and a null button would compare equal to one of those in the
    // tests below.
    if (!btn)
        return;
    log::d("win_set_user_wirednet::OnClicked() ->name=%s", btn->name().c_str());
    CEthernet& e = m_ethernet_instance;
    if (btn == switch_wirednet) {
        // The member is flipped first because the save at the end of this branch writes it.
        m_is_switch_wirednet_on = !m_is_switch_wirednet_on;
        show_switch(m_is_switch_wirednet_on);
        if (m_is_switch_wirednet_on) {
            // The two networks exclude each other: Wi-Fi is told to switch off before the wired
            // port comes up.
            shutdown_wifi();
            app->show_pop(e_auto_hide, TEXT_SWITCHED_ON);
            e.set_interface_on(e.m_interface);
            show_widget(cont_dhcp, true);
            show_widget(cont_staticIP, true);
            // Switching on forgets the earlier mode, so the user has to choose DHCP or static
            // again. This is saved too: a restart before that choice brings the port up but sets
            // no address.
            m_current_wired_net_mode = ETHERNET_MODE_NONE;
            update_display_by_netmode(ETHERNET_MODE_NONE);
            PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT, 0, nullptr);
        } else {
            // The mode member is not changed when switching off, so the file keeps it beside the
            // "off" switch. The data thread is not stopped here; the watch finds the switch off
            // and posts the lost message.
            e.set_interface_off(e.m_interface);
            hide_settings();
            show_widget(cont_dhcp_resultIP, false);
            set_checked_look(btn_wirednet_dhcp, false);
            set_checked_look(btn_wirednet_staticIP, false);
            PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF, 0, nullptr);
        }
        save_to_config_file();
        return;
    }
    if (btn == btn_wirednet_dhcp) {
        if (!m_is_switch_wirednet_on)
            return;
        set_widget_text(txt_dhcp_resultIP, " ");
        std::string result;
        e.dhcp(result);
        m_current_wired_net_mode = ETHERNET_MODE_DHCP;
        // This also writes the interface's current address into the result text, so the text
        // returned by dhcp() must be set after it or it would be overwritten.
        update_display_by_netmode(ETHERNET_MODE_DHCP);
        set_widget_text(txt_dhcp_resultIP, result);
        save_to_config_file();
        return;
    }
    if (btn == btn_wirednet_staticIP) {
        if (m_is_switch_wirednet_on) {
            m_current_wired_net_mode = ETHERNET_MODE_STATIC;
            update_display_by_netmode(ETHERNET_MODE_STATIC);
            // The new mode must be saved before the load below, which would otherwise bring back
            // the old mode from the file. With the switch off only the load runs, and unsaved
            // octets return to the file's values.
            save_to_config_file();
        }
        load_from_config_file();
        return;
    }
    // Each octet button edits the byte at the same index. Only index 0 of the address gets the
    // range check; mask, gateway and DNS octets do not.
    for (int i = 0; i < 4; i++) {
        if (btn == btn_ip_octet_[i])
            return edit_octet(&e.m_ip_octet[i], btn_ip_octet_[i], i == 0);
        if (btn == btn_smask_octet_[i])
            return edit_octet(&e.m_smask_octet[i], btn_smask_octet_[i], false);
        if (btn == btn_gateway_octet_[i])
            return edit_octet(&e.m_gateway_octet[i], btn_gateway_octet_[i], false);
        if (btn == btn_dns_octet_[i])
            return edit_octet(&e.m_dns_octet[i], btn_dns_octet_[i], false);
    }
    if (btn == btn_return) {
        app->show_win("win_set");
        return;
    }
    if (btn == btn_save && m_is_switch_wirednet_on && m_current_wired_net_mode == ETHERNET_MODE_STATIC)
        exec_save_static_ip();
}

// The number entry on one octet; the first octet of the address refuses
// the loopback, multicast and reserved ranges, and the button then shows
// the value kept.
void win_set_user_wirednet::edit_octet(uint8_t* octet, qvbtn2* button, bool first_of_address)
{
    // The entry works on a 16-bit copy, so the octet stays untouched when the entry is left
    // without a value or the value is refused. For the first address octet 223 is stored, 127 and
    // 224 to 255 are refused. An accepted value changes memory only; the file follows at the next
    // save.
    uint16_t v = *octet;
    if (!app->show_pop(e_number, KBD_UINT16, &v, 255, 0, 0))
        return;
    int refused = 0;
    if (first_of_address && v == 127) {
        log::d("net loop addr!");
        refused = TEXT_LOOP_ADDR;
    } else if (first_of_address && v >= 224 && v <= 239) {
        log::d("net loop addr!");
        refused = TEXT_MULTICAST_ADDR;
    } else if (first_of_address && v > 239) {
        log::d("net reserved addr!");
        refused = TEXT_RESERVED_ADDR;
    }
    if (refused)
        app->show_pop(e_err, refused);
    else
        *octet = static_cast<uint8_t>(v);
    if (button)
        button->set_txt(std::to_string(*octet));
}

int win_set_user_wirednet::check_static_ip_validity()
{
    const CEthernet& e = m_ethernet_instance;
    if (!e.m_ip_octet[0] && !e.m_ip_octet[1] && !e.m_ip_octet[2] && !e.m_ip_octet[3])
        return -1;
    return e.m_smask_octet[0] != 0 ? 1 : -2;
}

void win_set_user_wirednet::exec_save_static_ip()
{
    const int r = check_static_ip_validity();
    if (r == -1) {
        app->show_pop(e_err, TEXT_NO_ADDRESS);
        return;
    }
    if (r == -2) {
        app->show_pop(e_err, TEXT_MASK_ZERO);
        return;
    }
    // The file is written after the address was applied, so a failed attempt shows an error and
    // this method saves nothing.
    if (m_ethernet_instance.set_static_ip()) {
        log::d("Static IP apply success.");
        app->show_pop(e_auto_hide, TEXT_APPLIED);
        save_to_config_file();
    } else {
        log::d("Static IP apply failed.");
        app->show_pop(e_err, TEXT_APPLY_FAILED);
    }
}

void win_set_user_wirednet::shutdown_wifi()
{
    // The settings are written only when Wi-Fi is stored as on, which spares a needless save.
    // Release() pairs with a successful Inst() and so stays inside this block.
    if (user_xml* x = user_xml::Inst(e_param_config)) {
        if (x->get_val(SETTING_WIFI, "val") == SETTING_ON) {
            log::d("Mutex Strategy: Wired ON -> Force Wi-Fi OFF");
            x->set_val(SETTING_WIFI, "val", SETTING_OFF);
            x->save();
        }
        user_xml::Release();
    }
    // Posted whatever the stored setting was, even when the settings could not be opened.
    PostMsgToWin("win_set_user_wifi", MSG_WIFI_SWITCH_OFF, 0, nullptr);
}

// ---- the status watch and the messages ------------------------------------------------

void win_set_user_wirednet::static_timer_cb(_lv_timer_t* timer)
{
    // The toolkit calls a plain function, so the window travels as the timer's user data.
    if (timer && timer->user_data)
        static_cast<win_set_user_wirednet*>(timer->user_data)->on_timer_check_status(timer);
}

void win_set_user_wirednet::on_timer_check_status(_lv_timer_t*)
{
    // waitpid() gives 0 while the child still runs. Any other result means it was reaped or cannot
    // be waited for, and the id is dropped so that a later process with the same number is never
    // waited for.
    if (m_boot_dhcp > 0 && waitpid(m_boot_dhcp, nullptr, WNOHANG) != 0)
        m_boot_dhcp = -1;
    if (!m_is_switch_wirednet_on) {
        // Posted once per switch-off. The click handler has already told the application by then,
        // but the lost message that stops the data thread comes from here.
        if (m_last_reported_state != REPORTED_OFF) {
            PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF, 0, nullptr);
            PostMsgToSelf(MSG_PARAM1_ETHERNET_LOST, 0, nullptr);
            m_last_reported_state = REPORTED_OFF;
        }
        return;
    }
    const bool plugged = carrier_plugged();
    const std::string ip = eth_address();
    if (plugged && !ip.empty() && ip != "0.0.0.0") {
        if (m_last_reported_state != REPORTED_READY) {
            log::d("WiredNet: Network is fully READY (ON)");
            PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_ON, 0, nullptr);
            m_last_reported_state = REPORTED_READY;
            PostMsgToSelf(MSG_PARAM1_ETHERNET_READY, 0, nullptr);
        }
        return;
    }
    if (m_last_reported_state == REPORTED_NOT_READY)
        return;
    log::d(plugged ? "WiredNet: Waiting for IP, switch to DISCONNECT"
                   : "WiredNet: Cable unplugged, switch to DISCONNECT");
    PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_DISCONNECT, 0, nullptr);
    // Lost is sent only on the way down from ready. Starting without a cable goes from -1 to 2 and
    // tells the application alone; pulling the cable later goes from 1 to 2 and also stops the
    // data thread.
    if (m_last_reported_state == REPORTED_READY)
        PostMsgToSelf(MSG_PARAM1_ETHERNET_LOST, 0, nullptr);
    m_last_reported_state = REPORTED_NOT_READY;
}

void win_set_user_wirednet::start_data_thread()
{
    // The object is created when first needed and then kept across network losses, since stopping
    // only ends its thread. The destructor deletes it.
    if (!thr_data)
        thr_data = new pc_link_thread();
    if (!thr_data->running()) {
        thr_data->start(pc_link_options());
        return;
    }
    // thread() is used only after running() has confirmed that there is a thread.
    const _thr_state s = thr_data->thread()->get_state();
    if (s == state_exit_ok) {
        thr_data->stop();  // finished: joined and replaced
        thr_data->start(pc_link_options());
    } else if (s == state_exit) {
        log::d("WiredNet: thr_data is still exiting, waiting for complete...");
    } else {
        thr_data->thread()->set_state(state_do);
    }
}

void win_set_user_wirednet::stop_data_thread()
{
    // Only asks: the main loop does not wait here for the thread to end. Joining is left to a
    // later start or to the destructor.
    if (thr_data && thr_data->running())
        thr_data->thread()->set_state(state_exit);
}

void win_set_user_wirednet::OnMsg(uint32_t param1, uint32_t, void*)
{
    if (!m_hardware)
        return;
    switch (param1) {
    case MSG_PARAM1_ETHERNET_READY:
        log::d("WiredNet: 收到内部 READY 消息 → 启动上位机数据线程 (thr_data)");
        start_data_thread();
        break;
    case MSG_PARAM1_ETHERNET_LOST:
        log::d("WiredNet: 网络断开/关闭 → 停止 thr_data");
        stop_data_thread();
        break;
    case MSG_PARAM1_TO_ETHERNET_FORCE_OFF: {
        // A port that is already off needs no second switch-off, message or file write.
        if (!m_is_switch_wirednet_on)
            break;
        log::d("WiredNet: Received FORCE OFF signal from Wi-Fi");
        CEthernet& e = m_ethernet_instance;
        m_is_switch_wirednet_on = false;
        show_switch(false);
        e.set_interface_off(e.m_interface);
        hide_settings();
        show_widget(cont_dhcp_resultIP, false);
        set_checked_look(btn_wirednet_dhcp, false);
        set_checked_look(btn_wirednet_staticIP, false);
        PostMsgToApp(MSG_PARAM1_ETHERNET_TO_APP_MSG_PARAM1_ETHERNET_OFF, 0, nullptr);
        // Asked to stop at once here, without waiting for the watch to notice that the switch is
        // off.
        stop_data_thread();
        // Saved last, after the switch member was cleared, so the port stays off after a restart;
        // the mode is stored unchanged.
        save_to_config_file();
        break;
    }
    default: break;
    }
}
