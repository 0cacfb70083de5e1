/*
 * Plays a device being plugged or unplugged by changing its files first and sending the events
 * afterwards, so that a listener acting on an event finds the nodes already in their new state. A
 * disk is announced before its partition and removed after it. The events are only tried: with no
 * listener the plug or unplug still succeeds.
 */
#include "platform/qv_usb_standin.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qv_evdev_seam.h"
#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "platform/qv_uevent_seam.h"

namespace
{

bool make_node_file(const std::string& sys_path)
{
    const std::string path = qv_path(sys_path);
    if (!qv_make_dirs(qv_dir_of(path)))
        return false;
    // No O_TRUNC: plugging again keeps what an existing node file holds.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0660);
    return fd >= 0 && close(fd) == 0;
}

std::string mouse_node(int n)
{
    return "/dev/input/event" + std::to_string(n);
}

}  // namespace

bool qv_is_block_device(const std::string& sys_path)
{
    struct stat st;
    if (stat(qv_path(sys_path).c_str(), &st) != 0)
        return false;
    // The plain-file case is limited to runs off the panel, so a regular file left under /dev
    // there is not taken for a disk.
    return S_ISBLK(st.st_mode) || (!qv_on_panel() && S_ISREG(st.st_mode));
}

std::string qv_usb_standin_disk_dir(const std::string& partition)
{
    return qv_root() + "/.standin/disk/" + partition;
}

bool qv_usb_standin_plug_disk(const std::string& disk)
{
    if (qv_on_panel())
        return false;
    // Just one partition, numbered 1: "sda" gives "sda1" and the event path "/block/sda/sda1".
    const std::string part = disk + "1";
    // Stops at the first failure, before an event is sent; nodes made by then stay.
    if (!make_node_file("/dev/" + disk) || !make_node_file("/dev/" + part) ||
        !qv_make_dirs(qv_usb_standin_disk_dir(part)))
        return false;
    qv_uevent_standin_send("add@/block/" + disk);
    qv_uevent_standin_send("add@/block/" + disk + "/" + part);
    return true;
}

bool qv_usb_standin_unplug_disk(const std::string& disk)
{
    if (qv_on_panel())
        return false;
    const std::string part = disk + "1";
    // The results are not looked at, so unplugging a disk that is not there still sends its events
    // and returns true.
    unlink(qv_path("/dev/" + part).c_str());
    unlink(qv_path("/dev/" + disk).c_str());
    qv_uevent_standin_send("remove@/block/" + disk + "/" + part);
    qv_uevent_standin_send("remove@/block/" + disk);
    return true;
}

bool qv_usb_standin_plug_mouse(int n)
{
    // The seam takes one list of codes for each event type.
    const std::vector<qv_evdev_caps_list> caps = {
        {EV_KEY, {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}},
        {EV_REL, {REL_X, REL_Y, REL_WHEEL}},
    };
    // No add event goes out for a node that could not be made.
    if (!qv_evdev_standin_create(mouse_node(n), caps))
        return false;
    qv_uevent_standin_send("add@/class/input/input" + std::to_string(n) + "/event" + std::to_string(n));
    return true;
}

bool qv_usb_standin_unplug_mouse(int n)
{
    if (qv_on_panel())
        return false;
    qv_evdev_standin_remove(mouse_node(n));
    qv_uevent_standin_send("remove@/class/input/input" + std::to_string(n) + "/event" + std::to_string(n));
    return true;
}
