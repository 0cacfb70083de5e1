// The work page's settings view: brightness slider, key sound, Wi-Fi switch
// and the colour-change type shown from the configuration file and the
// machine; a brightness change is saved and applied on the next paint pass.
//
// Threads: main-loop thread only.
#include <cstdlib>

#include "lv_ctl/ximg.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_backlight.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_format.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

namespace
{

constexpr uint32_t MSG_WIFI_OFF = 606;
constexpr uint32_t MSG_WIFI_ON = 607;
const char* const k_change_types[] = {"A/A", "A/M", "M/M"};

// Draws one switch as two stacked pictures, so with both present exactly one is visible: on shows
// `open` and hides `close`, off the reverse. Either pointer may be null, and the other picture is
// still updated.
void show_pair(ximg* open, ximg* close, bool on)
{
    if (open)
        on ? open->show() : open->hide();
    if (close)
        on ? close->hide() : close->show();
}

}  // namespace

void win_main_emb_main::label_change_type()
{
    label_change_type(g_mac_state.get().chg_col_type);
}

// Lets a caller draw a type the machine does not report yet. A value of 3 or more falls back to
// entry 0, "A/A", which keeps the index inside the three-entry table.
void win_main_emb_main::label_change_type(uint8_t t)
{
    if (btn_aa)
        btn_aa->set_txt(k_change_types[t < 3 ? t : 0]);
}

void win_main_emb_main::show_win_main_chg_set(win*)
{
    if (user_xml* x = user_xml::Inst(e_param_config)) {
        // All three values are copied into locals so the configuration can be released before any
        // drawing starts. strtol yields 0 for a missing or non-numeric brightness, and that 0 is
        // then applied like any other value.
        const long stored = strtol(x->get_val(SETTING_BRIGHTNESS, "val").c_str(), nullptr, 10);
        const bool wifi = x->get_val(SETTING_WIFI, "val") == SETTING_ON;
        const bool beep = x->get_val(SETTING_KEY_SOUND, "val") == SETTING_ON;
        user_xml::Release();
        apply_brightness(stored);
        // Kept equal to the slider's position so that the next paint pass sees no move and does
        // not save the value it has just loaded.
        light_size_val = static_cast<int32_t>(stored);
        if (slider)
            lv_slider_set_value(slider, light_size_val, LV_ANIM_OFF);
        show_pair(img_wifi_open, img_wifi_close, wifi);
        if (btn_wifi)
            btn_wifi->set_state(wifi ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
        show_pair(img_beep_open, img_beep_close, beep);
        if (btn_beep)
            btn_beep->set_state(beep ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    }
    label_change_type();
    if (cont_dir_tol)
        cont_dir_tol->hide();
    // The same five objects are hidden again by on_other when the view is left; an object added to
    // one list has to be added to the other.
    lv_obj_t* extra[] = {slider, img_slider, line_00, line_01, line_02};
    for (lv_obj_t* o : extra)
        if (o)
            lv_obj_clear_flag(o, LV_OBJ_FLAG_HIDDEN);
}

// A moved slider is saved and applied.
void win_main_emb_main::paint_win_main_chg_set()
{
    if (emb_view != EMB_WIN_CHG_SET || !slider)
        return;
    const int32_t v = lv_slider_get_value(slider);
    if (v == light_size_val)
        return;
    // Without the configuration light_size_val stays old, so the next paint pass tries again.
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return;
    x->set_val(SETTING_BRIGHTNESS, "val", static_cast<int>(v));
    const bool saved = x->save();
    user_xml::Release();
    if (!saved)
        log::d("win_main_emb_main: the brightness %d was not saved", v);
    // Updated even after a failed save: the brightness still takes effect, and the save is not
    // repeated on each paint until the slider moves again.
    light_size_val = v;
    apply_brightness(v);
}

void win_main_emb_main::on_beep()
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return;
    // Any stored text other than SETTING_ON counts as off, so the first press then switches the
    // sound on.
    const bool was_on = x->get_val(SETTING_KEY_SOUND, "val") == SETTING_ON;
    x->set_val(SETTING_KEY_SOUND, "val", was_on ? SETTING_OFF : SETTING_ON);
    const bool saved = x->save();
    user_xml::Release();
    if (!saved)
        log::d("win_main_emb_main: the key sound was not saved");
    show_pair(img_beep_open, img_beep_close, !was_on);
    if (btn_beep)
        btn_beep->set_state(was_on ? QV_STATE_DEFAULT : QV_STATE_PRESSED);
    // The flag is changed before open_speaker is called, and it follows the press even when the
    // save failed.
    g.b_btn_voice = !was_on;
    if (app)
        app->open_speaker(0, 10, 0);
}

// The Wi-Fi window switches the Wi-Fi and writes the setting.
void win_main_emb_main::on_wifi()
{
    user_xml* x = user_xml::Inst(e_param_config);
    if (!x)
        return;
    const bool was_on = x->get_val(SETTING_WIFI, "val") == SETTING_ON;
    // Only the old value is needed here, so the configuration is released before the message goes
    // out. The key is then drawn in the state asked for, without waiting for an answer.
    user_xml::Release();
    PostMsgToWin("win_set_user_wifi", was_on ? MSG_WIFI_OFF : MSG_WIFI_ON, 0, nullptr);
    show_pair(img_wifi_open, img_wifi_close, !was_on);
    if (btn_wifi)
        btn_wifi->set_state(was_on ? QV_STATE_DEFAULT : QV_STATE_PRESSED);
}
