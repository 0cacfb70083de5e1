// The engineer window: its widgets, the entries and their pages by motor
// kind, paging and swipes, the curve entry's frame kinds and sub-views, and
// the click routing. Rows are in win_set_engineer_machine_rows.cpp, Save and
// Return in win_set_engineer_machine_save.cpp.
//
// Threads: main-loop thread only.
#include "qv_win/win_set_engineer_machine.h"

#include <cstring>

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramflash.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(win_set_engineer_machine);

namespace
{

// Set in OnInit so that the static turn_page can reach the window: LVGL calls it with an event
// only, and the registrations here pass no user data.
win_set_engineer_machine* p_this = nullptr;

// The bar of the curve pages F1, F2, F3.
int curve_bar(int curve)
{
    // Three equal steps of 33 would end at 99, so the last curve is set to 100 outright: F1 gives
    // 33, F2 gives 66, F3 gives 100.
    return curve >= win_set_engineer_machine::curve_f3 ? 100 : 33 * (curve + 1);
}

// The store hook of the curve block, handed to m_curves in OnInit. Its argument is unused, because
// the call writes the curves as one whole.
bool store_curves(void*)
{
    return Flash_WriteParam(PARAM_ALL_CURVE, nullptr);
}

// A curve step: a curve F1..F3, an angle 200 + 10 x v, a compensation time.
enum step_kind { step_curve, step_angle, step_delay };

// One row of the step table. The index of a row is also its index in m_steps, so the order of the
// table ties the widgets to the fields, and the first half must stay the set view and the second
// half the rev view.
struct curve_step_def {
    const char* caption;  // for the log
    const char* stem;     // txt_<stem>, btn_<stem>_left, btn_<stem>_right
    // A pointer to member rather than an address, so the same row serves every frame kind: it is
    // applied to g_ui_curve_param[kind] when the value is read or stepped.
    uint16_t _CURVE_PARAM::*field;
    step_kind kind;
};

// clang-format off
// The step rows: X and Y on the set view, X2 and Y2 on the rev view.
const curve_step_def k_curve_steps[ENGINEER_CURVE_STEPS] = {
    {"X框移动曲线",  "x_move_curve",  &_CURVE_PARAM::xframectrltype,   step_curve},
    {"X框移动角度",  "x_move_angle",  &_CURVE_PARAM::xframemoveangle,  step_angle},
    {"X框补偿时间",  "x_cpe_time",    &_CURVE_PARAM::xdelaytime,       step_delay},
    {"Y框移动曲线",  "y_move_curve",  &_CURVE_PARAM::yframectrltype,   step_curve},
    {"Y框移动角度",  "y_move_angle",  &_CURVE_PARAM::yframemoveangle,  step_angle},
    {"Y框补偿时间",  "y_cpe_time",    &_CURVE_PARAM::ydelaytime,       step_delay},
    {"X2框移动曲线", "x2_move_curve", &_CURVE_PARAM::x2framectrltype,  step_curve},
    {"X2框移动角度", "x2_move_angle", &_CURVE_PARAM::x2framemoveangle, step_angle},
    {"X2框补偿时间", "x2_cpe_time",   &_CURVE_PARAM::x2delaytime,      step_delay},
    {"Y2框移动曲线", "y2_move_curve", &_CURVE_PARAM::y2framectrltype,  step_curve},
    {"Y2框移动角度", "y2_move_angle", &_CURVE_PARAM::y2framemoveangle, step_angle},
    {"Y2框补偿时间", "y2_cpe_time",   &_CURVE_PARAM::y2delaytime,      step_delay},
};
// clang-format on
constexpr int k_steps_per_view = ENGINEER_CURVE_STEPS / 2;

// The highest value of a step; the arrows wrap at 0 and at it only.
int step_top(step_kind k)
{
    // Limits are in stored units, not in the shown ones: a curve is 0..2 (F1..F3), an angle 0..5
    // (200..250), a compensation time 0..9.
    return k == step_curve ? 2 : k == step_angle ? 5 : 9;
}

// What a step shows of v, and logs.
int step_shown(step_kind k, int v)
{
    // The stored value stays a small index and only the text is converted: a curve stored as 0
    // shows 1, an angle stored as 3 shows 200 + 10 x 3 = 230, and a time shows as it is.
    return k == step_curve ? v + 1 : k == step_angle ? 200 + 10 * v : v;
}

// Used for both the widget and the log line, so the two agree: a stored curve 2 reads "F3" in
// each.
std::string step_text(step_kind k, int v)
{
    return tprintf(k == step_curve ? "F%d" : "%d", step_shown(k, v));
}

// The frame kinds' words of the register log lines.
const char* const k_frame_words[CURVE_KIND_COUNT] = {"帽框", "成衣", "平绣"};

}  // namespace

win_set_engineer_machine* win_set_engineer_machine::CreateSlef(void* parent)
{
    return new win_set_engineer_machine(static_cast<win*>(parent));
}

int win_set_engineer_machine::xy_kind()
{
    // Read from g_mac_param, the saved block, not from an editing copy, so an unsaved change of
    // kind on the machine pages does not switch the axis pages.
    return g_mac_param.xymotormode;
}

int win_set_engineer_machine::main_kind()
{
    // The fallback keeps show_title and open_main on a kind they have a case for: a stored 7 is
    // handled as 0 and gets the single main-motor tab with cont_m.
    return g_mac_param.mmotormode <= 3 ? g_mac_param.mmotormode : 0;
}

// ---- binding ------------------------------------------------------------------------------------

void win_set_engineer_machine::OnInit()
{
    p_this = this;
    xobj* root = p_xwin;
    // Runs before the page lists are used: install_swipes below walks the containers bound here,
    // and OnShow opens m_pages_a, which is filled here.
    bind_pages(root);
    txt_page = param_widget<xtxt>(root, "txt_page");
    btn_page_left = param_widget<qvbtn2>(root, "btn_page_left");
    btn_page_right = param_widget<qvbtn2>(root, "btn_page_right");
    btn_return = param_widget<xbtn_img>(root, "btn_return");
    btn_save = param_widget<qvbtn2>(root, "btn_save");
    // The curve block covers all frame kinds at once, since size is that of the whole array. It
    // has no row table or count, because the curve fields are edited through k_curve_steps and the
    // register keys instead of catalogue rows.
    m_curves = {
        .saved = g_curve_param,
        .edit = g_ui_curve_param,
        .size = sizeof(g_curve_param),
        .file = e_param_curve,
        .table = nullptr,
        .count = nullptr,
        .name = "param_curve.xml",
        .sub = BLOCK_FRAME_CURVE,
        .checks = PARAM_ALL_CURVE,
        .store = store_curves,
    };
    // Widget names are built from the stem, so a layout must follow the pattern: "x_move_curve"
    // needs txt_x_move_curve, btn_x_move_curve_left and btn_x_move_curve_right.
    for (int i = 0; i < ENGINEER_CURVE_STEPS; i++) {
        const std::string stem = k_curve_steps[i].stem;
        m_steps[i].txt = param_widget<xtxt>(root, "txt_" + stem);
        m_steps[i].left = param_widget<qvbtn2>(root, "btn_" + stem + "_left");
        m_steps[i].right = param_widget<qvbtn2>(root, "btn_" + stem + "_right");
    }
    bind_rows(root);
    // Comes after txt_page is bound, because the pager is given that pointer by value.
    m_pager.init(root, txt_page);
    install_swipes();
}

// Binds by tables of member address and layout name, so a new widget needs its member and one
// table line. The page lists at the end copy the pointers, so they have to be built after the
// binding loops.
void win_set_engineer_machine::bind_pages(xobj* root)
{
    title_00 = param_widget<xcont>(root, "title_00");
    title_01 = param_widget<xcont>(root, "title_01");
    // clang-format off
    const struct {
        // The address of the member, so the loop below can assign the widget it finds to the
        // member itself.
        xcont** w;
        const char* name;
    } conts[] = {
        {&cont_mac00,           "cont_mac00"},           {&cont_mac01,           "cont_mac01"},
        {&cont_mac02,           "cont_mac02"},           {&cont_mac03,           "cont_mac03"},
        {&cont_mac04,           "cont_mac04"},           {&cont_x,               "cont_x"},
        {&cont_y,               "cont_y"},               {&cont_x_close_00,      "cont_x_close_00"},
        {&cont_x_close_01,      "cont_x_close_01"},      {&cont_x_kz2,           "cont_x_kz2"},
        {&cont_y_close_00,      "cont_y_close_00"},      {&cont_y_close_01,      "cont_y_close_01"},
        {&cont_y_kz2,           "cont_y_kz2"},           {&cont_m,               "cont_m"},
        {&cont_m_kz2,           "cont_m_kz2"},           {&cont_m1_00,           "cont_m1_00"},
        {&cont_m1_01,           "cont_m1_01"},           {&cont_m2_00,           "cont_m2_00"},
        {&cont_m2_01,           "cont_m2_01"},           {&cont_kz_m,            "cont_kz_m"},
        {&cont_kz_x,            "cont_kz_x"},            {&cont_kz_y,            "cont_kz_y"},
        {&cont_mac_frame_title, "cont_mac_frame_title"}, {&cont_mac_frame_00,    "cont_mac_frame_00"},
        {&cont_mac_frame_01,    "cont_mac_frame_01"},    {&cont_mac_frame_02,    "cont_mac_frame_02"},
    };
    const struct {
        xtxt** w;
        const char* name;
    } texts[] = {
        {&txt_x_move_curve,  "txt_x_move_curve"},  {&txt_y_move_curve,  "txt_y_move_curve"},
        {&txt_x_move_angle,  "txt_x_move_angle"},  {&txt_x_cpe_time,    "txt_x_cpe_time"},
        {&txt_y_move_angle,  "txt_y_move_angle"},  {&txt_y_cpe_time,    "txt_y_cpe_time"},
        {&txt_x2_move_curve, "txt_x2_move_curve"}, {&txt_y2_move_curve, "txt_y2_move_curve"},
        {&txt_x2_move_angle, "txt_x2_move_angle"}, {&txt_x2_cpe_time,   "txt_x2_cpe_time"},
        {&txt_y2_move_angle, "txt_y2_move_angle"}, {&txt_y2_cpe_time,   "txt_y2_cpe_time"},
    };
    const struct {
        qvbtn2** w;
        const char* name;
    } buttons[] = {
        {&btn_frame_cap,  "btn_frame_cap"},  {&btn_frame_gar,  "btn_frame_gar"},
        {&btn_frame_flat, "btn_frame_flat"}, {&btn_frame_set,  "btn_frame_set"},
        {&btn_frame_rev,  "btn_frame_rev"},  {&btn_frame_mov,  "btn_frame_mov"},
        {&btn_machine_a,  "btn_machine_a"},  {&btn_machine_b,  "btn_machine_b"},
        {&btn_machine_c,  "btn_machine_c"},  {&btn_x,          "btn_x"},
        {&btn_y,          "btn_y"},          {&btn_m,          "btn_m"},
        {&btn_machine_A,  "btn_machine_A"},  {&btn_machine_B,  "btn_machine_B"},
        {&btn_machine_C,  "btn_machine_C"},  {&btn_X,          "btn_X"},
        {&btn_Y,          "btn_Y"},          {&btn_m1,         "btn_m1"},
        {&btn_m2,         "btn_m2"},
    };
    // clang-format on
    static_assert(sizeof(conts) / sizeof(conts[0]) == 26, "the page containers");
    // Each container is also put in m_all_pages, the list hide_all_cont clears. A page left out of
    // this table would stay visible under the next entry. The two title bars are bound separately
    // and so are not hidden with the pages.
    for (const auto& c : conts)
        m_all_pages.push_back(*c.w = param_widget<xcont>(root, c.name));
    for (const auto& t : texts)
        *t.w = param_widget<xtxt>(root, t.name);
    for (const auto& b : buttons)
        *b.w = param_widget<qvbtn2>(root, b.name);

    // Each w is the first element of a button array, and the index is appended to the name:
    // btn_K1_val gives btn_K1_val0 to btn_K1_val5.
    struct {
        qvbtn2** w;
        const char* name;
    } const regs[] = {
        {btn_K1_val, "btn_K1_val"},   {btn_KS1_val, "btn_KS1_val"}, {btn_K2_val, "btn_K2_val"},
        {btn_KS2_val, "btn_KS2_val"}, {btn_M_val, "btn_M_val"},     {btn_N_val, "btn_N_val"},
    };
    for (const auto& r : regs)
        for (int i = 0; i < ENGINEER_CURVE_REGS; i++)
            r.w[i] = param_widget<qvbtn2>(root, tprintf("%s%d", r.name, i));

    // The order in a list is the order of paging. The machine options run 00, 01, 04, with 02 and
    // 03 belonging to the numbers entry.
    m_pages_a = {cont_mac00, cont_mac01, cont_mac04};
    m_pages_b = {cont_mac02, cont_mac03};
    m_pages_x_close = {cont_x_close_00, cont_x_close_01};
    m_pages_y_close = {cont_y_close_00, cont_y_close_01};
    m_pages_m1 = {cont_m1_00, cont_m1_01};
    m_pages_m2 = {cont_m2_00, cont_m2_01};
}

// Swipes turn the pages of the multi-page entries and the curve registers;
// a swipe that starts on a register key is the page's too.
void win_set_engineer_machine::install_swipes()
{
    // These are the pages of the entries that multi_page_entry accepts. One-page entries get no
    // handler, as they have nothing to turn.
    for (xobj* page :
         {cont_mac00, cont_mac01, cont_mac02, cont_mac03, cont_mac04, cont_x_close_00, cont_x_close_01,
          cont_y_close_00, cont_y_close_01, cont_m1_00, cont_m1_01, cont_m2_00, cont_m2_01})
        param_swipe_install(page, turn_page);
    // From here on the handlers are added directly with LVGL calls, so the panel type has to be
    // tested here.
    if (!param_panel_capacitive())
        return;
    if (cont_mac_frame_02 && cont_mac_frame_02->lv_obj()) {
        lv_obj_add_event_cb(cont_mac_frame_02->lv_obj(), turn_page, LV_EVENT_GESTURE, nullptr);
        // LVGL passes a gesture up through parents for as long as the object has the bubble flag.
        // Clearing it makes the gesture stop at this page, where turn_page is registered.
        lv_obj_clear_flag(cont_mac_frame_02->lv_obj(), LV_OBJ_FLAG_GESTURE_BUBBLE);
    }
    for (qvbtn2** regs : {btn_K1_val, btn_KS1_val, btn_K2_val, btn_KS2_val, btn_M_val, btn_N_val})
        for (int i = 0; i < ENGINEER_CURVE_REGS; i++) {
            // A key absent from the layout is skipped, and the rest still get their handler.
            if (!regs[i] || !regs[i]->lv_obj())
                continue;
            lv_obj_add_event_cb(regs[i]->lv_obj(), turn_page, LV_EVENT_GESTURE, nullptr);
            lv_obj_clear_flag(regs[i]->lv_obj(), LV_OBJ_FLAG_GESTURE_BUBBLE);
            // The press lock keeps the key as the pressed object when the finger slides off it, so
            // a swipe begun on a key is still delivered to that key.
            lv_obj_add_flag(regs[i]->lv_obj(), LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_PRESS_LOCK);
        }
}

// ---- showing ------------------------------------------------------------------------------------

void win_set_engineer_machine::OnShow()
{
    // Each multi-page entry has its own page counter, and all of them start again at 1 when the
    // window is shown. The counter of the one-page entries is left out.
    m_page_a = m_page_b = m_page_x_close = m_page_y_close = m_page_m1 = m_page_m2 = 1;
    curve_type = curve_f1;
    // Drops curve edits left from an earlier showing. OnReset restores the machine and motor
    // copies but not the curves, so this is done here, and before fill_steps reads the copy.
    memcpy(g_ui_curve_param, g_curve_param, sizeof(g_curve_param));
    fill_steps(ebtn_frame_cap, false);
    fill_steps(ebtn_frame_cap, true);
    show_widget(txt_page, true);
    // No tab is given because the right one depends on the main motor's kind. show_title marks it
    // next and must come second, since open_entry first clears the mark of every tab.
    open_entry(nullptr, ebtn_a_entry, &m_pages_a, &m_page_a);
    show_title(main_kind());
    OnReset();
}

void win_set_engineer_machine::OnHide()
{
    // Leaves no unsaved machine or motor values in the editing copies while the window is hidden.
    // The curve copy is refreshed in OnShow.
    OnReset();
}

void win_set_engineer_machine::hide_all_cont()
{
    for (xobj* c : m_all_pages)
        show_widget(c, false);
}

// Covers the tabs of both title bars, so no mark is left over on the bar that is not shown.
void win_set_engineer_machine::hide_all_state()
{
    for (qvbtn2* b : {btn_machine_a, btn_machine_b, btn_machine_c, btn_x, btn_y, btn_m, btn_machine_A,
                      btn_machine_B, btn_machine_C, btn_X, btn_Y, btn_m1, btn_m2})
        set_widget_state(b, QV_STATE_DEFAULT);
}

// The title bar of the main motor's kind: the servo kind has the two servo
// entries, the others the one main-motor entry; its machine entry marked.
void win_set_engineer_machine::show_title(int main_mode)
{
    const bool servo = main_mode == 1;
    show_widget(title_00, !servo);
    show_widget(title_01, servo);
    set_widget_state(servo ? btn_machine_A : btn_machine_a, QV_STATE_DISABLE);
}

// Used by the curve entry, which does its own paging: it writes the same counter text and bar that
// the pager uses for the other entries. The bar is optional and is unhidden because an earlier
// entry may have left it hidden.
void win_set_engineer_machine::set_page(const std::string& text, int bar)
{
    set_widget_text(txt_page, text);
    if (m_pager.bar()) {
        lv_obj_clear_flag(m_pager.bar(), LV_OBJ_FLAG_HIDDEN);
        lv_bar_set_value(m_pager.bar(), bar, LV_ANIM_ON);
    }
}

// ---- entries ------------------------------------------------------------------------------------

// An entry: its tab marked, its first page shown (none when pages is empty),
// the counter and the bar of its pages.
void win_set_engineer_machine::open_entry(qvbtn2* tab, int entry, const std::vector<xobj*>* pages, int* page)
{
    // The entry value is what turn tests later, so it has to match the pages given. Everything is
    // hidden and unmarked first, then the new tab and page are shown; in the other order the new
    // page would be hidden again.
    engineer_mac_entry = entry;
    hide_all_cont();
    hide_all_state();
    set_widget_state(tab, QV_STATE_DISABLE);
    // The addresses of the list and the counter are passed, and later arrow and swipe calls give
    // neither, so callers pass members and not locals.
    m_pager.open(pages, page);
}

void win_set_engineer_machine::open_frame_entry(qvbtn2* tab)
{
    engineer_mac_frame = ebtn_frame_cap;
    frame_param_type = frame_param_set;  // the page shown is the set page
    // The list is empty on purpose: the pager then shows no page, and the title and set view are
    // shown by hand below. They must come after open_entry, which hides all containers.
    m_single.clear();
    open_entry(tab, ebtn_c_entry, &m_single, &m_page_one);
    show_widget(cont_mac_frame_title, true);
    show_widget(cont_mac_frame_00, true);
    for (qvbtn2* b : {btn_frame_cap, btn_frame_set})
        set_widget_state(b, QV_STATE_DISABLE);
    for (qvbtn2* b : {btn_frame_gar, btn_frame_flat, btn_frame_rev, btn_frame_mov})
        set_widget_state(b, QV_STATE_DEFAULT);
    // Only the set half is filled, as it is the visible one. The rev steps and the registers are
    // filled when their selectors are clicked.
    fill_steps(engineer_mac_frame, false);
}

// The X (or Y) entry: the page of the saved XY kind; the entry value names
// the stepper and closed-loop pages, the servo pages keep the tab's.
void win_set_engineer_machine::open_axis(qvbtn2* tab, bool y)
{
    // Tells the two title bars apart: btn_x and btn_y are on one, btn_X and btn_Y on the other. It
    // decides the entry value only for the kinds that do not set their own below.
    const bool lower = tab == (y ? btn_y : btn_x);
    int entry = lower ? (y ? ebtn_y_entry : ebtn_x_entry) : ebtn_set_unkonw_entry;
    const std::vector<xobj*>* pages = &m_single;
    int* page = &m_page_one;
    m_single.clear();
    switch (xy_kind()) {
    // Kinds 0 and 2 share one container and one entry value.
    case 0:
    case 2:
        entry = y ? ebtn_y_open_entry : ebtn_x_open_entry;
        m_single = {y ? cont_y : cont_x};
        break;
    // The only axis kind with two pages, so it replaces both the list and the counter. With btn_X
    // and kind 1 the result is ebtn_x_close_entry, m_pages_x_close and m_page_x_close, and the
    // page keys then work because multi_page_entry knows that entry.
    case 1:
        entry = y ? ebtn_y_close_entry : ebtn_x_close_entry;
        pages = y ? &m_pages_y_close : &m_pages_x_close;
        page = y ? &m_page_y_close : &m_page_x_close;
        break;
    case 3: m_single = {y ? cont_kz_y : cont_kz_x}; break;
    case 4: m_single = {y ? cont_y_kz2 : cont_x_kz2}; break;
    default: break;  // a kind without a page shows none
    }
    open_entry(tab, entry, pages, page);
}

void win_set_engineer_machine::open_main()
{
    m_single.clear();
    // Kind 1 has no case here because show_title gives it the other bar, which has btn_m1 and
    // btn_m2 in place of this tab.
    switch (main_kind()) {
    case 0: m_single = {cont_m}; break;
    case 2: m_single = {cont_kz_m}; break;
    case 3: m_single = {cont_m_kz2}; break;
    default: break;  // the servo kind has the entries m1 and m2
    }
    open_entry(btn_m, ebtn_m_entry, &m_single, &m_page_one);
}

// ---- the curve entry ----------------------------------------------------------------------------

void win_set_engineer_machine::choose_frame(int kind)
{
    // Set before the registers are filled and before choose_view, which writes the curve number in
    // the counter, so that both speak of F1.
    curve_type = curve_f1;
    engineer_mac_frame = kind;
    // Both halves are filled whichever sub-view is open, and the sub-view itself is kept:
    // switching kind on the rev view stays on the rev view with the new kind's values.
    fill_steps(kind, false);
    fill_steps(kind, true);
    fill_registers(kind, curve_type);
    choose_view(frame_param_type);
    qvbtn2* kinds[] = {btn_frame_cap, btn_frame_gar, btn_frame_flat};
    for (int i = 0; i < 3; i++)
        set_widget_state(kinds[i], i == kind ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

// A sub-view: its page shown and its selector marked; the register page
// starts on curve F1.
void win_set_engineer_machine::choose_view(int view)
{
    // Shows and marks only. The values are not filled here, so callers fill the steps or registers
    // of the view themselves. The value is also the index into both arrays, which must keep the
    // order set, rev, mov.
    frame_param_type = view;
    xcont* pages[] = {cont_mac_frame_00, cont_mac_frame_01, cont_mac_frame_02};
    qvbtn2* views[] = {btn_frame_set, btn_frame_rev, btn_frame_mov};
    for (int i = 0; i < 3; i++) {
        show_widget(pages[i], i == view);
        set_widget_state(views[i], i == view ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    }
    // The registers page through three curves, so the counter names the curve, as in "F2" with the
    // bar at 66. The step views are single pages.
    if (view == frame_param_mov)
        set_page(tprintf("F%d", curve_type + 1), curve_bar(curve_type));
    else
        set_page("1/1", 100);
}

void win_set_engineer_machine::show_curve(int curve)
{
    curve_type = curve;
    fill_registers(engineer_mac_frame, curve);
    set_page(tprintf("F%d", curve + 1), curve_bar(curve));
}

// The flag picks the half of the table: false fills rows 0 to 5 (X and Y), true fills rows 6 to 11
// (X2 and Y2). A kind out of range leaves the texts as they were.
void win_set_engineer_machine::fill_steps(int kind, bool second)
{
    if (kind < 0 || kind >= CURVE_KIND_COUNT)
        return;
    const _CURVE_PARAM& c = g_ui_curve_param[kind];
    const int first = second ? k_steps_per_view : 0;
    for (int i = first; i < first + k_steps_per_view; i++)
        set_widget_text(m_steps[i].txt, step_text(k_curve_steps[i].kind, c.*k_curve_steps[i].field));
}

void win_set_engineer_machine::fill_registers(int kind, int curve)
{
    // Both values are used as array indexes next, so an invalid one leaves the keys unchanged.
    if (kind < 0 || kind >= CURVE_KIND_COUNT || curve < curve_f1 || curve > curve_f3)
        return;
    const _CURVE_REGS& r = g_ui_curve_param[kind].curve_regs[curve];
    for (int i = 0; i < ENGINEER_CURVE_REGS; i++) {
        const struct {
            qvbtn2* button;
            uint16_t value;
        } shown[] = {
            {btn_K1_val[i], r.K1[i]},   {btn_KS1_val[i], r.KS1[i]}, {btn_K2_val[i], r.K2[i]},
            {btn_KS2_val[i], r.KS2[i]}, {btn_M_val[i], r.M[i]},     {btn_N_val[i], r.N[i]},
        };
        for (const auto& s : shown)
            if (s.button)
                s.button->set_txt(tprintf("%d", s.value));
    }
}

// ---- curve edits --------------------------------------------------------------------------------

// An arrow of a step row: the step of the chosen frame kind's set one down
// or up, wrapping only at 0 and at its top; shown and logged.
bool win_set_engineer_machine::curve_step_clicked(const xobj* w)
{
    // Searches all twelve rows, not just the visible half, and returns true only when the widget
    // was an arrow, which lets OnClicked try the next handler otherwise.
    for (int i = 0; i < ENGINEER_CURVE_STEPS; i++) {
        const bool right = w == m_steps[i].right;
        if (!right && w != m_steps[i].left)
            continue;
        const curve_step_def& d = k_curve_steps[i];
        const int kind = engineer_mac_frame == ebtn_frame_garment ? 1
                         : engineer_mac_frame == ebtn_frame_flat  ? 2
                                                                  : 0;
        // A reference into the editing copy, so the step takes effect there at once and the saved
        // curves are untouched until Save.
        uint16_t& v = g_ui_curve_param[kind].*d.field;
        const int top = step_top(d.kind);
        // Works on the stored value: an angle at 250 is stored as 5, its top, so the right arrow
        // gives 0 and shows 200, and the left arrow then returns to 5.
        if (right)
            v = v == top ? 0 : static_cast<uint16_t>(v + 1);
        else
            v = v == 0 ? static_cast<uint16_t>(top) : static_cast<uint16_t>(v - 1);
        set_widget_text(m_steps[i].txt, step_text(d.kind, v));
        log::d("%s(%s) 设置为: %s", d.caption, right ? "右" : "左", step_text(d.kind, v).c_str());
        return true;
    }
    return false;
}

// A register key: the register of the shown curve of the chosen frame kind,
// typed in within the register's fixed bounds.
bool win_set_engineer_machine::curve_register_clicked(const xobj* w)
{
    // Guards the indexing of the kind and curve arrays just below, and also the frame word that
    // curve_register_entry looks up for its log line.
    if (engineer_mac_frame < 0 || engineer_mac_frame >= CURVE_KIND_COUNT || curve_type < curve_f1 ||
        curve_type > curve_f3)
        return false;
    _CURVE_REGS& r = g_ui_curve_param[engineer_mac_frame].curve_regs[curve_type];
    for (int i = 0; i < ENGINEER_CURVE_REGS; i++) {
        // clang-format off
        const struct {
            // Pairs each key with the register it edits and its bounds. The table is rebuilt for
            // each index i, so the pointers are those of the curve shown now.
            qvbtn2* key;
            const char* name;
            uint16_t* reg;
            int min, max;
        } regs[] = {
            {btn_K1_val[i],  "K1",  &r.K1[i],  200, 700},
            {btn_KS1_val[i], "KS1", &r.KS1[i], 0,   1024},
            {btn_K2_val[i],  "K2",  &r.K2[i],  200, 700},
            {btn_KS2_val[i], "KS2", &r.KS2[i], 0,   1024},
            {btn_M_val[i],   "M",   &r.M[i],   200, 900},
            {btn_N_val[i],   "N",   &r.N[i],   200, 900},
        };
        // clang-format on
        for (const auto& g : regs)
            if (g.key && w == g.key) {
                curve_register_entry(g.key, g.name, g.reg, i, g.min, g.max);
                return true;
            }
    }
    return false;
}

// The number entry of a curve register, in place within min..max; the key
// is labelled and the edit logged whether it was confirmed or cancelled.
void win_set_engineer_machine::curve_register_entry(qvbtn2* key, const char* name, uint16_t* reg, int i,
                                                    int min, int max)
{
    if (!app)
        return;
    // The maximum goes before the minimum here, the reverse of this function's own parameters. The
    // register is read again straight after the call, so the label and the log show what it then
    // holds.
    app->show_pop(e_number, KBD_UINT16, reg, max, min, 0);
    key->set_txt(tprintf("%d", *reg));
    log::d("%s %s[%d] 设置为: %d", k_frame_words[engineer_mac_frame], name, i, *reg);
}

// ---- pages --------------------------------------------------------------------------------------

bool win_set_engineer_machine::multi_page_entry() const
{
    // Only the closed-loop axis entries are listed, because the other axis kinds have one page. An
    // entry that gains a second page has to be added here, or its keys and swipes do nothing.
    switch (engineer_mac_entry) {
    case ebtn_a_entry:
    case ebtn_b_entry:
    case ebtn_x_close_entry:
    case ebtn_y_close_entry:
    case ebtn_m1_entry:
    case ebtn_m2_entry: return true;
    default: return false;
    }
}

// One page on or back: the page keys wrap on the entries' pages (never on
// the curves), a swipe never does.
void win_set_engineer_machine::turn(bool next, bool wrap)
{
    // Two ways of paging: the entries go through m_pager, while the curves change curve_type and
    // reload the same keys. In every other state, such as the step views, the call has no effect.
    if (multi_page_entry()) {
        if (wrap)
            m_pager.arrow(next);
        else
            m_pager.swipe(next ? LV_DIR_LEFT : LV_DIR_RIGHT);
    } else if (engineer_mac_entry == ebtn_c_entry && frame_param_type == frame_param_mov) {
        // Stops at the ends whatever wrap says: at F3 next does nothing, and at F1 back does
        // nothing.
        if (next && curve_type < curve_f3)
            show_curve(curve_type + 1);
        else if (!next && curve_type > curve_f1)
            show_curve(curve_type - 1);
    }
}

void win_set_engineer_machine::turn_page(lv_event_t* e)
{
    const lv_dir_t dir = param_swipe_dir(e);
    // Vertical gestures are ignored. A swipe to the left moves on and one to the right moves back,
    // matching the mapping in turn.
    if (p_this && (dir == LV_DIR_LEFT || dir == LV_DIR_RIGHT))
        p_this->turn(dir == LV_DIR_LEFT, false);
}

// ---- the keys -----------------------------------------------------------------------------------

void win_set_engineer_machine::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_engineer_machine::OnClicked() -> name=" + btn->name());
    if (btn == btn_return) {
        // The state of all five blocks is worked out at the click, so the question about unsaved
        // edits follows the current copies.
        param_return(this, btn_save, dirty());
    } else if (btn == btn_save) {
        on_save();
    } else if (btn == btn_machine_a) {
        // The tabs of both title bars open the same list and counter. Only the tab to be marked
        // differs, which is why btn_machine_A has its own branch further down.
        open_entry(btn_machine_a, ebtn_a_entry, &m_pages_a, &m_page_a);
    } else if (btn == btn_machine_b) {
        open_entry(btn_machine_b, ebtn_b_entry, &m_pages_b, &m_page_b);
    } else if (btn == btn_machine_c) {
        open_frame_entry(btn_machine_c);
    } else if (btn == btn_frame_cap || btn == btn_frame_gar || btn == btn_frame_flat) {
        choose_frame(btn == btn_frame_cap   ? ebtn_frame_cap
                     : btn == btn_frame_gar ? ebtn_frame_garment
                                            : ebtn_frame_flat);
    } else if (btn == btn_frame_set) {
        choose_view(frame_param_set);
        fill_steps(engineer_mac_frame, false);
    } else if (btn == btn_frame_rev) {
        choose_view(frame_param_rev);
        fill_steps(engineer_mac_frame, true);
    } else if (btn == btn_frame_mov) {
        // Reset before choose_view, which prints the curve number; otherwise the counter could
        // name the curve last looked at while the registers show F1.
        curve_type = curve_f1;
        choose_view(frame_param_mov);
        fill_registers(engineer_mac_frame, curve_type);
    } else if (btn == btn_x || btn == btn_X) {
        // The cast is valid because btn has just been compared equal to one of two qvbtn2 members.
        // open_axis needs to know which one, to mark it and to tell the bars apart.
        open_axis(static_cast<qvbtn2*>(btn), false);
    } else if (btn == btn_y || btn == btn_Y) {
        open_axis(static_cast<qvbtn2*>(btn), true);
    } else if (btn == btn_m) {
        open_main();
    } else if (btn == btn_machine_A) {
        open_entry(btn_machine_A, ebtn_a_entry, &m_pages_a, &m_page_a);
    } else if (btn == btn_machine_B) {
        open_entry(btn_machine_B, ebtn_b_entry, &m_pages_b, &m_page_b);
    } else if (btn == btn_machine_C) {
        open_frame_entry(btn_machine_C);
    } else if (btn == btn_m1) {
        open_entry(btn_m1, ebtn_m1_entry, &m_pages_m1, &m_page_m1);
    } else if (btn == btn_m2) {
        open_entry(btn_m2, ebtn_m2_entry, &m_pages_m2, &m_page_m2);
    } else if (btn == btn_page_left || btn == btn_page_right) {
        turn(btn == btn_page_right, true);
    } else if (param_row_clicked(m_mac, m_mac_rows, ENGINEER_MAC_ROWS, btn)) {
        // The fixed keys are tested first, then the row tables in turn. Each handler reports
        // whether the widget was its own, so at most one acts on a click.
        return;
    } else if (motor_clicked(btn) || curve_step_clicked(btn)) {
        return;
    } else {
        // Last in the chain, so its result is not needed: a widget that no handler knows is
        // ignored after being logged.
        curve_register_clicked(btn);
    }
}
