// The event route on the window side.
//
// Threads: main-loop thread only.
#include "lv_ctl/win_call.h"

#include "lv_ctl/xobj.h"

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
    p_xobj->lv_event_call(this, code, xy, p_xobj);
    post_from_lv(code, xy, p_xobj);
    return true;
}

void win_call::OnLvMsg(uint32_t code, uint32_t xy, void* p_void)
{
    auto* widget = (xobj*)p_void;
    switch (code) {
    case LV_EVENT_PRESSED: OnPressed(widget, xy); break;
    case LV_EVENT_PRESSING: OnPressing(widget, xy); break;
    case LV_EVENT_CLICKED:
        OnClicked(widget, xy);
        tp_clear();
        break;
    default: break;
    }
}
