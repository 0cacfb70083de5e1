// What the popups and overlays read of the windows above them. The window
// that owns a piece of state points its entry at it from its own source
// file, during static initialisation beside its class registration, so that
// no popup or overlay includes a window. An entry stays null while its
// window is not in the program; the reader then takes the default (no
// update running, the lettering window not shown, no folder being named, no
// work image).
//
// Threads: set during static initialisation; read on the main-loop thread.
#pragma once

class ximg;

struct win_state_hooks {
    const bool* update_start;  // win_set_user_system::update_start: a program update runs
    const bool* zmk_status;    // win_pattern_zmk::g_zmk_status: the lettering window shows
    bool* add_floder;          // win_pattern_udisk::b_add_floder: a keyboard names a new folder
    bool (*lettering_view)();  // win_pattern_udisk::win_pattern_view is the lettering view
    ximg* const* img_work;     // win_main_base::mp_img_work: the main window's work image
};
extern win_state_hooks g_win_state;

// Sets entries during static initialisation:
//   static win_state_bind s_bind([] { g_win_state.zmk_status = &win_pattern_zmk::g_zmk_status; });
struct win_state_bind {
    explicit win_state_bind(void (*bind)()) { bind(); }
};

// A flag entry: false while null.
inline bool win_state_flag(const bool* flag)
{
    return flag && *flag;
}
