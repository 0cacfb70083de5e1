// xbtn: the plain button of the widget layer and the base of the buttons
// that report their input to their window. Its toolkit callback,
// lv_event_cb, is the one way input on a widget reaches window code (see
// win_call.h for the route); buttons, image buttons and switches register
// it with the widget as user data.
//
// State mapping of buttons: up and checked set LV_STATE_CHECKED, down
// LV_STATE_PRESSED, disabled LV_STATE_DISABLED; styles added for the up
// look are bound to LV_STATE_CHECKED and show while it holds. A checked
// look has no style of its own.
//
// Threads: main-loop thread only (the callback runs inside the toolkit's
// timer handler).
#pragma once

#include "lv_ctl/xobj.h"

class xbtn : public xobj
{
public:
    // A toolkit button on the parent's object, with lv_event_cb registered.
    explicit xbtn(xobj* parent);
    ~xbtn() override;
    static xbtn* CreateSlef(xobj* parent);

    // The common attributes (a missing name is only a warning) and
    // "down_hold": exactly "true" latches the down look. Always true.
    bool load(xml_node node, void* pdlg) override;
    // Unregisters the callback, then deletes the toolkit object.
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE s) override;
    void add_style(lv_style_t* style, _QV_STATE s) override;

    // Hands every event of the widget in the user data to its window's
    // OnLvEvent; nothing when the widget has no window object.
    static void lv_event_cb(lv_event_t* e);
    // Registers and unregisters lv_event_cb for w on w's toolkit object.
    static void route_events(xobj* w);
    static void unroute_events(xobj* w);

protected:
    // Adds the shared styles the element names for the up (ids[0]), down
    // (ids[1]), checked (ids[3], only when with_checked) and disabled
    // (ids[2]) looks, storing each id used. The disabled look takes
    // "dis_style_id", else the down style when the button latches, else the
    // up style, each only when given. Ids outside the table are ignored.
    void add_look_styles(xml_node node, int16_t ids[4], bool with_checked);

private:
    void add_look_style(const std::string& id_text, int16_t* slot, _QV_STATE look);
};
