// The design-edit page: the fields of the edited record, the keys that
// change it, the colour limit of repeats, save and back.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_emb_design.h"

#include <type_traits>

#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/design_edit_rules.h"
#include "qv_win/design_rebuild.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"

namespace
{

// Kept at file level because main_reset takes no arguments and so can't be handed the window.
win* s_main = nullptr;  // the main window, for its OnReset after a failed save

void set_text(qvbtn2* b, const std::string& t)
{
    if (b)
        b->set_txt(t);
}

// The entry writes straight through value, so kind must match the type it points to. False means
// not confirmed, or no app to ask.
bool number(KBD_NBYTE kind, void* value, int max, int min, int decimals)
{
    return app && app->show_pop(e_number, kind, value, max, min, decimals);
}

void refresh_frame()
{
    win_main_base::refreshcontframe(true);
}

void show_now()
{
    // Draws at once instead of waiting for LVGL's refresh timer, which can't run while a rebuild
    // holds the main loop.
    lv_refr_now(nullptr);
}

void main_reset()
{
    if (s_main)
        s_main->OnReset();
}

void beep()
{
    if (app)
        app->open_speaker(2, 6, 8);
}

}  // namespace

void win_main_emb_design::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    // Must be set before the first save, as main_reset does nothing while it is null.
    s_main = p_win;
    btn_emb_left_rotate = find_widget<qvbtn2>(p_ui, "btn_emb_left_rotate");
    btn_emb_right_rotate = find_widget<qvbtn2>(p_ui, "btn_emb_right_rotate");
    btn_emb_array_left = find_widget<qvbtn2>(p_ui, "btn_emb_array_left");
    img_emb_array = find_widget<ximg_mult>(p_ui, "img_emb_array");
    btn_emb_array_right = find_widget<qvbtn2>(p_ui, "btn_emb_array_right");
    btn_emb_repair_sub = find_widget<qvbtn2>(p_ui, "btn_emb_repair_sub");
    btn_emb_repair_add = find_widget<qvbtn2>(p_ui, "btn_emb_repair_add");
    btn_emb_x_sub = find_widget<qvbtn2>(p_ui, "btn_emb_x_sub");
    btn_emb_x_add = find_widget<qvbtn2>(p_ui, "btn_emb_x_add");
    btn_emb_y_sub = find_widget<qvbtn2>(p_ui, "btn_emb_y_sub");
    btn_emb_y_add = find_widget<qvbtn2>(p_ui, "btn_emb_y_add");
    btn_emb_x_distance_sub = find_widget<qvbtn2>(p_ui, "btn_emb_x_distance_sub");
    btn_emb_x_distance_add = find_widget<qvbtn2>(p_ui, "btn_emb_x_distance_add");
    btn_emb_y_distance_sub = find_widget<qvbtn2>(p_ui, "btn_emb_y_distance_sub");
    btn_emb_y_distance_add = find_widget<qvbtn2>(p_ui, "btn_emb_y_distance_add");
    txt_emb_angle = find_widget<qvbtn2>(p_ui, "txt_emb_angle");
    txt_emb_x_rate = find_widget<qvbtn2>(p_ui, "txt_emb_x_rate");
    txt_emb_y_rate = find_widget<qvbtn2>(p_ui, "txt_emb_y_rate");
    txt_emb_repair = find_widget<qvbtn2>(p_ui, "txt_emb_repair");
    txt_emb_repair_hint = find_widget<xtxt>(p_ui, "txt_emb_repair_hint");
    txt_emb_x_count = find_widget<qvbtn2>(p_ui, "txt_emb_x_count");
    txt_emb_y_count = find_widget<qvbtn2>(p_ui, "txt_emb_y_count");
    txt_emb_x_distance = find_widget<qvbtn2>(p_ui, "txt_emb_x_distance");
    txt_emb_y_distance = find_widget<qvbtn2>(p_ui, "txt_emb_y_distance");
    btn_emb_design_back = find_widget<qvbtn2>(p_ui, "btn_emb_design_back");
    btn_emb_design_save = find_widget<qvbtn2>(p_ui, "btn_emb_design_save");
}

// Writes every field from the noted copy, not the edited one, so note_emb_info_base has to be
// filled first. Later updates come from OnPaint, one field at a time.
void win_main_emb_design::show_fields()
{
    const _EMB_BASE& n = note_emb_info_base;
    set_text(txt_emb_angle, design_angle_text(n.direction, n.angle));
    set_text(txt_emb_x_rate, design_rate_text(n.xrate));
    set_text(txt_emb_y_rate, design_rate_text(n.yrate));
    set_text(txt_emb_repair, design_repair_text(n.xrepair));
    if (txt_emb_repair_hint)
        txt_emb_repair_hint->set_txt(format_emb_repair_hint(g_emb_param.unitconvertmode));
    set_text(txt_emb_x_count, design_count_text(n.xrepeat));
    set_text(txt_emb_y_count, design_count_text(n.yrepeat));
    set_text(txt_emb_x_distance, design_spacing_text(n.xtransition));
    set_text(txt_emb_y_distance, design_spacing_text(n.ytransition));
    if (img_emb_array)
        img_emb_array->set_img_id(static_cast<uint8_t>(n.repeat_type));
}

void win_main_emb_design::OnShow(win*)
{
    // Both copies start from the loaded design's record. Edits left unsaved on an earlier visit
    // are dropped, and because the copies are equal the first OnPaint finds no field to rewrite.
    val_emb_info_base = g_emb_info.emb_base;
    note_emb_info_base = val_emb_info_base;
    show_fields();
    // Nothing has been edited yet; OnPaint enables the key as soon as the copy differs from the
    // loaded record.
    if (btn_emb_design_save)
        btn_emb_design_save->set_state(QV_STATE_DISABLE);
}

// ---- refresh ------------------------------------------------------------------------

// A changed repeat count is taken only while the repeats leave at most
// 1,000 colours; else the last accepted count comes back.
void win_main_emb_design::paint_repeat(bool x)
{
    _EMB_BASE& v = val_emb_info_base;
    _EMB_BASE& n = note_emb_info_base;
    // References, so that one body serves both axes and can write the accepted or restored count
    // back into the records.
    uint8_t& edited = x ? v.xrepeat : v.yrepeat;
    uint8_t& noted = x ? n.xrepeat : n.yrepeat;
    if (edited == noted)
        return;
    // Both edited counts are judged together. If X and Y change before the same paint, X is tested
    // with the new Y, even though Y itself has not been accepted yet.
    if (!design_repeat_allowed(v.xrepeat, v.yrepeat, v.src_colors)) {
        if (app)
            app->show_pop(e_err, TXT_REPEAT_COLOURS_TOO_MANY);
        // Putting the old count back also ends the matter: the next paint finds both counts equal
        // and does not open the popup again.
        edited = noted;
    } else {
        noted = edited;
    }
    // Written in both cases, since noted now holds the count that is valid, whether new or
    // restored.
    set_text(x ? txt_emb_x_count : txt_emb_y_count, design_count_text(noted));
}

// Key handlers change only the edited copy for these values; here each difference is copied to the
// noted record and its text rewritten. The repeat type is not compared, because OnClicked updates
// both copies and the picture itself.
void win_main_emb_design::OnPaint(win*)
{
    _EMB_BASE& v = val_emb_info_base;
    _EMB_BASE& n = note_emb_info_base;
    // Angle and direction share one text, so a change in either rewrites it.
    if (v.angle != n.angle || v.direction != n.direction) {
        n.angle = v.angle;
        n.direction = v.direction;
        set_text(txt_emb_angle, design_angle_text(n.direction, n.angle));
    }
    // The assignment inside the call notes the new value and passes it on to the text in one step.
    if (v.xrate != n.xrate)
        set_text(txt_emb_x_rate, design_rate_text(n.xrate = v.xrate));
    if (v.yrate != n.yrate)
        set_text(txt_emb_y_rate, design_rate_text(n.yrate = v.yrate));
    if (v.xrepair != n.xrepair)
        set_text(txt_emb_repair, design_repair_text(n.xrepair = v.xrepair));
    // The hint depends on the unit setting and not on the record, so there is no noted value to
    // compare and it is set on every pass.
    if (txt_emb_repair_hint)
        txt_emb_repair_hint->set_txt(format_emb_repair_hint(g_emb_param.unitconvertmode));
    paint_repeat(true);
    if (v.xtransition != n.xtransition)
        set_text(txt_emb_x_distance, design_spacing_text(n.xtransition = v.xtransition));
    paint_repeat(false);
    if (v.ytransition != n.ytransition)
        set_text(txt_emb_y_distance, design_spacing_text(n.ytransition = v.ytransition));
    if (!btn_emb_design_save)
        return;
    // Compared with the loaded record, not the noted copy: going from 100 to 110 and back to 100
    // disables the save key again.
    const bool changed = design_has_changes(v, g_emb_info.emb_base);
    const bool disabled = btn_emb_design_save->get_state() == QV_STATE_DISABLE;
    // The state is set only when it has to switch, so a save key that is being pressed is not
    // thrown back to its default state on each paint.
    if (changed && disabled)
        btn_emb_design_save->set_state(QV_STATE_DEFAULT);
    else if (!changed && !disabled)
        btn_emb_design_save->set_state(QV_STATE_DISABLE);
}

// ---- keys ---------------------------------------------------------------------------

void win_main_emb_design::OnClicked(win* p_win, xobj* btn, uint32_t)
{
    // Each helper returns true when the button was one of its own, which ends the handling here.
    // The null test comes first because a null button would match any key that was not found.
    if (!btn || click_popups(btn) || click_steps(btn))
        return;
    if (btn == btn_emb_array_left || btn == btn_emb_array_right) {
        // Both copies get the new type and the picture is set right here, since OnPaint does not
        // follow this field.
        note_emb_info_base.repeat_type =
            design_array_step(note_emb_info_base.repeat_type, btn == btn_emb_array_right);
        val_emb_info_base.repeat_type = note_emb_info_base.repeat_type;
        if (img_emb_array)
            img_emb_array->set_img_id(static_cast<uint8_t>(note_emb_info_base.repeat_type));
    } else if (btn == btn_emb_design_back) {
        // Leaves without saving; the edited copy is simply overwritten when the page is next
        // shown.
        sub_view = VIEW_EMB_MAIN;
    } else if (btn == btn_emb_design_save) {
        save(p_win);
    }
}

// The values that open the number entry. The angle takes its quarter
// turns (unmirrored) only when the entry is confirmed.
bool win_main_emb_design::click_popups(xobj* btn)
{
    _EMB_BASE& v = val_emb_info_base;
    if (btn == txt_emb_angle) {
        // A local value is used because the angle shown has to be turned back into the record's
        // fields by design_angle_confirm; a cancelled entry must not touch them.
        uint16_t angle = design_angle_for_popup(v);
        if (number(KBD_UINT16, &angle, DESIGN_ANGLE_MAX, 0, 0))
            design_angle_confirm(&v, angle);
    } else if (btn == txt_emb_x_rate || btn == txt_emb_y_rate) {
        // From here on the entry edits the record directly and its result is not needed: OnPaint
        // notices any difference. The kind has to follow the field's type if that ever changes.
        number(KBD_UINT8, btn == txt_emb_x_rate ? &v.xrate : &v.yrate, DESIGN_RATE_MAX, DESIGN_RATE_MIN, 0);
    } else if (btn == txt_emb_repair) {
        // One decimal is shown, so a stored 3 reads as 0.3.
        number(KBD_INT8, &v.xrepair, DESIGN_REPAIR_MAX, DESIGN_REPAIR_MIN, 1);
    } else if (btn == txt_emb_x_count || btn == txt_emb_y_count) {
        // Only the range is limited here; the colour limit is applied by paint_repeat at the next
        // paint.
        number(KBD_UINT8, btn == txt_emb_x_count ? &v.xrepeat : &v.yrepeat, DESIGN_REPEAT_MAX,
               DESIGN_REPEAT_MIN, 0);
    } else if (btn == txt_emb_x_distance || btn == txt_emb_y_distance) {
        number(KBD_INT16, btn == txt_emb_x_distance ? &v.xtransition : &v.ytransition, DESIGN_SPACING_MAX,
               DESIGN_SPACING_MIN, 1);
    } else {
        return false;
    }
    return true;
}

bool win_main_emb_design::click_steps(xobj* btn)
{
    _EMB_BASE& v = val_emb_info_base;
    // Despite its name it serves 16-bit fields too. Dereferencing the pointer gives a reference
    // type, so the reference is stripped before the result is cast back to the field's own type.
    // The limits passed in must fit that type.
    auto step8 = [](auto* field, int delta, int lo, int hi) {
        *field = static_cast<std::remove_reference_t<decltype(*field)>>(design_step(*field, delta, lo, hi));
    };
    // A turn goes through design_rotate and not through a plain step, since it works on the record
    // as a whole. As with the steps below, the texts follow in OnPaint.
    if (btn == btn_emb_left_rotate || btn == btn_emb_right_rotate)
        design_rotate(&v, btn == btn_emb_right_rotate);
    else if (btn == btn_emb_repair_sub || btn == btn_emb_repair_add)
        step8(&v.xrepair, btn == btn_emb_repair_add ? 1 : -1, DESIGN_REPAIR_MIN, DESIGN_REPAIR_MAX);
    else if (btn == btn_emb_x_sub || btn == btn_emb_x_add)
        step8(&v.xrepeat, btn == btn_emb_x_add ? 1 : -1, DESIGN_REPEAT_MIN, DESIGN_REPEAT_MAX);
    else if (btn == btn_emb_y_sub || btn == btn_emb_y_add)
        step8(&v.yrepeat, btn == btn_emb_y_add ? 1 : -1, DESIGN_REPEAT_MIN, DESIGN_REPEAT_MAX);
    else if (btn == btn_emb_x_distance_sub || btn == btn_emb_x_distance_add)
        step8(&v.xtransition, btn == btn_emb_x_distance_add ? 1 : -1, DESIGN_SPACING_MIN, DESIGN_SPACING_MAX);
    else if (btn == btn_emb_y_distance_sub || btn == btn_emb_y_distance_add)
        step8(&v.ytransition, btn == btn_emb_y_distance_add ? 1 : -1, DESIGN_SPACING_MIN, DESIGN_SPACING_MAX);
    else
        return false;
    return true;
}

// ---- save ---------------------------------------------------------------------------

// The design rebuilt with the edited settings; its outline, time, sidecar
// and the board follow. A failed build brings back the sidecar's settings,
// and a second failure unloads the design (the main window back to its
// work page); the error code stays for the main loop's popup.
void win_main_emb_design::save(win*)
{
    // The key's state is only refreshed on paint, so a click can still arrive with nothing
    // changed; the slow rebuild is then skipped.
    if (!design_has_changes(val_emb_info_base, g_emb_info.emb_base))
        return;
    // Designated initialisers must keep the order in which the struct declares its members.
    const design_rebuild_ui ui = {
        .refresh_frame = refresh_frame,
        .show = show_now,
        .main_reset = main_reset,
        .update_total_time = win_main::update_emb_total_time,
        .beep = beep,
    };
    design_edit_apply(val_emb_info_base, ui);
    // Take over whatever record is loaded now. After a success it holds the new settings; after a
    // failure the refused edits are gone, OnPaint rewrites the numeric fields that differ, and the
    // save key is disabled again because the copy equals the record.
    val_emb_info_base = g_emb_info.emb_base;
}
