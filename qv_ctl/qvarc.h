// qvarc: an arc gauge: a background ring and an indicator arc with their
// own colours, and a value range of its own mapped onto the toolkit arc's
// full 16-bit range (the minimum to -32768, the maximum to 32767). Nothing
// animates it: its value changes only through set_value.
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xline.h"

class qvarc : public xarc
{
public:
    explicit qvarc(xobj* parent);
    ~qvarc() override;
    static qvarc* CreateSlef(xobj* parent);

    // "arc_width" (1), "arc_bg_color" (dbdbdb), "arc_color" (F0F0F0),
    // "range_min" (0), "range_max" (100), "range_value" (50), "rotation"
    // (0). Always true.
    bool load(xml_node node, void* pdlg) override;

    // Ignored unless max is above min.
    void set_range(int32_t min, int32_t max);
    // Ignored outside the range (and before a range is set).
    void set_value(int32_t value);

private:
    lv_style_t style_bg;
    lv_style_t style_fg;
    int32_t m_min = 0;
    int32_t m_max = 0;
    uint32_t m_fm = 0;
};
