// The start-of-work hand-over with the board. The board keeps no settings
// across a reconnection: after every connection the panel downloads every
// parameter block, reloads the working design and sends its first blocks,
// and tells the board the machine's special states. connect_dsb_init_load
// runs once at boot and blocks; connect_dsb_init runs in every main-loop pass
// and acts in the pass in which the board has just answered (link phase 2).
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

// The popups and the window switch the hand-over uses. Until the popup
// framework and the windows exist these are the recording stand-in of
// qv_pop_standin.
struct handover_ui {
    bool (*popup_current)();  // a popup or a top overlay is current
    void (*show_busy)();      // the busy animation
    void (*hide_busy)();
    bool (*ask)(int text_id);  // a question popup; true on yes
    void (*show_win)(const char* name);
    void (*update_screen)();  // renders everything pending at once
};
extern handover_ui g_handover_ui;

// What the hand-over asks of the outline, the renderer and the frame moves
// (by default the outline rebuild, the hoop canvas rebuild and the position
// of the current stitch); a null entry is skipped.
struct handover_design {
    void (*rebuild_outline)();             // the outline of the loaded design
    void (*main_image)();                  // the main preview picture
    bool (*way_back)(uint8_t record[20]);  // the frame's way back to the design start
};
extern handover_design g_handover_design;

constexpr int TEXT_FRAME_RESET_QUESTION = 60305;
constexpr uint32_t HANDOVER_NO_BOARD_PASSES = 200;

// The polled hand-over, one call per main-loop pass.
void connect_dsb_init();
// The boot hand-over.
void connect_dsb_init_load();
// The boot hand-over's pause for the board's first answer (a sleep of us
// microseconds by default); tests may replace it, null restores the sleep.
typedef void (*handover_boot_wait_fn)(unsigned us);
void handover_set_boot_wait(handover_boot_wait_fn fn);
// Forgets the passes counted without a board and the no-board load done
// (a new run).
void connect_dsb_reset();
// The run began without device identity: the board link stays idle for the
// rest of it, the polled hand-over neither starts it nor answers it (until
// connect_dsb_reset).
void connect_dsb_keep_idle();
