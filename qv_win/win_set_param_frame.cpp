/*
 * Edits one hoop slot in g_ui_emb_frame, while g_ui_emb_frame_bak keeps the values last loaded or
 * saved; a difference between the two enables Save. OnMsg fills both copies and must come before
 * OnShow, which draws from them, with sel_frame_type already naming the same slot. OnClicked
 * passes a key to an entry method, which changes the editing copy and rewrites its own label, and
 * OnPaint then refreshes the card and the Save key. Saving goes through guarded_save, which may
 * ask for the access code, before save writes g_frame_param, the file and, for the hoop in use,
 * the board.
 */
#include "qv_win/win_set_param_frame.h"

#include <cctype>
#include <cstring>

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramflash.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_win/engineer_access.h"
#include "qv_win/frame_rules.h"
#include "qv_win/param_edit.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/qv_factory.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

QV_REGISTER_WIN(win_set_param_frame);

// Indexes both g_frame_param and btn_frame_cur, so card() and save() check it against
// FRAME_TYPE_COUNT before they use it.
uint8_t win_set_param_frame::sel_frame_type = 0;
// Both flags are true from OnShow to OnExit. show_picture hands the one for its kind of slot to
// the canvas, so OnShow has to set them before it draws the picture.
bool win_set_param_frame::g_frame_status = false;
bool win_set_param_frame::g_add_frame_status = false;

namespace
{

constexpr int k_inch_decimals = 2;
constexpr int k_access_code_max = 99999999;

uint16_t unit_mode()
{
    return g_emb_param.unitconvertmode;
}

bool inch()
{
    // Only mode 1 switches the number entry to inches; any other value leaves it in millimetres.
    // The label formatters get the raw mode instead.
    return unit_mode() == 1;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The highest size of the machine type, 0 when the identity cannot be read.
int size_max_mm()
{
    _qv_factory f;
    if (!read_qv_factory(&f))
        return 0;
    // Compares the first two letters without regard to case. The casts matter: tolower on a
    // negative char is undefined.
    const bool jy = tolower(static_cast<unsigned char>(f.mac_type[0])) == 'j' &&
                    tolower(static_cast<unsigned char>(f.mac_type[1])) == 'y';
    return jy ? FRAME_SIZE_MAX_MM_JY : FRAME_SIZE_MAX_MM;
}

// A label rewritten only when it changes (a rewrite redraws the key).
void set_label(qvbtn2* button, const std::string& text)
{
    // Accepts a null button, which card() can return.
    if (button && button->txt() != text)
        button->set_txt(text);
}

void set_number_txt(qvbtn2* button, int v)
{
    set_label(button, tprintf("%d", v));
}

}  // namespace

void set_frame_len_txt(qvbtn2* button, int mm)
{
    set_label(button, format_len_mm(mm, unit_mode(), false));
}

std::string format_frame_card_size_txt(int w, int h)
{
    return format_frame_size_text(w, h, unit_mode());
}

win_set_param_frame::~win_set_param_frame()
{
    // The window owns both canvases, although each is created on a card. Either may still be null
    // here, which delete allows.
    delete s_frame_img;
    delete s_frame_add_img;
}

// ---- binding and the slot -----------------------------------------------------------------

void win_set_param_frame::OnInit()
{
    g_key_status = false;
    // show_picture deletes the old canvas before it makes a new one, so both pointers must be null
    // before the first show.
    s_frame_img = s_frame_add_img = nullptr;
    xobj* root = p_xwin;
    btn_frame_size = param_widget<qvbtn2>(root, "btn_frame_size");
    sub_frame_param = param_widget<xsub>(root, "sub_frame_param");
    btn_x_center = param_widget<qvbtn2>(root, "btn_x_center");
    btn_y_center = param_widget<qvbtn2>(root, "btn_y_center");
    btn_x_size = param_widget<qvbtn2>(root, "btn_x_size");
    btn_y_size = param_widget<qvbtn2>(root, "btn_y_size");
    btn_r_size = param_widget<qvbtn2>(root, "btn_r_size");
    btn_axis_spm = param_widget<qvbtn2>(root, "btn_axis_spm");
    txt_frame_type = param_widget<xtxt>(root, "txt_frame_type");
    btn_frame_type_left = param_widget<qvbtn2>(root, "btn_frame_type_left");
    btn_frame_type_right = param_widget<qvbtn2>(root, "btn_frame_type_right");
    btn_get_pos = param_widget<qvbtn2>(root, "btn_get_pos");
    // The cards are named btn_frame_cur0 upwards, and the number in the name is the slot number.
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        btn_frame_cur[i] = param_widget<qvbtn2>(root, "btn_frame_cur" + std::to_string(i));
    img_mult_frame = param_widget<ximg_mult>(root, "img_mult_frame");
    img_mult_add_frame = param_widget<ximg_mult>(root, "img_mult_add_frame");
    btn_return = param_widget<xbtn_img>(root, "btn_return");
    btn_save = param_widget<qvbtn2>(root, "btn_save");
}

void win_set_param_frame::OnMsg(uint32_t param1, uint32_t param2, void* p_void)
{
    log::d("win_set_param_frame::OnMsg() -> %d,%d,%p", param1, param2, p_void);
    // param1 is unsigned, so the upper bound is the whole range check. A slot out of range leaves
    // both copies as they were.
    if (param1 >= FRAME_TYPE_COUNT)
        return;
    // Loading both copies alike makes the window start without changes, and it also discards
    // whatever was left from an earlier edit.
    g_ui_emb_frame = g_ui_emb_frame_bak = g_frame_param[param1];
}

qvbtn2* win_set_param_frame::card() const
{
    return sel_frame_type < FRAME_TYPE_COUNT ? btn_frame_cur[sel_frame_type] : nullptr;
}

// ---- showing --------------------------------------------------------------------------------

void win_set_param_frame::OnShow()
{
    g_frame_status = g_add_frame_status = true;
    show_kind();
    show_picture();
    show_labels();
    set_widget_state(btn_save, QV_STATE_DISABLE);
    // The lengths, the radius and the position key are locked for the slot PARAM_FRAME_OTHER; its
    // speed and kind stay editable. OnClicked makes the same distinction again before it opens an
    // entry.
    const _QV_STATE fixed = sel_frame_type == PARAM_FRAME_OTHER ? QV_STATE_DISABLE : QV_STATE_DEFAULT;
    for (qvbtn2* b : {btn_x_center, btn_y_center, btn_x_size, btn_y_size, btn_r_size, btn_get_pos})
        set_widget_state(b, fixed);
    m_view_frame = FRAME_PARAM_NORML;
    set_widget_state(btn_frame_size, QV_STATE_DISABLE);
    show_widget(sub_frame_param, true);
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        show_widget(btn_frame_cur[i], i == sel_frame_type);
    set_widget_state(card(), QV_STATE_DISABLE);
    set_label(card(), format_frame_card_size_txt(g_ui_emb_frame.x_size, g_ui_emb_frame.y_size));
}

void win_set_param_frame::show_kind()
{
    if (!txt_frame_type)
        return;
    // The text ids run on from the first kind, so kind 1 shows text 9011. A kind above 2 has no
    // text and leaves the field blank.
    if (g_ui_emb_frame.frametype <= 2)
        txt_frame_type->set_db_id(TEXT_FRAME_KIND_FIRST + g_ui_emb_frame.frametype);
    else
        txt_frame_type->set_txt("");
}

void win_set_param_frame::show_labels()
{
    set_frame_len_txt(btn_x_center, g_ui_emb_frame.x_center);
    set_frame_len_txt(btn_y_center, g_ui_emb_frame.y_center);
    set_frame_len_txt(btn_x_size, g_ui_emb_frame.x_size);
    set_frame_len_txt(btn_y_size, g_ui_emb_frame.y_size);
    set_number_txt(btn_r_size, g_ui_emb_frame.rangle);
    set_number_txt(btn_axis_spm, g_ui_emb_frame.maxspeed);
}

// The slot's own picture from the configuration file, else the built-in
// one. A built-in slot's picture is that of its hoop page button, an added
// slot's that of added slot kind - 11, as the hoop page keeps them.
void win_set_param_frame::show_picture()
{
    const bool added = win_main_emb_frame::frame_view == FRAME_WIN_ADD;
    // A reference to the member pointer, so that the delete and the new canvas below act on the
    // member itself and the destructor finds the current one.
    xcanvas*& canvas = added ? s_frame_add_img : s_frame_img;
    delete canvas;
    canvas = card() ? new xcanvas(card()) : nullptr;
    // The index of the slot's entry in the configuration file. It is -1 for an added view whose
    // slot is not an added one; the path then stays empty and the built-in picture is used.
    const int slot = added ? (frame_is_added(sel_frame_type) ? sel_frame_type - FRAME_ADDED_FIRST : -1)
                           : frame_builtin_button(sel_frame_type);
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg)
        return;
    std::string path;
    if (slot >= 0)
        path = cfg->get_val(added ? frame_added_entry(slot) : frame_builtin_entry(slot), "up");
    // Pairs with Inst above. The path is held in a string of its own, so it can be used after the
    // release.
    user_xml::Release();
    if (path.empty()) {
        show_widget(img_mult_frame, !added);
        show_widget(img_mult_add_frame, added);
        if (!added && img_mult_frame)
            img_mult_frame->set_img_id(sel_frame_type);
        // Added slots take their picture from the id kept by the hoop page: the circle shows
        // picture 2, other ids the picture numbered one lower.
        const uint8_t id = win_main_emb_frame::m_frame_png_id;
        if (added && img_mult_add_frame)
            img_mult_add_frame->set_img_id(id == FRAME_PNG_CIRCLE ? 2 : static_cast<uint8_t>(id - 1));
        return;
    }
    // The slot's own picture replaces both built-in ones, so neither may stay visible with it.
    show_widget(img_mult_frame, false);
    show_widget(img_mult_add_frame, false);
    if (canvas)
        canvas->load_frame_img(qv_path(path), true, added ? g_add_frame_status : g_frame_status, slot);
}

void win_set_param_frame::OnPaint()
{
    const _EMB_FRAME& e = g_ui_emb_frame;
    const _EMB_FRAME& b = g_ui_emb_frame_bak;
    // Compares the whole struct, so a change of the kind counts too, although it has no label
    // among those refreshed below; OnClicked redraws it through show_kind.
    const bool dirty = memcmp(&e, &b, sizeof(e)) != 0;
    if (dirty) {
        // A value entered back to its saved figure is not refreshed here. The entry methods write
        // their labels themselves, so the key still shows it.
        if (e.x_center != b.x_center)
            set_frame_len_txt(btn_x_center, e.x_center);
        if (e.y_center != b.y_center)
            set_frame_len_txt(btn_y_center, e.y_center);
        if (e.x_size != b.x_size)
            set_frame_len_txt(btn_x_size, e.x_size);
        if (e.y_size != b.y_size)
            set_frame_len_txt(btn_y_size, e.y_size);
        if (e.rangle != b.rangle)
            set_number_txt(btn_r_size, e.rangle);
        if (e.maxspeed != b.maxspeed)
            set_number_txt(btn_axis_spm, e.maxspeed);
    }
    set_label(card(), format_frame_card_size_txt(e.x_size, e.y_size));
    param_dirty_check(btn_save, dirty);
}

void win_set_param_frame::OnExit()
{
    g_frame_status = g_add_frame_status = false;
}

// ---- the keys ---------------------------------------------------------------------------------

void win_set_param_frame::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_param_frame::OnClicked() -> name=" + btn->name());
    const bool other = sel_frame_type == PARAM_FRAME_OTHER;
    _EMB_FRAME& f = g_ui_emb_frame;
    if (btn == btn_frame_size) {
        m_view_frame = FRAME_PARAM_NORML;
    } else if (btn == btn_x_center || btn == btn_y_center) {
        if (!other)
            enter_length(static_cast<qvbtn2*>(btn), btn == btn_x_center ? &f.x_center : &f.y_center,
                         -FRAME_CENTER_MAX_MM, FRAME_CENTER_MAX_MM);
    } else if (btn == btn_x_size || btn == btn_y_size) {
        if (!other)
            enter_size(static_cast<qvbtn2*>(btn), btn == btn_x_size ? &f.x_size : &f.y_size);
    } else if (btn == btn_r_size) {
        if (!other)
            enter_radius();
    } else if (btn == btn_axis_spm) {
        enter_speed();
    } else if (btn == btn_frame_type_left || btn == btn_frame_type_right) {
        // The kinds form a ring of 0, 1 and 2: left from 0 gives 2, right from 2 gives 0.
        if (btn == btn_frame_type_left)
            f.frametype = f.frametype == 0 ? 2 : static_cast<uint16_t>(f.frametype - 1);
        else
            f.frametype = f.frametype == 2 ? 0 : static_cast<uint16_t>(f.frametype + 1);
        show_kind();
    } else if (btn == btn_get_pos) {
        if (!other)
            take_position();
    } else if (btn == btn_return) {
        if (app)
            app->show_win("win_main");
    } else if (btn == btn_save) {
        guarded_save();
    }
}

// A length in millimetres, entered in millimetres or in hundredths of an
// inch within min_mm..max_mm.
void win_set_param_frame::enter_length(qvbtn2* btn, int16_t* field, int min_mm, int max_mm)
{
    if (!app)
        return;
    // The pop edits this 32-bit copy, and the field changes only when the entry is accepted. The
    // width is needed in inches: 10000 mm is about 39370 hundredths, more than an int16_t holds.
    int32_t value = *field;
    int32_t lo = min_mm, hi = max_mm;
    if (inch()) {
        // Value and bounds must change unit together, or the pop would check inches against
        // millimetres. For example, 254 mm becomes 1000 hundredths, shown with two decimals as
        // 10.00.
        value = frame_mm_to_ui_001in(value);
        lo = frame_mm_to_ui_001in(lo);
        hi = frame_mm_to_ui_001in(hi);
    }
    if (!app->show_pop(e_number, KBD_INT32, &value, hi, lo, inch() ? k_inch_decimals : 0))
        return;
    *field = static_cast<int16_t>(inch() ? frame_ui_001in_to_mm(value) : value);
    set_frame_len_txt(btn, *field);
}

void win_set_param_frame::enter_size(qvbtn2* btn, int16_t* field)
{
    // A limit of 0 means the machine type could not be read; the key then opens no entry and the
    // size stays unchanged.
    const int max = size_max_mm();
    if (max > 0)
        enter_length(btn, field, 0, max);
}

// The radius in place, at most half the shorter side (never below 0).
void win_set_param_frame::enter_radius()
{
    _EMB_FRAME& f = g_ui_emb_frame;
    // A slot of 300 by 200 mm allows 100. The upper clamp keeps the limit within the 16 bits of
    // rangle. Changing the size later does not adjust a radius entered before.
    const int max = clamp(f.x_size / 2 < f.y_size / 2 ? f.x_size / 2 : f.y_size / 2, 0, 0xFFFF);
    if (app && app->show_pop(e_number, KBD_UINT16, &f.rangle, max, 0, 0))
        set_number_txt(btn_r_size, f.rangle);
}

void win_set_param_frame::enter_speed()
{
    _EMB_FRAME& f = g_ui_emb_frame;
    // The limit follows the machine parameter: a maxspeed of 8 gives 8 * 50 + 800 = 1200.
    const int max = g_mac_param.maxspeed * 50 + 800;
    if (app && app->show_pop(e_number, KBD_UINT16, &f.maxspeed, max, FRAME_SPEED_MIN, 0))
        set_number_txt(btn_axis_spm, f.maxspeed);
}

// The frame's position becomes the centre, within the centre's bounds.
void win_set_param_frame::take_position()
{
    // Both axes come from one state read, so they belong to the same moment.
    const _MAC_STATE st = g_mac_state.get();
    val_frame_px = st.abs_frame_x;
    val_frame_py = st.abs_frame_y;
    // Tenths of a millimetre become whole ones, cut towards zero: 1234 gives 123 and -1234 gives
    // -123. Clamping to 10000 before the cast keeps the result within int16_t.
    g_ui_emb_frame.x_center =
        static_cast<int16_t>(clamp(val_frame_px / 10, -FRAME_CENTER_MAX_MM, FRAME_CENTER_MAX_MM));
    g_ui_emb_frame.y_center =
        static_cast<int16_t>(clamp(val_frame_py / 10, -FRAME_CENTER_MAX_MM, FRAME_CENTER_MAX_MM));
    set_frame_len_txt(btn_x_center, g_ui_emb_frame.x_center);
    set_frame_len_txt(btn_y_center, g_ui_emb_frame.y_center);
}

// ---- Save ---------------------------------------------------------------------------------------

void win_set_param_frame::guarded_save()
{
    m_frame_key.clear();
    // Set for the whole attempt, including the time the entry is open, and cleared below whether
    // the save went ahead or not.
    g_key_flag = true;
    if (g_key_status) {
        save();
    } else if (app && app->show_pop(e_number, KBD_STRING, m_frame_key, k_access_code_max, 0, 0)) {
        if (engineer_code_matches(m_s_cur_val)) {
            // Later saves skip the question until OnInit clears the flag.
            g_key_status = true;
            save();
        } else {
            app->show_pop(e_err, TEXT_WRONG_ACCESS_CODE);
        }
    }
    g_key_flag = false;
}

// Every slot to the frame file; the slot to the board when it is the
// board's hoop.
void win_set_param_frame::save()
{
    if (sel_frame_type >= FRAME_TYPE_COUNT)
        return;
    // The table entry must be current before the calls below, since both the download and the file
    // write read from g_frame_param. Renewing the comparison copy ends the unsaved state.
    g_frame_param[sel_frame_type] = g_ui_emb_frame_bak = g_ui_emb_frame;
    // Starts true so that a slot which is not the board's hoop, and so is not sent, does not count
    // as a failed download in the notice.
    bool sent = true;
    if (g_mac_state.get().frame_type == sel_frame_type)
        sent = param_download(BLOCK_FRAME, &g_frame_param[sel_frame_type], sizeof(_EMB_FRAME));
    // Runs whatever the download returned; the notice gets both results separately.
    const bool stored = Flash_WriteParam(PARAM_ALL_FRAME, reinterpret_cast<unsigned char*>(g_frame_param));
    param_save_notice(tprintf("param_frame.xml %d", sel_frame_type), sent, stored);
    set_widget_state(btn_save, QV_STATE_DISABLE);
}
