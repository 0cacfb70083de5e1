// xswitch: an on/off toolkit switch whose position is the widget state
// (QV_STATE_PRESSED on, QV_STATE_DEFAULT off). It keeps the toolkit's own
// switch look, reports its input to its window like a button, and records
// the position the toolkit shows after each event.
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xobj.h"

class xswitch : public xobj
{
public:
    explicit xswitch(xobj* parent);
    ~xswitch() override;
    static xswitch* CreateSlef(xobj* parent);

    // "name", "rect" and "show" only; starts off. Always true.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    // Records on for the toolkit state checked and focused, off for focused
    // alone; other combinations (a finger still down) keep the record.
    void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj) override;
    // Up turns it off, down on; other values are only recorded.
    void set_state(_QV_STATE s) override;
};

// xslider: a toolkit slider with a range, an initial value and two colours.
// It sends no events to its window: windows set and read its value.
class xslider : public xobj
{
public:
    explicit xslider(xobj* parent);
    ~xslider() override;
    static xslider* CreateSlef(xobj* parent);

    // The common initialisation, "min" (0), "max" (100), "val" (50),
    // "color_indic" (85D20F, the indicator) and "color_bg" (989898, the
    // main part). Always true.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    void set_range(int32_t min, int32_t max);
    void set_value(int32_t value, lv_anim_enable_t anim);
    int32_t get_value() const;

private:
    lv_style_t m_style_indic;
    lv_style_t m_style_knob;
};
