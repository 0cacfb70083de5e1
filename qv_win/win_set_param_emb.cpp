/*
 * Shows the embroidery parameters and edits them in a copy that reaches the saved block on Save.
 * OnInit binds the block, the rows and the tab pages; OnShow opens the first tab and calls
 * OnReset, which refills the copy and then the row texts. Clicks change the copy or switch tabs,
 * and OnPaint keeps the Save key in step with the difference. The screenshot switch travels beside
 * the block, in g_open_screen (stored) and g_open_screen_new (pending), so reset, dirty check and
 * Save each handle it separately.
 */
#include "qv_win/win_set_param_emb.h"

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_param_xml/param_tables.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

QV_REGISTER_WIN(win_set_param_emb);

namespace
{

// The rows in table order: the order of showing, of the clicks and of the
// snapshot log. The tab and page of a row are the layout's.
// clang-format off
const param_row_def k_rows[EMB_PARAM_ROWS] = {
    // trimming
    {"跳针剪线针数", "cut_needle"},
    {"面线剪线长度", "cut_length"},
    {"线夹锁线角度", "lock_angle"},
    {"剪线锁针次数", "lock_times"},
    {"剪线锁针长度", "lock_length"},
    {"是否使用剪线", "use_cut"},
    {"剪线后动绣框", "cut_move"},
    {"勾线电机速度", "motor_speed"},
    // thread break
    {"面线断线检测", "break_check"},
    {"底线断线检测", "bot_check"},
    {"断线自动回退", "auto_return"},
    {"断线声音间隔", "voice_tip"},
    // speed
    {"自动降速针步", "dec_speed"},
    {"连续跳针降速", "drop_needle_dec_speed"},
    {"启动主轴转速", "axis_speed"},
    {"最高限制速度", "max_speed"},
    {"最高移框速度", "frame_speed"},
    {"步进换色速度", "color_speed"},
    {"变速针步数值", "needle_val"},
    {"主轴刹车延迟", "stop_delay"},
    {"启动慢动针数", "slow_needle"},
    // other
    {"自动设置起点", "set_start"},
    {"自动返回起点", "set_return"},
    {"自动返回偏移", "return_shift"},
    {"同色自动启动", "auto_start"},
    {"启动回停机点", "return_stop"},
    {"完成声音提示", "finish_tip"},
    {"定位红光模式", "red_mode"},
    {"越框拉杆停机", "bar_halt"},
    {"自动跳跃针步", "drop_needle"},
    {"大步刺绣方式", "emb_way"},
    {"花版循环刺绣", "cir_emb"},
    {"是否刺绣厚料", "emb_mat"},
    {"刺绣机针杆数", "needle_num"},
    {"雕孔刀针位置", "hole_needle_pos"},
    {"全头补绣针数", "emb_needle"},
    {"机头补绣方式", "head_emb_way"},
    {"上电复位绣框", "reset_frame"},
    {"是否停止锁轴", "stop_lock"},
    {"拉杆连续倒针", "always_purl"},
    {"断线升起落架", "rise_gear"},
    {"挨针补偿设置", "satin_comp_level"},
    {"毫米英寸转换", "unit_convert"},
    {"走框使用针杆", "frame_needle"},
};
// clang-format on

win_set_param_emb* s_self = nullptr;

// Gives SetEmbParam the void* signature that the block's store pointer expects; the pointer must
// be to an _EMB_PARAM.
bool store_emb(void* block)
{
    return SetEmbParam(static_cast<_EMB_PARAM*>(block));
}

}  // namespace

// ---- binding ------------------------------------------------------------------------------

void win_set_param_emb::OnInit()
{
    // turn_page is a plain event callback without a window pointer, so it reaches the window
    // through this one; set before the callbacks are installed below.
    s_self = this;
    // Must be filled before the rows are bound, since param_bind_option takes the block. Row edits
    // go to .edit, and the dirty check sets it against .saved.
    m_block = {
        .saved = &g_emb_param,
        .edit = &g_ui_emb_param,
        .size = sizeof(_EMB_PARAM),
        .file = e_param_emb,
        .table = g_emb_param_table,
        .count = &g_emb_param_count,
        .name = "param_emb.xml",
        .sub = BLOCK_EMB,
        .checks = PARAM_EMB,
        .store = store_emb,
    };
    xobj* root = p_xwin;
    btn_emb = param_widget<qvbtn2>(root, "btn_emb");
    btn_frame = param_widget<qvbtn2>(root, "btn_frame");
    btn_adjust = param_widget<qvbtn2>(root, "btn_adjust");
    btn_recover = param_widget<qvbtn2>(root, "btn_recover");
    btn_cut = param_widget<qvbtn2>(root, "btn_cut");
    btn_break = param_widget<qvbtn2>(root, "btn_break");
    btn_speed = param_widget<qvbtn2>(root, "btn_speed");
    btn_other = param_widget<qvbtn2>(root, "btn_other");
    select_cut = param_widget<xtxt>(root, "select_cut");
    select_needle = param_widget<xtxt>(root, "select_needle");
    select_speed = param_widget<xtxt>(root, "select_speed");
    select_other = param_widget<xtxt>(root, "select_other");
    cont_cut = param_widget<xcont>(root, "cont_cut");
    cont_break = param_widget<xcont>(root, "cont_break");
    cont_speed00 = param_widget<xcont>(root, "cont_speed00");
    cont_speed01 = param_widget<xcont>(root, "cont_speed01");
    cont_mac00 = param_widget<xcont>(root, "cont_mac00");
    cont_mac01 = param_widget<xcont>(root, "cont_mac01");
    cont_mac02 = param_widget<xcont>(root, "cont_mac02");
    txt_open_screen = param_widget<xtxt>(root, "txt_open_screen");
    btn_open_screen_left = param_widget<qvbtn2>(root, "btn_open_screen_left");
    btn_open_screen_right = param_widget<qvbtn2>(root, "btn_open_screen_right");
    btn_page_left = param_widget<qvbtn2>(root, "btn_page_left");
    btn_page_right = param_widget<qvbtn2>(root, "btn_page_right");
    txt_page = param_widget<xtxt>(root, "txt_page");
    btn_save = param_widget<qvbtn2>(root, "btn_save");
    btn_return = param_widget<xbtn_img>(root, "btn_return");
    // m_rows[i] belongs to k_rows[i], so the table's order is also the order of the loops over
    // m_rows.
    for (int i = 0; i < EMB_PARAM_ROWS; i++)
        param_bind_option(&m_rows[i], m_block, root, k_rows[i]);
    m_pages_cut = {cont_cut};
    m_pages_break = {cont_break};
    m_pages_speed = {cont_speed00, cont_speed01};
    m_pages_other = {cont_mac00, cont_mac01, cont_mac02};
    m_pager.init(root, txt_page);
    // The trimming and thread break tabs have one page apiece, so their containers get no swipe
    // handler.
    for (xobj* page : {cont_speed00, cont_speed01, cont_mac00, cont_mac01, cont_mac02})
        param_swipe_install(page, turn_page);
}

// ---- showing --------------------------------------------------------------------------------

void win_set_param_emb::OnShow()
{
    // Set before hide_all_state below, which reads it to decide whose tab button to leave alone.
    param_emb_entry = ebtn_cut_entry;
    // Both tabs of several pages start again at page 1 when the window is shown; open_tab does not
    // touch these numbers, so a change of tab does not reset them.
    g_page_speed = g_page_other = 1;
    hide_all_cont();
    hide_all_txt();
    hide_all_state();
    show_widget(txt_page, true);
    show_widget(select_cut, true);
    m_pager.open(&m_pages_cut, &m_page_single);
    for (qvbtn2* b : {btn_emb, btn_cut}) {
        set_widget_state(b, QV_STATE_PRESSED);
        set_widget_state(b, QV_STATE_DISABLE);
    }
    set_widget_state(btn_save, QV_STATE_DISABLE);
    // keys with nothing to do in this window are shown off
    for (qvbtn2* b : {btn_frame, btn_adjust, btn_recover})
        set_widget_state(b, QV_STATE_DISABLE);
    OnReset();
}

// Drops pending edits: the copy is reset first because the rows are then shown from it. Without
// the file the copy is still reset, but the row texts and the screenshot switch stay as they were.
void win_set_param_emb::OnReset()
{
    param_block_reset(m_block);
    user_xml* file = user_xml::Inst(e_param_emb);
    if (!file)
        return;
    // A row without meta has no element to show and is passed over, here and in the snapshot of
    // on_save.
    for (const param_row& r : m_rows)
        if (r.meta)
            param_show_row(file, r, param_row_value(m_block, r));
    // Any nonzero file value counts as on. Stored and pending value start equal, so the switch is
    // not pending after a reset.
    g_open_screen = g_open_screen_new = file->get_hex(EMB_SCREENSHOT_CAPTION) != 0 ? 1 : 0;
    user_xml::Release();
    if (txt_open_screen)
        txt_open_screen->set_db_id(g_open_screen ? TEXT_ON : TEXT_OFF);
}

void win_set_param_emb::OnPaint()
{
    param_dirty_check(btn_save, param_block_dirty(m_block) || switch_changed());
}

// Edits not saved by now are dropped, so they do not wait in the shared editing copy for the next
// showing.
void win_set_param_emb::OnHide()
{
    OnReset();
}

void win_set_param_emb::hide_all_cont()
{
    for (xobj* c : {cont_cut, cont_break, cont_speed00, cont_speed01, cont_mac00, cont_mac01, cont_mac02})
        show_widget(c, false);
}

void win_set_param_emb::hide_all_txt()
{
    for (xobj* t : {select_cut, select_needle, select_speed, select_other})
        show_widget(t, false);
}

void win_set_param_emb::hide_all_state()
{
    // The order must follow ebtn_param_emb from ebtn_cut_entry on, because the index is the
    // distance from it: with the thread break tab open, entry 1 is btn_break and keeps its state
    // while the other three go to default.
    qvbtn2* tabs[] = {btn_cut, btn_break, btn_speed, btn_other};
    // An entry outside the four tabs changes no button.
    if (param_emb_entry < ebtn_cut_entry || param_emb_entry > ebtn_other_entry)
        return;
    for (int i = 0; i < 4; i++)
        if (i != param_emb_entry - ebtn_cut_entry)
            set_widget_state(tabs[i], QV_STATE_DEFAULT);
}

void win_set_param_emb::open_tab(ebtn_param_emb tab)
{
    struct tab_parts {
        qvbtn2* button;
        xtxt* marker;
        const std::vector<xobj*>* pages;
        int* page;
    } const parts[] = {
        {btn_cut, select_cut, &m_pages_cut, &m_page_single},
        {btn_break, select_needle, &m_pages_break, &m_page_single},
        {btn_speed, select_speed, &m_pages_speed, &g_page_speed},
        {btn_other, select_other, &m_pages_other, &g_page_other},
    };
    // Indexed without a range test: tab must be one of the four entries, in the order of parts.
    // OnClicked passes just these constants.
    const tab_parts& t = parts[tab - ebtn_cut_entry];
    // Stored before hide_all_state, which would otherwise spare the button of the tab being left.
    param_emb_entry = tab;
    hide_all_cont();
    hide_all_txt();
    hide_all_state();
    show_widget(t.marker, true);
    set_widget_state(t.button, QV_STATE_DISABLE);
    // The two single-page tabs share m_page_single; speed and other bring their own page variable,
    // so turning one does not move the other.
    m_pager.open(t.pages, t.page);
}

// ---- the keys ---------------------------------------------------------------------------------

void win_set_param_emb::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    if (btn == btn_return) {
        param_return(this, btn_save, param_block_dirty(m_block));
    } else if (btn == btn_save) {
        on_save();
    } else if (btn == btn_emb) {
        // the window shown again: the edits dropped, the first tab
        if (!user_xml::Inst(e_param_emb))
            return;
        // The file was opened merely to see that it can be; it is released at once, as OnReset
        // opens it again for the new showing.
        user_xml::Release();
        set_widget_state(btn_emb, QV_STATE_DISABLE);
        show_widget(btn_save, true);
        if (app)
            app->show_win("win_set_param_emb");
    } else if (btn == btn_adjust || btn == btn_recover) {
        return;
    } else if (btn == btn_cut) {
        open_tab(ebtn_cut_entry);
    } else if (btn == btn_break) {
        open_tab(ebtn_break_entry);
    } else if (btn == btn_speed) {
        open_tab(ebtn_speed_entry);
    } else if (btn == btn_other) {
        // Row arrows are tried after the tabs and named keys; param_row_clicked does the edit
        // itself and returns true when the button was a row's.
        open_tab(ebtn_other_entry);
    } else if (param_row_clicked(m_block, m_rows, EMB_PARAM_ROWS, btn)) {
        return;
    } else if (btn == btn_open_screen_left || btn == btn_open_screen_right) {
        // shown and kept in the window until Save
        g_open_screen_new = g_open_screen_new == 0 ? 1 : 0;
        if (txt_open_screen)
            txt_open_screen->set_db_id(g_open_screen_new ? TEXT_ON : TEXT_OFF);
    } else if (btn == btn_page_left || btn == btn_page_right) {
        // The arrows do nothing on the single-page tabs; turn_page holds swipes to the same two
        // tabs.
        if (param_emb_entry == ebtn_speed_entry || param_emb_entry == ebtn_other_entry)
            m_pager.arrow(btn == btn_page_right);
    }
}

void win_set_param_emb::turn_page(lv_event_t* e)
{
    const lv_dir_t dir = param_swipe_dir(e);
    if (!s_self)
        return;
    if (s_self->param_emb_entry == ebtn_speed_entry || s_self->param_emb_entry == ebtn_other_entry)
        s_self->m_pager.swipe(dir);
}

// ---- Save -------------------------------------------------------------------------------------

void win_set_param_emb::on_save()
{
    // The snapshot logs the values about to be saved, so it has to run before the block is stored.
    for (const param_row& r : m_rows)
        if (r.meta)
            log::d("保存快照 -> %s : %d", r.meta->tag_name, param_row_value(m_block, r));
    log::d("------ 参数快照结束 ------");
    // The switch has its own open, save and release of param_emb.xml, finished before the block is
    // saved. The block is saved even when the switch alone was changed.
    save_screenshot_switch();
    param_save_block(m_block);
}

// The switch is no block field: it goes into the file, and into the
// program's screenshot flag, alone.
void win_set_param_emb::save_screenshot_switch()
{
    user_xml* file = user_xml::Inst(e_param_emb);
    if (!file)
        return;
    // Compared with the file, not with g_open_screen: a file value of 2 was shown as on, differs
    // from the pending 1, and is rewritten as 1. An equal value returns without a write or a
    // notice.
    if (file->get_hex(EMB_SCREENSHOT_CAPTION) == g_open_screen_new) {
        user_xml::Release();
        return;
    }
    file->set_val(EMB_SCREENSHOT_CAPTION, "val", g_open_screen_new);
    // The running program takes the new value before the write; a failed write is reported by the
    // notice and does not take it back.
    win_main::cut_screen = g_open_screen = g_open_screen_new;
    const bool stored = file->save();
    user_xml::Release();
    // The switch is not downloaded to the board, so the sent argument is a constant true and the
    // notice depends on the file alone.
    param_save_notice(std::string("param_emb.xml ") + EMB_SCREENSHOT_CAPTION, true, stored);
    set_widget_state(btn_save, QV_STATE_DISABLE);
}
