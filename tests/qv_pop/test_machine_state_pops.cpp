// The machine-state popups: the emergency stop against the simulated board
// (the board-ready input driven through the GPIO stand-in, the stop bit
// through the board's status), the network transfer, the QR code and the
// laser limits editor with its number entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "design/qv_sidecar.h"
#include "design/qv_workdesign.h"
#include "drivers/qv_db_id.h"
#include "drivers/qv_gpio.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "network/qv_work_order.h"
#include "platform/qv_gpio_banks.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_ctl/qvcircle.h"
#include "qv_pop/pop_laser_param_setting.h"
#include "qv_pop/pop_number.h"
#include "qv_pop/pop_qr_code.h"
#include "qv_pop/pop_sudden.h"
#include "qv_zpp/qv_sample_design.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_zpp/app_env.h"
#include "uilt/busy_hook.h"

using app_test::english;

namespace
{

void sudden_input(bool pressed)
{
    qv_gpio_standin_set_input(QV_GPIO_SUDDEN_STOP_BANK, QV_GPIO_SUDDEN_STOP_BIT, !pressed);
}

// Steps queued with until, act, tap and shot run while the call under test holds the main thread
// in a popup's loop. A test therefore queues its whole script first, then makes the blocking call,
// and afterwards checks script_done() to prove that no step was left waiting.
class MachineStatePops : public app_test::app_env
{
protected:
    // The base must have built the application before the windows can be loaded and looked up.
    // pop_msgbox is loaded as well because the link error and the notice appear in it.
    void SetUp() override
    {
        app_env::SetUp();
        link_test::reset_machine();
        load({"pop_msgbox", "pop_sudden", "pop_net", "pop_qr_code", "pop_number", "pop_laser_param_setting"});
        sudden = static_cast<pop_sudden*>(m_app->get_win("pop_sudden"));
    }
    // The simulated input and the link phase are globals that outlive the fixture, so a pressed
    // stop or a live phase would carry over into the next test. Both are put back while the
    // application still exists.
    void TearDown() override
    {
        sudden_input(false);
        g_output_sci.cmd_type = LINK_IDLE;
        app_env::TearDown();
    }
    // Counts the commands the board has recorded since the last clear_records(). The key is
    // written as class and number, so "2/8" is command 8 of class 2.
    size_t count(const std::string& cmd)
    {
        std::vector<std::string> c = board_cmds();
        return static_cast<size_t>(std::count(c.begin(), c.end(), cmd));
    }
    // The board reports the emergency-stop bit set or clear (and the test
    // waits until the link has published it).
    void stop_bit(bool set, bool wait = false)
    {
        // The whole input word is replaced, so clearing the stop bit also clears the other bits of
        // test_input.
        board.update_status([set](qv_sim::sim_status& s) { s.test_input = set ? SUDDEN_STOP_BIT : 0; });
        if (wait) {
            EXPECT_TRUE(link_test::eventually([this, set] { return bit_arrived(set); }));
        }
    }
    // Reads the machine state as the application sees it, not the simulator's own status; the two
    // differ until the link has carried a status across.
    bool bit_arrived(bool set) { return ((g_mac_state.get().test_input & SUDDEN_STOP_BIT) != 0) == set; }
    bool shown(const char* name) { return m_app->get_win_inf(name)->p_xwin->is_show(); }
    pop_sudden* sudden = nullptr;
};

// What the screen shows where the object lies.
std::vector<uint32_t> pixels_of(lv_mem_disp_t* disp, lv_obj_t* obj)
{
    // LVGL areas include both end coordinates, hence the <= in the loops. The mask drops the alpha
    // byte, so two objects compare equal by colour alone.
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    std::vector<uint32_t> out;
    for (lv_coord_t y = a.y1; y <= a.y2; y++)
        for (lv_coord_t x = a.x1; x <= a.x2; x++)
            out.push_back(lv_mem_disp_get_px(disp, x, y).full & 0xFFFFFF);
    return out;
}

}  // namespace

TEST_F(MachineStatePops, NothingOutsideTheLinkPhasesTwoAndThree)
{
    sudden_input(true);
    // The pressed input, the reported stop bit and an open transfer are all set at once, so every
    // condition but the link phase is met and the phase alone must hold both popups back.
    g_mac_state.update([](_MAC_STATE& s) { s.test_input = SUDDEN_STOP_BIT; });
    g_WorkOrder.IfOpen = 1;
    for (uint8_t phase : {LINK_IDLE, LINK_CONNECTING, LINK_LOST}) {
        g_output_sci.cmd_type = phase;
        EXPECT_FALSE(have_sudden()) << int(phase);
        m_app->handler_system_error();
        // Zero means an empty command slot, so this catches a command that was queued even though
        // no board is there to receive it.
        EXPECT_EQ(g_cmd_send.cmd1.load(), 0) << "no command queued in phase " << int(phase);
    }
    EXPECT_EQ(log_count("pop_sudden entry 1"), 0);
    EXPECT_EQ(log_count("call_pop_net entry 1"), 0);
    EXPECT_FALSE(Layer::sys()->is_show());
}

// The stop bit stays clear throughout, which keeps the popup away. Each handler call then returns
// at once and the twenty calls are twenty separate looks at an unchanged input.
TEST_F(MachineStatePops, TheBoardHearsOfEachChangeOfTheInputOnce)
{
    start_board();
    board.clear_records();
    sudden_input(true);
    for (int i = 0; i < 20; i++)
        m_app->handler_system_error();
    // a command of the operation class is not waited for while the stop is
    // pressed: the board has answered it once the slot is empty
    ASSERT_TRUE(link_test::eventually([] { return g_cmd_send.cmd1.load() == 0; }));
    EXPECT_EQ(count("4/28"), 1u) << "not every pass";
    sudden_input(false);
    for (int i = 0; i < 20; i++)
        m_app->handler_system_error();
    // The whole list is compared, so a release command such as 4/29 would fail here just as a
    // repeated 4/28 would.
    EXPECT_EQ(board_cmds(), std::vector<std::string>{"4/28"})
        << "released with the bit clear: nothing to tell";
    sudden_input(true);
    for (int i = 0; i < 20; i++)
        m_app->handler_system_error();
    ASSERT_TRUE(link_test::eventually([] { return g_cmd_send.cmd1.load() == 0; }));
    EXPECT_EQ(count("4/28"), 2u) << "a new press";
    EXPECT_EQ(log_count("pop_sudden entry 1"), 0) << "no popup while the board reports no stop";
}

// The script walks through press, release, a second press during the countdown, and a second
// release. One handler call runs all of it and returns once the popup has closed.
TEST_F(MachineStatePops, TheCountdownRestartsOnANewPressThenTheMotorsAreSentAgain)
{
    start_board();
    pass_ms = 20;
    sudden_input(true);
    // This pass comes before the stop bit is set, so it reports the press without opening the
    // popup. The records are cleared afterwards, which is why the count of 4/28 at the end can be
    // zero.
    m_app->handler_system_error();
    stop_bit(true, true);
    board.clear_records();
    // Written by queued steps through a reference and read again after the handler returns; it
    // stays valid because the handler finishes inside this function.
    unsigned counting_since = 0;

    until([this] { return shown("pop_sudden") && sudden->img_sudden->is_show(); }, "the stop shown");
    wait_passes(5);
    shot("sudden_pressed");
    // released: the board is told, and clears its bit
    act([] { sudden_input(false); });
    // The bit is cleared after the board has been told of the release, as a real board would do
    // it. The countdown needs both the released input and the cleared bit.
    until([this] { return count("4/29") == 1; }, "the release told");
    act([this] { stop_bit(false, true); });
    until([this] { return sudden->qvcircle_1->is_show(); }, "the countdown");
    act([&] {
        counting_since = ui_ms();
        EXPECT_FALSE(sudden->img_sudden->is_show());
    });
    until([&] { return ui_elapsed(counting_since) >= 3000; }, "three seconds of it");
    // pressed again before the end: the stop picture instead of the circle
    act([this] {
        // Input and bit change within one step, and the step waits for the bit to arrive. The
        // popup therefore meets the second press with the board already reporting it, and has no
        // reason to send 4/28 again.
        EXPECT_TRUE(shown("pop_sudden")) << "not yet over";
        sudden_input(true);
        stop_bit(true, true);
    });
    until([this] { return sudden->img_sudden->is_show() && !sudden->qvcircle_1->is_show(); },
          "the stop again");
    wait_passes(20);
    act([] { sudden_input(false); });
    until([this] { return count("4/29") == 2; }, "the second release told");
    act([this] { stop_bit(false, true); });
    until([this] { return sudden->qvcircle_1->is_show(); }, "the countdown afresh");
    // The clock restarts with the second countdown. Had the popup resumed the first one, about
    // three seconds would be missing and the lower bound below would fail.
    act([&] { counting_since = ui_ms(); });
    m_app->handler_system_error();
    const unsigned took = ui_elapsed(counting_since);
    EXPECT_TRUE(script_done());
    EXPECT_GE(took, SUDDEN_STEPS * SUDDEN_STEP_MS) << "the fifty steps after the first";
    // The allowance is three passes, 60 ms at the 20 ms set above, for the passes around the start
    // and the close.
    EXPECT_LE(took, SUDDEN_STEPS * SUDDEN_STEP_MS + 3 * pass_ms);
    std::vector<qv_sim::sim_frame> c = board.commands();
    ASSERT_GE(c.size(), 2u);
    // The order matters as well as the presence: command 8 goes out first, then 9, whose data is
    // exactly as long as g_y_cloop_param.
    EXPECT_EQ(c[c.size() - 2].cmd2, 8);
    EXPECT_EQ(c[c.size() - 1].cmd2, 9);
    EXPECT_EQ(c.back().data.size(), sizeof(g_y_cloop_param));
    EXPECT_EQ(count("4/28"), 0u) << "the board knew of the second press";
    EXPECT_EQ(count("4/29"), 2u);
    EXPECT_FALSE(shown("pop_sudden"));
    EXPECT_FALSE(Layer::sys()->is_show());
    EXPECT_FALSE(m_app->m_sys_owner_sudden);
    // Depth 0 says that no ordinary popup lay beneath. One acquire and one release show that the
    // second press was handled inside the same popup instead of opening another.
    EXPECT_EQ(log_count("POP_STACK SPECIAL acquire owner=sudden depth=0"), 1);
    EXPECT_EQ(log_count("POP_STACK SPECIAL release owner=sudden depth=0"), 1);
    EXPECT_EQ(log_count("pop_sudden do_while exit"), 1);
}

TEST_F(MachineStatePops, ALostLinkEndsTheEmergencyStopWithTheBoardsError)
{
    start_board();
    sudden_input(true);
    m_app->handler_system_error();
    stop_bit(true);
    // Waited for with an ASSERT and not through stop_bit's own wait, so the test ends here if the
    // bit does not arrive, before it queues a script that depends on the popup.
    ASSERT_TRUE(link_test::eventually([this] { return bit_arrived(true); }));
    board.clear_records();
    until([this] { return shown("pop_sudden"); }, "the stop shown");
    act([this] { board.set_silent(true); });
    // The silence has to last until the link gives up before the error appears, so this step gets
    // a longer limit of 20000.
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the error shown", 20000);
    act([this] {
        EXPECT_EQ(widget<xtxt>("pop_msgbox", "txt_str")->txt(), english(60000 + ERROR_MSG_TIMEOUT));
        EXPECT_FALSE(shown("pop_sudden"));
    });
    tap_in("pop_msgbox", "btn_yes_err");
    m_app->handler_system_error();
    EXPECT_TRUE(script_done());
    EXPECT_EQ(count("2/8"), 0u) << "no motor blocks to a board that is gone";
    EXPECT_EQ(log_count("pop_sudden do_while exit: the board link was lost"), 1);
}

// While either popup holds the main thread the board's block requests are
// answered and the busy animation's hook keeps being called.
TEST_F(MachineStatePops, TheStopAndTransferWaitsKeepTheDesignStreaming)
{
    start_board();
    pass_ms = 20;
    qv_test::make_dirs("/mnt/emb");
    ASSERT_TRUE(make_sample_design("/mnt/emb/", "MS.DST", 16));
    ASSERT_TRUE(read_emb_sidecar("/mnt/emb/", "MS.DST", &g_emb_info));
    ASSERT_EQ(work_design_select("/mnt/emb/", "MS.DST", &g_emb_info.emb_base), 0u);
    // Static because the hook is a plain function pointer: the lambda assigned to it can't
    // capture, and so can't reach an ordinary local.
    static int s_repaints;
    g_p_pop_gif_repaint = [] { s_repaints++; };
    struct {
        const char* popup;
        std::function<void()> begin;  // before the pass that runs the popup
        std::function<void()> end;    // queued once the blocks went out
    } cases[] = {
        {"pop_sudden",
         [this] {
             sudden_input(true);
             m_app->handler_system_error();
             stop_bit(true, true);
         },
         [this] {
             act([] { sudden_input(false); });
             until([this] { return count("4/29") == 1; }, "the release told");
             act([this] { stop_bit(false, true); });
         }},
        {"pop_net", [] { g_WorkOrder.IfOpen = 1; }, [this] { act([] { g_WorkOrder.IfOpen = 0; }); }},
    };
    // Each case is scripted and run within its own iteration, so the queued steps may hold a
    // reference to c.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        board.clear_records();
        s_repaints = 0;
        c.begin();
        until([this, &c] { return shown(c.popup); }, "shown");
        act([this] { board.update_status([](qv_sim::sim_status& s) { s.ifsenddata = 256; }); });
        // Both conditions are awaited while the popup is still up. The request is withdrawn before
        // end() queues the steps that close it, so streaming does not run on into the next case.
        until([this] { return count("3/2") >= 1 && s_repaints > 0; }, "a block sent and the hook called");
        act([this] { board.update_status([](qv_sim::sim_status& s) { s.ifsenddata = 0; }); });
        c.end();
        m_app->handler_system_error();
        EXPECT_TRUE(script_done());
        EXPECT_FALSE(shown(c.popup));
    }
    // The hook is global, so it is taken out again before later tests run.
    g_p_pop_gif_repaint = nullptr;
}

// The link phase is set by hand and no board is started, so the two ends of the popup can be tried
// separately: first the transfer closes with the link ready, then the link is lost with the
// transfer still open.
TEST_F(MachineStatePops, TheNetworkPopupLastsAsLongAsTheTransferAndTheLink)
{
    g_output_sci.cmd_type = LINK_READY;
    g_WorkOrder.IfOpen = 1;
    until([this] { return shown("pop_net"); }, "the transfer shown");
    act([this] {
        EXPECT_EQ(widget<xtxt>("pop_net", "net_tip")->txt(), english(60341));
        EXPECT_TRUE(m_app->m_sys_owner_net);
        EXPECT_TRUE(Layer::sys()->is_show());
        EXPECT_TRUE(lv_obj_has_flag(Layer::sys()->lv_obj(), LV_OBJ_FLAG_CLICKABLE)) << "it takes the touches";
    });
    wait_passes(30);
    act([] { g_WorkOrder.IfOpen = 0; });
    m_app->handler_system_error();
    EXPECT_TRUE(script_done());
    EXPECT_FALSE(shown("pop_net"));
    EXPECT_FALSE(m_app->m_sys_owner_net);
    EXPECT_FALSE(Layer::sys()->is_show());

    // the link's end ends it too, and a transfer without a link shows nothing
    g_WorkOrder.IfOpen = 1;
    until([this] { return shown("pop_net"); }, "shown again");
    act([] { g_output_sci.cmd_type = LINK_LOST; });
    m_app->handler_system_error();
    EXPECT_TRUE(script_done());
    // The transfer is still open here but the link is lost. The entry count staying at 2 shows
    // that this further pass opened nothing.
    m_app->handler_system_error();
    EXPECT_EQ(log_count("call_pop_net entry 1"), 2);
    EXPECT_EQ(log_count("call_pop_net do_while exit"), 2);
}

// Here show_pop holds the main thread with the notice, and the transfer popup opens from within
// that wait. The notice must come back afterwards with its touch layer intact.
TEST_F(MachineStatePops, TheNetworkPopupOverABlockingPopupGivesItBack)
{
    g_output_sci.cmd_type = LINK_READY;
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the notice");
    act([] { g_WorkOrder.IfOpen = 1; });
    until([this] { return shown("pop_net"); }, "the transfer over it");
    act([this] {
        // The stack holds the notice alone: the transfer popup lies over it without being pushed.
        EXPECT_EQ(m_app->m_pop_stack.size(), 1u);
        g_WorkOrder.IfOpen = 0;
    });
    until([this] { return !shown("pop_net"); }, "the transfer over");
    act([this] {
        EXPECT_EQ(m_app->get_cur_pop_inf()->name, "pop_msgbox");
        EXPECT_TRUE(Layer::sys()->is_show()) << "kept for the notice";
    });
    tap_in("pop_msgbox", "btn_yes_msg");
    EXPECT_TRUE(m_app->show_pop(e_inf, 60421));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK SPECIAL keep owner=net depth=1"), 1);
    EXPECT_EQ(log_count("POP_STACK RESTORE top=pop_msgbox depth=1"), 1);
}

TEST_F(MachineStatePops, AQrCodeShownTwiceShowsTheSecondText)
{
    pop_qr_code* qr = static_cast<pop_qr_code*>(m_app->get_win("pop_qr_code"));
    ximg* img = qr->img_qr_code;
    std::vector<uint32_t> seen[2];
    const char* texts[2] = {"first", "http://192.168.1.20:222/QV3KA90N"};
    for (int i = 0; i < 2; i++) {
        until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the code");
        wait_passes(10);
        // The refresh is forced so that the display memory holds the code before it is read. The
        // index is captured by value because the step runs later, inside show_pop.
        act([&, i] {
            lv_refr_now(nullptr);
            seen[i] = pixels_of(m_disp, qr->m_qr_obj);
        });
        if (i == 1)
            shot("qr_code");
        tap(qr->btn_yes);
        EXPECT_TRUE(m_app->show_pop(e_qr_code, texts[i]));
        EXPECT_TRUE(script_done());
        EXPECT_EQ(pop_qr_code::s_p_str, nullptr) << "forgotten when hidden";
    }
    // the same text encoded by the toolkit on its own, in the same place
    lv_obj_t* ref =
        lv_qrcode_create(lv_scr_act(), (lv_coord_t)img->h(), lv_color_hex(0), lv_color_hex(0xFFFFFF));
    // The reference takes the picture's height as its side and the same position, and is drawn
    // after the popup has closed, so the two pixel lists can be compared one to one.
    lv_obj_set_pos(ref, (lv_coord_t)img->x(), (lv_coord_t)img->y());
    lv_qrcode_update(ref, texts[1], (uint32_t)strlen(texts[1]));
    lv_refr_now(nullptr);
    EXPECT_EQ(seen[1], pixels_of(m_disp, ref));
    // Guards the comparison above: if the second showing had kept the first code, both captures
    // would be equal.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_GT(std::count(seen[1].begin(), seen[1].end(), 0u), 1000) << "dark modules drawn";
    lv_qrcode_delete(ref);
}

TEST_F(MachineStatePops, TheLaserLimitsEditor)
{
    pop_laser_param_setting* ed =
        static_cast<pop_laser_param_setting*>(m_app->get_win("pop_laser_param_setting"));
    pop_number* number = static_cast<pop_number*>(m_app->get_win("pop_number"));
    // Compares the records byte by byte, so a change in any field counts, not just in the edited
    // one.
    auto same = [](const _LASER_COLOR_INFO& a, const _LASER_COLOR_INFO& b) {
        return memcmp(&a, &b, sizeof(a)) == 0;
    };
    // Queues one complete edit of a row. The entry is cleared before the digits are tapped,
    // otherwise they would follow the old value. The last wait makes sure the editor is on top
    // again before the next tap.
    auto open_row = [&](int row, const std::vector<int>& digits) {
        tap(ed->btn_row[row]);
        until([&] { return m_app->get_cur_pop_inf() && m_app->get_cur_pop_inf()->name == "pop_number"; },
              "entry");
        tap(number->btn_cl);
        for (int d : digits)
            tap(number->btn_digit[d]);
        tap(number->btn_yes);
        until([&] { return m_app->get_cur_pop_inf()->name == "pop_laser_param_setting"; }, "back");
    };

    // saving keeps each minimum within its maximum
    _LASER_COLOR_INFO rec = {300, 500, 100, 50};
    pop_laser_param_setting::bind_io(&rec);
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the editor");
    act([ed] {
        EXPECT_EQ(ed->btn_row[0]->txt(), "300");
        EXPECT_EQ(ed->btn_row[1]->txt(), "500");
    });
    // Saving without an edit still corrects the record: the second value, 500, exceeds its maximum
    // of 300 and is cut to 300, while 50 already lies below 100 and stays.
    tap(ed->btn_save);
    EXPECT_TRUE(m_app->show_pop("pop_laser_param_setting"));
    EXPECT_TRUE(same(rec, _LASER_COLOR_INFO{300, 300, 100, 50}));

    // an edited row, held to the speed's limit, and back writes nothing
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the editor");
    open_row(2, {2, 5, 0});
    act([ed] { EXPECT_EQ(ed->btn_row[2]->txt(), "200") << "speed at most 200"; });
    // The row already shows 200, yet the record keeps its 100: edits stay in the editor until they
    // are saved, and leaving by back makes Show return false.
    tap(ed->btn_back);
    EXPECT_FALSE(pop_laser_param_setting::Show(&rec));
    EXPECT_TRUE(same(rec, _LASER_COLOR_INFO{300, 300, 100, 50}));

    // edited and saved; shown again without a new binding it keeps the edit
    pop_laser_param_setting::bind_io(&rec);
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the editor");
    open_row(0, {8, 0, 0});
    tap(ed->btn_save);
    EXPECT_TRUE(m_app->show_pop("pop_laser_param_setting"));
    EXPECT_TRUE(same(rec, _LASER_COLOR_INFO{800, 300, 100, 50}));
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the editor");
    act([ed] { EXPECT_EQ(ed->btn_row[0]->txt(), "800"); });
    // Delete reports success as a save does, but sets all four values to zero.
    tap(ed->btn_delete);
    EXPECT_TRUE(m_app->show_pop("pop_laser_param_setting"));
    EXPECT_TRUE(same(rec, _LASER_COLOR_INFO{0, 0, 0, 0}));
    EXPECT_TRUE(script_done());
    EXPECT_FALSE(pop_laser_param_setting::Show(nullptr));
    // Two saves are logged for the whole test; back and delete leave through their own buttons.
    EXPECT_EQ(log_count("pop_laser_param_setting::OnClicked() name=btn_save"), 2);
}
