// The parameter download of the start-of-work hand-over: every parameter
// block the board keeps, in the board's order, each waited for.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_board_protocol.h"

// The work light, sent with (4, 22).
extern bool g_light_state;

// Sender of the four laser colour tables that follow the laser block; null
// (nothing sent) until the laser colour file is part of the program.
extern void (*g_p_send_laser_color_param)();

// One step of the download.
enum download_kind : uint8_t {
    DL_BLOCK,          // a block as it lies in memory
    DL_BEAD,           // the bead block of the head in use
    DL_FRAME,          // the hoop record of the machine's frame type
    DL_LASER_COLORS,   // the laser colour tables
    DL_NEEDLE_COLORS,  // the design's colour sequence
    DL_LIGHT,          // the work light (4, 22)
};

struct download_step {
    download_kind kind;
    uint8_t sub;
    const void* block;
    uint16_t size;
    bool boot_hook;  // the boot hand-over calls its hook after this step
};

extern const download_step g_param_download[];
extern const int g_param_download_size;

// Sends every step in order. polled: the hand-over of the main loop, which
// sends the right bead head's block while the left one's mode byte is 2
// (the boot hand-over always sends the left one's). hook, when not null, is
// called after the steps marked for it.
void SendAllParamToBoard(bool polled, void (*hook)());
