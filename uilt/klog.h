// Kernel-log mirror: kernel messages go into the program's log as
// "[KERN] <message>" at the severity of their priority.
//
// Threads: klog_reader_start is called once from log::init; the mirror thread
// is the only caller of the reader.
#pragma once

#include <atomic>

#include "uilt/log.h"

// Reads at most n bytes of kernel messages into buf, consuming them;
// returns the count, or 0 or less when nothing was read.
typedef int (*klog_read_fn)(char* buf, int n);

// The reader is injectable: the kernel's consuming read is used only when the
// mirror was started on the panel; elsewhere a reader that finds nothing,
// unless a test sets one. The mirror thread asks for the reader before every
// read.
void klog_set_reader(klog_read_fn reader);
klog_read_fn klog_get_reader();

void klog_reader_start(int);
void klog_output_line(const char* line);
// Splits a buffer at newlines and passes every line to klog_output_line.
void klog_output_buffer(const char* buf, int n);
// Kernel priority to log severity: 0,1 fatal; 2,3 error; 4 warning; 5,6 info; 7 debug.
log::level klog_map_level(int prio);

extern std::atomic<int> g_klog_running;
extern const char* g_klog_filter_keywords[];
