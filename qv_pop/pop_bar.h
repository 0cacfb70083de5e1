// pop_bar: the progress bar (not blocking), shown while start-up loads the
// windows and while long work runs. Its filled part "bar_fg" grows over the
// track "bar_bg"; the caption says whether a program update runs.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

#include "lv_ctl/xrect.h"
#include "qv_pop/pop.h"

class xtxt;

class pop_bar : public pop
{
public:
    static pop_bar* CreateSlef(void* parent);

    // Finds "bar_bg", "bar_fg" and "txt_tip" and keeps the track's rectangle.
    void OnInit() override;
    // The caption: 60039 while a program update runs, else 60041.
    void OnShow() override;
    // The toolkit's clock moved and its timers run, so the bar moves on the
    // screen while its caller holds the main loop.
    void OnPaint() override;
    // The position that means full (0: positions are ignored).
    void set_range(uint32_t range) { m_range = range; }
    // The filled part: pos / range of the track, painted at once.
    void set_pos(uint32_t pos);

    xobj* bar_bg = nullptr;
    xobj* bar_fg = nullptr;
    xtxt* txt_tip = nullptr;
    Rect rect_bg;
    uint32_t m_range = 0;
    uint32_t m_tk = 0;  // not used
};

constexpr int TEXT_UPDATING = 60039;
constexpr int TEXT_LOADING = 60041;
