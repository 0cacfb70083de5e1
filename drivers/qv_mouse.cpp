/*
 * Finds a USB mouse, follows its events and keeps a cursor position and button state for LVGL.
 * qv_mouse_init() opens the node and publishes its descriptor in fd_mouse, where -1 means no
 * mouse. qv_mouse_scanf() then turns events into cursor moves and presses held in atomics, which
 * lv_mouse_read_cb() copies out. On removal, qv_mouse_deinit() only raises s_close_request while
 * the touch thread runs, and the next scan does the closing, so the descriptor is not closed under
 * a read in progress.
 */
#include "drivers/qv_mouse.h"

#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch_priv.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

const int k_nodes = 32;
const int k_btn_left = 272;

std::atomic<qv_app_msg_hook_t> s_msg_hook{nullptr};
std::atomic<int> fd_mouse{-1};
std::atomic<bool> s_close_request{false};
std::mutex s_path_lock;
std::string s_mouse_path;  // the open mouse's node
std::atomic<int16_t> x_act{0}, y_act{0};
std::atomic<bool> mouse_pressed{false};

bool has_bit(const uint8_t* bits, int n)
{
    // Bit n sits in byte n / 8, lowest bit first: n = 10 is bit 2 of byte 1.
    return (bits[n / 8] >> (n % 8)) & 1;
}

bool is_mouse(int fd, const std::string& path)
{
    uint8_t ev[(EV_MAX + 7) / 8] = {0};
    uint8_t rel[(REL_MAX + 7) / 8] = {0};
    // Type 0 asks which event types the device has, and only when relative events are among them
    // are the EV_REL codes asked for. Both axes are required, so a device with just a wheel does
    // not pass.
    return qv_evdev_caps(fd, path, 0, ev, sizeof(ev)) > 0 && has_bit(ev, EV_REL) &&
           qv_evdev_caps(fd, path, EV_REL, rel, sizeof(rel)) > 0 && has_bit(rel, REL_X) &&
           has_bit(rel, REL_Y);
}

bool node_exists(const std::string& sys_path)
{
    struct stat st;
    return !sys_path.empty() && stat(qv_path(sys_path).c_str(), &st) == 0;
}

// Closes the open mouse and tells the application (on the touch thread, or
// wherever no touch thread polls).
void close_mouse()
{
    // The exchange lets only one caller obtain the descriptor, so it is closed and reported once.
    // The message goes out before close(), while the number cannot yet belong to another file.
    int fd = fd_mouse.exchange(-1);
    if (fd < 0)
        return;
    qv_usb_post_app_msg(MSG_PARAM1_USB_MOUSE_TO_APP_DELETE, fd);
    close(fd);
    log::d("[MOUSE] closed");
}

int16_t clamp16(long long v, int lo, int hi)
{
    return static_cast<int16_t>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

void qv_usb_set_app_msg_hook(qv_app_msg_hook_t hook)
{
    s_msg_hook.store(hook);
}

void qv_usb_post_app_msg(uint32_t param1, int32_t param2)
{
    // The hook is loaded once into a local, so the pointer tested is the pointer called even if
    // another thread changes it in between.
    if (qv_app_msg_hook_t hook = s_msg_hook.load())
        hook(param1, param2);
    else
        log::d("[USB] application message %u (%d) dropped: no receiver", param1, param2);
}

std::string find_mouse_event_node()
{
    for (int n = 0; n < k_nodes; n++) {
        const std::string path = "/dev/input/event" + std::to_string(n);
        int fd = qv_evdev_open(path);
        if (fd < 0)
            continue;
        bool mouse = is_mouse(fd, path);
        // Each probe is closed again, the matching one too; qv_mouse_init() opens the chosen node
        // afresh.
        close(fd);
        if (mouse)
            return path;
    }
    return "";
}

bool qv_mouse_init()
{
    if (fd_mouse.load() >= 0)
        return false;
    const std::string path = find_mouse_event_node();
    if (path.empty())
        return false;
    int fd = qv_evdev_open(path);
    if (fd < 0) {
        log::d("[MOUSE] %s cannot be opened", path.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(s_path_lock);
        s_mouse_path = path;
    }
    // Withdraws a close request left from an earlier mouse before the new descriptor is visible;
    // otherwise the next scan could close the mouse just opened.
    s_close_request.store(false);
    fd_mouse.store(fd);
    log::d("[MOUSE] %s opened", path.c_str());
    qv_usb_post_app_msg(MSG_PARAM1_USB_MOUSE_TO_APP_INSERT, fd);
    return true;
}

void qv_mouse_deinit()
{
    if (fd_mouse.load() < 0)
        return;
    std::string open_path;
    {
        std::lock_guard<std::mutex> lk(s_path_lock);
        open_path = s_mouse_path;
    }
    // The mouse stays open only if its own node still exists and some mouse node is found. A
    // second mouse does not keep the first one's descriptor alive once that node is gone.
    if (node_exists(open_path) && !find_mouse_event_node().empty())
        return;
    if (tp_scan_thread_running())
        s_close_request.store(true);
    else
        close_mouse();
}

bool b_have_usb_mouse()
{
    return fd_mouse.load() >= 0;
}

void qv_mouse_scanf()
{
    if (s_close_request.exchange(false)) {
        close_mouse();
        return;
    }
    const int fd = fd_mouse.load();
    qv_input_record ev;
    // Takes at most one event per call, so a diagonal move arrives as separate x and y steps over
    // several polls.
    if (fd < 0 || !qv_evdev_readable(fd, 1) || qv_evdev_read(fd, &ev) != 1)
        return;
    if (ev.type == EV_REL && ev.code == REL_X)
        lv_mouse_move_by(ev.value, 0);
    else if (ev.type == EV_REL && ev.code == REL_Y)
        lv_mouse_move_by(0, ev.value);
    else if (ev.type == EV_KEY && ev.code == k_btn_left)
        mouse_pressed.store((ev.value & 1) != 0);
}

void lv_mouse_read_cb(lv_indev_drv_t*, lv_indev_data_t* data)
{
    data->point.x = x_act.load();
    data->point.y = y_act.load();
    data->state = mouse_pressed.load() ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
}

void qv_mouse_get_act_pos(short* px, short* py)
{
    if (px)
        *px = x_act.load();
    if (py)
        *py = y_act.load();
}

void lv_mouse_move_to(short x, short y)
{
    x_act.store(x);
    y_act.store(y);
}

void lv_mouse_move_by(int dx, int dy)
{
    // The sum is made in long long so that a huge delta cannot overflow before it is clamped. From
    // x = 790, a move of 50 gives 840 and is stored as 800.
    x_act.store(clamp16(static_cast<long long>(x_act.load()) + dx, 0, QV_SCREEN_W));
    y_act.store(clamp16(static_cast<long long>(y_act.load()) + dy, 0, QV_SCREEN_H));
}

void lv_mouse_press()
{
    mouse_pressed.store(true);
}

void lv_mouse_release()
{
    mouse_pressed.store(false);
}

void qv_mouse_pos_reset() {}
