// The hoop page: binding, the two lists, the hoop pictures on their
// buttons, the paint pass (views, tabs, teaching view, jog release) and the
// jog presses.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_emb_frame.h"

#include <string>

#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_set_param_frame.h"
#include "uilt/user_xml.h"

// These members are static and outlive the page object, so OnInit and the destructor have to reset
// what must not carry over to the next page.
ENUM_FRAME_VIEW win_main_emb_frame::frame_view = FRAME_WIN_CONFIG;
uint8_t win_main_emb_frame::note_frame_type = 0;
uint8_t win_main_emb_frame::gather_frame_type = FRAME_ADDED_FIRST;
uint8_t win_main_emb_frame::m_frame_png_id = 0;
// Both flags start false because there are no buttons to put pictures on yet. The init functions
// set them once the buttons are bound, and the create functions clear them.
bool win_main_emb_frame::g_creat_frame_status = false;
bool win_main_emb_frame::g_creat_add_frame_status = false;
// The widget pointers are only borrowed from the layout, whereas the canvases below are made with
// new here and deleted by this page.
qvbtn2* win_main_emb_frame::btn_frame[FRAME_LIST_BUTTONS] = {};
qvbtn2* win_main_emb_frame::btn_add_frame[FRAME_LIST_BUTTONS] = {};
ximg* win_main_emb_frame::img_mult_frame[FRAME_LIST_BUTTONS] = {};
ximg_mult* win_main_emb_frame::img_mult_add_frame[FRAME_LIST_BUTTONS] = {};
xcanvas* win_main_emb_frame::s_frame_cvs[FRAME_LIST_BUTTONS] = {};
xcanvas* win_main_emb_frame::s_add_frame_cvs[FRAME_LIST_BUTTONS] = {};

namespace
{

// Caption used when set_db_id cannot supply TEXT_ADD_HOOP.
const char* const k_add_hoop = "Add Hoop";

// A built-in key's caption: its hoop's name and size in the font of the
// operator's language.
constexpr int TEXT_HOOP_KEY = 62532;
constexpr int TEXT_ADD_HOOP = 62533;  // the key of the first empty added slot

// The shape pictures of the hoop keys (FRAME_PNG_* order).
const char* const k_shape_png[] = {"frame_add.png",  "frame_square.png",       "frame_rounded_square.png",
                                   "frame_rect.png", "frame_rounded_rect.png", "frame_circle.png"};

// A built-in key's picture: the shape of its hoop.
void show_shape(ximg* img, uint8_t picture)
{
    // A picture number beyond the table, 6 or more, leaves the image as it is instead of reading
    // past the end.
    if (img && picture < sizeof(k_shape_png) / sizeof(k_shape_png[0]))
        img->load_share_png(xobj::dir_app + "win_main/png/" + k_shape_png[picture]);
}
// The two values of the machine's move_method for which a speed key is shown.
constexpr uint8_t k_jog_slow = 1, k_jog_fast = 5;

uint16_t unit_mode()
{
    // Read afresh on each call, so a changed unit shows the next time a list is shown.
    return g_emb_param.unitconvertmode;
}

// The "up" picture paths of the list buttons, read at once.
void picture_paths(bool added, std::string paths[FRAME_LIST_BUTTONS])
{
    // Without the configuration the paths stay empty, which callers take as "no picture", so the
    // shape pictures are used. Release is called only when Inst gave an object.
    user_xml* cfg = user_xml::Inst(e_param_config);
    if (!cfg)
        return;
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++)
        paths[i] = cfg->get_val(added ? frame_added_entry(i) : frame_builtin_entry(i), "up");
    user_xml::Release();
}

// The buttons' picture canvases made anew, each loaded when its button has
// a picture.
void create_pictures(bool added, qvbtn2* const* buttons, xcanvas** canvases, bool status)
{
    std::string paths[FRAME_LIST_BUTTONS];
    picture_paths(added, paths);
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        // The old canvas goes first, so a reload does not leak it; deleting null does nothing. A
        // button that was not found gets a null canvas, and one without a picture gets a canvas
        // with nothing loaded.
        delete canvases[i];
        canvases[i] = buttons[i] ? new xcanvas(buttons[i]) : nullptr;
        if (canvases[i] && !paths[i].empty())
            canvases[i]->load_frame_img(qv_path(paths[i]), true, status, i);
    }
}

}  // namespace

win_main_emb_frame::~win_main_emb_frame()
{
    // Canvases are deleted and every static pointer is cleared, so that a later page does not
    // delete a canvas twice or use a widget of this one.
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        delete s_frame_cvs[i];
        delete s_add_frame_cvs[i];
        s_frame_cvs[i] = s_add_frame_cvs[i] = nullptr;
        btn_frame[i] = btn_add_frame[i] = nullptr;
        img_mult_frame[i] = nullptr;
        img_mult_add_frame[i] = nullptr;
    }
}

// ---- initialisation -----------------------------------------------------------------

void win_main_emb_frame::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    // The current and old values start equal, so paint leaves the visibility of the layout alone
    // until a view really changes. The same holds for the gather views below.
    frame_view = old_frame_view = FRAME_WIN_CONFIG;
    m_gather_view = m_old_gather_view = GATHER_FRAME_MAIN;
    gather_frame_step = 0;
    m_dir_factkey = GATHER_FRAME_FACT_KEY_NULL;
    sub_hoop_config = find_widget<xsub>(p_ui, "sub_hoop_config");
    sub_hoop_add = find_widget<xsub>(p_ui, "sub_hoop_add");
    btn_frame_config = find_widget<qvbtn2>(p_ui, "btn_frame_config");
    btn_frame_add = find_widget<qvbtn2>(p_ui, "btn_frame_add");
    btn_emb_frame_back = find_widget<qvbtn2>(p_ui, "btn_emb_frame_back");
    btn_emb_frame_delete = find_widget<qvbtn2>(p_ui, "btn_emb_frame_delete");
    btn_emb_frame_png = find_widget<qvbtn2>(p_ui, "btn_emb_frame_png");
    btn_emb_frame_edit = find_widget<qvbtn2>(p_ui, "btn_emb_frame_edit");
    btn_emb_frame_next = find_widget<qvbtn2>(p_ui, "btn_emb_frame_next");
    btn_emb_frame_save = find_widget<qvbtn2>(p_ui, "btn_emb_frame_save");
    init_win_main_hoop_config(p_ui);
    init_win_main_hoop_add(p_ui);
}

void win_main_emb_frame::init_win_main_hoop_config(xsub* p_ui)
{
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        btn_frame[i] = find_widget_at<qvbtn2>(p_ui, "btn_frame", i);
        img_mult_frame[i] = find_widget_at<ximg>(p_ui, "img_mult_frame", i);
    }
    // The buttons are new, so the next showing of this list has to make their canvases.
    g_creat_frame_status = true;
}

void win_main_emb_frame::init_win_main_hoop_add(xsub* p_ui)
{
    cont_gather_main = find_widget<xcont>(p_ui, "cont_gather_main");
    cont_gather_select_mode = find_widget<xcont>(p_ui, "cont_gather_select_mode");
    cont_gather_gathering = find_widget<xcont>(p_ui, "cont_gather_gathering");
    cont_gather_complete = find_widget<xcont>(p_ui, "cont_gather_complete");
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        btn_add_frame[i] = find_widget_at<qvbtn2>(p_ui, "btn_add_frame", i);
        img_mult_add_frame[i] = find_widget_at<ximg_mult>(p_ui, "img_mult_add_frame", i);
    }
    btn_gahter_frame_square = find_widget<qvbtn2>(p_ui, "btn_gahter_frame_square");
    btn_gahter_frame_rounded = find_widget<qvbtn2>(p_ui, "btn_gahter_frame_rounded");
    btn_gahter_frame_circle = find_widget<qvbtn2>(p_ui, "btn_gahter_frame_circle");
    btn_gather_frame_dir_up = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_up");
    btn_gather_frame_dir_left = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_left");
    btn_gather_frame_dir_move_low = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_move_low");
    btn_gather_frame_dir_move_high = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_move_high");
    btn_gather_frame_dir_right = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_right");
    btn_gather_frame_dir_bottom = find_widget<qvbtn2>(p_ui, "btn_gather_frame_dir_bottom");
    txt_gather_step_right = find_widget<xtxt>(p_ui, "txt_gather_step_right");
    txt_gather_step_bottom = find_widget<xtxt>(p_ui, "txt_gather_step_bottom");
    txt_gather_step_left = find_widget<xtxt>(p_ui, "txt_gather_step_left");
    txt_gather_step_top = find_widget<xtxt>(p_ui, "txt_gather_step_top");
    img_mult_gather_dir = find_widget<ximg_mult>(p_ui, "img_mult_gather_dir");
    img_arrow_left = find_widget<ximg_mult>(p_ui, "img_arrow_left");
    img_arrow_up = find_widget<ximg_mult>(p_ui, "img_arrow_up");
    img_arrow_right = find_widget<ximg_mult>(p_ui, "img_arrow_right");
    img_arrow_bottom = find_widget<ximg_mult>(p_ui, "img_arrow_bottom");
    txt_gather_x_center = find_widget<xtxt>(p_ui, "txt_gather_x_center");
    txt_gather_x_size = find_widget<xtxt>(p_ui, "txt_gather_x_size");
    txt_gather_y_center = find_widget<xtxt>(p_ui, "txt_gather_y_center");
    txt_gather_y_size = find_widget<xtxt>(p_ui, "txt_gather_y_size");
    txt_gather_x_center_unit = find_widget<xtxt>(p_ui, "txt_gather_x_center_unit");
    txt_gather_x_size_unit = find_widget<xtxt>(p_ui, "txt_gather_x_size_unit");
    txt_gather_y_center_unit = find_widget<xtxt>(p_ui, "txt_gather_y_center_unit");
    txt_gather_y_size_unit = find_widget<xtxt>(p_ui, "txt_gather_y_size_unit");
    // Set last, when the added buttons are bound, for the same reason as in the built-in list.
    g_creat_add_frame_status = true;
}

void win_main_emb_frame::OnShow(win*)
{
    // frame_view chooses the list. Showing the added list also puts teaching back to its start, so
    // limits half taken do not survive a new showing.
    if (frame_view == FRAME_WIN_CONFIG)
        show_win_main_hoop_config();
    else
        show_win_main_hoop_add();
}

// ---- the lists ----------------------------------------------------------------------

void win_main_emb_frame::hoop_keys(_QV_STATE del, _QV_STATE png, _QV_STATE edit, _QV_STATE save)
{
    // The next key is not among these four: it belongs to teaching and is only shown or hidden.
    set_widget_state(btn_emb_frame_delete, del);
    set_widget_state(btn_emb_frame_png, png);
    set_widget_state(btn_emb_frame_edit, edit);
    set_widget_state(btn_emb_frame_save, save);
}

// The frame-parameter window loads that hoop into its editing copy.
void win_main_emb_frame::post_hoop(uint8_t kind)
{
    // The hoop kind itself is sent as the message number.
    PostMsgToWin("win_set_param_frame", kind, 0, nullptr);
}

// Redraws the list from the hoop table and returns the selection to the hoop the machine uses, so
// a choice that was not saved is dropped. All keys are first enabled and then the one in use is
// disabled as the mark.
void win_main_emb_frame::show_win_main_hoop_config()
{
    // each key: the hoop's shape, its name (as the status column names the
    // hoop in use) and its size
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        // The position in the list is not the hoop kind; frame_builtin_kind translates it, and
        // frame_builtin_button goes the other way below.
        const uint8_t kind = frame_builtin_kind(i);
        const _EMB_FRAME& f = g_frame_param[kind];
        set_widget_state(btn_frame[i], QV_STATE_DEFAULT);
        // The name and size are filled in only when the caption's text entry was set, since they
        // are shown through it.
        if (btn_frame[i] && btn_frame[i]->set_db_id(TEXT_HOOP_KEY))
            btn_frame[i]->set_txt(hoop_short_name(kind) + " " +
                                  format_frame_size_text(f.x_size, f.y_size, unit_mode()));
        show_shape(img_mult_frame[i], frame_shape_picture(f));
    }
    m_gather_view = GATHER_FRAME_MAIN;
    frame_view = FRAME_WIN_CONFIG;
    const uint8_t kind = g_mac_state.get().frame_type;
    // The click handlers change sel_frame_type later; note_frame_type stays as the record of the
    // machine's hoop.
    note_frame_type = win_set_param_frame::sel_frame_type = kind;
    post_hoop(kind);
    // Negative when the machine's hoop has no key in this list, as with an added hoop. Then no key
    // is marked and the action keys stay disabled until one is chosen.
    const int b = frame_builtin_button(kind);
    if (b >= 0) {
        set_widget_state(btn_frame[b], QV_STATE_DISABLE);
        // Delete stays disabled in this list, because built-in hoops cannot be removed.
        hoop_keys(QV_STATE_DISABLE, QV_STATE_DEFAULT, QV_STATE_DEFAULT, QV_STATE_DEFAULT);
    } else {
        hoop_keys(QV_STATE_DISABLE, QV_STATE_DISABLE, QV_STATE_DISABLE, QV_STATE_DISABLE);
    }
    // Teaching may have hidden edit and save and shown next, so the keys of a plain list are put
    // back here.
    show_widget(btn_emb_frame_edit, true);
    show_widget(btn_emb_frame_save, true);
    show_widget(btn_emb_frame_next, false);
    // The canvases come first; then the shape pictures are hidden where a button has a picture of
    // its own.
    create_frame_img();
    repaint_frame_img();
}

// The defined added hoops in order, then one "Add Hoop" button; the
// buttons after it are hidden.
void win_main_emb_frame::show_win_main_hoop_add()
{
    // Works only while the defined hoops have no gap between them, since the loop ends at the
    // first empty slot. With two hoops defined, index 2 becomes the add key and index 3 onward is
    // hidden. With every slot filled there is no add key. Deleting keeps this rule by moving the
    // later hoops down.
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++) {
        const _EMB_FRAME& f = g_frame_param[FRAME_ADDED_FIRST + i];
        set_widget_state(btn_add_frame[i], QV_STATE_DEFAULT);
        // An earlier pass may have hidden this button, for example before a hoop was added.
        show_widget(btn_add_frame[i], true);
        const bool empty = frame_slot_empty(f);
        if (img_mult_add_frame[i])
            img_mult_add_frame[i]->set_img_id(frame_shape_picture(f));
        // The two captions treat set_db_id differently: the add key falls back to fixed text when
        // it fails, while a defined hoop's size is written only when it succeeds.
        if (btn_add_frame[i] && empty && !btn_add_frame[i]->set_db_id(TEXT_ADD_HOOP))
            btn_add_frame[i]->set_txt(k_add_hoop);
        else if (btn_add_frame[i] && !empty && btn_add_frame[i]->set_db_id(TEXT_HOOP_KEY))
            btn_add_frame[i]->set_txt(format_frame_size_text(f.x_size, f.y_size, unit_mode()));
        if (empty) {
            for (int j = i + 1; j < FRAME_LIST_BUTTONS; j++)
                show_widget(btn_add_frame[j], false);
            break;
        }
    }
    // The unit labels of the result view are filled in ahead of time, as the unit is already known
    // here.
    const std::string unit = frame_unit_text(unit_mode());
    for (xtxt* t :
         {txt_gather_x_center_unit, txt_gather_x_size_unit, txt_gather_y_center_unit, txt_gather_y_size_unit})
        if (t)
            t->set_txt(unit);
    frame_view = FRAME_WIN_ADD;
    m_gather_view = GATHER_FRAME_MAIN;
    // Teaching starts again from the first limit, and no arrow is left over from a run that was
    // broken off.
    gather_frame_step = 0;
    for (ximg_mult* a : {img_arrow_left, img_arrow_up, img_arrow_right, img_arrow_bottom})
        show_widget(a, false);
    const uint8_t kind = g_mac_state.get().frame_type;
    // Kept for the list's click handler, which disables delete when the chosen hoop is this one.
    note_frame_type = kind;
    post_hoop(kind);
    // This test must come before the subtraction below: for a built-in kind, kind -
    // FRAME_ADDED_FIRST is not an index into the added buttons.
    if (!frame_is_added(kind)) {
        hoop_keys(QV_STATE_DISABLE, QV_STATE_DISABLE, QV_STATE_DISABLE, QV_STATE_DISABLE);
    } else {
        set_widget_state(btn_add_frame[kind - FRAME_ADDED_FIRST], QV_STATE_DISABLE);
        // Delete is disabled because the marked hoop is the one in use.
        hoop_keys(QV_STATE_DISABLE, QV_STATE_DEFAULT, QV_STATE_DEFAULT, QV_STATE_DEFAULT);
        m_frame_png_id = frame_shape_picture(g_frame_param[kind]);
    }
    create_add_frame_img();
    // Must follow the loop above, because it asks each button whether it is shown.
    repaint_add_frame_img();
}

// ---- pictures -----------------------------------------------------------------------

void win_main_emb_frame::create_frame_img()
{
    if (!g_creat_frame_status)
        return;
    // Loading pictures is done once after init, not on every showing of the list.
    g_creat_frame_status = false;
    create_pictures(false, btn_frame, s_frame_cvs, win_set_param_frame::g_frame_status);
}

void win_main_emb_frame::create_add_frame_img()
{
    if (!g_creat_add_frame_status)
        return;
    // The added list's flag is also raised by on_delete, so this list can be loaded more than once
    // in the life of the page.
    g_creat_add_frame_status = false;
    create_pictures(true, btn_add_frame, s_add_frame_cvs, win_set_param_frame::g_add_frame_status);
}

// A button with a picture of its own hides its shape picture (and a hidden
// button hides it too).
void win_main_emb_frame::repaint_frame_img()
{
    std::string paths[FRAME_LIST_BUTTONS];
    picture_paths(false, paths);
    // An empty path means no picture of its own, so the shape is shown.
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++)
        show_widget(img_mult_frame[i], paths[i].empty());
}

void win_main_emb_frame::repaint_add_frame_img()
{
    std::string paths[FRAME_LIST_BUTTONS];
    picture_paths(true, paths);
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++)
        show_widget(img_mult_add_frame[i],
                    paths[i].empty() && btn_add_frame[i] && btn_add_frame[i]->b_show());
}

// ---- paint --------------------------------------------------------------------------

void win_main_emb_frame::OnPaint(win*)
{
    // The containers are switched here and not in the key handlers, which only set frame_view.
    // Comparing with the old value keeps a steady view from being touched on each paint.
    if (frame_view != old_frame_view) {
        show_widget(sub_hoop_config, frame_view == FRAME_WIN_CONFIG);
        show_widget(sub_hoop_add, frame_view == FRAME_WIN_ADD);
        old_frame_view = frame_view;
    }
    // The tab of the view on screen is disabled as its mark, and the other one can be pressed.
    // States are read first and set only when they differ.
    qvbtn2* on = frame_view == FRAME_WIN_CONFIG ? btn_frame_config : btn_frame_add;
    qvbtn2* off = frame_view == FRAME_WIN_CONFIG ? btn_frame_add : btn_frame_config;
    if (on && on->get_state() != QV_STATE_DISABLE)
        on->set_state(QV_STATE_DISABLE);
    if (off && off->get_state() == QV_STATE_DISABLE)
        off->set_state(QV_STATE_DEFAULT);
    // Runs for the built-in list as well. Leaving a teaching step by the other tab sets the gather
    // view back to the main one, and its container and keys are changed here; a running jog must
    // also still be stopped.
    paint_win_main_hoop_add();
}

void win_main_emb_frame::paint_win_main_hoop_add()
{
    // Only a changed gather view touches the keys and containers. The rows of the table and the
    // views array follow the enum values 0 to 3, and the columns follow the keys array, so a new
    // view needs an entry in both.
    if (m_gather_view != m_old_gather_view) {
        // delete, picture, edit, save, next
        static const bool k_keys[4][5] = {
            {true, true, true, true, false},      // the list
            {false, false, false, false, false},  // the shape
            {false, false, false, false, true},   // the limits
            {false, false, false, true, false},   // the result
        };
        const bool* k = k_keys[m_gather_view];
        qvbtn2* keys[5] = {btn_emb_frame_delete, btn_emb_frame_png, btn_emb_frame_edit, btn_emb_frame_save,
                           btn_emb_frame_next};
        for (int i = 0; i < 5; i++)
            show_widget(keys[i], k[i]);
        xcont* views[4] = {cont_gather_main, cont_gather_select_mode, cont_gather_gathering,
                           cont_gather_complete};
        // The old container is hidden before the new one is shown, and then the old value is
        // brought up to date so that this runs once for each change.
        show_widget(views[m_old_gather_view], false);
        show_widget(views[m_gather_view], true);
        m_old_gather_view = m_gather_view;
    }
    // The speed keys show what the machine reports, not what was pressed: pressing either sends a
    // command, and the picture follows the state. For a value other than 1 or 5 both are hidden.
    const uint8_t speed = g_mac_state.get().move_method;
    show_widget(btn_gather_frame_dir_move_low, speed == k_jog_slow);
    show_widget(btn_gather_frame_dir_move_high, speed == k_jog_fast);
    jog_release();
}

// ---- jogs ---------------------------------------------------------------------------

// A running jog stops once its key is up again.
void win_main_emb_frame::jog_release()
{
    // Indexed by the enum value of the held key: 1 up, 2 left, 3 right, 4 bottom, and null at 0
    // for no jog. With right held, m_dir_factkey is 3 and keys[3] is watched. The order must stay
    // that of ENUM_GATHER_FRAME_FACT_KEY.
    qvbtn2* keys[5] = {nullptr, btn_gather_frame_dir_up, btn_gather_frame_dir_left,
                       btn_gather_frame_dir_right, btn_gather_frame_dir_bottom};
    qvbtn2* held = keys[m_dir_factkey];
    // Any state but the default one counts as still held. The stop is sent from paint, so the page
    // must go on being painted while a jog runs.
    if (!held || held->get_state() != QV_STATE_DEFAULT)
        return;
    // Cleared along with the stop, so that a new press is accepted and the stop is not sent again
    // at the next paint.
    m_dir_factkey = GATHER_FRAME_FACT_KEY_NULL;
    SendSingleToBoardCmd(CMD1_JOG, JOG_STOP, 0, 0, true);
}

void win_main_emb_frame::OnPressed(win*, xobj* btn, uint32_t)
{
    // Pairs each arrow key with its board command and with the value jog_release uses to watch for
    // its release.
    struct jog {
        qvbtn2* key;
        uint8_t sub;
        ENUM_GATHER_FRAME_FACT_KEY held;
    } const jogs[] = {
        {btn_gather_frame_dir_up, JOG_UP, GATHER_FRAME_FACT_KEY_UP},
        {btn_gather_frame_dir_bottom, JOG_DOWN, GATHER_FRAME_FACT_KEY_BOTTOM},
        {btn_gather_frame_dir_left, JOG_LEFT, GATHER_FRAME_FACT_KEY_LEFT},
        {btn_gather_frame_dir_right, JOG_RIGHT, GATHER_FRAME_FACT_KEY_RIGHT},
    };
    // A press is ignored while the machine is busy or another jog runs. One jog at a time is
    // needed because m_dir_factkey can remember only one key to release.
    if (!btn || mac_busy(g_mac_state.get()) || m_dir_factkey != GATHER_FRAME_FACT_KEY_NULL)
        return;
    for (const jog& j : jogs) {
        if (j.key && btn == j.key) {
            SendSingleToBoardCmd(CMD1_JOG, j.sub, 0, 0, true);
            // Without this note jog_release would not know which key to watch, and the jog would
            // not be stopped from there.
            m_dir_factkey = j.held;
        }
    }
}
