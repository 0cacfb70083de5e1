// The special-device window over the generated parameter files and the
// simulated board: what it shows first, its views, modes and pages with the
// page keys and swipes, its rows (option cycle, file numbers, fixed
// bounds), Save with its snapshot, downloads and colour resend, Return over
// every block, and the device tests answered by the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_special_emb_param.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/param_env.h"
#include "uilt/qv_gob.h"

using app_test::english;
using param_test::line_of;

namespace
{

// Pages, frames and popups are compared as whole lists of strings, so a missing, extra or
// reordered entry fails a test just as a wrong one does.
typedef std::vector<std::string> texts;

// What a test may change and the fixture puts back.
struct kept_blocks {
    // The order of the members matters: SetUp fills them by position, live block first and its
    // editing copy second. The two have the same type, so swapping them would still compile and
    // TearDown would put each value back into the other global.
    _FOOT_PARAM foot, ui_foot;
    _MSEQU_PARAM gold, ui_gold;
    _BEAD_PARAM bead, ui_bead;
    _CORD_PARAM cord, ui_cord;
    _LASER_PARAM laser, ui_laser;
    // Sized from the array itself, so the whole colour table is kept; the laser save test
    // overwrites its first entry.
    uint8_t colors[sizeof(g_emb_info.color)];
};

// The window edits global blocks, so the fixture keeps the globals, loads the live blocks from the
// generated files, clears the editing copies and leaves win_set shown. A test then calls open()
// itself, after any change the first show should meet.
class SpecialWindow : public param_test::param_env
{
protected:
    // The globals are copied before the base SetUp and the loads below, so that TearDown returns
    // what was there before the test and not what the fixture loaded.
    void SetUp() override
    {
        // The last empty braces only zero the colours; an array cannot be initialised from another
        // array, so the memcpy below fills it.
        m_kept = {g_foot_param,
                  g_ui_foot_param,
                  g_msequ_param,
                  g_ui_msequ_param,
                  g_bead_param,
                  g_ui_bead_param,
                  g_cord_param,
                  g_ui_cord_param,
                  g_laser_param,
                  g_ui_laser_param,
                  {}};
        memcpy(m_kept.colors, g_emb_info.color, sizeof(m_kept.colors));
        param_env::SetUp();
        // the blocks as the start-up loads them; the editing copies not yet
        GetFootParam(&g_foot_param);
        GetMsequParam(&g_msequ_param);
        GetBeadParam(&g_bead_param);
        GetCordParam(&g_cord_param);
        GetLaserParam(&g_laser_param);
        // The editing copies start at zero so that only the window's own show can fill them.
        // Values left over from an earlier test would hide a block that the show forgets to load.
        memset(&g_ui_foot_param, 0, sizeof(g_ui_foot_param));
        memset(&g_ui_msequ_param, 0, sizeof(g_ui_msequ_param));
        memset(&g_ui_bead_param, 0, sizeof(g_ui_bead_param));
        memset(&g_ui_cord_param, 0, sizeof(g_ui_cord_param));
        memset(&g_ui_laser_param, 0, sizeof(g_ui_laser_param));
        // capacitive() is virtual and is asked here rather than in a constructor, so the override
        // of the resistive fixture takes effect.
        load_windows({"win_set_special_emb_param"}, capacitive());
        // The cast is unchecked, and the assertion after it catches only a null result, so the
        // name must belong to a window of this class.
        w = static_cast<win_set_special_emb_param*>(m_app->get_win("win_set_special_emb_param"));
        ASSERT_NE(w, nullptr);
        // win_set is shown first so that Return has a window to go back to; the tests expect
        // current() to be win_set after leaving.
        m_app->show_win("win_set");
        run();
    }
    void TearDown() override
    {
        // EXPECT and not ASSERT: an ASSERT would leave TearDown at once, and the changed globals
        // would reach the next test.
        EXPECT_FALSE(file_held_in_popup()) << "a parameter file was held while a popup ran";
        // The base is torn down before the globals go back, so a value touched during its
        // tear-down is still overwritten by the kept one.
        param_env::TearDown();
        g_foot_param = m_kept.foot;
        g_ui_foot_param = m_kept.ui_foot;
        g_msequ_param = m_kept.gold;
        g_ui_msequ_param = m_kept.ui_gold;
        g_bead_param = m_kept.bead;
        g_ui_bead_param = m_kept.ui_bead;
        g_cord_param = m_kept.cord;
        g_ui_cord_param = m_kept.ui_cord;
        g_laser_param = m_kept.laser;
        g_ui_laser_param = m_kept.ui_laser;
        memcpy(g_emb_info.color, m_kept.colors, sizeof(m_kept.colors));
    }
    // Passed to load_windows in SetUp. With true the paged containers get the swipe handler, with
    // false the pages turn by the keys alone.
    virtual bool capacitive() const { return true; }
    // The settings hub opens it by name.
    void open()
    {
        // The ASSERT below leaves only this helper, not the test that called it, so after a failed
        // open the test still runs on and may report further errors.
        call([this] { m_app->show_win("win_set_special_emb_param"); });
        run();
        ASSERT_EQ(current(), "win_set_special_emb_param");
    }
    std::string current() const
    {
        // Without a current window the result is an empty string, so a comparison fails with a
        // readable message instead of reading through a null pointer.
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    template <class T>
    T* find(const std::string& name)
    {
        return widget<T>("win_set_special_emb_param", name.c_str());
    }
    // The helpers build the layout names from a stem: amp_adj gives txt_amp_adj for the value and
    // btn_amp_adj_right or btn_amp_adj_left for its arrows.
    xtxt* value(const char* stem) { return find<xtxt>(std::string("txt_") + stem); }
    qvbtn2* button(const std::string& stem) { return find<qvbtn2>("btn_" + stem); }
    qvbtn2* arrow(const char* stem, bool right)
    {
        return button(std::string(stem) + (right ? "_right" : "_left"));
    }
    static std::string file_val(const char* file, const char* caption)
    {
        // Reads the stored file and not the blocks in memory, so it tells whether a save reached
        // the disk. The caption has to be written exactly as the file has it.
        return param_set::val_of(g.dir_param + file, caption);
    }
    // A swipe across the lower part of the page, over the captions (no key
    // there), dx to the right (negative: to the left).
    void swipe(int dx)
    {
        // A swipe of 300 starts at 380 when it goes left and at 80 when it goes right, so both
        // stay between x 80 and 380.
        const int x0 = dx < 0 ? 380 : 80;
        swipe_at(x0, 1000, dx);
    }
    // The view (its key does nothing while it is the view shown) on page n
    // of its current mode.
    void go_to(int view, int page)
    {
        // Without the tap the window stays on whatever page it had, which need not be the first;
        // the loop below copes with that.
        if (w->view_special_param != view)
            tap(w->btn_view[view]);
        run();
        // Pages count from 1 and the right key wraps from the last to the first. From page 3 of 5,
        // page 1 takes three presses (4, 5, 1). Five tries are enough for the longest mode, and a
        // page that does not exist ends in the assertion instead of an endless loop.
        for (int i = 0; i < 5 && w->m_pager.page() != page; i++) {
            tap(w->btn_page_right);
            run();
        }
        ASSERT_EQ(w->m_pager.page(), page);
    }
    // The containers shown among the window's pages.
    std::vector<std::string> shown_pages() const
    {
        // Looks through both modes of every view, not just the current one, so a page that was
        // left visible after a change of view or mode appears as an extra entry.
        std::vector<std::string> out;
        for (int v = 0; v < SPECIAL_VIEWS; v++) {
            for (xobj* p : w->m_param_pages[v])
                if (p->b_show())
                    out.push_back(p->name());
            for (xobj* p : w->m_test_pages[v])
                if (p->b_show())
                    out.push_back(p->name());
        }
        return out;
    }
    // A key pressed as the window's code presses it, without the key's own
    // beep (the beeps counted are the window's).
    void press(qvbtn2* key)
    {
        call([this, key] { w->OnClicked(key, 0); });
    }
    int count_of(const std::vector<std::string>& lines, const std::string& text) const
    {
        // Counts lines that contain the text, each once, however often the text occurs in it.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&text](const std::string& s) {
            return s.find(text) != std::string::npos;
        }));
    }

    // Borrowed from the application in SetUp; the fixture does not delete it.
    win_set_special_emb_param* w = nullptr;
    kept_blocks m_kept;
};

// Differs from SpecialWindow only in what load_windows is told about the panel; the loading and
// restoring of the blocks are shared.
class SpecialWindowResistive : public SpecialWindow
{
protected:
    bool capacitive() const override { return false; }
};

}  // namespace

// ---- the frame ------------------------------------------------------------------------------

TEST_F(SpecialWindow, OpensOnTheFootParametersWithEveryBlockShown)
{
    open();
    EXPECT_EQ(log_count("parameter page: no widget"), 0) << "every name of the window is in its layout";
    EXPECT_EQ(log_count("the catalogue has no field"), 0);
    EXPECT_EQ(w->txt_page->txt(), "1/1");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    EXPECT_TRUE(w->btn_save->b_show());
    // The key of the mode in force is disabled, as is the key of the view in force checked in the
    // loop below.
    EXPECT_EQ(w->btn_param->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_test->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(shown_pages(), texts{"cont_foot_param"});
    for (int v = 0; v < SPECIAL_VIEWS; v++) {
        EXPECT_EQ(w->sub_view[v]->b_show(), v == SPECIAL_FOOT) << v;
        EXPECT_EQ(w->select_mark[v]->b_show(), v == SPECIAL_FOOT) << v;
        EXPECT_EQ(w->btn_view[v]->get_state(), v == SPECIAL_FOOT ? QV_STATE_DISABLE : QV_STATE_DEFAULT) << v;
    }
    // every block from its saved copy, as the files show it
    struct {
        // The texts are what the operator reads, not the stored numbers: the speed limit of the
        // sequins is stored as 0 and shown as 300.
        const char* widget;
        std::string shown;
    } const rows[] = {
        {"btn_down_size", "35"},
        {"btn_down_ratio", "8"},
        {"btn_trans_ratio", "4000"},
        {"btn_limit_return", "1"},
        {"txt_gold_emb_limit", "300"},
        {"txt_gold_shelf_type", english(49008)},
        {"txt_left_way", "ABCD"},
        {"txt_left_A", "2"},
        {"txt_left_rate", "1.5"},
        {"btn_gold_9", "1"},
        {"txt_use_needle", english(49004)},
        {"txt_emd_spd", "500"},
        {"btn_cut_time", "1"},
        {"txt_cord_shelf_type", "JY"},
        {"txt_amp_adj", "1"},
        {"txt_laser_needle", english(2011)},
        {"btn_laser_xoff", "0.0"},
        {"btn_laser_freq", "50"},
        {"btn_laser_maxlight", "200"},
        {"txt_foot_down", "35"},
        {"txt_foot_work", "5"},
    };
    for (const auto& r : rows) {
        xobj* o = find<xobj>(r.widget);
        ASSERT_NE(o, nullptr) << r.widget;
        // Whatever is not an xtxt is taken for a qvbtn2 without a check, so the table may name
        // only these two kinds of widget.
        const std::string shown =
            dynamic_cast<xtxt*>(o) ? static_cast<xtxt*>(o)->txt() : static_cast<qvbtn2*>(o)->txt();
        EXPECT_EQ(shown, r.shown) << r.widget;
    }
    // A byte comparison also covers the fields that have no line in the table above, so a block
    // copied only in part is noticed.
    EXPECT_EQ(memcmp(&g_ui_laser_param, &g_laser_param, sizeof(g_laser_param)), 0);
    EXPECT_EQ(memcmp(&g_ui_msequ_param, &g_msequ_param, sizeof(g_msequ_param)), 0);
}

TEST_F(SpecialWindow, TheFirstShowShowsABlockEqualToItsStillEmptyEditingCopy)
{
    // The saved block now equals the zeroed editing copy. A show that refreshed only the blocks
    // that differ would skip this one and leave its rows unfilled.
    memset(&g_cord_param, 0, sizeof(g_cord_param));  // every cord value at its lowest
    open();
    tap(w->btn_view[SPECIAL_CORD]);
    run();
    // A stored 0 still has a text of its own in these rows: 0 for the amplitude, 300 for the limit
    // and 2.0 for the loop rate. Seeing them proves that the rows were written.
    EXPECT_EQ(value("amp_adj")->txt(), "0");
    EXPECT_EQ(value("cord_emb_limit")->txt(), "300");
    EXPECT_EQ(value("cord_loop_rate")->txt(), "2.0");
}

TEST_F(SpecialWindow, ViewsModesPagesArrowsAndSwipes)
{
    open();
    enum way { foot, gold, cord, bead, laser, param, test, left, right, swipe_left, swipe_right };
    // One continuous walk: each step starts from the page, view and mode the step before it left,
    // so inserting or removing a step changes what the later ones must expect.
    struct {
        way w;
        const char* counter;
        int bar;
        const char* shown;
    } const steps[] = {
        {gold, "1/5", 20, "cont_gold_left_00"},
        {left, "5/5", 100, "cont_gold_size"},  // back from the first page: the last
        {right, "1/5", 20, "cont_gold_left_00"},
        {swipe_right, "1/5", 20, "cont_gold_left_00"},  // no swipe before the first
        {swipe_left, "2/5", 40, "cont_gold_left_01"},
        {right, "3/5", 60, "cont_gold_right_00"},  // keys and swipes count together
        {swipe_left, "4/5", 80, "cont_gold_right_01"},
        {swipe_left, "5/5", 100, "cont_gold_size"},
        {swipe_left, "5/5", 100, "cont_gold_size"},  // nor past the last
        {right, "1/5", 20, "cont_gold_left_00"},
        {right, "2/5", 40, "cont_gold_left_01"},
        {right, "3/5", 60, "cont_gold_right_00"},
        {test, "1/2", 50, "cont_gold_00_test"},  // the mode keeps the view, on its first page
        {left, "2/2", 100, "cont_gold_01_test"},
        {left, "1/2", 50, "cont_gold_00_test"},
        {swipe_right, "1/2", 50, "cont_gold_00_test"},
        {swipe_left, "2/2", 100, "cont_gold_01_test"},
        {param, "1/5", 20, "cont_gold_left_00"},
        {bead, "1/4", 25, "cont_bead_00"},
        {left, "4/4", 100, "cont_bead_03"},
        {right, "1/4", 25, "cont_bead_00"},
        {swipe_right, "4/4", 100, "cont_bead_03"},  // the bead swipes wrap
        {swipe_left, "1/4", 25, "cont_bead_00"},
        {laser, "1/2", 50, "cont_laser_00"},
        {right, "2/2", 100, "cont_laser_01"},
        {right, "1/2", 50, "cont_laser_00"},
        {swipe_right, "1/2", 50, "cont_laser_00"},
        {swipe_left, "2/2", 100, "cont_laser_01"},
        {cord, "1/1", 100, "cont_cord"},
        {right, "1/1", 100, "cont_cord"},
        {swipe_left, "1/1", 100, "cont_cord"},
        {test, "1/1", 100, "cont_cord_test"},
        {bead, "1/1", 100, "cont_bead_test"},
        {right, "1/1", 100, "cont_bead_test"},
        {laser, "1/1", 100, "cont_laser_test"},
        {foot, "1/1", 100, "cont_foot_test"},
        {param, "1/1", 100, "cont_foot_param"},
    };
    int n = 0;
    for (const auto& s : steps) {
        // The number in the trace is the index in the table, counted from 0, since many steps have
        // the same way and counter.
        SCOPED_TRACE("step " + std::to_string(n++));
        switch (s.w) {
        case foot: tap(w->btn_view[SPECIAL_FOOT]); break;
        case gold: tap(w->btn_view[SPECIAL_GOLD]); break;
        case cord: tap(w->btn_view[SPECIAL_CORD]); break;
        case bead: tap(w->btn_view[SPECIAL_BEAD]); break;
        case laser: tap(w->btn_view[SPECIAL_LASER]); break;
        case param: tap(w->btn_param); break;
        case test: tap(w->btn_test); break;
        case left: tap(w->btn_page_left); break;
        case right: tap(w->btn_page_right); break;
        case swipe_left: swipe(-300); break;
        case swipe_right: swipe(300); break;
        }
        run();
        EXPECT_EQ(w->txt_page->txt(), s.counter);
        // The bar shows the page as a percentage of the pages in the mode: page 3 of 5 gives 60
        // and page 1 of 4 gives 25, while a single page fills it to 100.
        EXPECT_EQ(lv_bar_get_value(w->m_pager.bar()), s.bar);
        EXPECT_EQ(shown_pages(), texts{s.shown});
        const int view = w->view_special_param;
        for (int v = 0; v < SPECIAL_VIEWS; v++)
            EXPECT_EQ(w->sub_view[v]->b_show(), v == view) << "sub-page " << v;
        // Save belongs to the parameter mode; in the test mode the key is hidden, not merely
        // disabled.
        EXPECT_EQ(w->btn_save->b_show(), w->m_special_mode == SPECIAL_PARAM);
    }
    EXPECT_EQ(w->btn_param->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_test->get_state(), QV_STATE_DEFAULT);
}

TEST_F(SpecialWindowResistive, PagesTurnByTheKeysOnly)
{
    open();
    // Removing the handler tells whether it was attached, so the count of successful removals is
    // the count of containers with a swipe. Here it has to stay 0.
    int installed = 0;
    for (int v = 0; v < SPECIAL_VIEWS; v++)
        for (const auto* pages : {&w->m_param_pages[v], &w->m_test_pages[v]})
            for (xobj* p : *pages)
                installed +=
                    lv_obj_remove_event_cb(p->lv_obj(), win_set_special_emb_param::turn_page) ? 1 : 0;
    EXPECT_EQ(installed, 0);
    tap(w->btn_view[SPECIAL_GOLD]);
    // The sequin view has five pages, so a swipe that still worked would show as 2/5 at the next
    // check.
    swipe(-300);
    run();
    EXPECT_EQ(w->txt_page->txt(), "1/5");
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(w->txt_page->txt(), "2/5");
}

TEST_F(SpecialWindow, SwipesAreOnTheThirteenPagedContainersOnly)
{
    open();
    int installed = 0;
    for (int v = 0; v < SPECIAL_VIEWS; v++)
        for (const auto* pages : {&w->m_param_pages[v], &w->m_test_pages[v]})
            for (xobj* p : *pages)
                if (lv_obj_remove_event_cb(p->lv_obj(), win_set_special_emb_param::turn_page)) {
                    // The removal serves only as a probe, so the handler is put back at once and
                    // the window stays as it was loaded.
                    installed++;
                    lv_obj_add_event_cb(p->lv_obj(), win_set_special_emb_param::turn_page, LV_EVENT_GESTURE,
                                        nullptr);
                }
    // Five parameter and two test pages of the sequins, four of the beads and two of the laser
    // make 13. The containers that are alone in their mode have nothing to turn and get no
    // handler.
    EXPECT_EQ(installed, 13);
}

// ---- the rows -------------------------------------------------------------------------------

TEST_F(SpecialWindow, OptionRowsStepThroughTheFilesRanges)
{
    open();
    struct {
        int view;
        int page;  // the row's page
        const char* stem;
        const char* caption;
        bool right;
        // from is written into the editing copy before the tap and to is expected after it. The
        // ends wrap: the sequin limit goes left from 0 to 18 and right from 18 back to 0.
        int from, to;
        std::string shown;
    } const cases[] = {
        {SPECIAL_GOLD, 1, "gold_emb_limit", "金片刺绣限速", false, 0, 18, "1200"},
        {SPECIAL_GOLD, 1, "gold_emb_limit", "金片刺绣限速", true, 18, 0, "300"},
        {SPECIAL_GOLD, 1, "left_way", "左金片的方式", true, 6, 0, english(49004)},
        {SPECIAL_GOLD, 2, "left_L", "LL", false, 2, 9, "9"},
        {SPECIAL_GOLD, 3, "right_rate", "右金片的倍率", true, 9, 10, "2.0"},
        {SPECIAL_BEAD, 1, "use_needle", "珠子使用针杆", false, 0, 3, english(80026)},
        {SPECIAL_BEAD, 1, "emd_spd", "珠子刺绣限速", true, 3, 4, "700"},
        {SPECIAL_CORD, 1, "cord_lift_way", "绳绣升降方式", true, 0, 1, english(49005)},
        {SPECIAL_CORD, 1, "cord_loop_rate", "绳绣打环倍率", true, 0, 1, "2.5"},
        {SPECIAL_LASER, 1, "laser_needle", "激光使用针杆", false, 0, 2, english(49007)},
        {SPECIAL_LASER, 1, "laser_type", "激光管的类型", true, 1, 0, english(49017)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        go_to(c.view, c.page);
        // The row is recognised by its value widget, because the window keeps its rows as one list
        // without names.
        const param_row* row = nullptr;
        for (const param_row& r : w->m_rows)
            if (r.txt == value(c.stem))
                row = &r;
        ASSERT_NE(row, nullptr);
        // The row knows its field but not its block, so the block comes from the view. Anything
        // that is not sequins, beads or cord counts as laser, so a foot case would need a branch
        // of its own.
        const int block = c.view == SPECIAL_GOLD   ? BLOCK_OF_GOLD
                          : c.view == SPECIAL_BEAD ? BLOCK_OF_BEAD
                          : c.view == SPECIAL_CORD ? BLOCK_OF_CORD
                                                   : BLOCK_OF_LASER;
        // Changes only the editing copy; the label keeps its old text until the arrow is tapped,
        // so the text checked below comes from the step itself.
        param_row_store(w->m_blocks[block], *row, c.from);
        tap(arrow(c.stem, c.right));
        run();
        EXPECT_EQ(param_row_value(w->m_blocks[block], *row), c.to);
        EXPECT_EQ(value(c.stem)->txt(), c.shown);
        EXPECT_GE(log_count(std::string(c.caption) + " 当前的值是 " + std::to_string(c.to)), 1);
    }
    EXPECT_EQ(g_msequ_param.sequinsmaxspd, 0) << "the saved copy is not edited";
}

TEST_F(SpecialWindow, FileNumbersStartFromTheFileAndChangeTheirFieldOnly)
{
    open();
    tap(w->btn_view[SPECIAL_BEAD]);
    tap(w->btn_page_right);
    tap(w->btn_page_right);
    // Three presses lead from page 1 to page 4, the last of the bead pages.
    tap(w->btn_page_right);  // the feed times
    tap(button("bead_B_send_time"));
    std::string field;
    int lo = 0, hi = 0;
    // Called before type(), so field receives what the popup opened with, here 1, and not the 40
    // that is entered afterwards.
    note_number(&field, &lo, &hi);
    type("40");
    run();
    EXPECT_EQ(field, "1");
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 80);
    EXPECT_EQ(g_ui_bead_param.sendBtime, 40);
    // The neighbouring feed times must keep their 1: the three rows look alike, and a number
    // stored through the wrong field would show up here.
    EXPECT_EQ(g_ui_bead_param.sendAtime, 1);
    EXPECT_EQ(g_ui_bead_param.sendCtime, 1);
    EXPECT_EQ(button("bead_B_send_time")->txt(), "40");
    EXPECT_EQ(log_count("B珠发送时间 修改后的值是 40"), 1);

    // twice without saving: the second popup opens on the file's value
    tap(w->btn_page_left);
    tap(w->btn_page_left);  // the counts
    tap(button("bead_A_num"));
    type("7");
    tap(button("bead_A_num"));
    note_number(&field, &lo, &hi);
    cancel_number();
    run();
    // The label and the editing copy already hold 7, yet the popup opens on 1, as the file was not
    // saved in between. The lowering size in the next test starts from its label instead.
    EXPECT_EQ(field, "1");
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(g_ui_bead_param.downAnum, 7);
    EXPECT_EQ(button("bead_A_num")->txt(), "7");

    // The mark is taken just before Save, so the lines searched below come from this save and not
    // from the earlier edits.
    const size_t l = log_mark();
    tap(w->btn_save);
    run();
    const texts lines = logs_since(l);
    EXPECT_GE(line_of(lines, "[bead] A珠发送时间 : 1"), 0);
    EXPECT_GE(line_of(lines, "[bead] B珠发送时间 : 40"), 0);
    EXPECT_GE(line_of(lines, "[bead] C珠发送时间 : 1"), 0);
    EXPECT_EQ(file_val("param_bead.xml", "B珠发送时间"), "40");
    EXPECT_EQ(file_val("param_bead.xml", "A珠发送时间"), "1");
}

TEST_F(SpecialWindow, FixedBoundsNumbersOfTheFootAndTheLaser)
{
    open();
    std::string field;
    int lo = 0, hi = 0;
    // the lowering factor takes a negative value within -5..9
    tap(button("down_ratio"));
    note_number(&field, &lo, &hi);
    type("-5");
    run();
    EXPECT_EQ(field, "8");
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 9);
    EXPECT_EQ(g_ui_foot_param.footmodulus, -5);
    EXPECT_EQ(button("down_ratio")->txt(), "-5");
    EXPECT_EQ(log_count("压脚下降系数 修改后的值是 -5"), 1);
    // ... and holds 10 to its bound
    tap(button("down_ratio"));
    note_number(&field, &lo, &hi);
    // A number above the bound is not refused but held to it: 10 becomes 9, and the key returns to
    // its default state.
    type("10");
    run();
    EXPECT_EQ(field, "-5") << "the popup starts from the label";
    EXPECT_EQ(g_ui_foot_param.footmodulus, 9);
    EXPECT_EQ(button("down_ratio")->txt(), "9");
    EXPECT_EQ(button("down_ratio")->get_state(), QV_STATE_DEFAULT);

    // a lowering size starts from its label, within 20..50
    tap(button("down_size"));
    type("30");
    // The second popup is opened only to read its starting value and is cancelled, so the 30
    // entered before it must survive in the editing copy.
    tap(button("down_size"));
    note_number(&field, &lo, &hi);
    cancel_number();
    run();
    EXPECT_EQ(field, "30");
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 50);
    EXPECT_EQ(g_ui_foot_param.updownsize, 30);
    EXPECT_EQ(g_foot_param.updownsize, 35) << "the saved copy is not edited";
    EXPECT_EQ(file_val("param_foot.xml", "压脚下降尺寸"), "35");

    // the laser's X offset in tenths
    tap(w->btn_view[SPECIAL_LASER]);
    tap(button("laser_xoff"));
    note_number(&field, &lo, &hi);
    // The popup works in tenths without a decimal point: -125 is stored as it is and labelled
    // -12.5. The bounds of -9999 and 9999 therefore mean -999.9 and 999.9.
    type("-125");
    run();
    EXPECT_EQ(lo, -9999);
    EXPECT_EQ(hi, 9999);
    EXPECT_EQ(g_ui_laser_param.laserxoff, -125);
    EXPECT_EQ(button("laser_xoff")->txt(), "-12.5");
    EXPECT_EQ(log_count("激光X向偏移 修改后的值是 -12.5"), 1);
    // the frequency from the editing copy, within 1..100; cancelled
    g_ui_laser_param.laserfrequency = 60;
    tap(w->btn_page_right);
    tap(button("laser_freq"));
    note_number(&field, &lo, &hi);
    cancel_number();
    run();
    EXPECT_EQ(field, "60");
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(g_ui_laser_param.laserfrequency, 60);
    EXPECT_EQ(button("laser_freq")->txt(), "50") << "a cancel changes no label";
}

// ---- Save and Return ------------------------------------------------------------------------

TEST_F(SpecialWindow, ALaserChangeIsSavedWithTheColoursAndOneBeep)
{
    // Set before the window opens, so that the colour block sent with the laser save has a laser
    // segment to carry.
    g_emb_info.color[0] = COLOR_SEG_LASER;
    open();
    tap(w->btn_view[SPECIAL_LASER]);
    tap(arrow("laser_needle", true));  // off -> left
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    const size_t m = mark(), l = log_mark();
    // Counted around press() and not tap(), since the beep of the key itself would be added to
    // that of the save.
    const uint32_t beeps = beep_patterns();
    press(w->btn_save);
    run();
    // Each entry is the two command numbers and the data length. The laser block of 30 bytes goes
    // first, then the needle colours of 1000 bytes, because what is sent for a laser segment
    // depends on the laser needle.
    EXPECT_EQ(frames_since(m), (texts{"2/14 30", "2/12 1000"}));
    EXPECT_EQ(data_of(m, CMD1_PARAM, BLOCK_LASER)[0], 1);
    EXPECT_EQ(data_of(m, CMD1_PARAM, BLOCK_NEEDLE_COLOURS)[0], COLOR_SEG_LASER)
        << "with a laser needle the laser segment goes out as it is";
    EXPECT_EQ(g_laser_param.laserneedle, 1);
    EXPECT_EQ(file_val("param_laser.xml", "激光使用针杆"), "1");
    EXPECT_EQ(beep_patterns() - beeps, 1u);
    EXPECT_TRUE(save_beep());
    // the snapshot: foot, sequins, beads, cord, and no laser line
    const texts lines = logs_since(l);
    const int begin = line_of(lines, "====== 开始保存参数快照 ======");
    const int end = line_of(lines, "====== 参数快照结束 ======");
    // These two stop the test on purpose: a line that is not found has a negative index, and the
    // range built from it below would be invalid.
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    const texts snap(lines.begin() + begin, lines.begin() + end);
    // The foot lines have a wording of their own and the other blocks a tag in brackets, so each
    // block can be counted by its text and compared with its number of rows.
    EXPECT_EQ(count_of(snap, "保存值为: "), FOOT_ROWS);
    EXPECT_GE(line_of(snap, "压脚下降尺寸保存值为: 35"), 0);
    EXPECT_GE(line_of(snap, "压脚限位回调保存值为: 1"), 0);
    EXPECT_EQ(count_of(snap, "[msequ] "), GOLD_ROWS);
    EXPECT_EQ(count_of(snap, "[bead] "), BEAD_ROWS);
    EXPECT_EQ(count_of(snap, "[cord] "), CORD_ROWS);
    EXPECT_EQ(count_of(snap, "激光"), 0);
    // Both are positions in the same list of log lines, so a larger one means later: the snapshot
    // is complete before the laser frame goes out.
    EXPECT_GT(line_of(lines, "Cmd1:0x02 Cmd2:0x0E"), end) << "stored after the snapshot";
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty()) << "nothing left to ask";
    EXPECT_EQ(current(), "win_set");
}

TEST_F(SpecialWindow, SaveSendsTheChangedBlocksOnlyInTheirOrder)
{
    open();
    tap(w->btn_view[SPECIAL_GOLD]);
    tap(arrow("gold_lift_speed", true));
    run();
    size_t m = mark();
    tap(w->btn_save);
    run();
    // Only the sequin block was edited, so its one frame is all that may go out; the needle
    // colours follow a laser change and not every save.
    EXPECT_EQ(frames_since(m), texts{"2/6 64"});
    EXPECT_EQ(file_val("param_gold.xml", "金片升降速度"), "1");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);

    // the foot, the cord and the laser: each once, in the window's order
    tap(w->btn_view[SPECIAL_LASER]);
    // The edits are made in the order laser, cord, foot, while the frames below come as foot,
    // cord, laser, colours. The order is thus that of the save and not that of the edits, and the
    // untouched sequins and beads are left out.
    tap(arrow("laser_pwm", true));
    tap(w->btn_view[SPECIAL_CORD]);
    tap(arrow("amp_adj", true));
    tap(w->btn_view[SPECIAL_FOOT]);
    tap(button("limit_return"));
    type("12");
    run();
    m = mark();
    const uint32_t beeps = beep_patterns();
    press(w->btn_save);
    run();
    EXPECT_EQ(frames_since(m), (texts{"2/7 10", "2/4 8", "2/14 30", "2/12 1000"}));
    EXPECT_EQ(beep_patterns() - beeps, 1u) << "one beep for the whole save";
    EXPECT_EQ(file_val("param_foot.xml", "压脚限位回调"), "12");
    EXPECT_EQ(file_val("param_cord.xml", "绳绣摆幅调整"), "2");
    EXPECT_EQ(file_val("param_laser.xml", "激光pwm模式"), "1");
    EXPECT_EQ(g_cord_param.ampadjust, 2);
}

TEST_F(SpecialWindow, ReturnAsksAboutAChangeInAnyBlock)
{
    struct {
        const char* block;
        // Points at one field of each editing copy. Flipping the lowest bit of its first byte
        // always changes the value, whatever it was, so the block is sure to differ from the saved
        // one.
        void* edit;
    } const blocks[] = {
        {"foot", &g_ui_foot_param.invalidsize}, {"sequins", &g_ui_msequ_param.rightsizeL},
        {"beads", &g_ui_bead_param.cuttime},    {"cord", &g_ui_cord_param.looprate},
        {"laser", &g_ui_laser_param.maxlight},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.block);
        open();
        // The popups gather over the rounds, so they are cleared to let each round expect a list
        // of exactly one.
        clear_popups();
        *static_cast<uint8_t*>(b.edit) ^= 1;
        tap(w->btn_return);
        reply(false);
        run();
        EXPECT_EQ(popups(), texts{"3 60320"});
        EXPECT_EQ(current(), "win_set");
        // Opening the window in the next round reloads the copies, so each round has a single
        // changed block and shows that this block alone is enough to ask.
        EXPECT_TRUE(w->any_dirty()) << "no keeps the edit until the next show";
    }
    open();
    EXPECT_FALSE(w->any_dirty()) << "the show dropped it";
}

TEST_F(SpecialWindow, ReturnWithACordChange)
{
    open();
    tap(w->btn_view[SPECIAL_CORD]);
    tap(arrow("cord_lift_speed", true));  // 1 -> 2
    run();
    size_t m = mark();
    tap(w->btn_return);
    reply(false);
    run();
    EXPECT_TRUE(frames_since(m).empty());
    // Answering no neither sends nor stores anything: the file keeps 1 although the editing copy
    // went to 2.
    EXPECT_EQ(file_val("param_cord.xml", "绳绣升降速度"), "1");
    open();
    tap(w->btn_view[SPECIAL_CORD]);
    run();
    EXPECT_EQ(value("cord_lift_speed")->txt(), "1") << "the saved value again";

    // Steps from the restored 1 to 2 again. Had the dropped edit survived, the value would go past
    // 2 and the file check below would fail.
    tap(arrow("cord_lift_speed", true));
    run();
    m = mark();
    const size_t l = log_mark();
    const uint32_t beeps = beep_patterns();
    press(w->btn_return);
    reply(true);
    run();
    // Answering yes does what the Save key does: one frame for the changed block, the snapshot
    // lines, the file and a single beep, and then the window closes.
    EXPECT_EQ(frames_since(m), texts{"2/4 8"});
    EXPECT_EQ(file_val("param_cord.xml", "绳绣升降速度"), "2");
    EXPECT_GE(line_of(logs_since(l), "[cord] 绳绣升降速度 : 2"), 0);
    EXPECT_EQ(beep_patterns() - beeps, 1u);
    EXPECT_EQ(current(), "win_set");
}

// ---- the device tests -----------------------------------------------------------------------

TEST_F(SpecialWindow, TheFootSizesStepWithinTheirRuns)
{
    open();
    tap(w->btn_test);
    run();
    // The lowering size is either 0 or 20 to 50, so 20 steps down to 0 and 0 steps up to 20
    // without the values between. The working stroke runs from 3 to 8, and both hold at their ends
    // instead of wrapping.
    struct {
        bool work;
        uint16_t from;
        bool right;
        uint16_t to;
    } const cases[] = {
        {false, 21, false, 20}, {false, 20, false, 0}, {false, 0, false, 0}, {false, 0, true, 20},
        {false, 49, true, 50},  {false, 50, true, 50}, {true, 4, false, 3},  {true, 3, false, 3},
        {true, 7, true, 8},     {true, 8, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.work ? "work " : "down ") + std::to_string(c.from) +
                     (c.right ? " +" : " -"));
        (c.work ? w->foot_work_size : w->foot_down_size) = c.from;
        tap(c.work ? (c.right ? w->btn_foot_work_right : w->btn_foot_work_left)
                   : (c.right ? w->btn_foot_down_right : w->btn_foot_down_left));
        run();
        EXPECT_EQ(c.work ? w->foot_work_size : w->foot_down_size, c.to);
        EXPECT_EQ((c.work ? w->txt_foot_work : w->txt_foot_down)->txt(), std::to_string(c.to));
    }
}

TEST_F(SpecialWindow, AFootTryOutRunsOnATemporaryBlock)
{
    open();
    tap(w->btn_test);
    run();
    // the foot's own lowering: no block
    w->foot_down_size = 0;
    size_t m = mark();
    tap(w->btn_foot_down_test);
    run();
    // Size 0 sends the bare test command without data; no parameter block goes before or after it,
    // and nothing becomes an edit.
    EXPECT_EQ(frames_since(m), texts{"10/24 0"});
    EXPECT_EQ(w->txt_foot_down->txt(), "35") << "the saved size again";
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);

    // size 30: tried, then the saved block in force again
    w->foot_down_size = 30;
    m = mark();
    tap(w->btn_foot_down_test);
    run();
    // The block with 30 goes out, the test runs on it, and the saved block with 35 follows.
    // Without the last frame the board would go on working with a size nobody saved.
    EXPECT_EQ(frames_since(m), (texts{"2/7 10", "10/20 0", "2/7 10"}));
    const qv_sim::device_state board_foot = board.device_states();
    // The size is asserted first, because the bytes of the tried block are indexed right after it.
    ASSERT_EQ(board_foot.foot_tried.size(), sizeof(_FOOT_PARAM));
    EXPECT_EQ(board_foot.foot_tried[0], 30) << "tried with 30";
    EXPECT_EQ(board_foot.foot_block[0], 35) << "the saved block in force after the try-out";
    EXPECT_EQ(g_foot_param.updownsize, 35);
    EXPECT_EQ(file_val("param_foot.xml", "压脚下降尺寸"), "35");
    EXPECT_EQ(g_ui_foot_param.updownsize, 30) << "the tried size is an edit";
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);

    // a working stroke, then Save stores both
    w->foot_work_size = 8;
    tap(w->btn_foot_work_test);
    tap(w->btn_foot_reset);
    run();
    // The second byte of the block is the working stroke. The last try-out ran with 8, while the
    // block in force has the saved 5 again.
    EXPECT_EQ(board.device_states().foot_tried[1], 8);
    EXPECT_EQ(board.device_states().foot_block[1], 5);
    EXPECT_EQ(board.device_states().tests,
              (std::vector<uint8_t>{TEST_FOOT_DOWN, TEST_FOOT, TEST_FOOT, TEST_FOOT_RESET}));
    // Save is hidden in the test mode, so the mode has to change before it can be tapped; the
    // labels then show that the tried sizes reached the parameter page.
    tap(w->btn_param);
    run();
    EXPECT_EQ(button("down_size")->txt(), "30");
    EXPECT_EQ(button("work_trip")->txt(), "8");
    m = mark();
    tap(w->btn_save);
    run();
    // Both sizes are fields of the foot block, so one frame stores them together.
    EXPECT_EQ(frames_since(m), texts{"2/7 10"});
    EXPECT_EQ(board.device_states().foot_block[0], 30);
    EXPECT_EQ(file_val("param_foot.xml", "压脚下降尺寸"), "30");
    EXPECT_EQ(file_val("param_foot.xml", "压脚工作行程"), "8");
}

TEST_F(SpecialWindow, TheFootTryOutIsDroppedWhenNotSaved)
{
    open();
    tap(w->btn_test);
    run();
    w->foot_down_size = 40;
    tap(w->btn_foot_down_test);
    tap(w->btn_return);
    reply(false);
    run();
    EXPECT_EQ(popups(), texts{"3 60320"});
    open();
    EXPECT_EQ(g_ui_foot_param.updownsize, 35);
    EXPECT_EQ(button("down_size")->txt(), "35");
    EXPECT_EQ(w->txt_foot_down->txt(), "35");
    // The try-out itself put the saved block back, so answering no has nothing to undo on the
    // board.
    EXPECT_EQ(board.device_states().foot_block[0], 35);
}

TEST_F(SpecialWindow, EachDeviceKeyRunsItsTest)
{
    open();
    tap(w->btn_test);
    struct {
        int view;
        bool second_page;
        const char* key;
        uint8_t test;
    } const keys[] = {
        {SPECIAL_GOLD, false, "left_01_piece_test", TEST_SEQUIN_LEFT_1},
        {SPECIAL_GOLD, false, "left_02_piece_test", TEST_SEQUIN_LEFT_2},
        {SPECIAL_GOLD, false, "right_01_piece_test", TEST_SEQUIN_RIGHT_1},
        {SPECIAL_GOLD, false, "right_02_piece_test", TEST_SEQUIN_RIGHT_2},
        {SPECIAL_GOLD, false, "A_piece_test", TEST_SEQUIN_A},
        {SPECIAL_GOLD, false, "D_piece_test", TEST_SEQUIN_D},
        {SPECIAL_GOLD, true, "E_piece_test", TEST_SEQUIN_E},
        {SPECIAL_GOLD, true, "H_piece_test", TEST_SEQUIN_H},
        {SPECIAL_GOLD, true, "L_piece_test", TEST_SEQUIN_L},
        {SPECIAL_BEAD, false, "left_bead_test", TEST_BEAD_LEFT},
        {SPECIAL_BEAD, false, "right_bead_test", TEST_BEAD_RIGHT},
        {SPECIAL_CORD, false, "cord_test", TEST_CORD},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // Changing the view keeps the test mode, so these are test pages; the views with a single
        // test page use page 1.
        go_to(k.view, k.second_page ? 2 : 1);
        const size_t m = mark();
        tap(button(k.key));
        run();
        // A device test is one command without data whose second number is the test itself, so the
        // expected text is built from the table's code.
        EXPECT_EQ(frames_since(m), texts{"10/" + std::to_string(k.test) + " 0"});
    }
    // every key of the tables is on a page
    for (const special_test_key& k : w->m_test_keys)
        EXPECT_NE(k.button, nullptr);
}

// The keys that run a test read one word: the presser foot's two and the
// laser's, in the device views next to each other.
TEST_F(SpecialWindow, TheTestKeysOfTheDevicesReadOneWord)
{
    open();
    tap(w->btn_test);
    run();
    // The foot keys carry the word in their own label, while the laser key has a separate text
    // that changes with its state. It is compared here while the laser is off.
    const std::string foot_down = w->btn_foot_down_test->get_xlab()->txt();
    const std::string foot_work = w->btn_foot_work_test->get_xlab()->txt();
    tap(w->btn_view[SPECIAL_LASER]);
    run();
    EXPECT_EQ(foot_down, w->txt_laser_test->txt());
    EXPECT_EQ(foot_work, w->txt_laser_test->txt());
}

TEST_F(SpecialWindow, TheLaserTestIsASwitchThatLeavingTurnsOff)
{
    open();
    tap(w->btn_test);
    tap(w->btn_view[SPECIAL_LASER]);
    run();
    EXPECT_EQ(w->txt_laser_test->txt(), "TEST");
    // The mark stands before both taps, so the pair of frames below proves that the same key sends
    // on first and off second.
    size_t m = mark();
    tap(w->btn_laser_test);
    run();
    EXPECT_EQ(w->txt_laser_test->txt(), "OFF");
    EXPECT_TRUE(board.device_states().laser_on);
    tap(w->btn_laser_test);
    run();
    EXPECT_EQ(frames_since(m), (texts{"10/34 0", "10/35 0"}));
    EXPECT_EQ(w->txt_laser_test->txt(), "TEST");
    EXPECT_FALSE(board.device_states().laser_on);
    EXPECT_EQ(log_count("激光测试: 开 (TEST_LASER_ON=34)"), 1);
    EXPECT_EQ(log_count("激光测试: 关 (TEST_LASER_OFF=35)"), 1);

    // on, another view and mode keep it on; leaving switches it off
    tap(w->btn_laser_test);
    tap(w->btn_view[SPECIAL_CORD]);
    tap(w->btn_param);
    run();
    EXPECT_TRUE(board.device_states().laser_on);
    // Taken after the change of view and mode, so the one off frame expected below can only come
    // from leaving.
    m = mark();
    tap(w->btn_return);
    // No reply is prepared: the laser switch is not a parameter, so Return has nothing to ask and
    // closes at once.
    run();
    EXPECT_EQ(current(), "win_set");
    EXPECT_EQ(frames_since(m), texts{"10/35 0"});
    EXPECT_FALSE(board.device_states().laser_on);
    // The flag and the word are reset together with the board, otherwise the next show would offer
    // OFF for a laser that is already off.
    EXPECT_FALSE(w->m_laser_test_on);
    EXPECT_EQ(w->txt_laser_test->txt(), "TEST");
    EXPECT_EQ(log_count("激光测试: 退出窗口自动关闭激光"), 1);
    // The bar's own hidden flag is checked, so it is not enough that the window around the pages
    // has gone.
    EXPECT_TRUE(lv_obj_has_flag(w->m_pager.bar(), LV_OBJ_FLAG_HIDDEN));
}
