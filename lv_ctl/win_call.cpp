// The event route on the window side.
//
// Threads: main-loop thread only.
#include "lv_ctl/win_call.h"

#include "lv_ctl/xobj.h"

namespace
{

// A touch's new look, and what the window made of the touch, go to the
// screen in the pass they happen in instead of at the display's next
// refresh slot (up to one refresh period later while the screen changes).
void refresh_at_once()
{
    lv_disp_t* d = lv_disp_get_default();
    if (lv_timer_t* t = d ? _lv_disp_get_refr_timer(d) : nullptr)
        lv_timer_ready(t);
}

}  // namespace

bool win_call::OnLvEvent(xobj* p_xobj, lv_event_t* e)
{
    lv_event_code_t code = lv_event_get_code(e);
    if (code < LV_EVENT_PRESSED || code > LV_EVENT_RELEASED)
        return true;
    lv_point_t p = {0, 0};
    if (lv_indev_t* in = lv_indev_get_act())
        lv_indev_get_point(in, &p);
    uint32_t xy = xy_pack(p.x, p.y);
    if (code == LV_EVENT_RELEASED)
        key_click();
    if (code == LV_EVENT_PRESSED || code == LV_EVENT_RELEASED)
        refresh_at_once();
    p_xobj->lv_event_call(this, code, xy, p_xobj);
    post_from_lv(code, xy, p_xobj);
    return true;
}

void win_call::OnLvMsg(uint32_t code, uint32_t xy, void* p_void)
{
    auto* widget = (xobj*)p_void;
    switch (code) {
    case LV_EVENT_PRESSED:
        OnPressed(widget, xy);
        refresh_at_once();
        break;
    case LV_EVENT_PRESSING: OnPressing(widget, xy); break;
    case LV_EVENT_CLICKED:
        OnClicked(widget, xy);
        tp_clear();
        refresh_at_once();
        break;
    default: break;
    }
}
