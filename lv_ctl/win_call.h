// win_call: what the widget layer calls on a window object, and the route
// of input events from the toolkit to window code.
//
// The route:
// 1. The toolkit calls the button callback (xbtn::lv_event_cb) for every
//    event of a button, image button or switch.
// 2. The callback calls OnLvEvent of the window whose layout built the
//    widget (for a shared include block: the window that built the block).
// 3. OnLvEvent takes the codes 1 to 8 (pressed .. released) and drops the
//    rest: it reads the input point, sounds the key click on release, lets
//    the widget take its new look (lv_event_call) and only then posts the
//    event as a message.
// 4. The message comes back on the same thread to OnLvMsg, which calls
//    OnPressed, OnPressing, or OnClicked followed by dropping the pending
//    touches, so that one touch gives one click.
// A window therefore sees the widget already in its new look. A press, a
// release and what the window does on a press or a click are drawn at the
// toolkit's next timer run, not at the display's next refresh slot.
//
// The window base class derives from this and fills the three seams:
// posting into the message queue, the key click and dropping touches.
//
// Threads: main-loop thread only (OnLvEvent inside the toolkit's timer
// handler, the others from the message dispatcher and the paint step).
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"

class xobj;
class xinclude;

// The input point of an event: x in bits 0-15, y in bits 16-31.
inline uint32_t xy_pack(lv_coord_t x, lv_coord_t y)
{
    return (uint32_t)(uint16_t)x | ((uint32_t)(uint16_t)y << 16);
}

class win_call
{
public:
    virtual ~win_call() = default;

    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnPaint() {}
    // Once for each shared include block the window shows, before OnPaint.
    virtual void OnPaintInclude(xinclude*) {}
    virtual void OnPressed(xobj*, uint32_t) {}
    virtual void OnPressing(xobj*, uint32_t) {}
    virtual void OnClicked(xobj*, uint32_t) {}

    // Step 3 of the route; true for every code.
    virtual bool OnLvEvent(xobj* p_xobj, lv_event_t* e);
    // Step 4: the queued event (code, packed point, widget).
    virtual void OnLvMsg(uint32_t code, uint32_t xy, void* p_void);

protected:
    // Queues the event for OnLvMsg of this window.
    virtual void post_from_lv(uint32_t code, uint32_t xy, xobj* widget) = 0;
    virtual void key_click() {}
    // Drops the touch events not yet read.
    virtual void tp_clear() {}
};
