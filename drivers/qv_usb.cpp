/*
 * Waits for kernel hot-plug events on a thread and brings the mount and the U-disk list in line
 * with what "/dev" holds. An event only triggers qv_mount_udisk(), which rescans, compares the
 * node found with s_mounted and mounts, unmounts or does nothing. s_mount_lock covers that whole
 * change, and s_list_lock is taken inside it just for the list update, so qv_udisk_tol() does not
 * wait for the mount tool. find_mtd_device() shares none of this state.
 */
#include "drivers/qv_usb.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/qv_mouse.h"
#include "platform/qv_root.h"
#include "platform/qv_uevent_seam.h"
#include "platform/qv_usb_standin.h"
#include "uilt/CThread.h"
#include "uilt/log.h"
#include "uilt/shell.h"

namespace
{

const char* const k_mount_point = "/mnt/udisk";
const size_t k_event_max = 2048;
const int k_wait_ms = 100;
const unsigned k_pass_us = 1000;

std::mutex s_list_lock;
std::vector<std::unique_ptr<QV_UDEV_INF>> m_v;  // at most one U-disk
std::mutex s_mount_lock;
std::string s_mounted;  // the node mounted now (mount lock)
CThread* thr_udev = nullptr;
std::atomic<bool> thr_udev_exit{false};

void set_list(const std::string& node)
{
    std::lock_guard<std::mutex> lk(s_list_lock);
    m_v.clear();
    if (node.empty())
        return;
    auto rec = std::make_unique<QV_UDEV_INF>();
    rec->type = e_usb_disk;
    // The record starts zeroed and the copy stops one byte short, so dvr_path stays terminated
    // even when a long node is cut.
    strncpy(rec->dvr_path, node.c_str(), sizeof(rec->dvr_path) - 1);
    m_v.push_back(std::move(rec));
}

// The last "/dev/sd*" node in name order that is a block device, or "".
std::string last_disk_node()
{
    std::vector<std::string> names;
    if (DIR* d = opendir(qv_path("/dev").c_str())) {
        while (dirent* e = readdir(d))
            if (strncmp(e->d_name, "sd", 2) == 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    // Backwards, so a partition wins over its whole disk: of "sda" and "sda1" the node is
    // "/dev/sda1". The order is by text, so "sda2" also wins over "sda10".
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (qv_is_block_device("/dev/" + *it))
            return "/dev/" + *it;
    return "";
}

// The caller holds s_mount_lock and has checked that s_mounted is not empty.
void unmount()
{
    sync();  // what was written reaches the disk before it goes
    if (shell::run({"umount", "-l", qv_path(k_mount_point)}) != 0)
        log::d("udisk: unmounting %s failed", s_mounted.c_str());
    log::d("udisk: %s unmounted", s_mounted.c_str());
    s_mounted.clear();
}

// Needs s_mount_lock held and nothing mounted by this code; a failure leaves s_mounted empty, so
// the next event tries again.
bool mount(const std::string& node)
{
    log::d("udisk: %s", node.c_str());
    mkdir(qv_path(k_mount_point).c_str(), 0777);
    if (shell::run({"mount", qv_path(node), qv_path(k_mount_point)}) != 0) {
        log::d("udisk: mounting %s failed", node.c_str());
        return false;
    }
    s_mounted = node;
    return true;
}

void handle_event(const char* text)
{
    if (strstr(text, "add@")) {
        qv_mount_udisk();
        qv_mouse_init();
    }
    if (strstr(text, "remove@")) {
        qv_mount_udisk();
        qv_mouse_deinit();
    }
}

void* thr_udev_cb(void*)
{
    int fd = qv_uevent_open();
    if (fd < 0)
        log::d("udisk: no hot-plug events: %s", strerror(errno));
    char text[k_event_max + 1];
    while (!thr_udev_exit.load()) {
        usleep(k_pass_us);
        // Without an event source the pass just sleeps and counts as no event, so the thread idles
        // until told to exit.
        int n = fd >= 0 ? qv_uevent_recv(fd, text, sizeof(text), k_wait_ms) : (usleep(k_wait_ms * 1000), 0);
        if (n > 0)
            handle_event(text);
    }
    qv_uevent_close(fd);
    return nullptr;
}

}  // namespace

void qv_usb_init()
{
    if (thr_udev)
        return;
    // Cleared before the thread exists; left set by an earlier qv_usb_deinit(), it would end the
    // new loop at once.
    thr_udev_exit = false;
    thr_udev = new CThread(thr_udev_cb, nullptr);
}

void qv_usb_deinit()
{
    set_list("");
    if (!thr_udev)
        return;
    thr_udev_exit = true;
    thr_udev->exit();
    delete thr_udev;
    thr_udev = nullptr;
}

void qv_mount_udisk()
{
    std::lock_guard<std::mutex> lk(s_mount_lock);
    const std::string node = last_disk_node();
    if (node.empty()) {
        if (!s_mounted.empty())
            unmount();
        set_list("");
        return;
    }
    if (node == s_mounted)
        return;
    // Both nodes use the same mount point, so the old one goes first.
    if (!s_mounted.empty())
        unmount();
    set_list(mount(node) ? node : "");
}

int qv_udisk_tol()
{
    std::lock_guard<std::mutex> lk(s_list_lock);
    return static_cast<int>(m_v.size());
}

std::string find_mtd_device(const std::string& keyword)
{
    std::ifstream in(qv_path("/proc/mtd"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        // The keyword may stand anywhere in the line; from "mtd5: ..." the colon at index 4 gives
        // "/dev/mtd5".
        if (line.find(keyword) != std::string::npos && colon != std::string::npos)
            return "/dev/" + line.substr(0, colon);
    }
    return "";
}
