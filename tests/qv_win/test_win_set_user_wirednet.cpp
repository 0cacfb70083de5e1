// The wired network window over the network tools' stand-ins: the stored
// set-up and its file, the static address and its refusals, the octet
// entries, the status watch with its messages and the data thread, the
// exclusion with Wi-Fi and the debug marker.
#include <gtest/gtest.h>

#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "network/qv_pc_link.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_user_wirednet.h"
#include "qv_zpp/qv_msg.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/net_window_env.h"

namespace
{

typedef std::vector<std::string> texts;

const char* const k_conf = "/opt/qv_Ethernet.conf";

// Tests seed the file with this text and compare a save with it as a whole, so the header line,
// the order of the keys and the last newline all count. conf_text(1, 2, ...) gives ENABLE=1 and
// MODE=2.
std::string conf_text(int enable, int mode, const char* ip, const char* mask, const char* gw, const char* dns)
{
    return std::string("# Network configuration\nENABLE=") + std::to_string(enable) +
           "\nMODE=" + std::to_string(mode) + "\nIP=" + ip + "\nNETMASK=" + mask + "\nGATEWAY=" + gw +
           "\nDNS=" + dns + "\nINTERFACE=eth0\n";
}

class WiredWindow : public net_test::net_window_env
{
protected:
    win_set_user_wirednet* w = nullptr;
    // An empty conf writes no file. The file has to be there before load_net(), since the tests
    // check the state the window took from it at the load.
    void open(const std::string& conf = "")
    {
        if (!conf.empty())
            qv_test::write_file(k_conf, conf);
        load_net();
        w = wired();
        ASSERT_NE(w, nullptr);
        m_app->show_win("win_set_user_wirednet");
    }
    // Queues the click handler instead of calling it, so it runs from the message queue and may
    // block in a popup; nothing has happened yet when this returns.
    void press(xobj* key)
    {
        call([this, key] { w->OnClicked(key, 0); });
    }
    // The switch pressed on; its toast gone.
    void switch_on()
    {
        press(w->switch_wirednet);
        // Queued as well: the steps after it wait until the flag is set and no popup blocks, so
        // the next press does not land in the toast's loop.
        until([this] { return w->m_is_switch_wirednet_on && !m_app->has_blocking_pop(); }, "the toast gone");
    }
    void set_octets(uint8_t* o, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        o[0] = a;
        o[1] = b;
        o[2] = c;
        o[3] = d;
    }
    int log_lines_with(const std::string& text) const { return log_count(text); }
};

}  // namespace

TEST_F(WiredWindow, WithoutTheFileEverythingIsOffAndZero)
{
    open();
    EXPECT_FALSE(w->m_is_switch_wirednet_on);
    EXPECT_EQ(w->m_current_wired_net_mode, 0);
    EXPECT_EQ(w->switch_wirednet->get_state(), QV_STATE_DEFAULT);
    call([this] { w->OnShow(); });
    run();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(w->btn_ip_octet_[i]->txt(), "0");
    EXPECT_EQ(CEthernet::dotted(w->m_ethernet_instance.m_smask_octet), "0.0.0.0");
    EXPECT_TRUE(called("ip link set eth0 down"));
}

TEST_F(WiredWindow, AStaticSetUpTypedOctetByOctetIsAppliedAndSavedExactly)
{
    open();
    switch_on();
    press(w->btn_wirednet_staticIP);
    const struct {
        qvbtn2** keys;
        const char* digits[4];
    } rows[] = {
        {w->btn_ip_octet_, {"192", "168", "1", "20"}},
        {w->btn_smask_octet_, {"255", "255", "255", "0"}},
        {w->btn_gateway_octet_, {"192", "168", "1", "1"}},
        {w->btn_dns_octet_, {"8", "8", "4", "4"}},
    };
    for (const auto& r : rows)
        for (int i = 0; i < 4; i++) {
            tap(r.keys[i]);
            type(r.digits[i]);
        }
    press(w->btn_save);
    run();
    EXPECT_EQ(qv_test::read_file(k_conf),
              conf_text(1, 2, "192.168.1.20", "255.255.255.0", "192.168.1.1", "8.8.4.4"));
    EXPECT_EQ(w->btn_dns_octet_[2]->txt(), "4");
    EXPECT_TRUE(called("ip addr add 192.168.1.20/24 dev eth0"));
    EXPECT_TRUE(called("ip route replace default via 192.168.1.1 dev eth0"));
    EXPECT_EQ(qv_test::read_file("/etc/resolv.conf"), "nameserver 8.8.4.4\n");
    EXPECT_EQ(toasts(), (texts{"6 60555", "6 60043"}));
}

TEST_F(WiredWindow, AStaticSetUpThatCannotBeAppliedSaysWhy)
{
    struct row {
        uint8_t ip[4], mask[4];
        std::string popup;
    };
    const row rows[] = {
        {{192, 168, 1, 20}, {255, 0, 255, 0}, "5 60558"},  // refused by the set-up
        {{192, 168, 1, 20}, {0, 255, 255, 0}, "5 60557"},  // a mask beginning with 0
        {{0, 0, 0, 0}, {255, 255, 255, 0}, "5 60556"},     // no address
    };
    open(conf_text(1, 2, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"));
    const size_t added = calls_of("ip addr add").size();  // the set-up of the start
    for (const row& r : rows) {
        clear_popups();
        // The octets are set and saved in one queued call, so no other step comes between the two.
        // OnClicked is called directly because this already runs from the message queue.
        call([this, &r] {
            set_octets(w->m_ethernet_instance.m_ip_octet, r.ip[0], r.ip[1], r.ip[2], r.ip[3]);
            set_octets(w->m_ethernet_instance.m_smask_octet, r.mask[0], r.mask[1], r.mask[2], r.mask[3]);
            w->OnClicked(w->btn_save, 0);
        });
        // The popup blocks inside the click, so its answer has to be in the script before run()
        // starts.
        reply(true);
        run();
        EXPECT_EQ(popups(), texts{r.popup}) << r.popup;
    }
    EXPECT_EQ(calls_of("ip addr add").size(), added) << "nothing was added";
}

TEST_F(WiredWindow, AFirstOctetOfTheLoopbackMulticastOrReservedRangeIsRefusedAndTheKeptValueShown)
{
    struct row {
        const char* typed;
        std::string popup;
    };
    // One value from each range: 127 is loopback, 230 lies in multicast (224 to 239) and 240
    // begins the reserved block. Each has its own message.
    const row rows[] = {{"127", "5 60552"}, {"230", "5 60553"}, {"240", "5 60554"}};
    open(conf_text(1, 2, "10.0.0.9", "255.0.0.0", "0.0.0.0", "0.0.0.0"));
    for (const row& r : rows) {
        clear_popups();
        tap(w->btn_ip_octet_[0]);
        type(r.typed);
        reply(true);
        run();
        // Two popups in this order: the number pad, then the refusal. After them both the stored
        // octet and its label must still hold the 10 of 10.0.0.9.
        EXPECT_EQ(popups(), (texts{"number", r.popup})) << r.typed;
        EXPECT_EQ(w->m_ethernet_instance.m_ip_octet[0], 10) << r.typed;
        EXPECT_EQ(w->btn_ip_octet_[0]->txt(), "10") << r.typed;
    }
    tap(w->btn_ip_octet_[3]);
    type("127");
    run();
    EXPECT_EQ(w->m_ethernet_instance.m_ip_octet[3], 127) << "only the first octet is checked";
}

TEST_F(WiredWindow, TheWatchReportsNoCarrierOnceThenTheReadyNetworkStartsTheDataThread)
{
    qv_test::write_file("/.standin/no_carrier.eth0", "");
    open(conf_text(1, 1, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"));
    ASSERT_TRUE(passes_until([this] { return log_lines_with("WiredNet: Cable unplugged") == 1; }));
    // three more periods of the watch
    const unsigned until_clock = app_test::env_clock() + 6500;
    // This is the interface's clock, which moves by pass_ms in each pass, not real time. 6500 ms
    // covers three periods of 2 s (6000 ms) with 500 ms to spare, which is 1300 passes of 5 ms.
    ASSERT_TRUE(passes_until([until_clock] { return app_test::env_clock() >= until_clock; }));
    EXPECT_EQ(log_lines_with("WiredNet: Cable unplugged"), 1) << "reported once, not every 2 s";
    EXPECT_EQ(log_lines_with("WiredNet: Network is fully READY"), 0);
    // Without a carrier no thread object exists yet, which is why the wait below tests the pointer
    // before it asks listening().
    EXPECT_EQ(win_set_user_wirednet::thr_data, nullptr);

    // the cable in and an address
    qv_test::write_file("/sys/class/net/eth0/carrier", "1\n");
    qv_test::write_file("/.standin/ifaddr/eth0", "192.168.1.50");
    ASSERT_TRUE(passes_until(
        [] { return win_set_user_wirednet::thr_data && win_set_user_wirednet::thr_data->listening(); }));
    EXPECT_EQ(log_lines_with("WiredNet: Network is fully READY (ON)"), 1);
    EXPECT_EQ(log_lines_with("APP: Ethernet ON, Switch Icon to Wired"), 1);

    // the address gone: the thread is told to stop
    qv_test::write_file("/.standin/ifaddr/eth0", "0.0.0.0");
    ASSERT_TRUE(passes_until([] { return !win_set_user_wirednet::thr_data->listening(); }));
    EXPECT_EQ(log_lines_with("WiredNet: Waiting for IP, switch to DISCONNECT"), 1);
}

TEST_F(WiredWindow, SwitchingOnStoresWifiOffAndTellsTheWifiWindow)
{
    open();
    run();  // the Wi-Fi window's start-up
    // Both stored values are tried, since off must be stored and the power-off must follow even
    // when off was stored already.
    for (const char* before : {"on", "off"}) {
        SCOPED_TRACE(before);
        set_config("wifi开关", before);
        // the Wi-Fi window's 606 restarts its switch timer: the power-off follows
        const int offs = log_count("---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO");
        // The count above was taken while this is still to be queued, and the log keeps the lines
        // of the earlier round, so the check below asks for more than offs and not for a fixed
        // number.
        switch_on();
        run();
        EXPECT_EQ(config("wifi开关"), "off");
        EXPECT_TRUE(
            passes_until([this, offs] { return log_count("---> MSG_PARAM1_TO_WIFI_POWER_OFF_DO") > offs; }));
        press(w->switch_wirednet);  // off again
        run();
        EXPECT_FALSE(w->m_is_switch_wirednet_on);
    }
    // Two rounds switched on but one line is expected: the power-off follows each time, this
    // message does not.
    EXPECT_EQ(log_count("Mutex Strategy: Wired ON -> Force Wi-Fi OFF"), 1);
}

TEST_F(WiredWindow, DhcpWithoutAnAddressSaysSo)
{
    open(conf_text(1, 0, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"));
    press(w->btn_wirednet_dhcp);
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"5 63500"});
    EXPECT_EQ(w->m_current_wired_net_mode, 1);
    // The choice of DHCP is saved although no address came, with zeros for the addresses.
    EXPECT_EQ(qv_test::read_file(k_conf), conf_text(1, 1, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"));

    // With a lease to hand out, the same press gives no popup, and the four addresses of the lease
    // replace the zeros in the file.
    qv_test::write_file("/.standin/dhcp.eth0",
                        "ip 10.1.2.30\nmask 255.255.0.0\nrouter 10.1.0.1\ndns 10.1.0.2\n");
    clear_popups();
    press(w->btn_wirednet_dhcp);
    run();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(w->txt_dhcp_resultIP->txt(), "10.1.2.30");
    EXPECT_EQ(qv_test::read_file(k_conf),
              conf_text(1, 1, "10.1.2.30", "255.255.0.0", "10.1.0.1", "10.1.0.2"));
}

TEST_F(WiredWindow, TheDebugMarkerKeepsTheLinkAndSkipsTheStoredSetUp)
{
    qv_test::write_file("/opt/qv_debug_net", "");
    open(conf_text(1, 2, "192.168.1.20", "255.255.255.0", "0.0.0.0", "0.0.0.0"));
    // Exactly one ip command: applying the stored static address would have needed an ip addr add
    // too.
    EXPECT_TRUE(calls_of("ip").size() == 1u && called("ip link set eth0 up")) << "no address set at start-up";
    press(w->switch_wirednet);
    run();
    EXPECT_FALSE(w->m_is_switch_wirednet_on);
    EXPECT_FALSE(called("ip link set eth0 down"));
}

TEST_F(WiredWindow, WithoutHardwareNoWatchAndNoMessages)
{
    // Written here and not through open(), because the load has to be the one without hardware.
    // ENABLE=1 gives the check of the flag below its meaning: it is false because the file was not
    // taken over.
    qv_test::write_file(k_conf, conf_text(1, 1, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"));
    load_net(false);
    load({"win_set_user_wirednet"});
    w = wired();
    EXPECT_EQ(w->m_timer_net_monitor, nullptr);
    EXPECT_FALSE(w->m_is_switch_wirednet_on) << "no file loaded";
    call([this] {
        w->OnMsg(MSG_PARAM1_ETHERNET_READY, 0, nullptr);
        // Set by hand so that the forced off has something to switch off; the flag still being
        // true at the end shows that the message was ignored.
        w->m_is_switch_wirednet_on = true;
        w->OnMsg(MSG_PARAM1_TO_ETHERNET_FORCE_OFF, 0, nullptr);
    });
    run();
    EXPECT_EQ(win_set_user_wirednet::thr_data, nullptr);
    EXPECT_TRUE(w->m_is_switch_wirednet_on);
}
