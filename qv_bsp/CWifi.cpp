/*
 * Drives "wlan0" by running the system's network tools and watching the interface for their
 * effect. Joining a network drops the old connection, prepares a key file if there is a key,
 * starts the link and a background DHCP client, then polls for an address and either adds the
 * default route or stops both programs again. Scans, the main part of a join and most of a
 * disconnection hold s_lock_connect, so a scan can wait for a whole connection attempt. The signal
 * level comes from a fresh scan matched against the stored name.
 */
#include "qv_bsp/CWifi.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "libs/wifi/iwlist.h"
#include "platform/qv_files.h"
#include "platform/qv_ifaddr_seam.h"
#include "platform/qv_root.h"
#include "uilt/CThread.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/shell.h"
#include "uilt/wifi_dat.h"

pthread_mutex_t s_lock_connect = PTHREAD_MUTEX_INITIALIZER;

const char* const WIFI_TMP_CONF = "/opt/qv_test/qv_tmp.txt";
const char* const WIFI_CONF_DIR = "/opt/qv_test/";

std::atomic<bool> CWifi::b_power_on{false};
unsigned CWifi::s_link_wait_ms = 500;
unsigned CWifi::s_round_ms = 100;
int CWifi::s_rounds = 200;

namespace
{

const char* const k_wlan = "wlan0";
const char* const k_driver = "/opt/qv_test/8188eu.ko";
const char* const k_passphrase_tool = "/opt/qv_test/wpa_passphrase";
const char* const k_supplicant = "/opt/qv_test/wpa_supplicant";
const char* const k_iwconfig = "/opt/qv_test/iwconfig";
const unsigned k_power_settle_ms = 200;
const size_t k_key_min = 8;
const size_t k_key_max = 64;
const int k_level_records = 20;
const int k_level_first_wait_ms = 500;
const unsigned k_owner_only = 0600;

void sleep_ms(unsigned ms)
{
    usleep(ms * 1000);
}

// "wlan0" has an address other than 0.0.0.0.
bool has_address(std::string* ip = nullptr)
{
    std::string a;
    const bool ok = qv_if_get_addr(k_wlan, &a) && a != "0.0.0.0";
    if (ip)
        *ip = a;
    return ok;
}

// The passphrase tool's output without its comment that holds the
// passphrase in the clear: the supplicant needs only the derived key.
std::string without_plain_passphrase(const std::string& conf)
{
    std::istringstream in(conf);
    std::string line, out;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        // A line such as a tab followed by #psk="secret" is dropped, while the derived "psk=" line
        // does not begin with '#' and stays.
        if (first != std::string::npos && line.compare(first, 5, "#psk=") == 0)
            continue;
        out += line + "\n";
    }
    return out;
}

// A network name that is one file-name component.
bool file_component(const std::string& name)
{
    // At most 249 bytes, so that with ".conf" the name has 254 and fits the usual 255-byte limit
    // of a file name. Refusing '/', "." and ".." keeps the copy inside WIFI_CONF_DIR.
    return !name.empty() && name.size() < 250 && name.find('/') == std::string::npos && name != "." &&
           name != "..";
}

class connect_lock
{
public:
    connect_lock() { pthread_mutex_lock(&s_lock_connect); }
    ~connect_lock() { pthread_mutex_unlock(&s_lock_connect); }
    connect_lock(const connect_lock&) = delete;
    connect_lock& operator=(const connect_lock&) = delete;
};

}  // namespace

int CWifi::init()
{
    // The order matters: sysfs creates the pin's direction and value files on export, the pin must
    // be an output before it is driven, and the adapter needs its power before the driver and the
    // interface come up.
    shell::cmd("echo 64 > " + qv_path("/sys/class/gpio/export"));
    shell::cmd("echo out > " + qv_path("/sys/devices/virtual/gpio/gpio64/direction"));
    shell::cmd("echo 1 > " + qv_path("/sys/devices/virtual/gpio/gpio64/value"));
    shell::cmd(std::string("/sbin/insmod ") + qv_path(k_driver));
    return shell::cmd("/sbin/ifconfig wlan0 up") ? 1 : 0;
}

bool CWifi::power_on()
{
    // The flag makes a second call do nothing; it is set once the commands have been run, and
    // their results are not consulted.
    if (!b_power_on) {
        shell::cmd(std::string("/sbin/insmod ") + qv_path(k_driver));
        sleep_ms(k_power_settle_ms);
        shell::cmd("/sbin/ifconfig wlan0 up");
        b_power_on = true;
    }
    return b_power_on;
}

bool CWifi::power_off()
{
    if (b_power_on) {
        // Undoes power_on from the top down: first the programs that use the interface, then the
        // interface, then the module, which the kernel will not unload while it is in use.
        shell::cmd("killall wpa_supplicant 2>/dev/null");
        shell::cmd("killall udhcpc 2>/dev/null");
        shell::cmd("/sbin/ifconfig wlan0 down");
        shell::cmd("/sbin/rmmod 8188eu");
        b_power_on = false;
    }
    return b_power_on;
}

int CWifi::do_scanf(const char* wlan, const char* cmd, int ms, void* out, int out_max)
{
    connect_lock lock;
    return main_scan(wlan, cmd, ms, out, out_max);
}

// The key on the passphrase tool's standard input, its output (less the
// clear passphrase) into the owner-only configuration.
bool CWifi::prepare_key(const std::string& ssid, const std::string& key)
{
    // The newline ends the line that the tool reads from its standard input.
    const std::string input = key + "\n";
    std::string conf;
    // A failure here ends the attempt before the configuration file is written; connet then goes
    // straight to its clean-up.
    if (shell::run_output({k_passphrase_tool, ssid}, &input, &conf) != 0)
        return false;
    qv_make_dirs(qv_path(WIFI_CONF_DIR));
    return durable_replace_mode(WIFI_TMP_CONF, without_plain_passphrase(conf), k_owner_only);
}

// The configuration just used kept as "<name>.conf" (remove, then copy).
void CWifi::keep_conf(const std::string& ssid)
{
    if (!file_component(ssid)) {
        log::d("CWifi: the network name is no file name; its configuration is not kept");
        return;
    }
    // Must run before connet removes WIFI_TMP_CONF, the source of the copy.
    const std::string kept = std::string(WIFI_CONF_DIR) + ssid + ".conf";
    remove(qv_path(kept).c_str());
    if (!durable_copy(WIFI_TMP_CONF, kept))
        log::d("CWifi: the network's configuration was not kept");
}

bool CWifi::connet(const char* ssid, const char* key, _connect_flag flag)
{
    // Loaded once, so a thread stored in the watched pointer later is not noticed by this attempt.
    const CThread* watch = m_p_watch ? m_p_watch->load() : nullptr;
    const std::string name = ssid ? ssid : "";
    shell::cmd("killall udhcpc wpa_supplicant 2>/dev/null");
    // Without this, an address left from the previous network would satisfy has_address in the
    // first round and report a join that never happened.
    qv_if_set_addr(k_wlan, "0.0.0.0");
    shell::cmd("/sbin/ifconfig wlan0 0.0.0.0");
    // Lengths from 8 to 64 pass, and null means an open network. The old connection has already
    // been dropped by this point, so a refused key leaves "wlan0" unconnected.
    if (key && (strlen(key) < k_key_min || strlen(key) > k_key_max))
        return false;

    bool made = false;
    {
        connect_lock lock;
        const bool prepared = key ? prepare_key(name, key) : shell::cmd("/bin/sync");
        if (prepared) {
            // With -B the supplicant moves to the background, so the call returns and the join
            // goes on beside the address wait.
            if (key)
                shell::run({k_supplicant, "-i", k_wlan, "-c", qv_path(WIFI_TMP_CONF), "-B"});
            else
                shell::run({k_iwconfig, k_wlan, "essid", name});
            sleep_ms(s_link_wait_ms);
            // The trailing & lets the loop below poll while the client is still asking for a
            // lease.
            shell::cmd("/bin/busybox udhcpc -i wlan0 -r 0.0.0.0 -R -b &");
            // 200 rounds of 100 ms give about 20 s, plus the time the checks themselves take.
            for (int round = 0; round < s_rounds; round++) {
                // Leaves made false, so a stop request goes through the same clean-up as a
                // timeout.
                if (watch && watch->get_state() == state_exit)
                    break;
                // A manual join occupies the main loop, which cannot repaint by itself meanwhile;
                // an automatic one runs on its own thread and must leave the screen alone.
                if (flag == is_manual)
                    busy_repaint();
                if (has_address()) {
                    if (key)
                        keep_conf(name);
                    const std::string gw = get_gateway();
                    shell::run({"/sbin/route", "add", "-net", "default", "gw", gw, k_wlan});
                    made = true;
                    break;
                }
                sleep_ms(s_round_ms);
            }
        }
        if (made) {
            log::d("Connect successful! Processes kept in background.");
        } else {
            log::d("Connect failed, cleaning up processes...");
            shell::cmd("killall udhcpc wpa_supplicant 2>/dev/null");
        }
        // the supplicant has read it: no copy of the key material stays behind
        remove(qv_path(WIFI_TMP_CONF).c_str());
    }
    return made;
}

bool CWifi::disconnect()
{
    {
        connect_lock lock;
        log::d("CWifi::disconnect() - Cleaning up network guard processes...");
        // The supplicant and the DHCP client go first, since either could bring the link or the
        // address back while it is being cleared.
        shell::cmd("killall wpa_supplicant 2>/dev/null");
        shell::cmd("killall udhcpc 2>/dev/null");
        sleep_ms(k_power_settle_ms);
        shell::cmd("/opt/qv_test/iwconfig wlan0 essid off 2>/dev/null");
        qv_if_set_addr(k_wlan, "0.0.0.0");
        shell::cmd("route del default gw 0.0.0.0 dev wlan0 2>/dev/null");
        shell::cmd("/sbin/ifconfig wlan0 up");
        shell::cmd("/opt/qv_test/iwconfig wlan0 essid off");
    }
    // Waits after the lock is released, so other callers are not held up, and gives the interface
    // time to settle before the check.
    sleep_ms(k_power_settle_ms);
    std::string ip;
    if (has_address(&ip)) {
        log::d("CWifi::disconnect() failed, ip is still: %s", ip.c_str());
        return false;
    }
    log::d("CWifi::disconnect() successfully.");
    return true;
}

std::string CWifi::get_gateway()
{
    std::string out;
    // Only a negative result counts as a failure to run; a non-zero exit of the tool goes on to
    // the parse, where empty output gives "".
    if (shell::run_output({"/bin/ip", "route", "show", "default"}, nullptr, &out) < 0) {
        log::d("Failed to execute ip command");
        return "";
    }
    const std::string first = out.substr(0, out.find('\n')).substr(0, 127);
    char gw[16] = {};
    if (sscanf(first.c_str(), "default via %15s", gw) != 1)
        return "";
    log::d("Found default gateway: %s", gw);
    return gw;
}

uint8_t CWifi::get_current_level()
{
    const std::string stored = get_wifi_name();
    if (stored.empty())
        return 0;
    _ssid_n raw[k_level_records] = {};
    _ssid_n sorted[k_level_records] = {};
    const int n = do_scanf(k_wlan, "scan", k_level_first_wait_ms, raw, k_level_records);
    // Goes through unsigned char so that the count cannot turn negative by sign extension.
    const int kept = static_cast<unsigned char>(
        sort_and_filter(raw, static_cast<char>(n), sorted, static_cast<char>(k_level_records)));
    for (int i = 0; i < kept; i++)
        if (stored == sorted[i].ssid)
            return sorted[i].level;
    return 0;
}
