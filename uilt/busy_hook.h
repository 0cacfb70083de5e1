// The busy-animation hook: the busy popup stores its repaint function here
// while it shows and null when it hides. Long loops of the machine, design
// and parameter code call busy_repaint() so that the animation keeps moving;
// the hook touches no design or parameter data.
//
// Threads: set and called on the main-loop thread only.
#pragma once

extern void (*g_p_pop_gif_repaint)();

inline void busy_repaint()
{
    if (g_p_pop_gif_repaint)
        g_p_pop_gif_repaint();
}
