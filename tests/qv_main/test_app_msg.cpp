// The application messages against the simulated board and with the kit's
// windows: start (the embroidery method stepped back to normal, the start
// point, the colours, the start-up blocks and the run commands) and stop
// (the wait while the machine comes to rest, with the design streaming on),
// each bounded with an error the operator sees; the start key while busy;
// the network icon; the language; the mouse cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_sidecar.h"
#include "design/qv_workdesign.h"
#include "drivers/qv_db_id.h"
#include "drivers/qv_mouse.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/qv_sample_design.h"
#include "tests/common/test_root.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_zpp/app_env.h"

using app_test::english;

namespace
{

typedef std::vector<std::string> texts;

class AppMessages : public app_test::app_env
{
protected:
    void SetUp() override
    {
        // The base fixture has to be up before the popup is loaded. g_emb_info and g_emb_param are
        // globals that outlive a test, so both are reset here, and the design's path and name go
        // in after the reset.
        app_env::SetUp();
        load({"pop_msgbox"});
        InitEmbInfo(1, &g_emb_info);
        memset(&g_emb_param, 0, sizeof(g_emb_param));
        snprintf(g_emb_info.filepath, sizeof(g_emb_info.filepath), "%s", "/mnt/emb/");
        snprintf(g_emb_info.filename, sizeof(g_emb_info.filename), "%s", "HO.DST");
        qv_test::make_dirs("/mnt/emb");
    }
    // Posts an application message and lets the dispatcher deliver it.
    void deliver(uint32_t param1, uint32_t param2 = 0)
    {
        // Posting only queues the message; handler_msg then runs its handler on this thread and
        // returns when the handler does. A handler that waits for a popup or for the machine
        // therefore blocks here, so the operator's steps must be queued with until, act or tap_in
        // before calling this.
        m_app->PostMsgToApp(param1, param2, nullptr);
        m_app->handler_msg();
    }
    void report(const std::function<void(qv_sim::sim_status&)>& change,
                const std::function<bool(const _MAC_STATE&)>& arrived)
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it. The arrived
        // condition should name the fields that change sets, or the wait may end on an older
        // status.
        ASSERT_TRUE(board_sets(change, arrived));
    }
    size_t count(const std::string& cmd)
    {
        // Counts exact matches among the commands recorded since the last clear_records, so tests
        // clear the records once their opening state has been reported.
        std::vector<std::string> c = board_cmds();
        return static_cast<size_t>(std::count(c.begin(), c.end(), cmd));
    }
    // The error popup of that text, confirmed.
    void confirm_error(int text)
    {
        // These three calls only queue steps, which are played while the handler waits on its
        // popup. Call this before the message that raises the error, and check script_done
        // afterwards, because a popup that never came would otherwise go unnoticed.
        until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the error");
        act([this, text] { EXPECT_EQ(widget<xtxt>("pop_msgbox", "txt_str")->txt(), english(text)); });
        tap_in("pop_msgbox", "btn_yes_err");
    }
};

}  // namespace

TEST_F(AppMessages, StartStepsTheMethodBackThenTakesTheStartPointAndRuns)
{
    start_board();
    // Each row gives the board's state, the settings and the exact command sequence expected. 4/12
    // steps the method on by one: method 1 needs two steps (1, 2, 0), method 2 needs one, method 0
    // none. 2/3 appears where a start point is taken: in READY with if_start 0, or in FINISHED
    // with autosetstart 1 although if_start is already 1. 4/4 appears in STOP with startgobackstop
    // set. Each row ends with 2/12, 3/1, 9/1, 9/0.
    struct {
        uint8_t method, state;
        uint16_t mem_no;
        uint8_t if_start;
        uint16_t autosetstart, startgobackstop;
        texts cmds;
        int32_t xstart;  // in the sidecar when a start point is taken
    } cases[] = {
        {1, MAC_STATE_PREPARE, 1, 1, 0, 0, {"4/12", "4/12", "2/12", "3/1", "9/1", "9/0"}, 0},
        {2, MAC_STATE_PREPARE, 1, 1, 0, 0, {"4/12", "2/12", "3/1", "9/1", "9/0"}, 0},
        {0, MAC_STATE_READY, 1, 0, 0, 0, {"2/3", "2/12", "3/1", "9/1", "9/0"}, 1234},
        {0, MAC_STATE_FINISHED, 1, 1, 1, 0, {"2/3", "2/12", "3/1", "9/1", "9/0"}, 1234},
        {0, MAC_STATE_PREPARE, 1, 0, 0, 0, {"2/12", "3/1", "9/1", "9/0"}, 0},
        {0, MAC_STATE_STOP, 1, 1, 0, 1, {"4/4", "2/12", "3/1", "9/1", "9/0"}, 0},
        {0, MAC_STATE_READY, 0, 0, 0, 0, {"2/12", "3/1", "9/1", "9/0"}, 0},  // no design: no start point
    };
    for (const auto& c : cases) {
        // Names the failing row by its index, taken from its distance to the start of the array.
        SCOPED_TRACE(int(&c - cases));
        report(
            [&](qv_sim::sim_status& s) {
                s.emb_method = c.method;
                s.mac_state = c.state;
                s.abs_frame_x = 1234;
                s.abs_frame_y = -56;
            },
            [&](const _MAC_STATE& st) { return st.emb_method == c.method && st.mac_state == c.state; });
        // An empty sidecar replaces what the previous row stored. It does not read back as a valid
        // one, so a successful read further down proves that this start wrote it.
        qv_test::write_file("/mnt/emb/HO.DST.inf", "");
        g_emb_info.emb_base.mem_No = c.mem_no;
        g_emb_info.emb_base.if_start = c.if_start;
        g_emb_param.autosetstart = c.autosetstart;
        g_emb_param.startgobackstop = c.startgobackstop;
        // Start from another window, so that finding win_main current afterwards shows that the
        // start switched to it.
        m_app->show_win("win_test_host");
        board.clear_records();
        deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_START);
        // The number of commands only tells when to look; the comparison after it checks their
        // content and order, and catches a surplus command already recorded.
        ASSERT_TRUE(board.wait_commands(c.cmds.size(), 30000));
        EXPECT_EQ(board_cmds(), c.cmds);
        EXPECT_EQ(g_mac_state.get().emb_method, 0);
        EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_main");
        _EMB_INFO stored;
        memset(&stored, 0, sizeof(stored));
        const bool written = read_emb_sidecar("/mnt/emb/", "HO.DST", &stored);
        // An xstart of 0 in the table means that no start point is expected. This works because
        // the frame stands at x 1234, so a point that was taken cannot be 0.
        EXPECT_EQ(written, c.xstart != 0);
        if (written) {
            EXPECT_EQ(stored.emb_base.xstart, c.xstart);
            EXPECT_EQ(stored.emb_base.ystart, -56);
            // Also holds for the READY row, which began with if_start 0: taking the point sets the
            // flag.
            EXPECT_EQ(stored.emb_base.if_start, 1);
        }
        // the run stopped, so that the board (which would stop by itself once
        // it waited too long for a block) reports the next case's state
        SendSingleToBoardCmd(CMD1_RUN, RUN_STOP, 0, 0, true);
    }
}

TEST_F(AppMessages, StartGivesUpWhenTheMethodDoesNotChange)
{
    start_board();
    // The simulated board now keeps its method whatever steps arrive, so start has to run into its
    // limit of three.
    board.hold_emb_method(true);
    report([](qv_sim::sim_status& s) { s.emb_method = 1; },
           [](const _MAC_STATE& st) { return st.emb_method == 1; });
    board.clear_records();
    confirm_error(TEXT_METHOD_NOT_NORMAL);
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_START);
    EXPECT_TRUE(script_done());
    EXPECT_EQ(board_cmds(), (texts{"4/12", "4/12", "4/12"})) << "three steps that changed nothing, no run";
}

TEST_F(AppMessages, StopWaitsWhileTheMachineRunsAndStreamsMeanwhile)
{
    start_board();
    // Streaming needs a real design: the file is made, its sidecar read into g_emb_info, and the
    // design selected as the work design, in that order, since the selection uses the values just
    // read.
    ASSERT_TRUE(make_sample_design("/mnt/emb/", "HO.DST", 16));
    ASSERT_TRUE(read_emb_sidecar("/mnt/emb/", "HO.DST", &g_emb_info));
    ASSERT_EQ(work_design_select("/mnt/emb/", "HO.DST", &g_emb_info.emb_base), 0u);
    // running, and asking for the block after word 256
    report(
        [](qv_sim::sim_status& s) {
            s.mac_state = MAC_STATE_RUNNING;
            s.ifsenddata = 256;
        },
        [](const _MAC_STATE& st) { return st.mac_state == MAC_STATE_RUNNING && st.ifsenddata == 256; });
    board.clear_records();
    // Played while the stop handler is waiting, so a 3/2 block seen here was sent from inside that
    // wait.
    until([this] { return count("3/2") >= 1; }, "the block sent while waiting");
    act([this] {
        EXPECT_EQ(count("9/2"), 1u);
        EXPECT_EQ(count("9/0"), 0u) << "still waiting";
        // The machine is brought to rest from within the script, because deliver has not returned
        // yet at this point. Clearing ifsenddata also ends the board's request for blocks.
        board.update_status([](qv_sim::sim_status& s) {
            s.mac_state = MAC_STATE_STOP;
            s.ifsenddata = 0;
        });
    });
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_STOP);
    EXPECT_TRUE(script_done());
    ASSERT_TRUE(link_test::eventually([this] { return count("9/0") == 1; }));  // not waited for
    const texts c = board_cmds();
    EXPECT_EQ(c.front(), "9/2") << "no start-up blocks while running";
    EXPECT_EQ(c.back(), "9/0");
    // Tells a stop that saw the machine come to rest from one that ran out of time, since both end
    // with 9/0.
    EXPECT_EQ(log_count("stop: the machine still runs"), 0);
}

TEST_F(AppMessages, StopGivesUpWhenTheMachineKeepsRunning)
{
    start_board();
    // Makes each pass count for 500 ms, so the limit of 30000 ms is reached after about 60 passes.
    pass_ms = 500;
    report([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_RUNNING; },
           [](const _MAC_STATE& st) { return st.mac_state == MAC_STATE_RUNNING; });
    board.clear_records();
    confirm_error(TEXT_MACHINE_DID_NOT_STOP);
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_STOP);
    EXPECT_TRUE(script_done());
    ASSERT_TRUE(link_test::eventually([this] { return count("9/0") == 1; }));
    // Giving up changes only what the operator sees: the closing 9/0 is still sent.
    EXPECT_EQ(board_cmds(), (texts{"9/2", "9/0"}));
    EXPECT_EQ(log_count("stop: the machine still runs after 30000 ms"), 1);
}

TEST_F(AppMessages, StopAndTheStartKeyWhileIdleOrBusy)
{
    start_board();
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_STOP);
    ASSERT_TRUE(board.wait_commands(3, 30000));
    // With the machine idle the stop sends 3/1 and 9/3 at once, where a running machine gets 9/2
    // and a wait.
    EXPECT_EQ(board_cmds(), (texts{"3/1", "9/3", "9/0"}));
    board.clear_records();
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_START_DOWN);
    deliver(MSG_PARAM1_TO_APP_NORMAL_EMB_START_UP);
    // 392 to 395 are what the main loop posts for the start and stop keys in methods 1 and 2. Any
    // command they caused would show up beside the two from the start key.
    for (uint32_t m : {392u, 393u, 394u, 395u, 388u, 389u})
        deliver(m);
    ASSERT_TRUE(board.wait_commands(2, 30000));
    EXPECT_EQ(board_cmds(), (texts{"9/1", "9/0"})) << "the fast and slow start and stop do nothing";
}

TEST_F(AppMessages, TheNetworkIconFollowsWiFiAndWire)
{
    ximg_mult* icon = widget<ximg_mult>("win_main", "img_mult_signal");
    ASSERT_NE(icon, nullptr);
    // The steps below use pictures 0 to 8.
    ASSERT_GE(icon->count(), 9);
    // One sequence, not separate cases: each step starts from what the earlier ones left. Message
    // 401 picks the picture by signal in bands of 20: 80 and up gives 4, 79 gives 3, 59 gives 2,
    // 39 gives 1 and 19 gives 0. After 405 or 406 the wired picture stays whatever the Wi-Fi
    // messages say; after 407 a 401 counts again, so 50 gives 2.
    struct {
        uint32_t msg, param;
        uint8_t picture;
    } steps[] = {
        {401, 100, 4}, {401, 80, 4}, {401, 79, 3}, {401, 60, 3}, {401, 59, 2}, {401, 40, 2},
        {401, 39, 1},  {401, 20, 1}, {401, 19, 0}, {402, 0, 5},  {401, 45, 2}, {400, 0, 0},
        {401, 90, 4},  {403, 0, 0},  {401, 90, 4}, {404, 0, 0},  {405, 0, 6},  {401, 90, 6},
        {402, 0, 6},   {400, 0, 6},  {406, 0, 8},  {401, 10, 8}, {407, 0, 7},  {401, 50, 2},
    };
    for (const auto& s : steps) {
        deliver(s.msg, s.param);
        EXPECT_EQ(icon->get_img_id(), s.picture) << s.msg << " " << s.param;
    }
    // 405, 406 and 407 each occur once in the steps, hence one line of each.
    EXPECT_EQ(log_count("APP: Ethernet ON, Switch Icon to Wired"), 1);
    EXPECT_EQ(log_count("APP: Ethernet error/mid status, Switch Icon to disconnect"), 1);
    EXPECT_EQ(log_count("APP: Ethernet OFF, Switch Icon to Wi-Fi/Default"), 1);
}

TEST_F(AppMessages, TheLanguageReloadsEveryWindowsTexts)
{
    // The widgets are looked up once and read again after each change, so the reload must replace
    // the texts in place, also in a popup that is not showing.
    xtxt* title = widget<xtxt>("pop_msgbox", "txt_title_msg");
    xtxt* yes = widget<xtxt>("pop_msgbox", "txt_yes_msg");
    EXPECT_EQ(title->txt(), "Notice");
    deliver(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 0);
    EXPECT_EQ(xtxt::s_lang_id, 0);
    EXPECT_EQ(title->txt(), "提示");
    EXPECT_EQ(yes->txt(), "确定");
    deliver(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 8);
    EXPECT_EQ(yes->txt(), "ОК");
    EXPECT_EQ(log_count("lang id=8"), 1);
}

TEST_F(AppMessages, TheMouseBringsOneCursorThatFollowsTheLayers)
{
    deliver(MSG_PARAM1_USB_MOUSE_TO_APP_INSERT, 7);
    lv_obj_t* cursor = m_app->m_p_cursor;
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(m_app->indev_mouse, nullptr);
    EXPECT_EQ(lv_obj_get_parent(cursor), lv_scr_act());
    EXPECT_FALSE(lv_obj_has_flag(cursor, LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(m_app->mouse_layer_num, 0);
    // Unplugging hides the cursor but keeps the object, which is why the same pointer is still
    // used after the second plug.
    deliver(MSG_PARAM1_USB_MOUSE_TO_APP_DELETE);
    EXPECT_TRUE(lv_obj_has_flag(cursor, LV_OBJ_FLAG_HIDDEN));
    deliver(MSG_PARAM1_USB_MOUSE_TO_APP_INSERT, 8);
    EXPECT_EQ(m_app->m_p_cursor, cursor) << "the second plug makes no second cursor";
    EXPECT_FALSE(lv_obj_has_flag(cursor, LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(log_count("mouse switch layer start"), 1);
    // over a popup it is drawn on the system layer
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the notice");
    // The cursor changes layer in a later pass than the one that opens the popup, so a few passes
    // go by before its parent is checked.
    wait_passes(3);
    act([cursor] { EXPECT_EQ(lv_obj_get_parent(cursor), lv_layer_sys()); });
    tap_in("pop_msgbox", "btn_yes_msg");
    // show_pop plays the queued steps while it waits, and returns true for the yes button.
    EXPECT_TRUE(m_app->show_pop(e_inf, 60421));
    EXPECT_TRUE(script_done());
    // Closing the popup does not move the cursor back by itself; it takes another pass.
    m_app->loop_pass();
    EXPECT_EQ(lv_obj_get_parent(cursor), lv_scr_act());
    EXPECT_EQ(log_count("switch cursor to sys"), 1);
}
