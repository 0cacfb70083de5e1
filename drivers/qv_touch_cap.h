// The capacitive touch panel: the controller's probe over "/dev/i2c-1" (the
// I2C seam, platform/qv_i2c_seam.h) and its kernel driver's events on
// "/dev/input/event1" (the event node seam, platform/qv_evdev_seam.h).
//
// Threads: the probe on the first start-up thread; the event node is read by
// the sampling thread only (see qv_touch.h).
#pragma once

#include <cstdint>

// Descriptor of the event node, -1 while closed.
extern int fd_tp;

// Opens the event node unless open; true when open.
bool qv_tp_init();
void qv_tp_deinit();

// I2C helpers of the probe. Addresses in the 8-bit form (the 7-bit address
// times two). 0 on success, 1 on failure (logged with the system's error).
bool i2c0_open();
void i2c0_close();
// One write message: the register byte followed by n bytes (n + 1 <= 100).
int _i2c_write(uint8_t device_addr, uint8_t reg, const uint8_t* buff, int n);
// One read message of n bytes.
int _i2c_read_ctp(uint8_t device_addr, uint8_t* buff, int n);
