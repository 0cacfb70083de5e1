// The Wi-Fi and wired network windows in the application shell on the
// memory display (param_env: the parameter files, the popups answered by
// the script), over the network tools' stand-ins: the root's network state
// wiped before and after each test, the waits of the connection and of
// DHCP shortened, the PC link on a free port. The toasts are noted too
// ("6 <text id>").
//
// Threads: the test's thread is the main-loop thread.
#pragma once

#include <string>
#include <vector>

#include "tests/qv_win/param_env.h"

class win_set_user_wifi;
class win_set_user_wirednet;

namespace net_test
{

// Rounds of 1 ms of the connection's wait for an address (the house bound
// of 30 s); a test of a connection that never gets one gives fewer.
constexpr int k_rounds = 30000;
constexpr int k_rounds_in_vain = 20;

class net_window_env : public param_test::param_env
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The popups, the keyboard, the Wi-Fi window and (when wired) the wired
    // network window with its Ethernet hardware.
    void load_net(bool wired = true);
    win_set_user_wifi* wifi() const;
    win_set_user_wirednet* wired() const;

    // The stand-in calls of that tool since the test began.
    static std::vector<std::string> calls_of(const std::string& tool);
    static bool called(const std::string& line);
    static bool exists(const std::string& sys_path);
    static std::string config(const char* tag);
    static void set_config(const char* tag, const std::string& v);
    // Main-loop passes (the toolkit's clock advancing) until cond; false once
    // limit passes and at least 30 s went by without it.
    bool passes_until(const std::function<bool()>& cond, int limit = 20000);
    // The toasts noted since the last clear, "6 <id>".
    std::vector<std::string> toasts() const { return m_toasts; }

private:
    static void on_toast_watch(lv_timer_t* t);
    lv_timer_t* m_toast_watch = nullptr;
    const void* m_toast_open = nullptr;
    std::vector<std::string> m_toasts;
};

}  // namespace net_test
