// The sewn time the main window shows, kept from the sewn-part table of the
// time estimate: the live track adds every stitch it draws forwards and
// takes off every stitch it takes back; a hoop-canvas rebuild starts it
// again. The main window's own hooks (clearing, adjusting, adding and
// taking off stitches) are these operations.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

// Seconds sewn, as last adjusted.
extern float g_emb_work_time_sec;

// Empties the sewn-part table and the sewn time.
void emb_work_time_clear();
// The sewn time from the table, rounded to whole seconds; stored and
// returned.
float emb_work_time_adjust();
// One stitch (signed 0.1 mm components) into or out of the sewn part.
void emb_work_time_add(int16_t x, int16_t y);
void emb_work_time_sub(int16_t x, int16_t y);

// Asks the main window's work image to redraw (null until it exists).
extern void (*g_p_work_image_redraw)();

inline void work_image_redraw()
{
    if (g_p_work_image_redraw)
        g_p_work_image_redraw();
}
