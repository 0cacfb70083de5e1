// win_set_user_wifi: the Wi-Fi window of the user settings. Its OnInit runs
// at boot: the adapter is powered, the stored switch applied and, when
// Wi-Fi is on, the panel joins the stored network and hosts the PC link
// server. The operator switches Wi-Fi on or off, sees up to eight networks
// (strongest first, a lock for those that need a key, a five-step signal
// icon), joins one (typing its key), sees the network joined with its
// address, and leaves it. Five worker threads power the adapter on or off
// (its commands and its 200 ms settle stay out of the main loop), scan
// (every 4.5 s while the window shows), join the stored network, leave it,
// and host the PC link server while a connection stands. Switching Wi-Fi
// on switches the wired network off.
//
// It also owns the tab bar the user-settings windows share (the shared
// block "share/user_tab.xml": System, Date and time, Language, Wi-Fi and,
// with Ethernet hardware, Wired network): its buttons are bound here and
// their clicks come here, whichever of those windows shows the bar.
//
// Threads: main-loop thread for every window call, timer, widget change and
// every creation, join and deletion of a worker; the workers reach the
// window only through posted messages. The thread pointers are atomics:
// the main loop writes them, each body reads its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "libs/wifi/iwlist.h"
#include "qv_bsp/CWifi.h"
#include "qv_zpp/win.h"

class CThread;
class pc_link_thread;
class qvbtn2;
class xbtn;
class xcont;
class ximg;
class ximg_mult;
class xline;
class xswitch;
class xtxt;
struct _lv_timer_t;

// The window's messages (605-625).
enum : uint32_t {
    MSG_PARAM1_TO_WIFI_SWITCH_OFF = 606,                   // param2: 1 from this window's switch
    MSG_PARAM1_TO_WIFI_SWITCH_ON = 607,                    // param2: 1 scans at once
    MSG_PARAM1_TO_WIFI_POWER_OFF_DO = 608,                 // the switch timer
    MSG_PARAM1_TO_WIFI_POWER_ON_DO = 609,                  // the switch timer
    MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_OK = 610,           // connected
    MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_FAIL = 611,         // param2: 0 automatic, 1 manual
    MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK = 612,             // param2: records in the sorted table
    MSG_PARAM1_TO_WIFI_AUTO_CONNECT = 613,                 // join the stored network
    MSG_PARAM1_TO_WIFI_AUTO_CONNECT_RETRY = 614,           // the one retry of the run
    MSG_PARAM1_WIFI_TO_WIFI_UI_DISCONNECT_FINISHED = 616,  // param2: 1 success
    MSG_PARAM1_WIFI_TO_WIFI_UI_POWER_DONE = 617,           // param2: 1 powered on, 0 off
};

constexpr int WIFI_ROWS = 8;
constexpr int WIFI_TABLE = 20;

// The sorted table the window shows, written by the scan thread; both
// under s_lock_ssid.
extern _ssid_n ssid_sort[WIFI_TABLE];
extern std::mutex s_lock_ssid;

// Any byte outside the letters, digits and "_+-:@.,!# ".
bool has_special_chars(const std::string& text);
// The signal icon of a level: 0 (weakest) to 4.
uint8_t wifi_signal_icon(uint8_t level);

class win_set_user_wifi : public win
{
public:
    static win_set_user_wifi* CreateSlef(void*) { return new win_set_user_wifi(); }
    win_set_user_wifi();
    ~win_set_user_wifi() override;

    void OnInit() override;
    void OnShow() override;
    void OnHide() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p) override;

    // ---- the timers -------------------------------------------------------
    void scanf_start();
    void scanf_pause();
    void scanf_reset();
    void scanf_set_period(uint32_t ms);
    void switch_start();
    void switch_pause();
    void switch_reset();
    void switch_set_period(uint32_t ms);
    static void scanf_lv_timer_cb(_lv_timer_t* t);
    static void switch_lv_timer_cb(_lv_timer_t* t);

    // ---- the worker threads -------------------------------------------------
    static void* thr_scanf_cb(void* pthis);
    static void* thr_connect_cb(void* pthis);
    static void* thr_disconnect_cb(void* pthis);
    static void* thr_power_cb(void* pthis);
    // Stops and joins the scan, connection and data threads (not the
    // disconnection thread).
    void clear_wifi_thr();
    // Drops the queued window messages 606 to 614.
    void clear_wifi_msg();

    // ---- the panels -----------------------------------------------------------
    void ui_clear_scanf();
    void ui_clear_connect();
    void ui_hide_connect();
    void ui_hide_scanf();
    void ui_show_connect();
    void ui_show_scanf();
    // The list under the joined network's panel, or in its place while no
    // network is joined.
    void place_list(bool under_panel);

    // The stored switch: "on" only.
    static bool xml_wifi_state_on();
    static void xml_wifi_state_set(const char* value);
    // 627 to the wired network window.
    void shutdown_wired();

    CWifi m_wifi_inst;
    bool m_b_scanf_paused = true;
    xswitch* switch_wifi = nullptr;
    xcont* cont_title_wired = nullptr;
    xcont* cont_title_nowired = nullptr;
    xbtn* btn_return = nullptr;
    xtxt* txt_hide = nullptr;
    xline* line_hide = nullptr;
    xline* line_connect_ok = nullptr;
    xtxt* txt_ssid_ok = nullptr;
    xtxt* txt_ip_ok = nullptr;
    qvbtn2* btn_ssid_ok = nullptr;
    xcont* cont_wifi_list = nullptr;
    int32_t m_list_y_under_panel = 0;  // the list's place in the layout
    int32_t m_list_y_alone = 0;        // and its place with the panel hidden
    xcont* cont_wifi[WIFI_ROWS] = {};
    xtxt* txt_ssid[WIFI_ROWS] = {};
    ximg* img_lock[WIFI_ROWS] = {};
    ximg_mult* img_mult_signal[WIFI_ROWS] = {};
    qvbtn2* btn_ssid[WIFI_ROWS] = {};

    // The shared tab bar.
    static qvbtn2* btn_sys;
    static qvbtn2* btn_time;
    static qvbtn2* btn_lang;
    static qvbtn2* btn_wifi;
    static qvbtn2* btn_wired_net;
    static qvbtn2* btn_sys_nowired;
    static qvbtn2* btn_time_nowired;
    static qvbtn2* btn_lang_nowired;
    static qvbtn2* btn_wifi_nowired;

    static std::atomic<CThread*> thr_scanf;
    static std::atomic<CThread*> thr_connect;
    static std::atomic<CThread*> thr_disconnect;
    static std::atomic<CThread*> thr_power;
    static std::atomic<bool> s_power_want;  // what the power thread does: true on
    // The data thread (the PC link server); null until the first connection.
    static pc_link_thread* thr_data;
    static _lv_timer_t* m_p_lv_tmr_scanf;
    static _lv_timer_t* m_p_lv_tmr_switch;

    // The scan thread's first wait (the panel's 3000 ms; tests shorten it).
    static int s_scan_wait_ms;

private:
    void bind_widgets();
    void on_tab(xobj* btn);
    void on_switch();
    void on_disconnect();
    void on_row(int row);
    // The manual connection behind the busy popup, and what follows it.
    void connect_manual(const std::string& name, const std::string* key, uint8_t level);
    void on_scan_result(uint32_t count);
    void on_connected();
    // The power thread for on or off, after the one before it has ended.
    void start_power(bool on);
    // What follows the adapter powered on: 403, the switch, the scan, 613.
    void on_powered_on();
    void start_connect_thread();
    void restart_data_thread();
    // A finished thread joined and deleted (the pointer cleared); any other
    // told to exit. True when it was released.
    static bool release_or_stop(std::atomic<CThread*>& thr);
    static void join_delete(std::atomic<CThread*>& thr);
    bool current() const;
};
