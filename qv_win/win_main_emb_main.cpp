// The work page: binding, its views, the paint pass (enable states, the
// view that follows the machine, run keys, speeds, jogs, hold indicators,
// the end of an outline trace) and the presses that start jogs and holds.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_emb_main.h"

#include "design/qv_outline_mode.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_set.h"
#include "qv_zpp/ui_clock.h"
#include "qv_zpp/win.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

// Ties the work page's widgets to the machine state. OnInit binds the widgets and builds the
// slider and hold indicators, OnShow brings the page in line with the current state, and OnPaint
// then follows it pass by pass. A press only sends a jog or marks a hold as begun; the paint pass
// advances the indicators and clears them on release. The view is changed by writing emb_view: the
// paint pass compares it with old_emb_view, the view on screen, and switches when they differ.
// These statics outlive a page object.
ENUM_EMB_VIEW win_main_emb_main::emb_view = EMB_WIN_PREPARATION;
lv_obj_t* win_main_emb_main::emb_arc = nullptr;
lv_obj_t* win_main_emb_main::jog_bar = nullptr;
lv_obj_t* win_main_emb_main::cut_bar = nullptr;
bool win_main_emb_main::b_quick_status = false;

namespace
{

constexpr uint32_t k_track_grey = 0xCFD4E3;
constexpr uint32_t k_track_blue = 0x4D6AB2;
constexpr lv_coord_t k_slider_w = 116, k_slider_h = 264;
constexpr lv_coord_t k_arc_x = 309, k_arc_y = 1098, k_arc_size = 182, k_arc_width = 28;
constexpr lv_coord_t k_bar_w = 50, k_bar_h = 10, k_bar_y = 1190, k_jog_bar_x = 210, k_cut_bar_x = 540;
constexpr uint32_t k_bar_anim_ms = 500;
constexpr uint8_t k_jog_fast = 5, k_jog_slow = 1;
// The marks divide the slider's height: 264 / 4 = 66, so they lie at 66, 132 and 198, across its
// full width of 116. LVGL lines keep the pointer to their points instead of a copy, so this array
// has to live as long as the lines do.
const lv_point_t k_quarter_lines[3][2] = {
    {{0, 66}, {116, 66}}, {{0, 132}, {116, 132}}, {{0, 198}, {116, 198}}};

// Builds one hold bar; the two bars differ only in x. The range ends at HOLD_FULL, so paint_holds
// can hand its step counter over as the bar's value without scaling.
lv_obj_t* hold_bar(lv_obj_t* root, lv_coord_t x)
{
    lv_obj_t* b = lv_bar_create(root);
    lv_obj_set_pos(b, x, k_bar_y);
    lv_obj_set_size(b, k_bar_w, k_bar_h);
    lv_obj_set_style_bg_opa(b, LV_OPA_COVER, LV_PART_MAIN);
    lv_obj_set_style_bg_color(b, lv_color_hex(k_track_grey), LV_PART_MAIN);
    lv_obj_set_style_bg_color(b, lv_color_hex(k_track_blue), LV_PART_INDICATOR);
    lv_obj_set_style_border_width(b, 1, LV_PART_MAIN);
    lv_obj_set_style_border_color(b, lv_color_hex(k_track_blue), LV_PART_MAIN);
    lv_obj_set_style_border_opa(b, LV_OPA_COVER, LV_PART_MAIN);
    lv_bar_set_range(b, 0, HOLD_FULL);
    lv_bar_set_mode(b, LV_BAR_MODE_RANGE);
    lv_obj_set_style_anim_time(b, k_bar_anim_ms, LV_PART_MAIN);
    // Starts hidden: OnPressed shows the bar when its key goes down and paint_holds hides it again
    // on release.
    lv_obj_add_flag(b, LV_OBJ_FLAG_HIDDEN);
    return b;
}

}  // namespace

bool capacitive_panel()
{
    return (tp_dev.touchtype & TP_CAPACITIVE) != 0;
}

// ---- initialisation ------------------------------------------------------------------

win_main_emb_main::~win_main_emb_main()
{
    // The pointers are static and make_hold_indicators creates only what is null. Left set, they
    // would make the next page skip creation and draw on objects that went with the old tree.
    emb_arc = jog_bar = cut_bar = nullptr;
}

void win_main_emb_main::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    // Both get the same value, so the first paint pass sees no view change to carry out. Any state
    // other than preparation opens the embroidery view.
    emb_view = old_emb_view =
        g_mac_state.get().mac_state != MAC_STATE_PREPARE ? EMB_WIN_EMB : EMB_WIN_PREPARATION;
    dir_factkey = FACT_KEY_NULL;
    bind_widgets();
    // Has to follow bind_widgets, since the slider sits on btn_light and takes its picture from
    // img_light_switch.
    make_slider();
    if (capacitive_panel())
        make_hold_indicators(p_win);
}

// Fills the page's widget pointers by name from the page's own tree. The code here tests a pointer
// before it dereferences it, so keep that test when adding a use.
void win_main_emb_main::bind_widgets()
{
    xobj* r = p_m_self;
    txt_speed = find_widget<xtxt>(r, "txt_speed");
    txt_max_speed = find_widget<xtxt>(r, "txt_max_speed");
    sub_emb_prepare = find_widget<xobj>(r, "sub_emb_prepare");
    sub_emb_work = find_widget<xobj>(r, "sub_emb_work");
    sub_chg_set = find_widget<xobj>(r, "sub_chg_set");
    cont_dir_tol = find_widget<xcont>(r, "cont_dir_tol");
    btn_dir_move_low = find_widget<qvbtn2>(r, "btn_dir_move_low");
    btn_dir_move_high = find_widget<qvbtn2>(r, "btn_dir_move_high");
    btn_set_offset = find_widget<qvbtn2>(r, "btn_set_offset");
    btn_back_origin = find_widget<qvbtn2>(r, "btn_back_origin");
    btn_back_offset = find_widget<qvbtn2>(r, "btn_back_offset");
    btn_back_stop = find_widget<qvbtn2>(r, "btn_back_stop");
    btn_enter_manual_color = find_widget<qvbtn2>(r, "btn_enter_manual_color");
    btn_axis_100 = find_widget<qvbtn2>(r, "btn_axis_100");
    btn_cut = find_widget<qvbtn2>(r, "btn_cut");
    btn_other = find_widget<qvbtn2>(r, "btn_other");
    btn_emb_ready = find_widget<ximg>(r, "btn_emb_ready");
    btn_emb_start = find_widget<qvbtn2>(r, "btn_emb_start");
    btn_emb_stop = find_widget<qvbtn2>(r, "btn_emb_stop");
    btn_prep = find_widget<qvbtn2>(r, "btn_prep");
    btn_enter_select_pattern = find_widget<qvbtn2>(r, "btn_enter_select_pattern");
    btn_enter_edit_pattern = find_widget<xobj>(r, "btn_enter_edit_pattern");
    btn_enter_edit_color = find_widget<qvbtn2>(r, "btn_enter_edit_color");
    btn_enter_select_frame = find_widget<xobj>(r, "btn_enter_select_frame");
    btn_conver = find_widget<qvbtn2>(r, "btn_conver");
    img_mult_conver_emb = find_widget<ximg_mult>(r, "img_mult_conver_emb");
    img_mult_conver_special = find_widget<ximg_mult>(r, "img_mult_conver_special");
    btn_emb = find_widget<qvbtn2>(r, "btn_emb");
    btn_speed_sub = find_widget<qvbtn2>(r, "btn_speed_sub");
    btn_speed_add = find_widget<qvbtn2>(r, "btn_speed_add");
    btn_emb_circle = find_widget<qvbtn2>(r, "btn_emb_circle");
    btn_emb_quick = find_widget<qvbtn2>(r, "btn_emb_quick");
    btn_enter_emb_color = find_widget<qvbtn2>(r, "btn_enter_emb_color");
    btn_wifi = find_widget<qvbtn2>(r, "btn_wifi");
    img_wifi_open = find_widget<ximg>(r, "img_wifi_open");
    img_wifi_close = find_widget<ximg>(r, "img_wifi_close");
    btn_beep = find_widget<qvbtn2>(r, "btn_beep");
    img_beep_open = find_widget<ximg>(r, "img_beep_open");
    img_beep_close = find_widget<ximg>(r, "img_beep_close");
    img_light_switch = find_widget<ximg>(r, "img_light_switch");
    btn_light = find_widget<qvbtn2>(r, "btn_light");
    btn_laser = find_widget<qvbtn2>(r, "btn_laser");
    btn_aa = find_widget<qvbtn2>(r, "btn_aa");
    btn_screen_adjust = find_widget<qvbtn2>(r, "btn_screen_adjust");
    btn_break_recover = find_widget<qvbtn2>(r, "btn_break_recover");
    btn_auto_origin = find_widget<qvbtn2>(r, "btn_auto_origin");
    btn_manu_origin = find_widget<qvbtn2>(r, "btn_manu_origin");
    btn_dir_up = find_widget<qvbtn2>(r, "btn_dir_up");
    btn_dir_left = find_widget<qvbtn2>(r, "btn_dir_left");
    btn_dir_right = find_widget<qvbtn2>(r, "btn_dir_right");
    btn_dir_bottom = find_widget<qvbtn2>(r, "btn_dir_bottom");
}

// The brightness slider over the light key, with its picture and the
// lines that mark its quarters.
void win_main_emb_main::make_slider()
{
    if (!btn_light || !btn_light->lv_obj())
        return;
    lv_obj_t* base = btn_light->lv_obj();
    // Each part is made only while its pointer is null, so a repeated call adds just what is
    // absent and doesn't stack a second slider on the key.
    if (!slider) {
        slider = lv_slider_create(base);
        lv_obj_remove_style_all(slider);
        lv_obj_set_pos(slider, 0, 0);
        // Taller than wide (264 against 116), which makes LVGL run the slider vertically.
        lv_obj_set_size(slider, k_slider_w, k_slider_h);
        lv_obj_set_style_radius(slider, 0, LV_PART_MAIN);
        lv_obj_set_style_radius(slider, 0, LV_PART_INDICATOR);
        lv_obj_set_style_bg_opa(slider, LV_OPA_COVER, LV_PART_MAIN);
        lv_obj_set_style_bg_opa(slider, LV_OPA_COVER, LV_PART_INDICATOR);
        lv_obj_set_style_bg_color(slider, lv_color_hex(k_track_grey), LV_PART_MAIN);
        lv_obj_set_style_bg_color(slider, lv_color_hex(k_track_blue), LV_PART_INDICATOR);
        light_size_val = lv_slider_get_value(slider);
    }
    if (!img_slider && img_light_switch && img_light_switch->lv_obj()) {
        img_slider = lv_img_create(base);
        lv_img_set_src(img_slider, lv_img_get_src(img_light_switch->lv_obj()));
        lv_obj_set_pos(img_slider, 41, 210);
        // The picture is created after the slider and so lies above it. Not being clickable, it
        // lets a press through to the slider beneath; the quarter lines get the same treatment.
        lv_obj_clear_flag(img_slider, LV_OBJ_FLAG_CLICKABLE);
    }
    lv_obj_t** lines[3] = {&line_00, &line_01, &line_02};
    for (int i = 0; i < 3; i++) {
        if (*lines[i])
            continue;
        *lines[i] = lv_line_create(base);
        lv_line_set_points(*lines[i], k_quarter_lines[i], 2);
        lv_obj_set_style_line_color(*lines[i], lv_color_white(), LV_PART_MAIN);
        lv_obj_set_style_line_width(*lines[i], 1, LV_PART_MAIN);
        lv_obj_clear_flag(*lines[i], LV_OBJ_FLAG_CLICKABLE);
    }
}

// The capacitive panel's hold indicators, on the main window's root.
void win_main_emb_main::make_hold_indicators(win* p_win)
{
    // The parent is the main window's root, not this page, so the indicators belong to that tree
    // and this page never deletes them. Without a root nothing is made and m_holds_ready stays
    // false.
    lv_obj_t* root = p_win && p_win->p_xwin ? p_win->p_xwin->lv_obj() : nullptr;
    if (!root)
        return;
    if (!emb_arc) {
        emb_arc = lv_arc_create(root);
        lv_obj_set_pos(emb_arc, k_arc_x, k_arc_y);
        lv_obj_set_size(emb_arc, k_arc_size, k_arc_size);
        lv_arc_set_range(emb_arc, 0, HOLD_FULL);
        // LVGL counts arc angles clockwise from the right, so 270 is the top. Running from 270
        // round to 269 gives a sweep of 359 degrees, a ring that looks closed and fills from the
        // top.
        lv_arc_set_bg_angles(emb_arc, 270, 269);
        lv_arc_set_angles(emb_arc, 270, 269);
        // The ring is a display only: it must neither be dragged to a value nor take presses meant
        // for what lies under it.
        lv_obj_clear_flag(emb_arc, LV_OBJ_FLAG_CLICKABLE);
        lv_obj_set_style_arc_color(emb_arc, lv_color_hex(k_track_grey), LV_PART_MAIN);
        lv_obj_set_style_arc_color(emb_arc, lv_color_hex(k_track_blue), LV_PART_INDICATOR);
        lv_obj_set_style_arc_width(emb_arc, k_arc_width, LV_PART_MAIN);
        lv_obj_set_style_arc_width(emb_arc, k_arc_width, LV_PART_INDICATOR);
        lv_obj_set_style_bg_opa(emb_arc, LV_OPA_TRANSP, LV_PART_KNOB);
        lv_obj_set_style_pad_all(emb_arc, 0, LV_PART_KNOB);
        lv_arc_set_value(emb_arc, 0);
    }
    if (!jog_bar)
        jog_bar = hold_bar(root, k_jog_bar_x);
    if (!cut_bar)
        cut_bar = hold_bar(root, k_cut_bar_x);
    // Set once all three exist. paint_holds uses them without null tests and relies on OnPaint
    // checking this flag first.
    m_holds_ready = true;
}

// ---- views ----------------------------------------------------------------------------

void win_main_emb_main::show_view(ENUM_EMB_VIEW v)
{
    // The array order must match ENUM_EMB_VIEW, because the loop compares the index with the enum
    // value: EMB_WIN_CHG_SET is 2 and picks sub_chg_set.
    xobj* views[] = {sub_emb_prepare, sub_emb_work, sub_chg_set};
    for (int i = 0; i < 3; i++)
        show_widget(views[i], i == v);
    old_emb_view = v;
}

// The two pictures take opposite ids: with outline on they get 0 and 1, with it off 1 and 0.
void win_main_emb_main::set_mode_images(bool outline)
{
    if (img_mult_conver_emb)
        img_mult_conver_emb->set_img_id(outline ? 0 : 1);
    if (img_mult_conver_special)
        img_mult_conver_special->set_img_id(outline ? 1 : 0);
}

void win_main_emb_main::OnShow(win*)
{
    win_set::g_set_udisk = false;  // the browser opened from here is no longer the hub's
    const _MAC_STATE st = g_mac_state.get();
    const bool prepare = st.mac_state == MAC_STATE_PREPARE;
    emb_view = prepare ? EMB_WIN_PREPARATION : EMB_WIN_EMB;
    show_widget(cont_dir_tol, true);
    show_view(emb_view);
    set_widget_state(btn_prep, prepare ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_widget_state(btn_emb, prepare ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    for (xobj* b : {btn_back_offset, btn_back_origin, btn_set_offset, btn_back_stop})
        set_widget_state(b, prepare ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    // From here paint_enable_states acts only when the state differs from this one.
    old_emb_status = st.mac_state;
    set_mode_images(st.if_special != 0);
    // Speeds are held in tens and multiplied for display, so 85 reads as "850". The limit starts
    // as the machine's own; paint_speeds replaces it on the next pass if a special device sits at
    // the needle.
    main_speed = st.maxis_speeding;
    max_main_speed = st.maxes_speed;
    if (txt_speed)
        txt_speed->set_txt(tprintf("%u", main_speed * 10u));
    if (txt_max_speed)
        txt_max_speed->set_txt(tprintf("%u", max_main_speed * 10u));
    if (capacitive_panel()) {
        // The ring stays visible while the page is shown, whereas the two bars appear only during
        // a hold.
        show_object(emb_arc, true);
        show_object(jog_bar, false);
        show_object(cut_bar, false);
    }
}

// ---- paint pass -------------------------------------------------------------------------

void win_main_emb_main::OnPaint(win* p_win)
{
    // The cast gives null for a window that is not a win_main, and the state is then read afresh.
    // Either way the steps below that take st work from one snapshot and cannot disagree within a
    // pass.
    const win_main* w = dynamic_cast<const win_main*>(p_win);
    const _MAC_STATE st = w ? w->pass_state() : g_mac_state.get();
    paint_enable_states(st);
    // Runs before paint_prep_and_emb, so a view requested there comes up on the next pass.
    paint_view_change();
    paint_prep_and_emb(st);
    paint_run_keys(st);
    show_widget(btn_dir_move_low, st.move_method == k_jog_slow);
    show_widget(btn_dir_move_high, st.move_method == k_jog_fast);
    paint_speeds(st);
    paint_jog_release();
    paint_win_main_chg_set();
    if (capacitive_panel() && m_holds_ready)
        paint_holds();
    paint_outline_trace_end(st);
}

void win_main_emb_main::paint_enable_states(const _MAC_STATE& st)
{
    if (st.mac_state == old_emb_status)
        return;
    old_emb_status = st.mac_state;
    set_enable_states(mac_busy(st));
}

// Works on the view in emb_view. In the embroidery view the keys follow busy, and outline mode
// also locks quick move and colours on an idle machine. In preparation the four origin and offset
// keys are disabled whatever busy says; the settings view changes nothing.
void win_main_emb_main::set_enable_states(bool busy)
{
    if (emb_view == EMB_WIN_EMB) {
        const _QV_STATE s = busy ? QV_STATE_DISABLE : QV_STATE_DEFAULT;
        for (xobj* b : {(xobj*)btn_conver, (xobj*)btn_emb_circle, (xobj*)btn_dir_up, (xobj*)btn_dir_left,
                        (xobj*)btn_dir_right, (xobj*)btn_dir_bottom, (xobj*)btn_back_offset,
                        (xobj*)btn_back_origin, (xobj*)btn_set_offset, (xobj*)btn_back_stop,
                        (xobj*)btn_enter_manual_color, (xobj*)btn_axis_100, (xobj*)btn_cut, (xobj*)btn_other})
            set_widget_state(b, s);
        const bool outline = Outline_IsEnabled();
        set_widget_state(btn_emb_quick, busy || outline ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        set_widget_state(btn_enter_emb_color, busy || outline ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    } else if (emb_view == EMB_WIN_PREPARATION) {
        for (xobj* b : {btn_back_offset, btn_back_origin, btn_set_offset, btn_back_stop})
            set_widget_state(b, QV_STATE_DISABLE);
    }
}

void win_main_emb_main::paint_view_change()
{
    if (old_emb_view == emb_view)
        return;
    // The container is shared by the preparation and embroidery views and gives way only to the
    // settings view.
    show_widget(cont_dir_tol, emb_view != EMB_WIN_CHG_SET);
    show_view(emb_view);
}

// The disabled look of btn_prep doubles as the memory that the machine was in preparation. Leaving
// that state is therefore noticed once, and the view moves on only if preparation is still
// requested, so an open settings view stays open. btn_emb is the reverse of btn_prep.
void win_main_emb_main::paint_prep_and_emb(const _MAC_STATE& st)
{
    const bool prepare = st.mac_state == MAC_STATE_PREPARE;
    if (btn_prep && prepare && btn_prep->get_state() != QV_STATE_DISABLE) {
        btn_prep->set_state(QV_STATE_DISABLE);
    } else if (btn_prep && !prepare && btn_prep->get_state() == QV_STATE_DISABLE) {
        btn_prep->set_state(QV_STATE_DEFAULT);
        if (emb_view == EMB_WIN_PREPARATION)
            emb_view = EMB_WIN_EMB;
    }
    if (btn_emb && !prepare && btn_emb->get_state() != QV_STATE_DISABLE)
        btn_emb->set_state(QV_STATE_DISABLE);
    else if (btn_emb && prepare && btn_emb->get_state() == QV_STATE_DISABLE)
        btn_emb->set_state(QV_STATE_DEFAULT);
}

// Exactly one of the three keys is visible: ready in preparation, stop while running or moving,
// start in the remaining states.
void win_main_emb_main::paint_run_keys(const _MAC_STATE& st)
{
    const bool busy = mac_busy(st);
    show_widget(btn_emb_ready, st.mac_state == MAC_STATE_PREPARE);
    show_widget(btn_emb_stop, busy);
    show_widget(btn_emb_start, st.mac_state != MAC_STATE_PREPARE && !busy);
}

// The speed limit shown is that of the special device at the current
// needle: cord, beads, sequins, else the machine's own.
void win_main_emb_main::paint_speeds(const _MAC_STATE& st)
{
    if (st.maxis_speeding != main_speed) {
        main_speed = st.maxis_speeding;
        if (txt_speed)
            txt_speed->set_txt(tprintf("%u", main_speed * 10u));
    }
    const unsigned needle = st.cur_needle;
    // Needles count from 1 and the last is stitchnumber + 1: with stitchnumber 11 it is needle 12.
    // Special devices are considered only at these two ends.
    const bool last = needle == g_emb_param.stitchnumber + 1u, first = needle == 1;
    const uint8_t bead_use = g_bead_param.useneedle;
    uint16_t limit = st.maxes_speed;
    // The first match wins, in the order cord, beads, sequins. Cord position 1 goes with the last
    // needle and 2 with the first; bead_use works alike, with 3 meaning both ends. Beads also need
    // a nonzero speed and sequins_state, otherwise the sequin test still gets its turn. With
    // needlepos 2 at needle 1, the limit is shengxiu_speed.
    if ((g_cord_param.needlepos == 1 && last) || (g_cord_param.needlepos == 2 && first))
        limit = st.shengxiu_speed;
    else if (st.zhupian_speed != 0 && st.sequins_state != 0 &&
             (((bead_use == 1 || bead_use == 3) && last) || ((bead_use == 2 || bead_use == 3) && first)))
        limit = st.zhupian_speed;
    else if ((g_msequ_param.leftmode != 0 && last) || (g_msequ_param.rightmode != 0 && first))
        limit = st.sequins_state != 0 ? st.sequins_speed : st.maxes_speed;
    if (limit != max_main_speed) {
        max_main_speed = limit;
        if (txt_max_speed)
            txt_max_speed->set_txt(tprintf("%u", limit * 10u));
    }
}

// ---- jogs ------------------------------------------------------------------------------------

namespace
{

// Pairs the value remembered in dir_factkey with the jog command sent to the board.
struct jog_key {
    ENUM_FACT_KEY key;
    uint8_t cmd;
};
// in the order the paint pass checks them
const jog_key k_jogs[] = {
    {FACT_KEY_UP, JOG_UP},
    {FACT_KEY_LEFT, JOG_LEFT},
    {FACT_KEY_RIGHT, JOG_RIGHT},
    {FACT_KEY_BOTTOM, JOG_DOWN},
};

}  // namespace

void win_main_emb_main::start_jog(xobj* btn, const _MAC_STATE& st)
{
    // Same order as k_jogs, since one index picks both the widget and the command. Reordering only
    // one of them would send the frame the wrong way.
    xobj* keys[] = {btn_dir_up, btn_dir_left, btn_dir_right, btn_dir_bottom};
    for (int i = 0; i < 4; i++) {
        if (!btn || btn != keys[i])
            continue;
        // A set dir_factkey means a jog is under way, so a second direction is ignored until the
        // first has been stopped.
        if (mac_busy(st) || dir_factkey != FACT_KEY_NULL)
            return;
        SendSingleToBoardCmd(CMD1_JOG, k_jogs[i].cmd, 0, 0, true);
        dir_factkey = k_jogs[i].key;
        return;
    }
}

bool win_main_emb_main::end_jog_of(xobj* btn, bool released)
{
    if (!btn || dir_factkey == FACT_KEY_NULL)
        return false;
    qvbtn2* key = nullptr;
    for (qvbtn2* k : {btn_dir_up, btn_dir_left, btn_dir_right, btn_dir_bottom})
        if (k && btn == k)
            key = k;
    if (!key)
        return false;
    if (released) {
        key->set_state(QV_STATE_DEFAULT);  // the look the click gives it after the stop
        lv_refr_now(nullptr);
    }
    // Cleared before the stop goes out, so paint_jog_release finds no jog left and doesn't send a
    // second stop.
    dir_factkey = FACT_KEY_NULL;
    SendSingleToBoardCmd(CMD1_JOG, JOG_STOP, 0, 0, true);
    return true;
}

// Stops a jog from the paint pass once its key looks released. With dir_factkey null no entry
// matches, as the table holds only 1 to 4, so idle passes send nothing.
void win_main_emb_main::paint_jog_release()
{
    xobj* keys[] = {btn_dir_up, btn_dir_left, btn_dir_right, btn_dir_bottom};
    for (int i = 0; i < 4; i++) {
        if (dir_factkey != k_jogs[i].key || !keys[i] || keys[i]->get_state() != QV_STATE_DEFAULT)
            continue;
        dir_factkey = FACT_KEY_NULL;
        SendSingleToBoardCmd(CMD1_JOG, JOG_STOP, 0, 0, true);
        return;
    }
}

// ---- holds (capacitive panel) ----------------------------------------------------------------

void win_main_emb_main::OnPressed(win*, xobj* btn, uint32_t)
{
    const _MAC_STATE st = g_mac_state.get();
    // Jogs work on either panel type; the hold handling below is for the capacitive one alone.
    start_jog(btn, st);
    if (!capacitive_panel() || !btn)
        return;
    if (btn == btn_emb_start) {
        g_emb_status = true;
        // Stamping the press makes the first step wait a full step time instead of counting from
        // an earlier hold.
        m_arc_step_ms = ui_ms();
    } else if (btn == btn_axis_100) {
        g_axis_status = true;
        m_bar_step_ms = ui_ms();
        show_object(jog_bar, true);
    } else if (btn == btn_cut) {
        g_cut_status = true;
        m_bar_step_ms = ui_ms();
        show_object(cut_bar, true);
    }
}

// The stamp is set to now, not moved on by step_ms, so lost time is not made up: a pass 20 ms
// after the last with a 4 ms step yields one step, not five. A slow main loop lengthens the hold
// and never shortens it.
bool win_main_emb_main::hold_step_due(unsigned* stamp, unsigned step_ms)
{
    if (ui_elapsed(*stamp) < step_ms)
        return false;
    *stamp = ui_ms();
    return true;
}

void win_main_emb_main::paint_holds()
{
    // A null key counts as released, so a hold cannot stay active without its key.
    auto released = [](qvbtn2* b) { return !b || b->get_state() != QV_STATE_PRESSED; };
    // Releases are handled before any stepping, so a key already let go gains no further step.
    // Both bars share g_bar_val, which is why it goes back to 0 with either of them.
    if (released(btn_axis_100) && g_axis_status) {
        g_bar_val = 0;
        g_axis_status = false;
        lv_bar_set_value(jog_bar, 0, LV_ANIM_OFF);
        show_object(jog_bar, false);
    } else if (released(btn_cut) && g_cut_status) {
        g_bar_val = 0;
        g_cut_status = false;
        lv_bar_set_value(cut_bar, 0, LV_ANIM_OFF);
        show_object(cut_bar, false);
    } else if (released(btn_emb_start) && g_emb_status) {
        g_arc_val = 0;
        g_emb_status = false;
        lv_arc_set_value(emb_arc, 0);
    }
    if (g_emb_status && hold_step_due(&m_arc_step_ms, HOLD_START_STEP_MS)) {
        // Stops at HOLD_FULL: 99 becomes 100 and stays there however long the key is held, so the
        // value cannot leave the ring's range.
        if (g_arc_val < HOLD_FULL)
            lv_arc_set_value(emb_arc, ++g_arc_val);
        if (g_arc_val == HOLD_FULL && !m_arc_full_logged) {
            m_arc_full_logged = true;  // the key may now be let go
            log::d("[WORK] start key ring full");
        }
    } else if (!g_emb_status) {
        // Rearms the log line for the next hold; during a hold the flag keeps a full ring from
        // logging on each pass.
        m_arc_full_logged = false;
    }
    if ((g_axis_status || g_cut_status) && hold_step_due(&m_bar_step_ms, HOLD_BAR_STEP_MS)) {
        if (g_bar_val < HOLD_FULL)
            lv_bar_set_value(g_axis_status ? jog_bar : cut_bar, ++g_bar_val, LV_ANIM_OFF);
    }
}

// The frame has travelled the outline: normal method, back to the origin.
void win_main_emb_main::paint_outline_trace_end(const _MAC_STATE& st)
{
    // Needs outline mode on, method 2 reported and the machine at rest; while the frame still
    // moves, mac_busy holds this back.
    if (!Outline_IsEnabled() || st.emb_method != 2 || mac_busy(st))
        return;
    // The method is reset before the move to the origin is ordered. Once the reported method is no
    // longer 2, the test above ends this step.
    SendEmbMethodToBoard(0);
    SendSingleToBoardCmd(CMD1_OPERATE, OP_TO_ORIGIN, 0, 0, true);
}
