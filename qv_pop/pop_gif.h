// pop_gif: the busy animation (not blocking), shown over the screen while
// long work holds the main loop. While it shows, the repaint hook
// g_p_pop_gif_repaint (uilt/busy_hook.h) is pop_gif_repaint, which the long
// work calls in its loops so that the animation keeps turning.
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class xgif;

class pop_gif : public pop
{
public:
    static pop_gif* CreateSlef(void* parent);

    // Finds "gif_load2", hidden and paused.
    void OnInit() override;
    // The hook set; the animation shown from its first frame.
    void OnShow() override;
    // The animation paused and hidden; the hook cleared.
    void OnHide() override;
    void OnPaint() override;

    xgif* gif_load2 = nullptr;
};

// Redraws at most once per POP_GIF_REPAINT_MS, each redraw moving the
// toolkit's clock (and so the animation) on by POP_GIF_STEP_MS.
void pop_gif_repaint();
constexpr unsigned POP_GIF_REPAINT_MS = 60;
constexpr unsigned POP_GIF_STEP_MS = 300;
