// Rebuilding the working design when a page changed how it is placed: the
// design edit page's save (its edited settings) and the frame page's hoop
// change (the orientation the new hoop asks for). After a good build the
// outline, the sidecar and the board follow; a build that fails leaves the
// previous settings, or no design, and the error code for the main loop's
// popup.
//
// Threads: main-loop thread only (the board commands wait on it).
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"

// What a rebuild asks of the main window; each may be null.
struct design_rebuild_ui {
    void (*refresh_frame)();                  // design preview and hoop outline again
    void (*show)();                           // what was drawn put on screen now
    void (*main_reset)();                     // the main window back to its work page
    void (*update_total_time)(uint32_t sec);  // the design's time shown
    void (*beep)();                           // the confirmation beep
};

// The design edit page's save: the design rebuilt with edited and shown,
// then its sidecar written and the board told. When that build fails, the
// settings of the sidecar are rebuilt; when that fails too, the design is
// unloaded. g_sys_error keeps the first failure's code. True when the
// edited settings are in force.
bool design_edit_apply(const _EMB_BASE& edited, const design_rebuild_ui& ui);

// The frame page's rebuild for the machine's current hoop: turned half way
// for a hoop of kind code 0, else upright, fine angle 0. A failed build
// unloads the design. True when the design was rebuilt.
bool design_rebuild_for_hoop(const design_rebuild_ui& ui);

// The design unloaded after a failed build: no design, an empty hoop
// preview map, the empty record sent to the board, the outline redrawn.
void design_unload(const design_rebuild_ui& ui);
