// What the settings windows of the hub share: their widgets found by name
// (a name the layout lacks is logged), the machine counted busy, states set
// only when they change, and the confirmation beep.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xobj.h"
#include "machine/qv_macstate.h"

// The log line of a widget name the layout lacks.
void set_widget_missing(const std::string& name);

// The widget of that name and class under root; null, logged, when none.
template <class T>
T* set_widget(xobj* root, const std::string& name)
{
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        set_widget_missing(name);
    return w;
}

// The widget named prefix followed by the index in decimal ("btn_lang" and
// 12: "btn_lang12").
template <class T>
T* set_widget_at(xobj* root, const char* prefix, int i)
{
    return set_widget<T>(root, prefix + std::to_string(i));
}

// Running or moving: the states in which the settings leave the machine alone.
inline bool set_machine_busy(const _MAC_STATE& st)
{
    return st.mac_state == MAC_STATE_RUNNING || st.mac_state == MAC_STATE_MOVING;
}

// A state set, or a widget shown or hidden, only when that changes; nothing
// for null.
void set_state_once(xobj* w, _QV_STATE s);
void set_shown(xobj* w, bool show);

// The user settings' tabs (the shared block "share/user_tab.xml", whose
// keys the Wi-Fi window handles): the tab "btn_<stem>" and its twin
// "btn_<stem>_nowired" selected (disabled), the other tabs not. Nothing
// while no window holds the block.
void set_user_tab(const std::string& stem);

// The confirmation beep of a stored setting or a finished action (only
// while the key sound is on).
void set_confirm_beep();
