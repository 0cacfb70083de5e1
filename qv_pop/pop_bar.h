// pop_bar: the progress popup shown while start-up loads the windows (not
// blocking). Its filled part "bar_fg" grows over the track "bar_bg".
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

#include "lv_ctl/xrect.h"
#include "qv_win/win.h"

class pop_bar : public win
{
public:
    static pop_bar* CreateSlef(void* parent);

    // Finds "bar_bg", "bar_fg" and "txt_tip" and keeps the track's rectangle.
    void OnInit() override;
    // The toolkit's clock moved and its timers run, so the bar moves on the
    // screen while its caller holds the main loop.
    void OnPaint() override;
    // The position that means full (0: positions are ignored).
    void set_range(uint32_t range) { m_range = range; }
    // The filled part: pos / range of the track, painted at once.
    void set_pos(uint32_t pos);

    xobj* bar_bg = nullptr;
    xobj* bar_fg = nullptr;
    xobj* txt_tip = nullptr;
    Rect rect_bg;
    uint32_t m_range = 0;
};
