// CWifi: the one object that drives the USB Wi-Fi adapter and "wlan0":
// its power line (GPIO 64), its driver module, the scan, joining a network
// with the supplicant and the DHCP client, the default route, leaving, and
// the gateway and signal level of the stored network. It works by running
// the panel's network tools: constant command lines through shell::cmd,
// anything that carries a network name, a key or a gateway as an argument
// vector without a shell. A key reaches the passphrase tool on its standard
// input only; it is never an argument nor in a log line.
//
// s_lock_connect is held across every scan, connection attempt and
// disconnection (it also serialises main_scan, which is not reentrant);
// the shell lock is taken inside it, never the other way round.
//
// Threads: the main-loop thread (init, a manual connet) and the Wi-Fi
// window's power, scan, connection and disconnection threads; b_power_on
// is written by power_on and power_off only, which the window runs one at
// a time on its power thread.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

class CThread;

enum _connect_flag {
    is_auto = 0,    // from the stored credentials, on the connection thread
    is_manual = 1,  // the operator's choice, on the main-loop thread behind the busy popup
};

extern pthread_mutex_t s_lock_connect;

// The supplicant configuration of the last network joined with a key, and
// the folder of the kept copies ("<name>.conf"); both owner-only.
extern const char* const WIFI_TMP_CONF;
extern const char* const WIFI_CONF_DIR;

class CWifi
{
public:
    // Powers the adapter, loads its driver and raises "wlan0"; the last
    // command's result. b_power_on stays as it was.
    int init();
    // Loads the driver and raises "wlan0" unless already on; true.
    bool power_on();
    // Stops the supplicant and the DHCP client, lowers "wlan0" and unloads
    // the driver when on; false.
    bool power_off();
    // main_scan under s_lock_connect; its count.
    int do_scanf(const char* wlan, const char* cmd, int ms, void* out, int out_max);
    // Joins ssid with key (null: an open network) and waits for an address;
    // true when "wlan0" got one.
    bool connet(const char* ssid, const char* key, _connect_flag flag);
    // Leaves the network; false when "wlan0" keeps an address.
    bool disconnect();
    // The default gateway, empty when none.
    std::string get_gateway();
    // The scanned level of the stored network, 0 when none is stored or seen.
    uint8_t get_current_level();

    // The thread whose stop request ends a connection's wait for an address
    // (the Wi-Fi window's connection thread), read as connet begins.
    void watch_thread(const std::atomic<CThread*>* thr) { m_p_watch = thr; }

    static std::atomic<bool> b_power_on;

    // The waits of a connection: after the link command, each round of the
    // address wait and the number of rounds (the panel's 500 ms, 100 ms and
    // 200; tests shorten them).
    static unsigned s_link_wait_ms;
    static unsigned s_round_ms;
    static int s_rounds;

private:
    bool prepare_key(const std::string& ssid, const std::string& key);
    void keep_conf(const std::string& ssid);

    const std::atomic<CThread*>* m_p_watch = nullptr;
};
