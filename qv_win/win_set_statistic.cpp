/*
 * Shows the machine's running totals (power-on time, stitches, trims) and a paged list of
 * embroidery records, and clears both on request. The totals are cached from g_mac_state when the
 * window is shown and compared again at each paint. The records are loaded by a message that
 * OnInit posts, and lie in a ring that rebuild_list hands to a list control. That control calls
 * back through a static function and pthis to draw_row, which fills one row and also refreshes the
 * page numbers that the page bar is computed from.
 */
#include "qv_win/win_set_statistic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lv_ctl/xbtn.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "qv_win/param_pager.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set_statistic);

namespace
{

// The list template and the swipe callback are static, so they reach the window through this
// pointer. OnInit sets it, and both callbacks do nothing while it is null.
win_set_statistic* pthis = nullptr;

// The records are loaded from the main loop once start-up is over.
constexpr uint32_t MSG_STATISTIC_LOAD = MSG_PARAM1_SELF_MIN_static + 1;

std::string decimal(uint32_t v)
{
    return std::to_string(v);
}

// A null label is skipped, so callers need not check each widget.
void set_text(xtxt* t, const std::string& s)
{
    if (t)
        t->set_txt(s);
}

}  // namespace

// Hours are not wrapped into days: 3725 seconds give 01:02:05 and 360000 give 100:00:00. Even the
// largest uint32_t gives seven hour digits, well within the buffer.
std::string win_set_statistic::format_power_time(uint32_t seconds)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

// Clears the pointer only while it is still this window's; a later instance may have put itself
// there.
win_set_statistic::~win_set_statistic()
{
    if (pthis == this)
        pthis = nullptr;
}

void win_set_statistic::OnInit()
{
    pthis = this;
    xobj* root = p_xwin;
    txt_time_totle = set_widget<xtxt>(root, "txt_time_totle");
    txt_stitch_totle = set_widget<xtxt>(root, "txt_stitch_totle");
    txt_trim_totle = set_widget<xtxt>(root, "txt_trim_totle");
    for (int i = 0; i < STATISTIC_ROWS; i++) {
        txt_emb_No[i] = set_widget_at<xtxt>(root, "txt_emb_No", i);
        txt_emb_name[i] = set_widget_at<xtxt>(root, "txt_emb_name", i);
        txt_emb_time[i] = set_widget_at<xtxt>(root, "txt_emb_time", i);
        title_emb_stitches[i] = set_widget_at<xtxt>(root, "title_emb_stitches", i);
        title_emb_completes[i] = set_widget_at<xtxt>(root, "title_emb_completes", i);
        title_emb_break[i] = set_widget_at<xtxt>(root, "title_emb_break", i);
        txt_emb_stitches[i] = set_widget_at<xtxt>(root, "txt_emb_stitches", i);
        txt_emb_completes[i] = set_widget_at<xtxt>(root, "txt_emb_completes", i);
        txt_emb_break[i] = set_widget_at<xtxt>(root, "txt_emb_break", i);
    }
    cont_statistic_info = set_widget<xobj>(root, "cont_statistic_info");
    btn_statistic_list_pre = set_widget<xbtn>(root, "btn_statistic_list_pre");
    btn_statistic_list_bck = set_widget<xbtn>(root, "btn_statistic_list_bck");
    txt_statistic_list_cur_page = set_widget<xtxt>(root, "txt_statistic_list_cur_page");
    txt_statistic_list_all_page = set_widget<xtxt>(root, "txt_statistic_list_all_page");
    btn_return = set_widget<xbtn>(root, "btn_return");
    btn_delete = set_widget<xbtn>(root, "btn_delete");
    PostMsgToSelf(MSG_STATISTIC_LOAD, 0, nullptr);
    page_bar = param_page_bar(root, STATISTIC_BAR_Y);
    param_swipe_install(cont_statistic_info, turn_page);
}

void win_set_statistic::OnMsg(uint32_t param1, uint32_t, void*)
{
    if (param1 != MSG_STATISTIC_LOAD)
        return;
    // The records are emptied first, so a failed read leaves an empty list. The start index is
    // taken after the load because it belongs to the loaded records.
    Statistic_Init();
    if (!read_statistic_from_flash())
        log::d("win_set_statistic: no statistics file, the records are empty");
    start_No = Statistic_GetStartIndex();
}

// ---- the totals ----------------------------------------------------------------------------

void win_set_statistic::show_totals()
{
    // Works from the cached members, so the caller has to refresh them first.
    set_text(txt_time_totle, format_power_time(m_power_time));
    set_text(txt_stitch_totle, decimal(m_stitches_totle));
    set_text(txt_trim_totle, decimal(m_trim_totle));
}

void win_set_statistic::OnShow()
{
    // A single copy of the state serves all three totals, so they belong to the same moment.
    const _MAC_STATE st = g_mac_state.get();
    m_power_time = st.power_time;
    m_stitches_totle = st.stitch_count;
    m_trim_totle = st.cut_count;
    show_totals();
    rebuild_list();
}

void win_set_statistic::OnPaint()
{
    // Each label is rewritten only when its counter differs from the cached value, which is then
    // brought up to date.
    const _MAC_STATE st = g_mac_state.get();
    if (st.power_time != m_power_time) {
        m_power_time = st.power_time;
        set_text(txt_time_totle, format_power_time(m_power_time));
    }
    if (st.stitch_count != m_stitches_totle) {
        m_stitches_totle = st.stitch_count;
        set_text(txt_stitch_totle, decimal(m_stitches_totle));
    }
    if (st.cut_count != m_trim_totle) {
        m_trim_totle = st.cut_count;
        set_text(txt_trim_totle, decimal(m_trim_totle));
    }
}

// ---- the records ---------------------------------------------------------------------------

void win_set_statistic::rebuild_list()
{
    start_No = Statistic_GetStartIndex();
    uint32_t count = Statistic_GetCur();
    // More items than the ring has places would make draw_row's modulo show the same records
    // twice.
    if (count > k_statistic_records)
        count = k_statistic_records;
    // The rectangle can stay empty because the template ignores it: rows are fixed widgets, not
    // drawn areas.
    RECT any;
    SetRect(&any, 0, 0, 0, 0);
    InitList(&m_statistic_list, any, STATISTIC_ROWS, 1, static_cast<uint16_t>(count), set_statistic_template);
    List_Draw(&m_statistic_list);
    // Follows the draw because draw_row refreshes g_page_tol. The bar starts at one page's share,
    // 25 for 4 pages; a count of 0 is taken as 1 to avoid dividing by zero.
    if (page_bar)
        lv_bar_set_value(page_bar, 100 / (g_page_tol ? g_page_tol : 1), LV_ANIM_ON);
}

void win_set_statistic::set_statistic_template(void*, RECT, uint16_t item, uint16_t)
{
    if (pthis)
        pthis->draw_row(item);
}

void win_set_statistic::draw_row(uint16_t item)
{
    const CList& l = m_statistic_list;
    // Turns the item number into a widget row: item 7 on a page that starts at item 5 goes to row
    // 2. Items outside the visible page are dropped below.
    const int r = item - l.cur_first_data_id;
    if (r < 0 || r >= STATISTIC_ROWS)
        return;
    if (item < l.total_data) {
        // Steps through the ring from its start index: with 100 places and a start of 98, item 3
        // is record 1.
        m_statistic = Statistic_GetHandle((start_No + item) % k_statistic_records);
        const Statistic& s = *m_statistic;
        char when[48];
        snprintf(when, sizeof(when), "%04u-%02u-%02u %02u:%02u", s.time.year, s.time.month, s.time.day,
                 s.time.hour, s.time.minute);
        set_text(txt_emb_No[r], decimal(item + 1u));
        // The length is bounded by the field, so a path that fills it without a terminator is not
        // read past its end.
        set_text(txt_emb_name[r], std::string(s.path, strnlen(s.path, sizeof(s.path))));
        set_text(txt_emb_time[r], when);
        // A blank row hides its titles, so they have to be shown again when the row gets a record.
        for (xtxt* t : {title_emb_stitches[r], title_emb_completes[r], title_emb_break[r]})
            set_shown(t, true);
        set_text(txt_emb_stitches[r], decimal(s.stitches));
        set_text(txt_emb_completes[r], decimal(s.completes));
        set_text(txt_emb_break[r], decimal(s.breaklines));
    } else {
        for (xtxt* t : {txt_emb_No[r], txt_emb_name[r], txt_emb_time[r], txt_emb_stitches[r],
                        txt_emb_completes[r], txt_emb_break[r]})
            set_text(t, "");
        for (xtxt* t : {title_emb_stitches[r], title_emb_completes[r], title_emb_break[r]})
            set_shown(t, false);
    }
    const unsigned pages = l.total_over / STATISTIC_ROWS ? l.total_over / STATISTIC_ROWS : 1;
    set_text(txt_statistic_list_cur_page, decimal(l.cur_first_data_id / STATISTIC_ROWS + 1u));
    set_text(txt_statistic_list_all_page, decimal(pages));
    // The page numbers are read back from the labels; without a label the old number stays. They
    // are kept in eight bits, so they hold up to 255.
    if (txt_statistic_list_cur_page)
        g_page_cur = static_cast<uint8_t>(atoi(txt_statistic_list_cur_page->txt().c_str()));
    if (txt_statistic_list_all_page)
        g_page_tol = static_cast<uint8_t>(atoi(txt_statistic_list_all_page->txt().c_str()));
}

// The bar is set from the page being left, then the page turns.
void win_set_statistic::next_page()
{
    const int tol = g_page_tol ? g_page_tol : 1;
    int value;
    // With 4 pages, leaving page 2 gives 75, page 3 gives 100 and page 4 returns to 25. The last
    // page has its own case because integer division falls short: 3 pages of 33 would end at 99.
    if (g_page_cur == tol)
        value = 100 / tol;
    else if (g_page_cur + 1 == tol)
        value = 100;
    else
        value = 100 / tol * (g_page_cur + 1);
    if (page_bar)
        lv_bar_set_value(page_bar, value, LV_ANIM_ON);
    List_DownPage(&m_statistic_list);
}

void win_set_statistic::previous_page()
{
    const int tol = g_page_tol ? g_page_tol : 1;
    // Leaving page 1 fills the bar as for the last page; leaving page 3 of 4 gives 50. This must
    // precede List_UpPage, since drawing the new page changes g_page_cur.
    const int value = g_page_cur == 1 ? 100 : 100 / tol * (g_page_cur - 1);
    if (page_bar)
        lv_bar_set_value(page_bar, value, LV_ANIM_ON);
    List_UpPage(&m_statistic_list);
}

void win_set_statistic::turn_page(lv_event_t* e)
{
    const lv_dir_t dir = param_swipe_dir(e);
    if (!pthis)
        return;
    // The content follows the finger: a swipe to the left brings the next page.
    if (dir == LV_DIR_LEFT)
        pthis->next_page();
    else if (dir == LV_DIR_RIGHT)
        pthis->previous_page();
}

// ---- the keys --------------------------------------------------------------------------------

void win_set_statistic::clear_all()
{
    Statistic_Init();
    // A failed write does not stop the clearing: the board's counters and the totals are still
    // reset.
    if (!write_statistic_to_flash())
        log::d("win_set_statistic: the statistics file could not be written; cleared in memory");
    SendSingleToBoardCmd(CMD1_OPERATE, OP_CLEAR_STITCHES, 0, 0, true);
    SendSingleToBoardCmd(CMD1_OPERATE, OP_CLEAR_TRIMS, 0, 0, true);
    SendSingleToBoardCmd(CMD1_OPERATE, OP_CLEAR_POWER_TIME, 0, 0, true);
    // The local state is zeroed along with the board's counters; otherwise the next OnPaint would
    // find the old numbers different from the cached zeros and show them again.
    g_mac_state.update([](_MAC_STATE& s) {
        s.stitch_count = 0;
        s.cut_count = 0;
        s.power_time = 0;
    });
    m_power_time = m_stitches_totle = m_trim_totle = 0;
    show_totals();
    rebuild_list();
}

void win_set_statistic::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_statistic::OnClicked() -> name=%s", btn->name().c_str());
    if (btn == btn_return) {
        if (app)
            app->show_win("win_set");
    } else if (btn == btn_delete) {
        // Clearing runs only after the question is answered with yes, as it empties the records
        // and resets the board's counters.
        if (app && app->show_pop(e_tip, TEXT_STATISTIC_CLEAR_ASK))
            clear_all();
    } else if (btn == btn_statistic_list_bck) {
        // The bck key turns forward and the pre key back, through the same functions as the
        // swipes.
        next_page();
    } else if (btn == btn_statistic_list_pre) {
        previous_page();
    }
}
