// Input event nodes behind one seam. The panel's kernel delivers 16-byte
// records (32-bit seconds and microseconds, type, code, value: the panel's
// own layout, not this machine's struct input_event). On the panel the
// mapped "/dev/input/eventN" is the event device and its capabilities come
// from EVIOCGBIT. Off the panel it is a FIFO carrying the same records, and
// its capabilities are the hexadecimal bit lists at the mapped
// "/sys/class/input/eventN/device/capabilities/" ("ev", "rel", "abs",
// "key"), words of 64 bits, the most significant first, as sysfs shows them.
//
// Threads: any; one reader per descriptor at a time. A record written by one
// write() arrives whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct qv_input_record {
    uint32_t sec;
    uint32_t usec;
    uint16_t type;
    uint16_t code;
    int32_t value;
};
static_assert(sizeof(qv_input_record) == 16, "the panel's input record");

// Opens a node for reading; reads never block (and a FIFO never reports its
// end while it is open here). -1 (errno set) on failure.
int qv_evdev_open(const std::string& sys_path);
// True when a record can be read within usec microseconds.
bool qv_evdev_readable(int fd, int usec);
// Reads one record: 1, 0 when none is waiting, -1 on an error.
int qv_evdev_read(int fd, qv_input_record* rec);
// The capability bits of event type ev_type (0: the event types) into
// bits[0 .. len): bytes filled, or -1.
int qv_evdev_caps(int fd, const std::string& sys_path, int ev_type, uint8_t* bits, size_t len);

// ---- the writing side (stand-ins, the panel viewer, tests) ----------------
// Opens a FIFO node for writing without blocking, also while nobody reads.
int qv_evdev_open_writer(const std::string& sys_path);
// A record stamped with the time of day.
qv_input_record qv_evdev_record(uint16_t type, uint16_t code, int32_t value);
// Writes records with one write(), so they arrive together.
bool qv_evdev_write(int fd, const qv_input_record* recs, size_t count);
bool qv_evdev_write(int fd, uint16_t type, uint16_t code, int32_t value);

// Creates the FIFO node at sys_path ("/dev/input/eventN") with its
// capability lists: the event types and, per type, the codes.
struct qv_evdev_caps_list {
    int ev_type;
    std::vector<int> codes;
};
bool qv_evdev_standin_create(const std::string& sys_path, const std::vector<qv_evdev_caps_list>& caps);
// Removes the node and its capability lists.
void qv_evdev_standin_remove(const std::string& sys_path);
