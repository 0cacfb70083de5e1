// The program entry and its parallel start-up: the resource installer on
// the main thread alone, then three start-up threads (parameter files,
// drivers and the application object; display, clock and USB; the flash
// volumes), every window of the window list loaded while a progress bar
// runs, the two 1 ms service threads, the handshake file for the boot
// launcher, the first screen and the main loop.
//
// Off the panel (a path root is set) QV_RUN_SECONDS ends the main loop after
// that many seconds, and QV_STARTUP_SLEEP_PERCENT scales the start-up's
// fixed sleeps (the flash volumes' waits among them; 0 skips them).
//
// An exception or a failed start-up step is logged and ends the program
// with a non-zero status, so that the boot launcher restarts it.
//
// Threads: qv_startup_main on the main thread; proc1, proc2 and proc3 are
// the bodies of the three start-up threads.
#pragma once

#include <functional>
#include <string>

extern const char* const HANDSHAKE_FILE;

// The whole program; its exit status.
int qv_startup_main(int argc, char** argv);

void* proc1(void* argv);
void* proc2(void* argv);
void* proc3(void* argv);

// The number of flash partitions: the lines of "/proc/mtd" that begin with "mtd".
int get_disk_tol();
// Attaches, creates and mounts one UBI volume (MTD 12 and 13); 0.
int mount_disk(int mtd_id, int ubi_id, const std::string& ubi_name, const std::string& folder);
// Writes "ready" into the handshake file; a failure is only logged.
void create_handshake_signal();

// The program's folders as the start-up prepares them, for the application
// object run inside another program (tests, benchmarks): the global
// directories from the program's system path, the folders of the layouts
// and the texts, the parameter and user folders completed and checked.
void startup_folders_in_process(const std::string& program_sys_path);

// A fixed start-up sleep of ms milliseconds (scaled off the panel).
void startup_sleep_ms(unsigned ms);

// The body's result; an exception escaping it is logged and ends the
// program at once with a failure status.
int run_or_end(const std::function<int()>& body);
