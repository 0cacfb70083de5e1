// Start and end of the toolkit.
//
// Threads: lv_init() and lv_deinit() on the toolkit's thread, before and
// after everything else.
#pragma once

void lv_init(void);
bool lv_is_initialized(void);
// Deletes every display, input device, timer, animation, cached picture and
// built-in font; the toolkit can then be started again.
void lv_deinit(void);
