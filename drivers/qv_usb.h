// U-disk hot-plug: a thread of its own follows the kernel's hot-plug events
// (the event seam, platform/qv_uevent_seam.h), mounts the U-disk at
// "/mnt/udisk" (through the mount tool, a stand-in off the panel), keeps the
// list every U-disk feature asks first (qv_udisk_tol) and opens or closes
// the USB mouse (qv_mouse.h). Also the lookup of a flash partition's node.
//
// Threads: the hot-plug thread, started once by the second start-up thread,
// runs qv_mount_udisk, qv_mouse_init and qv_mouse_deinit (start-up calls
// them once too; mounts are serialised). The list is guarded by one lock:
// qv_udisk_tol() may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

enum e_qv_udev_type {
    e_usb_hub = 0,
    e_usb_keyboad = 1,
    e_usb_mouse = 2,
    e_usb_touchpad = 3,
    e_usb_sound = 4,
    e_usb_camera = 5,
    e_usb_wif = 6,
    e_usb_disk = 7,
};

// One detected USB device.
struct QV_UDEV_INF {
    uint8_t base[18 + 9 + 4 + 9 + 9 + 10] = {};  // descriptors, not filled here
    e_qv_udev_type type = e_usb_disk;
    char dvr_path[50] = {};  // the device node
    int bus_id = 0;          // not filled
};

// Starts the hot-plug thread unless it runs.
void qv_usb_init();
// Stops the thread and empties the list (teardown and tests).
void qv_usb_deinit();
// Mounts the last U-disk block node listed under "/dev/sd*" at "/mnt/udisk"
// (not again when it is the one mounted) and lists it; with no node left it
// syncs and unmounts (lazily) what was mounted. A failed mount lists nothing.
void qv_mount_udisk();
// The number of mounted U-disks (0 or 1).
int qv_udisk_tol();

// The node of the first flash partition whose "/proc/mtd" line (after the
// header) contains keyword: "/dev/" and the text before the line's ":",
// for example "/dev/mtd5"; "" when none.
std::string find_mtd_device(const std::string& keyword);
