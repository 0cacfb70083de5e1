// The board link's serial port and thread: "/dev/ttyO1" at 921,600 baud
// 8N1 raw, and the link tick run every 10 ms: read the line into the
// receive ring, beeper tick, parse, schedule, write the transmit buffer.
//
// Threads: uart_init() and uart_deinit() from the application's
// initialisation and deinitialisation (main thread). link_tick() is the
// link thread's body step; a test that opened the port with uart_open()
// and started no thread may call it itself, one call per tick. The
// queries may be called from any thread.
#pragma once

#include <cstdint>

// Opens the port and starts the link thread (once). When the port cannot be
// opened no thread starts and the link never comes up.
void uart_init();
// Stops the thread and closes the port.
void uart_deinit();
// Opens the port without starting the thread; true when it is open.
bool uart_open();
// The link thread's body.
void* thr_snd_cb(void* arg);

// One link tick on the open port, waiting up to wait_us for input first.
// Returns the number of bytes written to the line.
int link_tick(unsigned wait_us = 10);

// Descriptor of the open port (-1 when closed).
int uart_link_fd();
// True while the link thread runs its loop.
bool link_thread_running();
// Ticks run since the program started (wraps).
uint32_t link_tick_count();
