// The start-of-work hand-over wired into the application object, against
// the simulated board and with the kit's popups: the boot hand-over's real
// question and busy animation, a reconnection repeating the download and
// showing the main window, a design that can no longer be loaded, the
// design streaming on while a blocking popup waits, and the design prepared
// without a board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_sidecar.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embparam.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "qv_pop/pop_gif.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/qv_sample_design.h"
#include "tests/common/test_root.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_zpp/app_env.h"
#include "tests/qv_zpp/handover_cmds.h"
#include "uilt/busy_hook.h"
#include "uilt/emb_path.h"
#include "uilt/qv_gob.h"

using namespace handover_test;

using app_test::english;

namespace
{

// The design file and the expected words must be built with the same count, or the comparisons of
// the work memory fail.
const int k_columns = 16;

// Copies the design now in the work memory. The length comes from g_emb_info and counts 16-bit
// words, so that structure must describe the design before this is called.
std::vector<uint16_t> work_words()
{
    return std::vector<uint16_t>(MEM_FILE_START, MEM_FILE_START + g_emb_info.emb_base.memory_totle);
}

class AppHandover : public app_test::app_env
{
protected:
    // The hand-over works on global data that outlives a test, so link, design and parameters are
    // reset here each time. The base class goes first because the later steps use the application
    // it provides.
    void SetUp() override
    {
        app_env::SetUp();
        load({"pop_msgbox", "pop_auto_hide", "pop_gif"});
        bind_hooks();
        connect_dsb_reset();
        InitEmbInfo(0, &g_emb_info);
        // Blanks the start of the work memory, so that a design left by an earlier test does not
        // stand there whole and pass for a fresh download.
        memset(MEM_FILE_START, 0, 64 * sizeof(uint16_t));
        memset(&g_emb_param, 0, sizeof(g_emb_param));
        // The length is passed because the data ends in a zero byte, which the string would lose
        // if it were built from the literal alone.
        qv_test::write_file("/mnt/factory/qv_factory_id.dat", std::string("\x19\x4B\x07\x00", 4));
        qv_test::write_file("/mnt/factory/qv_factory.dat", "ABjy01");
        qv_test::make_dirs("/mnt/emb");
        ASSERT_TRUE(make_sample_design("/mnt/emb/", "HO.DST", k_columns));
        set_emb_path("/mnt/emb/HO.DST");
    }
    void bind_hooks() { m_app->bind_ui_hooks(); }
    // The boot hand-over with the board answering; the main window then shows.
    void boot()
    {
        start_board(false);
        // the board answers the boot hand-over however loaded the machine
        handover_set_boot_wait([](unsigned) {
            link_test::eventually([] { return g_output_sci.cmd_type.load() == LINK_ANSWERED; });
        });
        // The wait hook has to be set before this call, which uses it, and is taken out again
        // right after so that it does not reach later code.
        connect_dsb_init_load();
        handover_set_boot_wait(nullptr);
        // A failed ASSERT in a helper leaves only the helper. The calling test carries on, so its
        // later failures may just follow from this one.
        ASSERT_EQ(g_output_sci.cmd_type.load(), LINK_READY);
    }
    // Gives an empty text when no window is shown, so a comparison fails with a message instead of
    // reading through a null pointer.
    std::string current_window() { return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : ""; }
    size_t count(uint8_t cmd1, uint8_t cmd2)
    {
        std::vector<qv_sim::sim_frame> c = board.commands();
        return static_cast<size_t>(std::count_if(c.begin(), c.end(), [&](const qv_sim::sim_frame& f) {
            return f.cmd1 == cmd1 && f.cmd2 == cmd2;
        }));
    }
    // Main-loop passes until the link is ready again (at most ten seconds).
    void passes_until_ready()
    {
        // The condition itself runs the main loop, because the hand-over moves on only with these
        // passes. Waiting without them would never end in LINK_READY.
        EXPECT_TRUE(link_test::eventually(
            [this] {
                m_app->loop_pass();
                return g_output_sci.cmd_type == LINK_READY;
            },
            10000));
    }
};

}  // namespace

TEST_F(AppHandover, AtBootTheFrameQuestionIsAskedAndTheMainWindowShown)
{
    g_emb_param.framerest = 1;
    g.b_btn_voice = true;
    m_app->show_win("win_test_host");
    // The steps from here to tap_in are queued ahead of boot(), which does not return while the
    // question is open. Queued later, they would come too late to answer it.
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the question");
    act([this] {
        EXPECT_EQ(widget<xtxt>("pop_msgbox", "txt_str")->txt(), english(TEXT_FRAME_RESET_QUESTION));
        EXPECT_TRUE(widget<xobj>("pop_msgbox", "btn_no_tip")->is_show());
        EXPECT_FALSE(widget<xobj>("pop_gif", "gif_load2")->is_show()) << "no busy animation over a question";
    });
    tap_in("pop_msgbox", "btn_no_tip");
    boot();
    EXPECT_TRUE(script_done());
    // The whole list is compared, so an extra, missing or misplaced command fails too. The design
    // parameters are published twice here, but once after a reconnection.
    EXPECT_EQ(cmds_of(board.commands()), join({k_download, k_publish, k_publish, {{10, 22, 1}}}));
    EXPECT_EQ(work_words(), sample_design_words(k_columns));
    EXPECT_EQ(current_window(), "win_main");
    EXPECT_GE(log_count("POP_STACK nonblock show name=pop_gif"), 2) << "busy before and after the question";
    // Once the main window is up, the animation must be hidden and its repaint pointer cleared, or
    // a later repaint could still reach for it.
    EXPECT_FALSE(m_app->get_win_inf("pop_gif")->p_xwin->is_show());
    EXPECT_EQ(g_p_pop_gif_repaint, nullptr);
    EXPECT_EQ(beep_regs().on_buf, 6) << "the hand-over's signal";
    EXPECT_EQ(beep_regs().pause_buf, 8);
}

TEST_F(AppHandover, AReconnectionRepeatsTheDownloadAndShowsTheMainWindow)
{
    g_bead_param.useneedle = 2;  // the right bead head works
    // 77 is a marker value: it is set on the right head only and looked for again in the bead
    // command at the end.
    g_bead_param_right.risetime = 77;
    boot();
    m_app->show_win("win_test_host");
    // Drops the commands of the boot, so the bead block found below can come only from the
    // reconnection.
    board.clear_records();
    // the board goes silent: the link is lost and says so
    board.set_silent(true);
    // The silence has to last until the loss is noticed. If the board answered sooner, the link
    // might never count as lost and no second hand-over would start.
    ASSERT_TRUE(link_test::eventually([] { return g_output_sci.cmd_type == LINK_LOST; }, 10000));
    board.set_silent(false);
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the lost link's error", 20000);
    act([this] {
        EXPECT_EQ(widget<xtxt>("pop_msgbox", "txt_str")->txt(), english(60000 + ERROR_MSG_TIMEOUT));
    });
    tap_in("pop_msgbox", "btn_yes_err");
    passes_until_ready();
    EXPECT_TRUE(script_done());
    EXPECT_EQ(current_window(), "win_main");
    // the whole hand-over again once the operator has seen the time-out
    const std::vector<cmd> c = cmds_of(board.commands());
    // Only the end of the record is compared, since commands sent while the link was coming back
    // may stand before it.
    const std::vector<cmd> tail = join({k_download, k_publish, {{10, 22, 1}}});
    ASSERT_GE(c.size(), tail.size());
    EXPECT_EQ(std::vector<cmd>(c.end() - tail.size(), c.end()), tail);
    std::vector<qv_sim::sim_frame> f = board.commands();
    auto bead = std::find_if(f.begin(), f.end(),
                             [](const qv_sim::sim_frame& x) { return x.cmd1 == 2 && x.cmd2 == 11; });
    ASSERT_NE(bead, f.end());
    EXPECT_EQ(bead->data[1], 77) << "the polled hand-over sends the right head's bead block";
}

TEST_F(AppHandover, ADesignThatCannotBeReloadedIsDroppedAndItsErrorShown)
{
    boot();
    // An empty file with its sidecar still present lets the design look available until its data
    // is really read, which is the failure wanted here.
    qv_test::write_file("/mnt/emb/HO.DST", "");  // the file is gone, its sidecar is not
    board.clear_records();
    InitOprationParam(LINK_CONNECTING);  // the board answers again
    ASSERT_TRUE(link_test::eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }));
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the error");
    act([this] {
        EXPECT_EQ(m_app->get_cur_pop_inf()->name, "pop_auto_hide");
        // The text number of an error is 60000 plus its code.
        EXPECT_EQ(widget<xtxt>("pop_auto_hide", "txt_msg")->txt(), english(60000 + ERROR_NO_SPACE_IN_MEMORY));
    });
    passes_until_ready();
    EXPECT_TRUE(script_done()) << "the toast went by itself";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    EXPECT_EQ(g_sys_error.load(), 0) << "shown, so cleared";
    const std::vector<qv_sim::sim_frame> f = board.commands();
    std::vector<cmd> tail = cmds_of(f);
    // The download part is the same with and without a design, so it is cut off and just the
    // commands that follow are compared.
    tail.erase(tail.begin(), tail.begin() + k_download.size());
    EXPECT_EQ(tail, join({{{2, 3, 200}, {4, 11, 1}}, k_publish, {{10, 22, 1}}}));
    // The command's data holds an _EMB_BASE as raw bytes. Copying it into a real object avoids
    // reading the structure through a byte pointer that may not be aligned for it.
    _EMB_BASE sent;
    memcpy(&sent, f[k_download.size()].data.data(), sizeof(sent));
    EXPECT_EQ(sent.mem_No, 0);
    EXPECT_EQ(f[k_download.size() + 1].data, link_test::bytes{0});
}

TEST_F(AppHandover, ABlockingPopupKeepsTheDesignStreaming)
{
    boot();
    // a block lasts half a second at this speed: the board waits for a late
    // block (a loaded machine, the sanitizers) long before it would stop
    board.set_sew_speed(500);
    // The design has to be long enough for the board to keep asking for blocks while the popup is
    // open. A short one would be used up before four more were counted.
    ASSERT_GT(work_words().size(), 12u * 256u);
    qv_post_to_app(app, MSG_PARAM1_TO_APP_NORMAL_EMB_START, 0, nullptr);
    m_app->handler_msg();
    ASSERT_TRUE(link_test::eventually([this] { return board.status().mac_state == MAC_STATE_RUNNING; }));
    // Taken once the machine is running, so the blocks of the start-up are left out and four more
    // show that streaming goes on.
    const size_t before = count(3, 2);
    // The queued steps hold this by reference. That works because they run inside show_pop()
    // below, while this function is still active.
    bool message_handled = false;
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the notice");
    call([&] { message_handled = true; });
    until([&] { return count(3, 2) >= before + 4; }, "four blocks asked for and sent", 20000);
    act([&] { EXPECT_TRUE(message_handled) << "messages go on too"; });
    tap_in("pop_msgbox", "btn_yes_msg");
    // Blocks until the queued tap closes the notice, so the steps above can run only from within
    // its wait.
    EXPECT_TRUE(m_app->show_pop(e_inf, 60036));
    EXPECT_TRUE(script_done());
    const qv_sim::sew_report r = board.sew_result();
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.unrequested, 0u);
    EXPECT_GE(r.blocks_received, 7u);
}

TEST_F(AppHandover, WithoutABoardTheDesignIsPreparedOnlyWithMemoryNumberOne)
{
    struct {
        uint16_t mem_no;
        bool prepared;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mem_no);
        // Each row needs a fresh hand-over, otherwise the second would find the first one's work
        // already finished.
        connect_dsb_reset();
        // Clears far more than the setup does: the design prepared for memory number 1 must not
        // still be there when number 2 is expected to leave the memory without it.
        memset(MEM_FILE_START, 0, 4 * 1024 * sizeof(uint16_t));
        ASSERT_TRUE(read_emb_sidecar("/mnt/emb/", "HO.DST", &g_emb_info));
        // Has to follow the sidecar read, which fills the same structure. The sidecar also
        // supplies the length work_words() needs when nothing is prepared.
        g_emb_info.emb_base.mem_No = c.mem_no;
        m_app->show_win("win_test_host");
        // Runs one pass fewer than the limit, 199 for a limit of 200, so the single pass after the
        // check is the one that opens the main window.
        for (uint32_t i = 0; i + 1 < HANDOVER_NO_BOARD_PASSES; i++)
            m_app->loop_pass();
        EXPECT_EQ(current_window(), "win_test_host") << "not before the 200th pass";
        m_app->loop_pass();
        EXPECT_EQ(current_window(), "win_main");
        EXPECT_EQ(work_words() == sample_design_words(k_columns), c.prepared);
        // 300 is more than the limit, so a pass counter that started over would show the main
        // window a second time.
        for (int i = 0; i < 300; i++)
            m_app->loop_pass();
        // The log keeps growing over both rows and has one such entry from before the first. Row 0
        // therefore expects 2 and row 1 expects 3, one more for each run.
        EXPECT_EQ(log_count("[WIN] show_win win_main"), static_cast<int>(&c - cases) + 2) << "once a run";
    }
}
