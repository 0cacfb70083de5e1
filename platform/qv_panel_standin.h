// The panel's devices off the panel, laid out once under the root before
// the panel program or its viewer starts: the two-page framebuffer file at
// "/dev/fb0" with its pan record, the capacitive touch event FIFO at
// "/dev/input/event1" (an absolute-axis node), the touch controller's reply
// on "/dev/i2c-1", the hot-plug event FIFO and the backlight's brightness
// file (a plain file the program appends its levels to), the sysfs GPIO
// files of the Wi-Fi adapter's power line (GPIO 64) and the Ethernet PHY on
// the MDIO bus. What exists is kept, so the
// program and the viewer may both call it, in either order.
//
// Threads: any; before the devices are used.
#pragma once

// False on the panel (nothing to lay out) or when a device cannot be made.
bool qv_panel_standin_setup();
