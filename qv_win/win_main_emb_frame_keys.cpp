// The hoop page's keys: the tabs, the list buttons, back, picture, edit,
// the teaching (shape, the four limits), save or choose, and deleting an
// added hoop.
//
// Threads: main-loop thread only.
#include <cstring>
#include <vector>

#include "drivers/qv_usb.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramflash.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/design_rebuild.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_param_frame.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

namespace
{

// Passed with OP_ORIGIN when a shape has been confirmed.
constexpr uint8_t k_teach_start = 1;  // 4/15 value 1: the board ready to teach a hoop
// Divisor from board units to millimetres, used by on_next.
constexpr int k_mm = 10;              // board positions are 0.1 mm

bool ask(int text_id)
{
    // Without the application object the answer is no, so nothing that needs a confirmation goes
    // ahead unasked.
    return app && app->show_pop(e_tip, text_id);
}

void beep()
{
    if (app)
        app->open_speaker(2, 6, 8);
}

void send_hoop(uint8_t kind)
{
    // The record goes out as its raw bytes, so the layout of _EMB_FRAME is part of what the board
    // receives. The kind indexes the table directly and must already be in range.
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_FRAME, reinterpret_cast<const uint8_t*>(&g_frame_param[kind]),
                        sizeof(_EMB_FRAME), true);
}

bool save_hoops()
{
    // The whole hoop table is written, not one record. A failure is logged and returned, and the
    // table in memory keeps its changes.
    const bool ok = Flash_WriteParam(PARAM_ALL_FRAME, reinterpret_cast<unsigned char*>(g_frame_param));
    if (!ok)
        log::d("frame page: the hoop table was not saved");
    return ok;
}

void refresh_frame()
{
    win_main_base::refreshcontframe(true);
}

// The loaded design rebuilt for the machine's hoop; true when it was.
bool rebuild_design()
{
    // Design number 0 means there is nothing to rebuild, so the caller gets false.
    if (g_emb_info.emb_base.mem_No == 0)
        return false;
    // Only the frame refresh is supplied; the beep is left to the callers, which have their own
    // rule for when it sounds.
    const design_rebuild_ui ui = {
        .refresh_frame = refresh_frame,
        .show = nullptr,
        .main_reset = nullptr,
        .update_total_time = nullptr,
        .beep = nullptr,
    };
    return design_rebuild_for_hoop(ui);
}

}  // namespace

void win_main_emb_frame::OnClicked(win*, xobj* btn, uint32_t)
{
    if (!btn)
        return;
    // Tabs and action keys are handled here. List, shape, speed and next keys match none of these
    // and are handled by the two calls at the end, where each function returns unless its own view
    // is on.
    if (btn == btn_frame_config)
        show_win_main_hoop_config();
    else if (btn == btn_frame_add)
        show_win_main_hoop_add();
    else if (btn == btn_emb_frame_back)
        on_back();
    else if (btn == btn_emb_frame_png)
        on_picture();
    else if (btn == btn_emb_frame_edit && app)
        app->show_win("win_set_param_frame");
    else if (btn == btn_emb_frame_save)
        on_save();
    else if (btn == btn_emb_frame_delete)
        on_delete();
    click_win_main_hoop_config(btn);
    click_win_main_hoop_add(btn);
}

void win_main_emb_frame::on_back()
{
    // Inside teaching, back gives up the limits taken so far and returns to the added list; from
    // either list it leaves the hoop page.
    if (frame_view == FRAME_WIN_ADD && m_gather_view != GATHER_FRAME_MAIN)
        show_win_main_hoop_add();
    else
        sub_view = VIEW_EMB_MAIN;
}

// The browser lists the U-disk's pictures and stores the one chosen for
// the selected hoop.
void win_main_emb_frame::on_picture()
{
    if (qv_udisk_tol() == 0) {
        if (app)
            app->show_pop(e_auto_hide, TXT_NO_UDISK);
        return;
    }
    // The browser's view is chosen before its window is shown, so that it opens on the pictures.
    win_pattern_udisk::win_pattern_view = WIN_PATTERN_USB_PNG;
    if (app)
        app->show_win("win_pattern_udisk");
}

// ---- the list buttons ---------------------------------------------------------------

void win_main_emb_frame::click_win_main_hoop_config(xobj* btn)
{
    if (frame_view != FRAME_WIN_CONFIG)
        return;
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        if (!btn_frame[i] || btn != btn_frame[i])
            continue;
        // Choosing only marks the hoop and loads it for editing. The machine keeps its present
        // hoop until the save key is pressed.
        win_set_param_frame::sel_frame_type = frame_builtin_kind(i);
        post_hoop(win_set_param_frame::sel_frame_type);
        hoop_keys(QV_STATE_DISABLE, QV_STATE_DEFAULT, QV_STATE_DEFAULT, QV_STATE_DEFAULT);
        // The other keys are enabled again, including that of the hoop in use, so that one key at
        // most is marked.
        for (int j = 0; j < FRAME_LIST_BUTTONS; j++)
            if (j != i)
                set_widget_state(btn_frame[j], QV_STATE_DEFAULT);
        set_widget_state(btn_frame[i], QV_STATE_DISABLE);  // the hoop chosen is the one marked
        return;
    }
}

void win_main_emb_frame::click_win_main_hoop_add(xobj* btn)
{
    if (frame_view != FRAME_WIN_ADD)
        return;
    if (btn == btn_gahter_frame_square)
        on_shape(FRAME_SQUARE);
    else if (btn == btn_gahter_frame_rounded)
        on_shape(FRAME_ROUNDED);
    else if (btn == btn_gahter_frame_circle)
        on_shape(FRAME_CIRCLE);
    else if (btn == btn_gather_frame_dir_move_low || btn == btn_gather_frame_dir_move_high)
        SendSingleToBoardCmd(CMD1_OPERATE, OP_JOG_SPEED, 0, 0, true);
    else if (btn == btn_emb_frame_next)
        on_next();
    // The shape and next keys are not in this array, so after one of them the loop finds nothing.
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        if (!btn_add_frame[i] || btn != btn_add_frame[i])
            continue;
        const uint8_t kind = static_cast<uint8_t>(FRAME_ADDED_FIRST + i);
        win_set_param_frame::sel_frame_type = kind;
        post_hoop(kind);
        // The hoop in use cannot be deleted; the comparison is with the kind noted when the list
        // was shown or a hoop was last switched.
        set_widget_state(btn_emb_frame_delete, kind == note_frame_type ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        // An empty slot is the "Add Hoop" key and starts teaching for that slot. Only the view
        // value is set; the next paint changes the containers and keys.
        if (frame_slot_empty(g_frame_param[kind])) {
            m_gather_view = GATHER_FRAME_SELECT_MODE;
            gather_frame_type = kind;
            gather_frame_step = 0;
        } else {
            set_widget_state(btn_add_frame[i], QV_STATE_DISABLE);
            m_frame_png_id = frame_shape_picture(g_frame_param[kind]);
            set_widget_state(btn_emb_frame_png, QV_STATE_DEFAULT);
            set_widget_state(btn_emb_frame_edit, QV_STATE_DEFAULT);
            set_widget_state(btn_emb_frame_save, QV_STATE_DEFAULT);
        }
        for (int j = 0; j < FRAME_LIST_BUTTONS; j++)
            if (j != i)
                set_widget_state(btn_add_frame[j], QV_STATE_DEFAULT);
        return;
    }
}

// ---- teaching -----------------------------------------------------------------------

void win_main_emb_frame::on_shape(ENUM_GATHER_FARME_MODE mode)
{
    // Refusing the question leaves the shape view as it was, with nothing sent to the board.
    if (!ask(TXT_TEACH_SHAPE))
        return;
    SendSingleToBoardCmd(CMD1_OPERATE, OP_ORIGIN, k_teach_start, 1, true);
    m_gather_view = GATHER_FRAME_GAHTERING;
    // Set before show_step, which works out its picture from the mode.
    m_gather_mode = mode;
    show_step(0);
}

// The prompt and arrow of the limit taken next (0 right, 1 bottom, 2 left,
// 3 top; 4: none), and the step picture.
void win_main_emb_frame::show_step(int step)
{
    xtxt* prompts[4] = {txt_gather_step_right, txt_gather_step_bottom, txt_gather_step_left,
                        txt_gather_step_top};
    ximg_mult* arrows[4] = {img_arrow_right, img_arrow_bottom, img_arrow_left, img_arrow_up};
    // Step 4 matches none of the four, so it hides every prompt and arrow.
    for (int i = 0; i < 4; i++) {
        show_widget(prompts[i], i == step);
        show_widget(arrows[i], i == step);
    }
    // The pictures lie in groups of four for each shape: mode value 1 at step 2 gives picture 6.
    // At step 4 the last picture stays, as the sum would run into the next shape's group.
    if (img_mult_gather_dir && step < 4)
        img_mult_gather_dir->set_img_id(static_cast<uint8_t>(4 * m_gather_mode + step));
}

// Each next takes the frame's position as one limit: right x, bottom y,
// left x, and at the last the top y with the result.
void win_main_emb_frame::on_next()
{
    if (m_gather_view != GATHER_FRAME_GAHTERING)
        return;
    // One copy of the state is used, so x and y belong to the same moment.
    const _MAC_STATE st = g_mac_state.get();
    // Whole millimetres, with the rest cut off towards zero: 1239 gives 123 and -1239 gives -123.
    const int x = st.abs_frame_x / k_mm, y = st.abs_frame_y / k_mm;
    if (gather_frame_step < 3) {
        // Steps 0, 1 and 2 store right x, bottom y and left x, so only step 1 takes y. The fourth
        // press falls through to store the top y and work out the result.
        gather_value[gather_frame_step] = gather_frame_step == 1 ? y : x;
        gather_frame_step++;
        show_step(gather_frame_step);
        return;
    }
    show_step(4);
    gather_value[3] = y;
    const frame_taught t = frame_teach_result(gather_value);
    x_size = t.x_size, y_size = t.y_size, x_center = t.x_center, y_center = t.y_center;
    const uint16_t unit = g_emb_param.unitconvertmode;
    set_widget_text(txt_gather_x_center, format_len_mm(x_center, unit, false));
    set_widget_text(txt_gather_x_size, format_len_mm(x_size, unit, false));
    set_widget_text(txt_gather_y_center, format_len_mm(y_center, unit, false));
    set_widget_text(txt_gather_y_size, format_len_mm(y_size, unit, false));
    m_gather_view = GATHER_FRAME_COMPLETE;
    // Save may still be disabled from the list, as when the machine uses a built-in hoop, so it is
    // enabled for the result.
    set_widget_state(btn_emb_frame_save, QV_STATE_DEFAULT);
}

// ---- save or choose -----------------------------------------------------------------

void win_main_emb_frame::on_save()
{
    // Both saving a taught hoop and choosing one are refused unless the main shaft is at its stop
    // angle.
    if (g_mac_state.get().maxis_angle != MAIN_SHAFT_STOP_ANGLE) {
        if (app)
            app->show_pop(e_err, TXT_SHAFT_NOT_AT_STOP);
        return;
    }
    if (frame_view == FRAME_WIN_ADD && m_gather_view == GATHER_FRAME_COMPLETE)
        save_taught();
    else
        choose_selected();
}

void win_main_emb_frame::save_taught()
{
    // Writes straight into the live hoop table, at the slot noted when the "Add Hoop" key was
    // pressed.
    _EMB_FRAME& f = g_frame_param[gather_frame_type];
    f.x_size = static_cast<int16_t>(x_size);
    f.y_size = static_cast<int16_t>(y_size);
    f.x_center = static_cast<int16_t>(x_center);
    f.y_center = static_cast<int16_t>(y_center);
    // Worked out from the shape chosen at the start, which the size alone does not tell.
    f.rangle = frame_taught_rangle(m_gather_mode, x_size, y_size);
    // The board needs the new record at once only if it is already working with the selected slot;
    // otherwise choose_selected sends it later.
    if (g_mac_state.get().frame_type == win_set_param_frame::sel_frame_type)
        send_hoop(gather_frame_type);
    save_hoops();
    // Last, so that the list is built from the table with the new hoop in it.
    show_win_main_hoop_add();
}

// The machine works with this hoop now; the design follows.
void win_main_emb_frame::switch_hoop(uint8_t kind)
{
    // The record is sent before the kind, so the board has the hoop's data when it is told to use
    // it.
    send_hoop(kind);
    SendSingleToBoardCmd(CMD1_OPERATE, OP_FRAME_TYPE, kind, 1, true);
    note_frame_type = g_mac_state.get().frame_type;
    set_widget_state(btn_emb_frame_delete, QV_STATE_DISABLE);
}

void win_main_emb_frame::choose_selected()
{
    if (!ask(TXT_CHOOSE_HOOP))
        return;
    const uint8_t kind = win_set_param_frame::sel_frame_type;
    // Checked before switch_hoop, which uses the kind as an index into the hoop table.
    if (kind >= FRAME_TYPE_COUNT)
        return;
    switch_hoop(kind);
    // No beep when no design is loaded or it was not rebuilt; the hoop has been switched all the
    // same.
    if (rebuild_design())
        beep();
}

// ---- delete -------------------------------------------------------------------------

// Only an added hoop; the later hoops move down one slot with their
// pictures, and the machine turns to the hoop "Other".
void win_main_emb_frame::on_delete()
{
    const uint8_t kind = win_set_param_frame::sel_frame_type;
    // The question comes last in the test, so the operator is asked only about a hoop that can be
    // deleted.
    if (frame_view != FRAME_WIN_ADD || !frame_is_added(kind) || !ask(TXT_DELETE_HOOP))
        return;
    std::vector<frame_move> moves;
    // Fills the list of moves that frame_delete_pictures then applies, so the records must go
    // first.
    frame_delete_records(g_frame_param, kind, &moves);
    frame_delete_pictures(kind, moves);
    xcanvas* c = s_add_frame_cvs[kind - FRAME_ADDED_FIRST];
    if (c)
        c->hide();
    g_creat_add_frame_status = true;  // the pictures moved with their hoops
    // After the move a number can stand for another hoop: delete the third of four and the fourth
    // takes its number. Turning to a fixed hoop keeps the machine from working with the wrong
    // record.
    switch_hoop(PARAM_FRAME_OTHER);
    // After the switch, because the design is rebuilt for the hoop the machine then uses.
    rebuild_design();
    save_hoops();
    show_win_main_hoop_config();
    beep();
}
