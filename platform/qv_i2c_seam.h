// The I2C bus of the touch controller behind one seam. On the panel the
// mapped "/dev/i2c-1" is the bus device and a transfer is one combined
// I2C_RDWR call. Off the panel it is a plain file holding what the one
// device on that bus answers: a read message of n bytes gets the file's
// first n bytes, a write message is taken when the file holds a reply; an
// empty file, or a reply shorter than asked, is a device that does not
// answer (EREMOTEIO). No file: no bus.
//
// Threads: any; one user per descriptor at a time.
#pragma once

#include <linux/i2c.h>

#include <cstdint>
#include <string>
#include <vector>

// Opens the bus read-write; -1 (errno set) on failure.
int qv_i2c_open(const std::string& sys_path);
// Performs the messages as one transfer: 0, or -1 with errno set.
int qv_i2c_transfer(int fd, i2c_msg* msgs, int count);

// ---- stand-in (off the panel) ---------------------------------------------
// Writes the reply of the device on the bus at the mapped sys_path.
bool qv_i2c_standin_set_reply(const std::string& sys_path, const std::vector<uint8_t>& reply);
