// The quick move page beside the simulated board: the step and its entry
// on the keypad, the stitch keys at the design's two ends, the
// frame-position record they send, and the high-speed float stopped where
// its drawing is.
#include <gtest/gtest.h>

#include "design/qv_outline_mode.h"
#include "design/qv_track.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"

using namespace page_steps;

namespace
{

// Drives the quick move page by taps and checks both what the panel shows and what the simulated
// board receives. A test sets the board's state, opens the page, takes a mark in the board's
// command log, taps a key and reads what came after the mark. The fixture's helpers switch the
// shared page statics and run passes, since the panel takes a new view over only in a pass. State
// and mark must precede the tap, or commands from earlier steps would be counted with the key's
// own.
typedef std::vector<std::string> texts;

class QuickPage : public PanelEnv
{
protected:
    win_main_emb_quick& page() { return main()->m_sub_emb_quick; }
    void open()
    {
        // Both statics are set before the passes. old_sub_view catching up with sub_view is the
        // sign that the switch was carried out; a failed ASSERT here ends only open(), not the
        // calling test.
        win_main_emb_main::b_quick_status = true;
        win_main_base::sub_view = VIEW_EMB_QUICK;
        pass(3);
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_EMB_QUICK);
    }
    void leave()
    {
        win_main_base::sub_view = VIEW_EMB_MAIN;
        pass(3);
    }
    // The first lambda writes the three fields on the board, the second describes the same values
    // in the panel's copy of the state. Both capture by value. A caller that omits the method also
    // puts it back to 0.
    void at(uint8_t state, uint32_t stitch, uint8_t method = 0)
    {
        report(
            [=](qv_sim::sim_status& s) {
                s.mac_state = state;
                s.cur_stitch = stitch;
                s.emb_method = method;
            },
            [=](const _MAC_STATE& st) {
                return st.mac_state == state && st.cur_stitch == stitch && st.emb_method == method;
            });
    }
    // The step typed on the keypad.
    uint32_t enter_step(const std::string& typed)
    {
        // The script has to be in place before the tap that opens the keypad, and is removed
        // afterwards so that it can't answer a later popup.
        script_popups([typed](xwin_inf* top) { return type_number(top, typed); });
        tap(page().txt_quick_needles);
        script_popups(nullptr);
        pass(3);
        return page().val_new_quick_sti;
    }
};

}  // namespace

TEST_F(QuickPage, TheStepIsHundredAtEachOpeningAndTypedWithinItsRange)
{
    open();
    EXPECT_EQ(page().val_new_quick_sti, 100u);
    EXPECT_EQ(page().txt_quick_needles->txt(), "100");
    struct {
        const char* typed;
        // The accepted range is 1 to 50000: 60000 comes back as 50000 and 0 as 1. The 0 row stands
        // between the two that end at 50000, so the last one has to change the value again.
        uint32_t step;
    } const rows[] = {{"2500", 2500}, {"60000", 50000}, {"0", 1}, {"50000", 50000}};
    for (const auto& r : rows) {
        EXPECT_EQ(enter_step(r.typed), r.step) << r.typed;
        EXPECT_EQ(page().txt_quick_needles->txt(), std::to_string(r.step)) << "shown at the next pass";
    }
    // The last row left 50000 in the field, so reading 100 after reopening can't be a leftover.
    leave();
    open();
    EXPECT_EQ(page().val_new_quick_sti, 100u) << "a new opening starts again at 100";
}

TEST_F(QuickPage, StitchKeysSendNothingAtTheEndsAndTheRecordOtherwise)
{
    const uint32_t total = g_emb_info.emb_base.memory_totle;
    // Leaves room for a step of 100 from stitch 0 well before the end word at total - 1.
    ASSERT_GT(total, 200u);
    at(MAC_STATE_STOP, 0);
    open();
    size_t mark = board_mark();
    clear_popups();
    tap(page().btn_needles_sub);
    EXPECT_TRUE(commands_since(mark).empty()) << "back at stitch 0";
    EXPECT_EQ(popups(), texts{"pop 6 63040"}) << "and the operator is told why";

    at(MAC_STATE_STOP, total - 1);
    mark = board_mark();
    clear_popups();
    tap(page().btn_needles_add);
    EXPECT_TRUE(commands_since(mark).empty()) << "forward at the end word";
    EXPECT_EQ(popups(), texts{"pop 6 63041"});

    // at the end of the design going back is refused (the board stands at
    // the end word, nothing was stopped), forwards walks from the start
    at(MAC_STATE_FINISHED, total - 1);
    for (xobj* back : {(xobj*)page().btn_needles_sub, (xobj*)page().btn_colors_sub}) {
        mark = board_mark();
        clear_popups();
        tap(back);
        EXPECT_TRUE(commands_since(mark).empty()) << back->name();
        EXPECT_EQ(popups(), texts{"pop 6 63040"}) << back->name();
    }
    mark = board_mark();
    // Unlike the two back keys, this one takes the board out of MAC_STATE_FINISHED: one command
    // goes out, the state becomes READY and the board's stitch equals the target in
    // g_dsp_yuekuang.
    tap(page().btn_colors_add);
    EXPECT_EQ(commands_since(mark).size(), 1u) << "the next colour, counted from the start";
    EXPECT_TRUE(until([&] { return g_mac_state.get().mac_state == MAC_STATE_READY; }))
        << "the board stands in the design again";
    EXPECT_EQ(g_mac_state.get().cur_stitch, g_dsp_yuekuang.needles);

    // The colour step moved the board, so it is put back to stitch 0 before the record is
    // examined.
    at(MAC_STATE_STOP, 0);
    mark = board_mark();
    tap(page().btn_needles_add);
    const auto f = frames_since(board, mark);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].cmd1, 4);
    EXPECT_EQ(f[0].cmd2, 16);
    // Must hold before the fields are read, as the furthest one lies at byte 16.
    ASSERT_EQ(f[0].data.size(), 20u);
    EXPECT_EQ(field_at<uint32_t>(f[0].data, 12), g_dsp_yuekuang.needles) << "needles at byte 12";
    EXPECT_GE(g_dsp_yuekuang.needles, 100u) << "a hundred stitches on";
    EXPECT_EQ(field_at<int32_t>(f[0].data, 0), g_dsp_yuekuang.xcoor) << "x at byte 0";
    EXPECT_EQ(field_at<int32_t>(f[0].data, 4), g_dsp_yuekuang.ycoor) << "y at byte 4";
    EXPECT_EQ(field_at<uint16_t>(f[0].data, 8), g_dsp_yuekuang.colors) << "colour at byte 8";
    EXPECT_EQ(f[0].data[16], g_dsp_yuekuang.piecestatus) << "sequin state at byte 16";
    // The OR is zero only if both coordinates are zero, so a move along a single axis passes too.
    EXPECT_NE(g_dsp_yuekuang.xcoor | g_dsp_yuekuang.ycoor, 0) << "the frame moves";

    at(MAC_STATE_RUNNING, 0);
    mark = board_mark();
    tap(page().btn_needles_add);
    EXPECT_TRUE(commands_since(mark).empty()) << "nothing while the machine runs";
}

TEST_F(QuickPage, AHighSpeedFloatStopsWhereItsDrawingIs)
{
    // Slow sewing keeps the float far from the design's end while the test waits, taps stop and
    // compares positions.
    board.set_sew_speed(20);
    at(MAC_STATE_STOP, 0, 1);
    open();
    EXPECT_EQ(page().btn_float_state_high->get_state(), QV_STATE_DISABLE) << "the active method is marked";
    // A copy, because curpoint moves with the drawing and the end record is checked as a distance
    // from here.
    const POINT start = g_emb_track.curpoint;
    size_t mark = board_mark();
    tap(page().btn_float_forward);
    // the end of the key action is sent without a wait: the board has it a little later
    ASSERT_TRUE(until([&] {
        const texts c = commands_since(mark);
        return !c.empty() && c.back() == "9/0";
    }));
    const texts sent = commands_since(mark);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[sent.size() - 2], "9/1");
    ASSERT_TRUE(until([] { return g_mac_state.get().mac_state == MAC_STATE_RUNNING; }));
    // Waiting for more than 10 stitches makes sure the stop happens in mid-design, with a position
    // that differs from the start.
    ASSERT_TRUE(until([] { return g_emb_track.memnums > 10; }, 10000)) << "the drawing goes along";
    EXPECT_TRUE(page().btn_float_stop->b_show()) << "the stop key while it floats";

    mark = board_mark();
    tap(page().btn_float_stop);
    const auto f = frames_since(board, mark);
    const qv_sim::sim_frame* end = last_of(f, 4, 23);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->data.size(), 20u);
    const uint32_t needles = field_at<uint32_t>(end->data, 12);
    EXPECT_EQ(needles, g_emb_track.memnums) << "where the drawing reached";
    EXPECT_GT(needles, 10u);
    EXPECT_LT(needles, g_emb_info.emb_base.memory_totle - 1) << "not the design's end";
    EXPECT_EQ(field_at<int32_t>(end->data, 0), g_emb_track.curpoint.x - start.x);
    // The y difference is taken the other way round from x: a drawing that went from y 100 to y 80
    // is sent as +20, while x from 100 to 80 is sent as -20.
    EXPECT_EQ(field_at<int32_t>(end->data, 4), start.y - g_emb_track.curpoint.y);
    // Further passes and time give a drawing that had not stopped the chance to run past the
    // recorded stitch.
    pass(10);
    run_ms(100);
    EXPECT_EQ(g_emb_track.memnums, needles) << "the drawing stopped with the float";
}

TEST_F(QuickPage, MethodKeysStepTheBoardAndBackReturnsToNormalEmbroidery)
{
    at(MAC_STATE_STOP, 0, 0);
    open();
    EXPECT_FALSE(page().btn_float_state_high->b_show()) << "shown only while the board floats fast";
    EXPECT_EQ(page().btn_float_state_low->get_state(), QV_STATE_DEFAULT);

    size_t mark = board_mark();
    tap(page().btn_float_state_low);
    // Each 4/12 moves the method one step round 0, 1, 2 and back to 0, so slow float is two steps
    // from normal.
    EXPECT_EQ(commands_since(mark), (texts{"4/12", "4/12"})) << "normal, fast float, slow float";
    EXPECT_EQ(g_mac_state.get().emb_method, 2);
    EXPECT_EQ(page().btn_float_state_low->get_state(), QV_STATE_DISABLE) << "the active method is marked";
    EXPECT_EQ(page().btn_float_state_high->get_state(), QV_STATE_DEFAULT);

    // Outline mode is held twice, as the panel's own flag and as the board's if_special, and both
    // are set before the back key is tried.
    Outline_SetMode(true);
    report([](qv_sim::sim_status& s) { s.if_special = 1; },
           [](const _MAC_STATE& st) { return st.if_special == 1; });
    ASSERT_TRUE(Outline_IsEnabled());
    mark = board_mark();
    tap(page().btn_emb_quick_back);
    pass(3);
    const texts got = commands_since(mark);
    ASSERT_GE(got.size(), 2u);
    // From method 2 a single 4/12 wraps round to 0, then 4/18 0 ends outline mode. Only these
    // first two are compared; more commands may follow.
    EXPECT_EQ(texts(got.begin(), got.begin() + 2), (texts{"4/12", "4/18 0"}));
    EXPECT_EQ(g_mac_state.get().emb_method, 0);
    EXPECT_FALSE(Outline_IsEnabled()) << "outline mode is left with the page";
    EXPECT_FALSE(win_main_emb_main::b_quick_status);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_MAIN);
}

TEST_F(QuickPage, ASlowFloatIsTheBoardsRunAlone)
{
    board.set_sew_speed(20);
    at(MAC_STATE_STOP, 0, 2);
    open();
    size_t mark = board_mark();
    tap(page().btn_float_forward);
    texts sent = commands_since(mark);
    // Guards the iterator arithmetic below, which needs at least two entries, and asks for a block
    // before them.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().substr(0, 3), "3/1") << "the start-up blocks first";
    EXPECT_EQ(texts(sent.end() - 2, sent.end()), (texts{"9/1", "9/0"}));
    ASSERT_TRUE(until([] { return g_mac_state.get().mac_state == MAC_STATE_RUNNING; }));
    pass(3);
    EXPECT_TRUE(page().btn_float_stop->b_show());
    EXPECT_FALSE(page().btn_float_start->b_show());

    mark = board_mark();
    tap(page().btn_float_stop);
    sent = commands_since(mark);
    // The whole list is compared, so an extra 4/23 record, which the fast float sends on its stop,
    // would fail here.
    EXPECT_EQ(sent, (texts{"9/2", "9/0"})) << "no end position: the board knows where it stopped";
    EXPECT_NE(g_mac_state.get().mac_state, MAC_STATE_RUNNING) << "9/0 only once the machine is idle";
    pass(3);
    EXPECT_FALSE(page().btn_float_stop->b_show());
    EXPECT_EQ(page().btn_float_start->get_state(), QV_STATE_DISABLE);
}
