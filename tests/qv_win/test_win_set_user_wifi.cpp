// The Wi-Fi window over the network tools' and the scan's stand-ins: the
// allowed characters and the signal icons, the rows of a scan, the switch
// and its timer, the automatic connection with its one retry, the
// connection that brings the PC link server up (a PC client connects), a
// manual connection with a key, the disconnection, and the shared tab bar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xline.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "network/qv_pc_link.h"
#include "platform/qv_root.h"
#include "qv_bsp/CWifi.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_kb.h"
#include "qv_win/win_set_user_wifi.h"
#include "qv_win/win_set_user_wirednet.h"
#include "qv_zpp/qv_msg.h"
#include "sim/qv_pc_client.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/net_window_env.h"
#include "uilt/CThread.h"
#include "uilt/wifi_dat.h"

namespace
{

// Runs the Wi-Fi window against files that stand for the radio and its tools, and judges it by
// widgets, popups, log counts and the recorded tool calls. WifiWindow::open stores the switch,
// loads the network windows and fetches the window, so it comes before the first use of w;
// settle_power then waits for the power change that follows. Power changes and connections run on
// threads that report back by messages, so the tests turn the main loop until a state is reached.
// Stored credentials and network answers must be in place before open when the connection at
// start-up is what is tested, since it begins without a press.
typedef std::vector<std::string> texts;

class WifiWindow : public net_test::net_window_env
{
protected:
    // Null until open() has fetched the window.
    win_set_user_wifi* w = nullptr;
    void open(bool on, bool wired = true)
    {
        // Written before the windows are loaded, so the window starts from this stored state.
        set_config("wifi开关", on ? "on" : "off");
        load_net(wired);
        w = wifi();
        ASSERT_NE(w, nullptr);
    }
    // One line for each network: the first number is the level that picks the signal picture, a
    // third number of 1 shows the lock, and the name comes last.
    void scan_sees(const std::string& cells) { qv_test::write_file("/.standin/scan.wlan0", cells); }
    // The stored switch applied: 1.8 s after start-up the adapter follows it.
    void settle_power(bool on)
    {
        // The log line alone is not enough, because the thread may still be working and the flag
        // may still hold the old state. The two log texts differ in the blank behind the arrow and
        // must be matched exactly.
        ASSERT_TRUE(passes_until([this, on] {
            return log_count(on ? "--->MSG_PARAM1_TO_WIFI_POWER_ON_DO"
                                : "---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO") > 0 &&
                   thread_done(win_set_user_wifi::thr_power) && CWifi::b_power_on == on;
        }));
    }
    // A thread that was never created counts as done, so a caller needs a second sign, such as a
    // log line or a flag, to know that the work took place.
    static bool thread_done(const std::atomic<CThread*>& t)
    {
        return !t.load() || t.load()->get_state() == state_exit_ok;
    }
    int shown_rows() const
    {
        int n = 0;
        for (int i = 0; i < WIFI_ROWS; i++)
            n += w->cont_wifi[i]->b_show() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(WifiRules, AllowedCharactersAndSignalIcons)
{
    // Bytes outside ASCII count as special, and so does a name already written out as \xC3\xA9,
    // because the backslash is not in the set. An empty name has no such character and passes.
    const struct {
        std::string text;
        bool special;
    } names[] = {
        {"Home_Net-1", false}, {"a b+c:d@e.f,g!h#", false}, {"a\"b", true},       {"caf\xc3\xa9", true},
        {"\x80", true},        {"\\xC3\\xA9", true},        {"semi;colon", true}, {"", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(has_special_chars(n.text), n.special) << n.text;
    // The levels stand on both sides of each step. The first step lies between 20 and 21, the
    // later ones start at 40, 60 and 80, and 255 is the largest value the type holds.
    const struct {
        uint8_t level, icon;
    } levels[] = {{0, 0}, {20, 0}, {21, 1}, {39, 1}, {40, 2}, {59, 2}, {60, 3}, {79, 3}, {80, 4}, {255, 4}};
    // A uint8_t would be printed as a character, so the level is cast for the message.
    for (const auto& l : levels)
        EXPECT_EQ(wifi_signal_icon(l.level), l.icon) << int(l.level);
}

TEST_F(WifiWindow, TwelveNetworksFillTheEightRowsStrongestFirst)
{
    // Net0 gets level 10 and each further one 7 more, up to 87 for Net11; odd numbers carry a
    // lock. The list goes in weakest first, so the window cannot pass by keeping the order of the
    // scan.
    std::string cells;
    for (int i = 0; i < 12; i++)
        cells += "cell " + std::to_string(10 + i * 7) + " 50 " + std::to_string(i % 2) + " Net" +
                 std::to_string(i) + "\n";
    scan_sees(cells);
    open(true);
    settle_power(true);
    m_app->show_win("win_set_user_wifi");
    ASSERT_TRUE(passes_until([this] { return log_count("MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK") > 0; }));
    EXPECT_EQ(shown_rows(), 8);
    for (int i = 0; i < WIFI_ROWS; i++) {
        // Row 0 must hold Net11 with level 87 and picture 4, row 7 Net4 with 10 + 4 * 7 = 38 and
        // picture 1. Net0 to Net3, the weakest, find no row.
        const int net = 11 - i;
        EXPECT_EQ(w->txt_ssid[i]->txt(), "Net" + std::to_string(net));
        EXPECT_EQ(w->img_lock[i]->b_show(), net % 2 == 1) << i;
        EXPECT_EQ(w->img_mult_signal[i]->get_img_id(), wifi_signal_icon(static_cast<uint8_t>(10 + net * 7)))
            << i;
        EXPECT_EQ(w->btn_ssid[i]->get_state(), QV_STATE_DEFAULT);
    }
}

// While no network is joined the list starts just under the switch, in the
// place of the joined network's panel; once one is joined it starts under
// that panel, and after the disconnection under the switch again. A row
// takes a touch where it is drawn.
TEST_F(WifiWindow, TheListStartsUnderTheSwitchUnlessANetworkIsJoined)
{
    // No credentials are stored yet, so nothing is joined at start-up and the first measurement
    // sees the list alone.
    scan_sees("cell 70 50 1 Office\ncell 50 50 0 Guest\n");
    open(true);
    settle_power(true);
    m_app->show_win("win_set_user_wifi");
    ASSERT_TRUE(passes_until([this] { return w->cont_wifi[0]->b_show(); }));
    const xobj* sw = w->p_xwin->ByName("cont_switch");
    ASSERT_NE(sw, nullptr);
    // the first white row below the switch, in pixels from the switch's foot
    auto gap = [this, sw] {
        // Draws at once, so the pixels match the present layout and not the last regular refresh.
        // The mask below drops the alpha byte, and 9999 stands for no white row at all.
        lv_refr_now(nullptr);
        const lv_coord_t x = (lv_coord_t)(sw->x() + 100);
        for (lv_coord_t y = (lv_coord_t)(sw->y() + sw->h()); y < 1280; y++)
            if ((lv_color_to32(px(x, y)) & 0xFFFFFF) == 0xFFFFFF)
                return y - (sw->y() + sw->h());
        return 9999;
    };
    EXPECT_LE(gap(), 20) << "alone";
    tap(w->btn_ssid[0]);  // a network with a key: the keyboard asks for it
    until([this] { return m_app->has_blocking_pop() && m_app->m_pop_stack.back()->name == "pop_kb"; },
          "the keyboard");
    tap_in("pop_kb", "btn_cancel");
    run();
    // The list has moved up, so this shows that the touch area moved with it: the tap reached row
    // 0, once.
    EXPECT_EQ(log_count("win_set_user_wifi::OnClicked() ->name=btn_ssid0"), 1);

    // Stored after the first measurement; with credentials there at start-up the window would have
    // begun to join by itself.
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));
    qv_test::write_file("/.standin/dhcp.wlan0", "ip 192.168.4.20\nrouter 192.168.4.1\n");
    // Starts the automatic connection by hand with the message the window handles for it.
    call([this] { w->PostMsgToSelf(MSG_PARAM1_TO_WIFI_AUTO_CONNECT, 0, nullptr); });
    run();
    // Waits for the panel and for the first row, because the positions below can be compared only
    // once both are shown.
    ASSERT_TRUE(passes_until([this] { return w->btn_ssid_ok->b_show() && w->cont_wifi[0]->b_show(); }));
    EXPECT_GE(w->cont_wifi[0]->y(), w->line_connect_ok->y() + w->line_connect_ok->h()) << "under the panel";
    EXPECT_GT(gap(), w->line_connect_ok->y() - (sw->y() + sw->h())) << "joined";

    // A press on the joined network asks before it disconnects, and the reply answers yes.
    call([this] { w->OnClicked(w->btn_ssid_ok, 0); });
    reply(true);
    run();
    ASSERT_TRUE(
        passes_until([this] { return log_count("Received disconnect finished message. Success: 1") == 1; }));
    EXPECT_LE(gap(), 20) << "alone again";
}

TEST_F(WifiWindow, ScanResultsWhileTheWindowIsHiddenChangeNothing)
{
    scan_sees("cell 70 50 1 Home\n");
    open(true);
    settle_power(true);
    // The window has been loaded but not shown, so its scan timer is paused. Handing it the result
    // directly shows that a late scan neither fills nor shows a row.
    call([this] { w->OnMsg(MSG_PARAM1_WIFI_TO_WIFI_UI_SCANF_OK, 1, nullptr); });
    run();
    EXPECT_EQ(log_count("Scan result ignored because timer is paused"), 1);
    EXPECT_EQ(shown_rows(), 0);
}

TEST_F(WifiWindow, ThreeTogglesWithinTheSwitchTimePowerTheAdapterOnceByTheLast)
{
    open(false);
    // The stored off state must have been applied before the counts below are taken, or the
    // start-up's own power change would be mixed in with the toggles.
    settle_power(false);
    const size_t insmods = calls_of("insmod").size();
    const int ons = log_count("--->MSG_PARAM1_TO_WIFI_POWER_ON_DO");
    const int offs = log_count("---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO");
    // Three steps of 300 ms take about 900 ms, less than the 1.8 s before the adapter follows the
    // switch, so none of the toggles has taken effect when the next one arrives.
    for (uint32_t m :
         {MSG_PARAM1_TO_WIFI_SWITCH_ON, MSG_PARAM1_TO_WIFI_SWITCH_OFF, MSG_PARAM1_TO_WIFI_SWITCH_ON}) {
        call([this, m] { w->PostMsgToSelf(m, 0, nullptr); });
        wait_passes(60);  // 300 ms of the toolkit's clock
    }
    run();
    EXPECT_EQ(config("wifi开关"), "on") << "every toggle is stored at once";
    ASSERT_TRUE(passes_until([this, ons] { return log_count("--->MSG_PARAM1_TO_WIFI_POWER_ON_DO") > ons; }));
    ASSERT_TRUE(passes_until([] { return CWifi::b_power_on.load(); }));
    // Another 4,000 ms on the test clock go by before counting, long enough for a power change
    // left over from an earlier toggle to show up.
    const unsigned later = app_test::env_clock() + 4000;
    ASSERT_TRUE(passes_until([later] { return app_test::env_clock() >= later; }));
    EXPECT_EQ(log_count("--->MSG_PARAM1_TO_WIFI_POWER_ON_DO"), ons + 1);
    EXPECT_EQ(log_count("---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO"), offs);
    EXPECT_EQ(calls_of("insmod").size(), insmods + 1) << "one power call";
}

// The adapter's commands and its settle run beside the main loop: while
// the driver's command is held, passes go on and nothing that follows the
// power change has happened yet. On, then off again.
TEST_F(WifiWindow, PoweringTheAdapterLeavesTheMainLoopFree)
{
    // The second step relies on the first having left the adapter on, so the order matters.
    const struct {
        bool on;  // the switch turned to
        const char* tool;
        QV_STATE shown_after;
    } steps[] = {{true, "insmod", QV_STATE_PRESSED}, {false, "rmmod", QV_STATE_DEFAULT}};
    open(false);
    settle_power(false);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tool);
        const size_t before = calls_of(s.tool).size();
        const auto joins = log_count("thr_connect_cb start");
        const std::string hold = std::string("/.standin/") + s.tool + ".hold";
        qv_test::write_file(hold, "");
        call([this, &s] {
            w->PostMsgToSelf(s.on ? MSG_PARAM1_TO_WIFI_SWITCH_ON : MSG_PARAM1_TO_WIFI_SWITCH_OFF, 0, nullptr);
        });
        // The states are copied into locals while the command is held, and the hold file goes
        // before the first check. A fatal check ahead of that would leave the tool blocked.
        const bool held = passes_until([&] { return calls_of(s.tool).size() > before; });
        const bool power_then = CWifi::b_power_on;
        const QV_STATE shown_then = w->switch_wifi->get_state();
        const auto joins_then = log_count("thr_connect_cb start");
        ::unlink(qv_path(hold).c_str());
        ASSERT_TRUE(held);
        // The flag must still show the old state: it changes after the command has returned, not
        // when the switch is turned.
        EXPECT_EQ(power_then, !s.on) << "the change is still under way";
        EXPECT_EQ(shown_then, QV_STATE_DEFAULT) << "on once powered, off at once";
        EXPECT_EQ(joins_then, joins) << "no join before the adapter is up";
        // For the on step a new join must also have started. The off step has none to wait for.
        ASSERT_TRUE(passes_until([&] {
            return CWifi::b_power_on == s.on && thread_done(win_set_user_wifi::thr_power) &&
                   w->switch_wifi->get_state() == s.shown_after &&
                   (!s.on || log_count("thr_connect_cb start") > joins);  // then 613
        }));
    }
}

TEST_F(WifiWindow, TheSwitchTurnsWifiOnAndTheWiredNetworkOff)
{
    // Written before open, so the wired network starts switched on.
    qv_test::write_file("/opt/qv_Ethernet.conf", "ENABLE=1\nMODE=0\n");
    open(false);
    settle_power(false);
    // Without this the later check that the wired network is off would prove nothing.
    ASSERT_TRUE(wired()->m_is_switch_wirednet_on);
    call([this] { w->OnClicked(w->switch_wifi, 0); });
    run();
    EXPECT_EQ(toasts(), texts{"6 60560"});
    EXPECT_EQ(config("wifi开关"), "on");
    EXPECT_FALSE(wired()->m_is_switch_wirednet_on) << "627 switched the wired network off";
    // The change must reach the stored configuration as well as the flag in memory.
    EXPECT_TRUE(qv_test::read_file("/opt/qv_Ethernet.conf").find("ENABLE=0") != std::string::npos);
    EXPECT_TRUE(passes_until([] { return CWifi::b_power_on.load(); })) << "powered 1.8 s later";
}

TEST_F(WifiWindow, AFirstAutomaticFailureIsRetriedOnce)
{
    // The credentials are good but no address is ever given, so each attempt ends in failure. The
    // number of rounds is set before open because the connection starts by itself.
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));  // no DHCP server answers
    CWifi::s_rounds = net_test::k_rounds_in_vain;
    open(true);
    // Two finished attempts are not enough to stop here: the thread must be done and its 611 taken
    // off the queue, as handling that message is what could ask for another retry. A negative
    // PeekMsg means that no such message waits.
    ASSERT_TRUE(passes_until([this] {
        return log_count("win_set_user_wifi::thr_connect_cb exit") == 2 &&
               thread_done(win_set_user_wifi::thr_connect) && m_app->PeekMsg(to_win, 611) < 0;
    }));
    // One more pass gives a further retry the chance to be queued before the queue is checked.
    m_app->loop_pass();
    EXPECT_LT(m_app->PeekMsg(to_win, MSG_PARAM1_TO_WIFI_AUTO_CONNECT_RETRY), 0);
    EXPECT_EQ(log_count("win_set_user_wifi::thr_connect_cb start ..."), 2) << "one 614, no second retry";
    EXPECT_FALSE(w->btn_ssid_ok->b_show());
}

TEST_F(WifiWindow, TheStoredNetworkJoinedAtBootShowsAndHostsThePcLink)
{
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));
    qv_test::write_file("/.standin/dhcp.wlan0", "ip 192.168.4.20\nrouter 192.168.4.1\n");
    scan_sees("cell 66 50 1 Home_Net-1\n");
    open(true);
    // The server's thread does not exist until the connection is up, so the pointer is tested
    // before it is asked.
    ASSERT_TRUE(
        passes_until([] { return win_set_user_wifi::thr_data && win_set_user_wifi::thr_data->listening(); }));
    EXPECT_EQ(w->txt_ssid_ok->txt(), "Home_Net-1");
    EXPECT_EQ(w->txt_ip_ok->txt(), "192.168.4.20");
    EXPECT_TRUE(w->btn_ssid_ok->b_show());
    // 400 then 401 with the level: the title bar's signal picture
    auto* signal = widget<ximg_mult>("win_main", "img_mult_signal");
    ASSERT_NE(signal, nullptr);
    EXPECT_GE(signal->get_img_id(), 2) << "a strength picture";
    EXPECT_LE(signal->get_img_id(), 4);

    qv_pc::client pc;
    // The port is asked of the server and not assumed. The status request after it shows that the
    // server answers and does not merely accept.
    ASSERT_TRUE(pc.connect("127.0.0.1", win_set_user_wifi::thr_data->bound_port()));
    qv_pc::status_info st;
    EXPECT_TRUE(pc.status(&st));
}

TEST_F(WifiWindow, AKeyOutsideTheAllowedCharactersStopsNothing)
{
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));
    qv_test::write_file("/.standin/dhcp.wlan0", "ip 192.168.4.20\nrouter 192.168.4.1\n");
    scan_sees("cell 66 50 1 Home_Net-1\ncell 50 50 1 Office\n");
    open(true);
    ASSERT_TRUE(
        passes_until([] { return win_set_user_wifi::thr_data && win_set_user_wifi::thr_data->listening(); }));
    m_app->show_win("win_set_user_wifi");
    // Home_Net-1 is the stronger of the two and takes row 0, so Office must be in row 1 before
    // that row is pressed.
    ASSERT_TRUE(passes_until([this] { return w->txt_ssid[1]->txt() == "Office"; }));
    call([this] { w->OnClicked(w->btn_ssid[1], 0); });
    until([this] { return m_app->has_blocking_pop() && m_app->m_pop_stack.back()->name == "pop_kb"; },
          "the keyboard");
    act([] {
        // The double quote is outside the allowed set; WifiRules holds the same case.
        kb_latin_text::s_utf8 = "pass\"word";
        auto* kb = static_cast<pop_kb*>(app->get_win("pop_kb"));
        kb->b_is_system_kb_prompt = false;
        kb->OnClicked(kb->btn_yes, 0);
    });
    reply(true);
    run();
    EXPECT_EQ(popups(), (texts{"pop_kb", "5 60514"}));
    EXPECT_TRUE(win_set_user_wifi::thr_data->listening()) << "the PC link server still runs";
    // A second call would mean that the refused key had still been turned into a configuration.
    EXPECT_TRUE(calls_of("wpa_passphrase").size() == 1u) << "only the boot's connection";
}

TEST_F(WifiWindow, ANameWithCharactersOutsideTheSetCannotBeChosen)
{
    // The file holds the escape as plain text, a backslash followed by letters, and not the two
    // bytes.
    scan_sees("cell 70 50 1 caf\\xc3\\xa9\n");
    open(true);
    settle_power(true);
    m_app->show_win("win_set_user_wifi");
    ASSERT_TRUE(passes_until([this] { return w->cont_wifi[0]->b_show(); }));
    // The name stays escaped, with its hex digits in capitals. Its backslash is what makes the
    // choice below fail.
    EXPECT_EQ(w->txt_ssid[0]->txt(), "caf\\xC3\\xA9");
    call([this] { w->OnClicked(w->btn_ssid[0], 0); });
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"5 60514"});
}

TEST_F(WifiWindow, DisconnectForgetsTheNetworkFirstAndClearsThePanel)
{
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));
    qv_test::write_file("/.standin/dhcp.wlan0", "ip 192.168.4.20\nrouter 192.168.4.1\n");
    open(true);
    // The panel of the joined network is the key that is pressed next, so it must be shown first.
    ASSERT_TRUE(passes_until([this] { return w->btn_ssid_ok->b_show(); }));
    call([this] { w->OnClicked(w->btn_ssid_ok, 0); });
    reply(true);
    run();
    ASSERT_TRUE(
        passes_until([this] { return log_count("Received disconnect finished message. Success: 1") == 1; }));
    EXPECT_EQ(get_wifi_name(), "");
    EXPECT_EQ(get_wifi_key(), "");
    struct stat st;
    // The file has to exist still, with its contents gone. The mask leaves the permission bits and
    // drops the file type.
    ASSERT_EQ(stat(qv_path(WIFI_KEY_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the emptied key file stays its owner's";
    EXPECT_FALSE(w->btn_ssid_ok->b_show());
    // The interface must give its address up as well, not just vanish from the window.
    EXPECT_EQ(qv_test::read_file("/.standin/ifaddr/wlan0"), "0.0.0.0");
}

TEST_F(WifiWindow, TheTabsOfTheSharedBarShowTheirWindows)
{
    open(false);
    // The tabs are statics shared by the two network windows and stay null until the bar has been
    // built.
    ASSERT_NE(win_set_user_wifi::btn_wired_net, nullptr);
    EXPECT_TRUE(w->cont_title_wired->b_show());
    EXPECT_FALSE(w->cont_title_nowired->b_show());
    // The press goes to the Wi-Fi window, which handles the bar's keys even for the tab that opens
    // the other window.
    call([] { app->get_win("win_set_user_wifi")->OnClicked(win_set_user_wifi::btn_wired_net, 0); });
    run();
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_set_user_wirednet");
    EXPECT_EQ(win_set_user_wifi::btn_wired_net->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(win_set_user_wifi::btn_wifi->get_state(), QV_STATE_DEFAULT);
    // the bar is built once and shown inside the window in front
    const lv_obj_t* front = m_app->get_win_inf("win_set_user_wirednet")->p_xwin->lv_obj();
    const lv_obj_t* o = win_set_user_wifi::btn_wired_net->lv_obj();
    // Climbs from the key towards the screen. It ends at null when the bar does not lie inside the
    // window in front, and the comparison then fails.
    while (o && o != front)
        o = lv_obj_get_parent(o);
    EXPECT_EQ(o, front);
}

// The bar sits below the title and above every widget of the two network
// windows, and a finger on its keys reaches the Wi-Fi window from either.
TEST_F(WifiWindow, ATapOnTheSharedBarMovesBetweenTheNetworkWindows)
{
    open(false);
    for (const char* name : {"win_set_user_wifi", "win_set_user_wirednet"}) {
        const xobj* root = m_app->get_win_inf(name)->p_xwin;
        // Looks at the direct children alone. The title and the bar are left out, since they
        // occupy the space above 144; every other child must fit between 144 and 1280, or it could
        // take touches meant for the bar.
        for (const xobj* c : root->children()) {
            if (c->name() == "include_title" || c->name() == "include_user_tab")
                continue;
            EXPECT_GE(c->y(), 144) << name << " " << c->name() << " under the tab bar";
            EXPECT_LE(c->y() + c->h(), 1280) << name << " " << c->name();
        }
    }
    m_app->show_win("win_set_user_wirednet");
    run();
    tap(win_set_user_wifi::btn_wifi);
    run();
    // Fatal, because the next tap relies on the Wi-Fi window being in front. Together the two taps
    // cross in both directions.
    ASSERT_EQ(m_app->get_cur_win_inf()->name, "win_set_user_wifi");
    EXPECT_EQ(win_set_user_wifi::btn_wifi->get_state(), QV_STATE_DISABLE);
    tap(win_set_user_wifi::btn_wired_net);
    run();
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_set_user_wirednet");
    EXPECT_EQ(win_set_user_wifi::btn_wired_net->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(win_set_user_wifi::btn_wifi->get_state(), QV_STATE_DEFAULT);
}
