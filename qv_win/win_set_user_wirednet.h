// win_set_user_wirednet: the wired network window of the user settings.
// It switches the Ethernet port on and off, chooses DHCP or a static
// address with mask, gateway and DNS server, keeps them in
// "/opt/qv_Ethernet.conf", watches the cable and the address every 2 s
// (for the whole run, shown or not, on panels with Ethernet hardware),
// reports the link to the application's network icon (405 ready, 406 not
// ready, 407 off) and, while the network is ready, runs the network data
// thread that hosts the PC link server. Switching it on switches Wi-Fi off.
//
// Threads: main-loop thread (the window, its toolkit timer); the data
// thread shares only its run state with the window.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "qv_bsp/CEthernet.h"
#include "qv_bsp/ethernet_conf.h"
#include "qv_zpp/win.h"

class pc_link_thread;
class qvbtn2;
class xcont;
class xswitch;
class xtxt;
struct _lv_timer_t;

// The window's own messages (626-636).
enum : uint32_t {
    MSG_PARAM1_TO_ETHERNET_FORCE_OFF = 627,  // from the Wi-Fi window: switch off
    MSG_PARAM1_ETHERNET_READY = 628,         // cable and address: start the data thread
    MSG_PARAM1_ETHERNET_LOST = 629,          // not ready any more or off: stop it
};

enum : uint16_t {
    ETHERNET_MODE_NONE = 0,
    ETHERNET_MODE_DHCP = 1,
    ETHERNET_MODE_STATIC = 2,
};

class win_set_user_wirednet : public win
{
public:
    static win_set_user_wirednet* CreateSlef(void*) { return new win_set_user_wirednet(); }
    win_set_user_wirednet();
    ~win_set_user_wirednet() override;

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p) override;

    void update_display_by_netmode(uint16_t mode);
    // The set-up in "/opt/qv_Ethernet.conf" (qv_bsp/ethernet_conf.h).
    bool save_to_config_file();
    bool load_from_config_file();
    // The Wi-Fi switch stored "off" (when it was on) and 606 to the Wi-Fi window.
    void shutdown_wifi();
    // -1 no address, -2 a mask beginning with 0, 1 good.
    int check_static_ip_validity();
    void exec_save_static_ip();
    void on_timer_check_status(_lv_timer_t* timer);
    static void static_timer_cb(_lv_timer_t* timer);
    // A PHY on the MDIO bus.
    static bool check_ethernet_hardware();

    xobj* btn_return = nullptr;
    qvbtn2* btn_save = nullptr;
    qvbtn2* btn_wirednet_dhcp = nullptr;
    qvbtn2* btn_wirednet_staticIP = nullptr;
    qvbtn2* btn_ip_octet_[4] = {};
    qvbtn2* btn_smask_octet_[4] = {};
    qvbtn2* btn_gateway_octet_[4] = {};
    qvbtn2* btn_dns_octet_[4] = {};
    xcont* cont_dhcp_resultIP = nullptr;
    xcont* cont_static_wirednet_setting = nullptr;
    xcont* cont_staticIP = nullptr;
    xcont* cont_dhcp = nullptr;
    xswitch* switch_wirednet = nullptr;
    xtxt* txt_dhcp_resultIP = nullptr;

    CEthernet m_ethernet_instance;
    bool m_is_switch_wirednet_on = false;
    uint16_t m_current_wired_net_mode = ETHERNET_MODE_NONE;
    int m_last_reported_state = -1;  // 0 off, 1 ready, 2 not ready
    _lv_timer_t* m_timer_net_monitor = nullptr;

    // The network data thread; null until the network first came up.
    static pc_link_thread* thr_data;

private:
    void show_switch(bool on);
    // Off, as the switch, the Wi-Fi window's force-off and OnInit leave it.
    void hide_settings();
    void edit_octet(uint8_t* octet, qvbtn2* button, bool first_of_address);
    void show_octets();
    // The window's switch, mode and octets as the file holds them.
    ethernet_conf config() const;
    void start_data_thread();
    void stop_data_thread();
    void start_silent_dhcp();

    bool m_hardware = false;
    pid_t m_boot_dhcp = -1;  // the client started in the background at start-up, reaped once it ends
};
