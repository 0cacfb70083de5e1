/*
 * Runs the special embroidery parameter window, where five views each have parameter pages and
 * test pages. Two members steer it, m_special_mode (parameters or test) and view_special_param;
 * open_view reads the mode, shows the first page of the view and hands its page list and counter
 * to m_pager. Keys come in through OnClicked and swipes through turn_page, and both meet in turn.
 * The sub-page is swapped later, in OnPaint, which also keeps the Save key in step with any_dirty.
 * OnInit must have bound blocks, rows and pages before the rest can work.
 */
#include "qv_win/win_set_special_emb_param.h"

#include "lv_ctl/xcont.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(win_set_special_emb_param);

namespace
{

// Gives the static swipe callback its window. It is null until OnInit, and turn_page checks for
// that.
win_set_special_emb_param* s_self = nullptr;

// clang-format off
// Per view, numbered as the views: its button, its selection mark, its
// sub-page, its parameter pages and its test pages.
const struct {
    const char* button;
    const char* mark;
    const char* sub;
    // The order of the names is the order of the pages: bind_frame keeps it, and the pager counts
    // through it.
    std::vector<const char*> param_pages;
    std::vector<const char*> test_pages;
} k_views[SPECIAL_VIEWS] = {
    {"btn_alone_press", "select_press", "sub_special_foot",
     {"cont_foot_param"},
     {"cont_foot_test"}},
    {"btn_gold_sheet",  "select_gold",  "sub_special_gold",
     {"cont_gold_left_00", "cont_gold_left_01", "cont_gold_right_00", "cont_gold_right_01", "cont_gold_size"},
     {"cont_gold_00_test", "cont_gold_01_test"}},
    {"btn_cord_emb",    "select_cord",  "sub_special_cord",
     {"cont_cord"},
     {"cont_cord_test"}},
    {"btn_bead_emb",    "select_bead",  "sub_special_bead",
     {"cont_bead_00", "cont_bead_01", "cont_bead_02", "cont_bead_03"},
     {"cont_bead_test"}},
    {"btn_laser_emb",   "select_laser", "sub_special_laser",
     {"cont_laser_00", "cont_laser_01"},
     {"cont_laser_test"}},
};
// clang-format on

}  // namespace

// ---- binding ------------------------------------------------------------------------------

void win_set_special_emb_param::OnInit()
{
    s_self = this;
    bind_blocks();
    // Has to run before the pager and swipe setup below, as it binds txt_page and fills the page
    // lists.
    bind_frame();
    bind_rows();
    bind_tests();
    m_pager.init(p_xwin, txt_page);
    // Single-page views get no swipe handler, as there is nothing to turn to. Among the test pages
    // only the gold view has two.
    for (int v = 0; v < SPECIAL_VIEWS; v++)
        for (xobj* page : m_param_pages[v])
            if (m_param_pages[v].size() > 1)
                param_swipe_install(page, turn_page);
    for (xobj* page : m_test_pages[SPECIAL_GOLD])
        param_swipe_install(page, turn_page);
}

void win_set_special_emb_param::bind_frame()
{
    xobj* root = p_xwin;
    btn_return = param_widget<qvbtn2>(root, "btn_return");
    btn_save = param_widget<qvbtn2>(root, "btn_save");
    btn_param = param_widget<qvbtn2>(root, "btn_param");
    btn_test = param_widget<qvbtn2>(root, "btn_test");
    btn_page_left = param_widget<qvbtn2>(root, "btn_page_left");
    btn_page_right = param_widget<qvbtn2>(root, "btn_page_right");
    txt_page = param_widget<xtxt>(root, "txt_page");
    for (int v = 0; v < SPECIAL_VIEWS; v++) {
        btn_view[v] = param_widget<qvbtn2>(root, k_views[v].button);
        select_mark[v] = param_widget<xtxt>(root, k_views[v].mark);
        sub_view[v] = param_widget<xsub>(root, k_views[v].sub);
        // Emptied first, so that binding again does not list a page twice.
        m_param_pages[v].clear();
        m_test_pages[v].clear();
        for (const char* name : k_views[v].param_pages)
            m_param_pages[v].push_back(param_widget<xcont>(root, name));
        for (const char* name : k_views[v].test_pages)
            m_test_pages[v].push_back(param_widget<xcont>(root, name));
    }
}

bool win_set_special_emb_param::any_dirty() const
{
    // A block without a saved copy has nothing to compare with and is skipped.
    for (const param_block& b : m_blocks)
        if (b.saved && param_block_dirty(b))
            return true;
    return false;
}

// ---- showing --------------------------------------------------------------------------------

void win_set_special_emb_param::OnShow()
{
    for (int i = 0; i < FOOT_ROWS; i++)
        set_widget_state(m_rows[i].button, QV_STATE_DEFAULT);
    g_cur_page = m_gold_test_page = m_gold_page = 1;
    // Both must be set together: OnPaint takes a difference between them as a change of view, and
    // this method shows the right sub-page itself.
    view_special_param = note_view_special_param = SPECIAL_FOOT;
    m_special_mode = SPECIAL_PARAM;
    foot_down_size = g_foot_param.updownsize;
    foot_work_size = g_foot_param.worksize;
    set_widget_state(btn_param, QV_STATE_DISABLE);
    set_widget_state(btn_test, QV_STATE_DEFAULT);
    set_widget_state(btn_save, QV_STATE_DISABLE);
    show_widget(btn_save, true);
    for (int v = 0; v < SPECIAL_VIEWS; v++) {
        show_widget(btn_view[v], true);
        show_widget(sub_view[v], v == SPECIAL_FOOT);
        show_widget(select_mark[v], v == SPECIAL_FOOT);
        for (xobj* page : m_test_pages[v])
            show_widget(page, false);
        if (!m_param_pages[v].empty())
            show_widget(m_param_pages[v][0], v == SPECIAL_FOOT);
    }
    set_widget_text(txt_foot_down, tprintf("%d", g_foot_param.updownsize));
    set_widget_text(txt_foot_work, tprintf("%d", g_foot_param.worksize));
    // edits of an earlier visit are dropped; a block whose copies agree
    // keeps what it shows (the first show shows every block)
    for (int b = 0; b < SPECIAL_BLOCKS; b++) {
        // m_shown is still false on the first visit, so each block is then reset and drawn even if
        // its copies agree.
        if (m_shown && !param_block_dirty(m_blocks[b]))
            continue;
        param_block_reset(m_blocks[b]);
        show_block_rows(b);
    }
    m_shown = true;
    // Opens the first view by the same path as a press of its key. The mode and the page counters
    // have to be set by now, since open_view depends on them.
    OnClicked(btn_view[SPECIAL_FOOT], 0);
}

// A view in the current mode, on its first page.
void win_set_special_emb_param::open_view(ENUM_VIEW_SPECIAL_PARAM view)
{
    view_special_param = view;
    // Pages of both modes are hidden, because the previous view may have been open in the other
    // mode. Opening the list afterwards brings up the one page wanted.
    for (int v = 0; v < SPECIAL_VIEWS; v++) {
        for (xobj* page : m_param_pages[v])
            show_widget(page, false);
        for (xobj* page : m_test_pages[v])
            show_widget(page, false);
        set_widget_state(btn_view[v], v == view ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
        show_widget(select_mark[v], v == view);
    }
    if (m_special_mode == SPECIAL_PARAM) {
        if (view == SPECIAL_GOLD || view == SPECIAL_BEAD || view == SPECIAL_LASER) {
            // These three views share g_cur_page as their counter, so it goes back to 1 whenever
            // one is opened; otherwise the page number of the previous view would carry over.
            g_cur_page = m_gold_page = 1;
            open_pages(&m_param_pages[view], &g_cur_page, false);
        } else {
            open_pages(&m_param_pages[view], &m_one_page, true);
        }
        return;
    }
    // Views and test modes share their numbering. The value is also the way back: btn_param
    // reopens the view tested last.
    m_test_mode = static_cast<ENUM_VIEW_TEST_MODE>(view);
    if (view == SPECIAL_GOLD) {
        g_cur_page = m_gold_page = m_gold_test_page = 1;
        open_pages(&m_test_pages[view], &m_gold_test_page, false);
    } else {
        if (view == SPECIAL_LASER)
            g_cur_page = 1;
        open_pages(&m_test_pages[view], &m_one_page, true);
    }
}

// The first of the pages, the counter and the bar; a one-page view leaves
// the bar shown or hidden as it was.
void win_set_special_emb_param::open_pages(const std::vector<xobj*>* pages, int* page, bool keep_bar)
{
    lv_obj_t* bar = m_pager.bar();
    // Read before open(), so that the state restored below is the one from before the call.
    const bool hidden = object_hidden(bar);
    // The pager goes on using the list and the counter after this call, so both have to be members
    // that outlive it.
    m_pager.open(pages, page);
    if (keep_bar)
        show_object(bar, !hidden);
}

// One page on or back by the page keys or a swipe. The sequin parameter
// pages count in one number for both (two counts could show two pages).
void win_set_special_emb_param::turn(bool on, bool swiped)
{
    // A swipe to the left means one page on, the same as the right page key.
    const lv_dir_t dir = on ? LV_DIR_LEFT : LV_DIR_RIGHT;
    if (m_special_mode == SPECIAL_PARAM) {
        switch (view_special_param) {
        case SPECIAL_GOLD:
        case SPECIAL_LASER:
            // The pager moves the counter given to open_pages, here g_cur_page, so m_gold_page can
            // be copied only after the step.
            if (swiped)
                m_pager.swipe(dir);
            else
                m_pager.arrow(on);
            m_gold_page = g_cur_page;
            break;
        case SPECIAL_BEAD: m_pager.arrow(on); break;  // swipes wrap too
        default: break;
        }
    } else if (view_special_param == SPECIAL_GOLD && m_test_mode == SPECIAL_TEST_GOLD) {
        if (swiped)
            m_pager.swipe(dir);
        else
            m_pager.arrow(on);
        // The gold test pages count in m_gold_test_page; g_cur_page follows it.
        g_cur_page = m_gold_test_page;
    }
}

void win_set_special_emb_param::turn_page(lv_event_t* e)
{
    const lv_dir_t dir = param_swipe_dir(e);
    // Swipes up or down are ignored.
    if (s_self && (dir == LV_DIR_LEFT || dir == LV_DIR_RIGHT))
        s_self->turn(dir == LV_DIR_LEFT, true);
}

void win_set_special_emb_param::OnPaint()
{
    // open_view changes only view_special_param, and the sub-pages are swapped here at the next
    // paint. Going from one view to another and back between two paints swaps nothing.
    if (note_view_special_param != view_special_param) {
        show_widget(sub_view[note_view_special_param], false);
        note_view_special_param = view_special_param;
        show_widget(sub_view[view_special_param], true);
    }
    param_dirty_check(btn_save, any_dirty());
}

void win_set_special_emb_param::OnHide()
{
    laser_off_on_leave();
    // The first view of the next visit has one page and keeps the bar as it finds it, so a bar
    // left visible here would show up there.
    show_object(m_pager.bar(), false);
}

// ---- the keys ---------------------------------------------------------------------------------

void win_set_special_emb_param::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_special_emb_param::OnClicked() -> name=" + btn->name());
    int view = -1;
    for (int v = 0; v < SPECIAL_VIEWS; v++)
        if (btn == btn_view[v])
            view = v;
    if (btn == btn_save) {
        save();
    } else if (btn == btn_param) {
        // The mode must be set before the nested OnClicked, since open_view picks parameter or
        // test pages by it.
        m_special_mode = SPECIAL_PARAM;
        set_widget_state(btn_param, QV_STATE_DISABLE);
        set_widget_state(btn_test, QV_STATE_DEFAULT);
        show_widget(btn_save, true);
        // Returns to the view last tested: after testing the laser view, m_test_mode is 4 and its
        // parameter pages open.
        OnClicked(btn_view[m_test_mode], 0);
    } else if (btn == btn_test) {
        m_special_mode = SPECIAL_TEST;
        set_widget_state(btn_test, QV_STATE_DISABLE);
        set_widget_state(btn_param, QV_STATE_DEFAULT);
        show_widget(btn_save, false);
        OnClicked(btn_view[view_special_param], 0);
    } else if (view >= 0) {
        open_view(static_cast<ENUM_VIEW_SPECIAL_PARAM>(view));
    } else if (row_clicked(btn)) {
    } else if (btn == btn_page_left || btn == btn_page_right) {
        turn(btn == btn_page_right, false);
    } else if (btn == btn_return) {
        // Passes on whether changes are unsaved.
        param_return(this, btn_save, any_dirty());
    }
    // These three get every key, whichever branch above took it. After a mode key they run twice,
    // first with the view's key in the nested call and then with the mode key.
    test_foot(btn);
    test_device(btn);
    test_laser(btn);
}

// ---- Save -------------------------------------------------------------------------------------

// Every changed block, downloaded and stored in turn; the needle colours
// again after a laser change (a laser needle changes what they say); one
// beep for the whole save when everything reached board and file.
void win_set_special_emb_param::save()
{
    // Comes first, so the log is written before any block is sent or stored.
    log_snapshot();
    bool saved = false, failed = false;
    param_saved laser = PARAM_UNCHANGED;
    // A failed block does not stop the loop; the remaining ones are still saved.
    for (int b = 0; b < SPECIAL_BLOCKS; b++) {
        const param_saved r = param_save_block(m_blocks[b], false);
        saved = saved || r == PARAM_SAVED;
        failed = failed || r == PARAM_NOT_SENT || r == PARAM_NOT_STORED;
        if (b == BLOCK_OF_LASER)
            laser = r;
    }
    if (laser != PARAM_UNCHANGED)
        SendEmbColorParamToBoard(g_emb_info.color, true);
    // With one block saved and another not sent, both flags are true and there is no beep. A save
    // without changes sets neither and is silent too.
    if (saved && !failed)
        param_save_beep();
}
