// The USB port off the panel. A U-disk is a plain file for the disk and one
// for its partition at the mapped "/dev/sdX" and "/dev/sdX1", and a folder
// of its contents at "$QV_ROOT/.standin/disk/sdX1", which the mount
// stand-in binds to the mount point. A mouse is a FIFO event node at the
// mapped "/dev/input/eventN" with the capability lists of a mouse (relative
// x and y, the left button). Plugging and unplugging also send the kernel's
// "add@" and "remove@" events (qv_uevent_seam.h).
//
// Threads: any.
#pragma once

#include <string>

// True when the mapped node is a block device (on the panel); off the panel
// a plain file stands for one.
bool qv_is_block_device(const std::string& sys_path);

// Host path of the contents folder of a U-disk partition ("sda1").
std::string qv_usb_standin_disk_dir(const std::string& partition);
// Plugs a U-disk "sda" (nodes sda and sda1, contents folder, two events).
bool qv_usb_standin_plug_disk(const std::string& disk = "sda");
// Removes the nodes (the contents folder stays, as on a real disk) and sends
// the two remove events.
bool qv_usb_standin_unplug_disk(const std::string& disk = "sda");
// Plugs a mouse as event node n.
bool qv_usb_standin_plug_mouse(int n = 2);
bool qv_usb_standin_unplug_mouse(int n = 2);
