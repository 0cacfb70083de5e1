/*
 * Prepares the test root, the shortened network waits and the windows for the network tests, and
 * gives them ways to drive and observe the result. SetUp changes static settings of CWifi,
 * CEthernet and the Wi-Fi window, which outlive a test, so TearDown has to put them back. Tests
 * call load_net before wifi() or wired(), then run the main loop through passes_until. Those same
 * passes drive the timer that notes toasts.
 */
#include "tests/qv_win/net_window_env.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "drivers/qv_db_id.h"
#include "platform/qv_root.h"
#include "qv_bsp/CEthernet.h"
#include "qv_bsp/CWifi.h"
#include "qv_pop/pop.h"
#include "qv_pop/pop_auto_hide.h"
#include "qv_win/win_set_user_wifi.h"
#include "qv_win/win_set_user_wirednet.h"
#include "tests/common/test_root.h"
#include "uilt/e_param_type.h"
#include "uilt/user_xml.h"

namespace net_test
{

namespace
{

void wipe()
{
    for (const char* p : {"/.standin", "/opt/qv_test", "/etc", "/proc/net", "/sys", "/opt/qv_wifi_name.dat",
                          "/opt/qv_wifi_key.dat", "/opt/qv_debug_net", "/opt/qv_Ethernet.conf"})
        qv_remove_tree(qv_path(p));
}

const int k_state_wait_ms = 30000;

// Compares addresses, not text, so only a pointer taken from the table itself is found; null or a
// foreign pointer gives -1.
int text_id_of(const DB_ID* p)
{
    for (const auto& e : g_map_db_id)
        if (e.second == p)
            return static_cast<int>(e.first);
    return -1;
}

}  // namespace

void net_window_env::SetUp()
{
    // Has to precede the make_dirs calls below, since /opt/qv_test and /sys are among the paths it
    // removes.
    wipe();
    setenv("QV_PCLINK_PORT", "0", 1);
    CWifi::s_link_wait_ms = 0;
    CWifi::s_round_ms = 1;
    CWifi::s_rounds = k_rounds;
    CEthernet::s_dhcp_poll_ms = 1;
    CEthernet::s_dhcp_polls = k_rounds;  // the client's end stops the wait
    win_set_user_wifi::s_scan_wait_ms = 0;
    param_env::SetUp();
    qv_test::make_dirs("/opt/qv_test");
    qv_test::make_dirs("/sys/class/gpio");
    qv_test::make_dirs("/sys/devices/virtual/gpio/gpio64");
    m_toast_watch = lv_timer_create(on_toast_watch, 0, this);
}

void net_window_env::TearDown()
{
    // Deleted before the base tears down, because the callback reaches into m_app.
    if (m_toast_watch)
        lv_timer_del(m_toast_watch);
    m_toast_watch = nullptr;
    param_env::TearDown();
    // These are literals, not values saved by SetUp: 200 rounds of 100 ms make 20 s, and 80 DHCP
    // polls make 8 s.
    CWifi::s_link_wait_ms = 500;
    CWifi::s_round_ms = 100;
    CWifi::s_rounds = 200;
    CEthernet::s_dhcp_poll_ms = 100;
    CEthernet::s_dhcp_polls = 80;
    win_set_user_wifi::s_scan_wait_ms = 3000;
    unsetenv("QV_PCLINK_PORT");
    wipe();
}

void net_window_env::load_net(bool with_wired)
{
    if (with_wired)
        qv_test::make_dirs("/sys/bus/mdio_bus/devices/4a101000.mdio:00");
    load({"pop_auto_hide", "pop_gif", "pop_kb"});
    if (with_wired)
        load_windows({"win_set_user_wifi", "win_set_user_wirednet"});
    else
        load_windows({"win_set_user_wifi"});
}

win_set_user_wifi* net_window_env::wifi() const
{
    return static_cast<win_set_user_wifi*>(m_app->get_win("win_set_user_wifi"));
}

win_set_user_wirednet* net_window_env::wired() const
{
    return static_cast<win_set_user_wirednet*>(m_app->get_win("win_set_user_wirednet"));
}

std::vector<std::string> net_window_env::calls_of(const std::string& tool)
{
    std::vector<std::string> out;
    for (const std::string& l : qv_test::standin_calls())
        if (l == tool || l.compare(0, tool.size() + 1, tool + " ") == 0)
            out.push_back(l);
    return out;
}

bool net_window_env::called(const std::string& line)
{
    for (const std::string& l : qv_test::standin_calls())
        if (l == line)
            return true;
    return false;
}

bool net_window_env::exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

std::string net_window_env::config(const char* tag)
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return "";
    // Copied out before Release, which pairs with the successful Inst above.
    const std::string v = x->get_val(tag, "val");
    user_xml::Release();
    return v;
}

void net_window_env::set_config(const char* tag, const std::string& v)
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return;
    x->set_val(tag, "val", v);
    x->save();
    user_xml::Release();
}

bool net_window_env::passes_until(const std::function<bool()>& cond, int limit)
{
    // in vain only when the passes are spent and a loaded machine had its
    // time too: the workers and the tools they start run on their own
    const auto since = std::chrono::steady_clock::now();
    for (int i = 0;; i++) {
        if (cond())
            return true;
        // Both bounds must be passed, so even a small limit costs 30 s when cond never holds.
        if (i >= limit &&
            std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(k_state_wait_ms))
            return false;
        m_app->loop_pass();
        usleep(200);  // the workers run meanwhile
    }
}

void net_window_env::on_toast_watch(lv_timer_t* t)
{
    auto* e = static_cast<net_window_env*>(t->user_data);
    xwin_inf* top = e->m_app->has_blocking_pop() ? e->m_app->m_pop_stack.back() : nullptr;
    if (!top || top->name != "pop_auto_hide") {
        // Forgotten once the toast is gone, so the same popup object opened again counts as a new
        // toast.
        e->m_toast_open = nullptr;
        return;
    }
    // The timer fires repeatedly while a toast stays up; this keeps it to one entry.
    if (top == e->m_toast_open)
        return;
    e->m_toast_open = top;
    e->m_toasts.push_back("6 " + std::to_string(text_id_of(pop_auto_hide::s_db_id)));
}

}  // namespace net_test
