// Top overlays: the overlay loop of the application object, and the trace
// overlay's buttons against the simulated board, with its layout loaded
// from the program folder of the test root.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_sidecar.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "qv_top/top_trace.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "tests/common/test_root.h"
#include "tests/qv_zpp/app_env.h"

namespace
{

class TopTrace : public app_test::app_env
{
protected:
    void SetUp() override
    {
        app_env::SetUp();
        start_board();
        load({"top_trace", "pop_msgbox"});
        overlay = static_cast<top_trace*>(m_app->get_win("top_trace"));
        InitEmbInfo(1, &g_emb_info);
        snprintf(g_emb_info.filepath, sizeof(g_emb_info.filepath), "%s", "/mnt/emb/");
        snprintf(g_emb_info.filename, sizeof(g_emb_info.filename), "%s", "ROSE.DST");
        qv_test::make_dirs("/mnt/emb");
    }
    // The overlay shown and a click on the button queued for its loop.
    bool click_in_overlay(xobj* button)
    {
        // The click is posted before show_top because that call runs the overlay's own loop and
        // returns only after the overlay has closed. A button that leaves the overlay open
        // therefore needs a closing click queued behind it.
        qv_post_from_lv(overlay, MSG_PARAM1_LV_EVENT_CLICKED, 0, button);
        return m_app->show_top(e_trace);
    }
    // The question about moving the frame, answered with that button.
    void answer(const char* button)
    {
        // These calls only queue script steps, so answer() has to come before the click that
        // raises the question; script_done() later tells whether the steps were used up.
        until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the question");
        act([this] { EXPECT_EQ(widget<xtxt>("pop_msgbox", "txt_str")->txt(), app_test::english(60303)); });
        tap_in("pop_msgbox", button);
    }
    void report(uint8_t state, int32_t x, int32_t y, uint8_t frame)
    {
        // All four fields are compared, so a status polled before the change cannot end the wait
        // early. A failed ASSERT here leaves only report(), and the test itself goes on.
        ASSERT_TRUE(board_sets(
            [&](qv_sim::sim_status& s) {
                s.mac_state = state;
                s.abs_frame_x = x;
                s.abs_frame_y = y;
                s.frame_type = frame;
            },
            [&](const _MAC_STATE& st) {
                return st.mac_state == state && st.abs_frame_x == x && st.abs_frame_y == y &&
                       st.frame_type == frame;
            }));
    }
    _EMB_INFO sidecar()
    {
        _EMB_INFO info;
        // Zeroed first because a failed read is only noted by EXPECT_TRUE and the record is still
        // returned to the caller.
        memset(&info, 0, sizeof(info));
        EXPECT_TRUE(read_emb_sidecar("/mnt/emb/", "ROSE.DST", &info));
        return info;
    }

    top_trace* overlay = nullptr;
};

typedef std::vector<std::string> texts;

}  // namespace

TEST(FastCentering, StartPointCentresTheDesignInTheHoop)
{
    // The expected start is ten times the hoop centre, plus the negative extent, minus half the
    // whole extent. In y of the second row that is 0 + 1 - (301 + 1) / 2 = -150.
    struct {
        int16_t x_center, y_center;
        uint16_t xplus, xneg, yplus, yneg;
        int32_t x, y;
    } cases[] = {
        {100, 50, 400, 200, 0, 0, 900, 500},  // 1000 + 200 - 300
        {0, 0, 100, 100, 301, 1, 0, -150},
        {-20, 10, 0, 0, 0, 0, -200, 100},
    };
    for (const auto& c : cases) {
        _EMB_FRAME frame = {};
        frame.x_center = c.x_center;
        frame.y_center = c.y_center;
        _EMB_BASE base = {};
        base.cur_xplusa = c.xplus, base.cur_xnegative = c.xneg;
        base.cur_yplusa = c.yplus, base.cur_ynegative = c.yneg;
        int32_t x = 0, y = 0;
        fast_centering_start(frame, base, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(TopTrace, CancelClosesWithYes)
{
    EXPECT_TRUE(click_in_overlay(overlay->btn_trace_cancel));
    EXPECT_EQ(m_app->m_p_inf_top, nullptr);
    EXPECT_FALSE(Layer::top()->is_show());
    EXPECT_TRUE(board_cmds().empty());
    EXPECT_TRUE(log_count("show_top do_while exit") == 1);
    // A name that was never loaded is refused with false.
    EXPECT_FALSE(m_app->show_top("win_not_loaded"));
}

TEST_F(TopTrace, OutlineTraceFromTheFramePosition)
{
    // The two coordinates differ in size and sign, so swapped axes or a lost sign would show in
    // the sidecar.
    report(MAC_STATE_READY, 1234, -567, 23);
    board.clear_records();
    EXPECT_TRUE(click_in_overlay(overlay->btn_outline_trace));
    EXPECT_EQ(log_count("POP_STACK push"), 0) << "no question while the machine is ready";
    // The order counts: the second record, 2/3, is the one checked next for carrying a whole
    // _EMB_BASE.
    EXPECT_EQ(board_cmds(), (texts{"4/6", "2/3"}));
    EXPECT_EQ(board.commands()[1].data.size(), sizeof(_EMB_BASE));
    _EMB_INFO info = sidecar();
    EXPECT_EQ(info.emb_base.xstart, 1234);
    EXPECT_EQ(info.emb_base.ystart, -567);
    EXPECT_EQ(info.emb_base.if_start, 1);
}

TEST_F(TopTrace, FastCenteringAsksWhenTheMachineIsIdle)
{
    // Entry 3 is the hoop the board reports below. With these extents the start is 1000 + 200 -
    // 300 = 900 in x and 500 in y.
    g_frame_param[3].x_center = 100;
    g_frame_param[3].y_center = 50;
    g_emb_info.emb_base.cur_xplusa = 400;
    g_emb_info.emb_base.cur_xnegative = 200;
    report(MAC_STATE_PREPARE, 0, 0, 3);
    board.clear_records();

    answer("btn_no_tip");
    qv_post_from_lv(overlay, MSG_PARAM1_LV_EVENT_CLICKED, 0, overlay->btn_fast_centering);
    // Answering no leaves the overlay open, so this second click is what lets show_top return.
    qv_post_from_lv(overlay, MSG_PARAM1_LV_EVENT_CLICKED, 0, overlay->btn_trace_cancel);
    EXPECT_TRUE(m_app->show_top(e_trace));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK push name=pop_msgbox depth=1"), 1);
    EXPECT_TRUE(board_cmds().empty()) << "answered no";

    answer("btn_yes_tip");
    // No cancel is queued this time: after a yes, the button's own work closes the overlay.
    EXPECT_TRUE(click_in_overlay(overlay->btn_fast_centering));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(board_cmds(), (texts{"2/3", "4/0"}));
    EXPECT_EQ(sidecar().emb_base.xstart, 900);
    EXPECT_EQ(sidecar().emb_base.ystart, 500);
}
