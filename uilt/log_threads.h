// The logger's own threads (flush, kernel-log mirror) pause through here so
// that a normal exit can end them before the logger's storage goes away.
#pragma once

// Sleeps up to ms milliseconds; returns early when the threads must stop.
void log_threads_pause(int ms);
bool log_threads_stopping();
void log_threads_stop();
