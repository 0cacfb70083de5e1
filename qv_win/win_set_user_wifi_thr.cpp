// The Wi-Fi window's worker threads: the power change, the scan, the
// automatic connection and the disconnection, and how the main loop stops
// and releases them. Each body finds its own thread object through the
// window's static pointer (stored by the main loop right after the thread
// started), reads its state between steps (state_exit: the window asks it
// to stop) and marks itself state_exit_ok whenever it ends. A new CThread
// starts in state_do, so a stop request that comes before the body runs is
// not lost. The power change is short and runs to its end.
//
// Threads: the bodies on their own threads; the rest on the main-loop thread.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "network/qv_pc_link.h"
#include "platform/qv_root.h"
#include "qv_win/win_set_user_wifi.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/CThread.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/shell.h"
#include "uilt/wifi_dat.h"

namespace
{

_ssid_n ssid_real[WIFI_TABLE];  // the scan thread's raw table

const unsigned k_scan_settle_ms = 50;
const unsigned k_scan_after_ms = 100;

// The body's own thread object, once the main loop has stored it.
CThread* own_thread(const std::atomic<CThread*>& slot)
{
    CThread* t;
    while (!(t = slot.load()))
        usleep(1000);
    return t;
}

bool asked_to_stop(const CThread* t)
{
    return t->get_state() == state_exit;
}

void finish(CThread* t)
{
    t->set_state(state_exit_ok);
}

// Emptied by a whole replacement; the key file stays readable by its owner only.
void clear_file(const char* path)
{
    const bool key = strcmp(path, WIFI_KEY_FILE) == 0;
    const bool ok = key ? durable_replace_mode(path, "", WIFI_KEY_MODE) : durable_replace(path, "");
    if (ok)
        log::d("Cleared file: %s", path);
    else
        log::d("Failed to clear file: %s", path);
}

}  // namespace

void* win_set_user_wifi::thr_scanf_cb(void* pthis)
{
    auto* w = static_cast<win_set_user_wifi*>(pthis);
    CThread* self = own_thread(thr_scanf);
    memset(ssid_real, 0, sizeof(ssid_real));
    shell::cmd("/sbin/ifconfig wlan0 up");
    if (asked_to_stop(self))
        return finish(self), nullptr;
    usleep(k_scan_settle_ms * 1000);
    if (asked_to_stop(self))
        return finish(self), nullptr;
    const int count = w->m_wifi_inst.do_scanf("wlan0", "scan", s_scan_wait_ms, ssid_real, WIFI_TABLE);
    if (count <= 0 || asked_to_stop(self))
        return finish(self), nullptr;
    int sorted;
    {
        std::lock_guard<std::mutex> g(s_lock_ssid);
        sorted = static_cast<unsigned char>(
            sort_and_filter(ssid_real, static_cast<char>(count), ssid_sort, static_cast<char>(WIFI_TABLE)));
    }
    if (asked_to_stop(self))
        return finish(self), nullptr;
    if (sorted > 0)
        w->PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK, static_cast<uint32_t>(sorted), nullptr);
    usleep(k_scan_after_ms * 1000);
    finish(self);
    return nullptr;
}

void* win_set_user_wifi::thr_connect_cb(void* pthis)
{
    auto* w = static_cast<win_set_user_wifi*>(pthis);
    CThread* self = own_thread(thr_connect);
    log::d("win_set_user_wifi::thr_connect_cb start ...");
    const std::string name = get_wifi_name();
    const std::string key = get_wifi_key();
    if (asked_to_stop(self) || name.empty())
        return finish(self), nullptr;
    const bool made = w->m_wifi_inst.connet(name.c_str(), key.empty() ? nullptr : key.c_str(), is_auto);
    if (xml_wifi_state_on()) {
        if (made) {
            const uint8_t level = w->m_wifi_inst.get_current_level();
            w->PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_CONNET_OK, 0, nullptr);
            w->PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_OK, 0, nullptr);
            w->PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH, level, nullptr);
        } else {
            w->PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_CONNECT_FAIL, 0, nullptr);
        }
    }
    log::d("win_set_user_wifi::thr_connect_cb exit ");
    finish(self);
    return nullptr;
}

void* win_set_user_wifi::thr_disconnect_cb(void* pthis)
{
    if (!pthis) {
        log::d("win_set_user_wifi::thr_disconnect_cb: pthis is NULL!");
        return nullptr;
    }
    auto* w = static_cast<win_set_user_wifi*>(pthis);
    CThread* self = own_thread(thr_disconnect);
    log::d("win_set_user_wifi::thr_disconnect_cb start ...");
    const std::string name = get_wifi_name();
    if (!name.empty()) {
        // the credentials are gone before the disconnection is tried
        clear_file(WIFI_KEY_FILE);
        clear_file(WIFI_NAME_FILE);
        log::d("Cleared WiFi configuration for SSID: %s", name.c_str());
    }
    const bool ok = w->m_wifi_inst.disconnect();
    log::d("CWifi::disconnect() returned: %s", ok ? "true" : "false");
    self->set_state(ok ? state_exit_ok : state_exit);
    log::d("win_set_user_wifi: Disconnect thread finished. Result: %d, State set to exit.", ok ? 1 : 0);
    w->PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_DISCONNECT_FINISHED, ok ? 1 : 0, nullptr);
    w->PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_DISCONNECT_FINISHED, ok ? 1 : 0, nullptr);
    w->PostMsgToApp(MSG_PARAM1_WIFI_TO_APP_WIFI_STRENGTH, 0, nullptr);
    log::d("win_set_user_wifi::thr_disconnect_cb exit");
    finish(self);
    return nullptr;
}

void* win_set_user_wifi::thr_power_cb(void* pthis)
{
    auto* w = static_cast<win_set_user_wifi*>(pthis);
    CThread* self = own_thread(thr_power);
    const bool on = s_power_want;
    if (on)
        w->m_wifi_inst.power_on();
    else
        w->m_wifi_inst.power_off();
    w->PostMsgToSelf(MSG_PARAM1_WIFI_TO_WIFI_UI_POWER_DONE, on ? 1 : 0, nullptr);
    finish(self);
    return nullptr;
}

// ---- releasing the workers (main-loop thread) -------------------------------------------

void win_set_user_wifi::join_delete(std::atomic<CThread*>& thr)
{
    CThread* t = thr.load();
    if (!t)
        return;
    t->exit();
    delete t;
    thr = nullptr;
}

bool win_set_user_wifi::release_or_stop(std::atomic<CThread*>& thr)
{
    CThread* t = thr.load();
    if (!t)
        return false;
    if (t->get_state() == state_exit_ok) {
        join_delete(thr);
        return true;
    }
    t->set_state(state_exit);
    return false;
}

void win_set_user_wifi::clear_wifi_thr()
{
    for (std::atomic<CThread*>* t : {&thr_scanf, &thr_connect}) {
        CThread* c = t->load();
        if (c && c->get_state() != state_exit_ok)
            c->set_state(state_exit);
    }
    if (thr_data)
        thr_data->stop();  // told to exit and joined: the PC link server is down until the next 610
    join_delete(thr_scanf);
    join_delete(thr_connect);
}

void win_set_user_wifi::clear_wifi_msg()
{
    for (uint32_t m = MSG_PARAM1_TO_WIFI_SWITCH_OFF; m <= MSG_PARAM1_TO_WIFI_AUTO_CONNECT_RETRY; m++) {
        if (app->PeekMsg(to_win, m) >= 0)
            app->DelMsg(to_win, m);
    }
}
