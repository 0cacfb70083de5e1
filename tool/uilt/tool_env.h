// What the updater and the launcher build differently from the same
// sources (QV_TOOL_LAUNCHER, set by the build: 1 for the launcher, 0 for the
// updater), and their fixed pauses.
//
// Threads: any.
#pragma once

#ifndef QV_TOOL_LAUNCHER
#error "QV_TOOL_LAUNCHER must be set by the build"
#endif

namespace tool
{

// True in the launcher's build, false in the updater's.
constexpr bool k_launcher = QV_TOOL_LAUNCHER != 0;

// A fixed pause of the programs. Off the panel QV_TOOL_SLEEP_PERCENT (read
// once) scales it, so that tests and the simulator need not sit through
// the panel's pauses; on the panel it is the time given.
void pause_ms(unsigned ms);

// A flash of a given size for the tests: off the panel, with
// QV_TOOL_FLASH_KB=n, *kb is set to n and the result is true; the updater's
// free-space checks then take n less what the files there hold as the
// free space, instead of the file system's figure.
bool flash_kb_override(unsigned long long* kb);

// A power cut for the tests, counted in log lines: off the panel, with
// QV_TOOL_CUT_AFTER_LINE=N (and QV_TOOL_CUT_DELAY_US=d), the program and
// everything it started are killed d microseconds after its N-th log line.
// The log calls it after each line it writes.
void line_logged();

}  // namespace tool
