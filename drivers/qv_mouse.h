// The USB mouse: found among the event nodes "/dev/input/event0..31" by its
// capabilities (relative x and y), opened on the hot-plug thread, polled on
// the 1 ms touch thread, and turned into a cursor position for LVGL's
// mouse pointer (x 0..800, y 0..1280). Its coming and going is told to the
// application object with messages 408 and 409.
//
// Threads: qv_mouse_init()/qv_mouse_deinit() on the hot-plug thread (and
// once at start-up); qv_mouse_scanf() on the touch thread, which alone reads
// and closes the node; the cursor is published in atomics that LVGL's read
// callback reads on the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"

const uint32_t MSG_PARAM1_USB_MOUSE_TO_APP_INSERT = 408;  // second parameter: the descriptor
const uint32_t MSG_PARAM1_USB_MOUSE_TO_APP_DELETE = 409;

// Where the USB layer's application messages go until the message queue
// takes them (null: dropped with a log line). Called on the hot-plug or the
// touch thread.
typedef void (*qv_app_msg_hook_t)(uint32_t param1, int32_t param2);
void qv_usb_set_app_msg_hook(qv_app_msg_hook_t hook);
// Posts one application message through the hook.
void qv_usb_post_app_msg(uint32_t param1, int32_t param2);

// The first node with relative x and y ("/dev/input/eventN"), or "".
std::string find_mouse_event_node();
// Opens a mouse when none is open and one is found; posts 408.
bool qv_mouse_init();
// When the open mouse's node is gone (or no mouse node is left), has the
// touch thread close it (at once when that thread does not run) and post
// 409 with the old descriptor.
void qv_mouse_deinit();
bool b_have_usb_mouse();
// One poll (never waits): relative moves and the left button.
void qv_mouse_scanf();

void lv_mouse_read_cb(lv_indev_drv_t* drv, lv_indev_data_t* data);
void qv_mouse_get_act_pos(short* px, short* py);
void lv_mouse_move_to(short x, short y);
// Moves the cursor by the deltas, kept within 0..800 and 0..1280.
void lv_mouse_move_by(int dx, int dy);
void lv_mouse_press();
void lv_mouse_release();
void qv_mouse_pos_reset();
