// The screen's brightness setting ("屏幕亮度" of the configuration file,
// 0 to 100) and the backlight level it gives, as the main window applies it
// when it is shown and the work page's settings view when it changes.
//
// Threads: main-loop thread only.
#pragma once

// The backlight level of a setting written to the mapped backlight file
// (the setting clamped to 0..100 first); false when it failed.
bool apply_brightness(long setting);
// The stored brightness setting (text that is no number reads 0); false
// when the configuration file cannot be opened.
bool stored_brightness(long* v);
