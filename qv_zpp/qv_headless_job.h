// The main program's job without a screen: the panel's road from the board
// link to a sewn design. It makes the sample design when no design is
// current, performs the boot hand-over, and then runs the main-loop passes
// that concern the board (hand-over, system errors, design streaming) while
// it plays the operator: it starts the machine, starts it again after a
// thread break, an error stop or a pulled link, and reports progress until
// the board has sewn the design to its end.
//
// Threads: the main thread (the program's main loop).
#pragma once

#include <cstdint>
#include <cstdio>

struct headless_job_options {
    unsigned limit_seconds = 120;     // gives up after this long
    unsigned restart_after_ms = 300;  // the operator's pause before starting a stopped machine again
    unsigned max_restarts = 20;
    unsigned progress_ms = 250;  // between progress lines
    FILE* out = stdout;
};

// 0 when the board sewed the design to its end word, 1 otherwise.
int headless_job_run(const headless_job_options& o);

// The sample design's place and size.
extern const char* const HEADLESS_SAMPLE_FOLDER;
extern const char* const HEADLESS_SAMPLE_NAME;
constexpr int HEADLESS_SAMPLE_COLUMNS = 16;

// FNV-1a of the active design's stream bytes (words up to its memory total).
uint32_t headless_design_hash();
