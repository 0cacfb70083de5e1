// The control-module register device "/dev/qv_ioremap" behind one seam. On
// the panel it is the kernel module's character device: ioctl 0x40046B01
// selects a register by its 32-bit offset, ioctl 0x40046B02 writes a 32-bit
// value to it. Off the panel the mapped path, when it exists, is a plain
// file that records every register write as a line "0x950=0x27".
//
// Threads: one user at a time (the device admits one opener).
#pragma once

#include <cstdint>
#include <string>

const unsigned long QV_IOREMAP_SELECT = 0x40046B01ul;
const unsigned long QV_IOREMAP_WRITE = 0x40046B02ul;

// Opens the device read-write; -1 (errno set) on failure.
int qv_ioremap_open(const std::string& sys_path);
// 0 on success, -1 with errno set.
int qv_ioremap_select(int fd, uint32_t offset);
int qv_ioremap_write(int fd, uint32_t value);
