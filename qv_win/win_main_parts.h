// What the main window and its pages share: the captions of the settings
// they read in the configuration file, and small helpers to find their
// widgets and to show or hide widgets and toolkit objects.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xfind.h"
#include "lv_ctl/xobj.h"
#include "lv_ctl/xtxt.h"
#include "uilt/log.h"

// Settings of the configuration file (each a "val" attribute).
constexpr const char* SETTING_BRIGHTNESS = "屏幕亮度";  // 0..100
constexpr const char* SETTING_KEY_SOUND = "按键音";     // "on" or "off"
constexpr const char* SETTING_WIFI = "wifi开关";        // "on" or "off"
constexpr const char* SETTING_ON = "on";
constexpr const char* SETTING_OFF = "off";

// The widget of that name and class under root; null, reported loudly
// (lv_ctl/xfind.h), when missing.
template <class T>
T* find_widget(xobj* root, const char* name)
{
    return xfind<T>(root, name, "main window");
}

// The widget named name followed by the index ("btn_needle" and 4:
// "btn_needle4").
template <class T>
T* find_widget_at(xobj* root, const char* name, int i)
{
    return find_widget<T>(root, (name + std::to_string(i)).c_str());
}

// A state or a text set; nothing for null.
inline void set_widget_state(xobj* w, _QV_STATE s)
{
    if (w)
        w->set_state(s);
}

inline void set_widget_text(xtxt* t, const std::string& text)
{
    if (t)
        t->set_txt(text);
}

// Shown or hidden, only when that changes; nothing for null.
inline void show_widget(xobj* w, bool show)
{
    if (!w || w->b_show() == show)
        return;
    if (show)
        w->show();
    else
        w->hide();
}

// The text of the text id in the operator's language; fallback when the
// table lacks it.
inline std::string db_text(int id, const std::string& fallback)
{
    const auto e = g_map_db_id.find(static_cast<uint32_t>(id));
    const int8_t lang = xtxt::lang_id();
    if (e == g_map_db_id.end() || lang < 0 || !e->second->at(static_cast<unsigned>(lang)))
        return fallback;
    return e->second->at(static_cast<unsigned>(lang))->txt;
}

// The text of the text id in the operator's language and in its font, its
// "%s" replaced by value, also after a language change; false, nothing
// changed, when the table lacks it.
inline bool show_db_pattern(xtxt* t, int id, const std::string& value)
{
    return t && g_map_db_id.find(static_cast<uint32_t>(id)) != g_map_db_id.end() &&
           t->set_db_pattern(id, value);
}

// The hoop's name the operator reads: its letter ("A" for frame type 0 ..
// "W" for 22), or the word for the other hoop (type 23) in the operator's
// language; and "Hoop %s" around it.
constexpr int TEXT_HOOP_NAME = 63030;
constexpr int TEXT_HOOP_OTHER = 63031;
constexpr uint8_t HOOP_NAMED_TYPES = 23;
inline std::string hoop_short_name(uint8_t frame_type)
{
    return frame_type < HOOP_NAMED_TYPES ? std::string(1, (char)('A' + frame_type))
                                         : db_text(TEXT_HOOP_OTHER, "Other");
}

inline bool object_hidden(lv_obj_t* o)
{
    return !o || lv_obj_has_flag(o, LV_OBJ_FLAG_HIDDEN);
}

inline void show_object(lv_obj_t* o, bool show)
{
    if (!o || object_hidden(o) == !show)
        return;
    if (show)
        lv_obj_clear_flag(o, LV_OBJ_FLAG_HIDDEN);
    else
        lv_obj_add_flag(o, LV_OBJ_FLAG_HIDDEN);
}
