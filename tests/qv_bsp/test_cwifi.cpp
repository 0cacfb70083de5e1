// CWifi over the network tools' stand-ins: the adapter's power line and
// driver, joining a network with a key (on the passphrase tool's standard
// input only) or an open one, the wait for an address and its stop, leaving,
// the gateway and the level of the stored network.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "qv_bsp/CWifi.h"
#include "tests/qv_bsp/net_env.h"
#include "uilt/CThread.h"
#include "uilt/log.h"
#include "uilt/wifi_dat.h"

namespace
{

// Rounds of 1 ms: the house bound of 30 s for the address that a
// background client brings; a failure takes them all, so the test of one
// gives fewer.
const int k_rounds = 30000;
const int k_rounds_in_vain = 20;

// Gives each test a fresh CWifi, but the power flag and the wait settings are static and shared by
// all objects, so they are set before and put back after every test.
class WifiControl : public net_env
{
protected:
    void SetUp() override
    {
        // Must come first: it wipes /opt/qv_test, which is made again at the end of this method
        // for the network files.
        net_env::SetUp();
        CWifi::b_power_on = false;
        CWifi::s_link_wait_ms = 0;
        CWifi::s_round_ms = 1;
        CWifi::s_rounds = k_rounds;
        qv_test::make_dirs("/opt/qv_test");
    }
    void TearDown() override
    {
        CWifi::b_power_on = false;
        // Put back for whatever runs next in the process; 200 rounds of 100 ms make a wait of 20
        // s.
        CWifi::s_link_wait_ms = 500;
        CWifi::s_round_ms = 100;
        CWifi::s_rounds = 200;
        net_env::TearDown();
    }
    // A DHCP server on the network joined.
    static void dhcp_gives(const std::string& ip)
    {
        qv_test::write_file("/.standin/dhcp.wlan0", "ip " + ip + "\nrouter 192.168.4.1\n");
    }
    static std::string address() { return qv_test::read_file("/.standin/ifaddr/wlan0"); }
    // The permission bits without the file type. The result of stat is not looked at, but the
    // zeroed struct makes a missing file read as mode 0, which no expected mode equals.
    static mode_t mode_of(const std::string& sys_path)
    {
        struct stat st = {};
        stat(qv_path(sys_path).c_str(), &st);
        return st.st_mode & 0777;
    }
    CWifi wifi;
};

}  // namespace

TEST_F(WifiControl, InitPowersTheLineLoadsTheDriverAndLeavesThePowerFlag)
{
    wifi.init();
    EXPECT_EQ(qv_test::read_file("/sys/class/gpio/export"), "64\n");
    EXPECT_EQ(qv_test::read_file("/sys/devices/virtual/gpio/gpio64/direction"), "out\n");
    EXPECT_EQ(qv_test::read_file("/sys/devices/virtual/gpio/gpio64/value"), "1\n");
    EXPECT_EQ(calls_of("insmod").size(), 1u);
    EXPECT_TRUE(called("ifconfig wlan0 up"));

    // power_off returns false both here and after the real power-off below, so the call log tells
    // the two apart, not the return value.
    EXPECT_FALSE(wifi.power_off());
    EXPECT_TRUE(calls_of("rmmod").empty()) << "init left the flag off: nothing to power off";
    // power_on sets the flag that init left off, which is why the next power_off does unload the
    // driver. It returns true although the driver was still loaded from init.
    EXPECT_TRUE(wifi.power_on());
    EXPECT_EQ(calls_of("insmod").size(), 2u) << "loaded again";
    EXPECT_TRUE(qv_test::log_has("insmod")) << "the second load fails and is logged";
    EXPECT_FALSE(wifi.power_off());
    EXPECT_TRUE(called("rmmod 8188eu"));
    EXPECT_TRUE(called("killall wpa_supplicant"));
}

TEST_F(WifiControl, AKeyOfTheWrongLengthLeavesTheNetworkAndRunsNoPassphraseTool)
{
    // One character below the 8 that WPA asks of a passphrase, and one above the 64 that the next
    // test shows to be accepted.
    for (const std::string& key : {std::string(7, 'k'), std::string(65, 'k')}) {
        qv_test::write_file("/.standin/ifaddr/wlan0", "192.168.4.20");
        EXPECT_FALSE(wifi.connet("Home_Net-1", key.c_str(), is_manual)) << key.size();
        EXPECT_TRUE(calls_of("wpa_passphrase").empty()) << key.size();
        EXPECT_TRUE(called("killall udhcpc wpa_supplicant"));
        EXPECT_TRUE(called("ifconfig wlan0 0.0.0.0"));
        EXPECT_EQ(address(), "0.0.0.0");
    }
}

TEST_F(WifiControl, AKeyReachesThePassphraseToolOnItsStandardInputOnly)
{
    // The longest key accepted, of one letter that is not a hexadecimal digit, so a search for it
    // cannot hit a derived key by chance.
    const std::string key(64, 'Q');
    dhcp_gives("192.168.4.20");
    // A file kept from an earlier connection must be replaced; the contents and the mode 0600 are
    // checked below.
    qv_test::write_file("/opt/qv_test/Home_Net-1.conf", "an older copy\n");
    ASSERT_TRUE(wifi.connet("Home_Net-1", key.c_str(), is_auto));

    EXPECT_EQ(qv_test::read_file("/.standin/wpa_passphrase.stdin"), key + "\n");
    EXPECT_EQ(calls_of("wpa_passphrase"), (std::vector<std::string>{"wpa_passphrase Home_Net-1"}));
    // Arguments of a running command can be read by other processes, so no logged call may contain
    // the key.
    for (const std::string& l : qv_test::standin_calls())
        EXPECT_EQ(l.find(key), std::string::npos) << l;
    EXPECT_EQ(qv_test::log_text().find(key), std::string::npos) << "no log line holds the key";

    // the supplicant kept the derived key, not the passphrase in the clear
    const std::string kept = qv_test::read_file("/opt/qv_test/Home_Net-1.conf");
    // The tab matters: the real tool also prints a commented "#psk=" line with the passphrase in
    // the clear, and that line does not contain a tab followed by psk=.
    EXPECT_NE(kept.find("\tpsk="), std::string::npos) << kept;
    EXPECT_NE(kept.find("ssid=\"Home_Net-1\""), std::string::npos) << kept;
    EXPECT_EQ(kept.find(key), std::string::npos) << kept;
    EXPECT_EQ(mode_of("/opt/qv_test/Home_Net-1.conf"), 0600u);
    EXPECT_FALSE(exists("/opt/qv_test/qv_tmp.txt")) << "removed after use";
    EXPECT_EQ(calls_of("wpa_supplicant").size(), 1u);
    // The router of the lease from dhcp_gives becomes the default gateway.
    EXPECT_TRUE(called("route add -net default gw 192.168.4.1 wlan0"));
    EXPECT_EQ(address(), "192.168.4.20");
}

TEST_F(WifiControl, AnOpenNetworkIsJoinedByNameAndKeepsNoOtherNetworksFile)
{
    dhcp_gives("192.168.4.21");
    // A temporary file left by another network. Joining without a key makes no new one, so copying
    // whatever lies there would store Other's key under this network's name.
    qv_test::write_file("/opt/qv_test/qv_tmp.txt", "network={\n\tssid=\"Other\"\n\tpsk=00\n}\n");
    ASSERT_TRUE(wifi.connet("Guest net", nullptr, is_auto));
    EXPECT_TRUE(calls_of("wpa_passphrase").empty());
    EXPECT_TRUE(called("sync"));
    // The space is escaped so that the shell passes the name as one argument.
    EXPECT_TRUE(called("iwconfig wlan0 essid Guest\\ net"));
    EXPECT_FALSE(exists("/opt/qv_test/Guest net.conf")) << "the other network's key is not copied";
}

TEST_F(WifiControl, NoAddressWithinTheRoundsFailsAndStopsTheClients)
{
    // No lease is laid out here, so the wait uses up its 20 rounds of 1 ms.
    CWifi::s_rounds = k_rounds_in_vain;
    EXPECT_FALSE(wifi.connet("Home_Net-1", "password1", is_manual));
    const std::vector<std::string> killed = calls_of("killall");
    // An ASSERT, because back() on an empty list is undefined. With a single call, the last one
    // could also be the only one.
    ASSERT_GE(killed.size(), 2u);
    EXPECT_EQ(killed.back(), "killall udhcpc wpa_supplicant") << "cleaned up after the wait";
    EXPECT_TRUE(qv_test::log_has("Connect failed, cleaning up processes..."));
    EXPECT_FALSE(exists("/opt/qv_test/qv_tmp.txt"));
}

TEST_F(WifiControl, AStopRequestOfTheConnectionThreadEndsTheWait)
{
    CWifi::s_rounds = 1000000;  // far longer than any test: only the stop ends it
    CWifi::s_round_ms = 10;
    // connet gets the address of this pointer, not the thread itself, so it can be registered
    // while still null and filled in once the thread exists.
    std::atomic<CThread*> watched{nullptr};
    wifi.watch_thread(&watched);
    std::atomic<bool> waiting{false};
    // The watched thread does no connecting; it idles until the flag goes false, so its state is
    // the only thing that tells connet to stop.
    CThread* t = new CThread(
        [](void* arg) -> void* {
            auto* w = static_cast<std::atomic<bool>*>(arg);
            w->store(true);
            while (w->load())
                usleep(1000);
            return nullptr;
        },
        &waiting);
    watched = t;
    std::atomic<int> result{-1};
    // Runs on a thread of its own because connet blocks; -1 means that it has not returned yet.
    std::thread connecting([&] { result = wifi.connet("Home_Net-1", nullptr, is_auto) ? 1 : 0; });
    // The udhcpc call shows that the connection has got as far as asking for an address; a stop
    // sent earlier would end a different step.
    EXPECT_TRUE(qv_test::eventually([this] { return !calls_of("udhcpc").empty(); }))
        << "the connection waits";
    t->set_state(state_exit);
    connecting.join();
    EXPECT_EQ(result, 0);
    // Lets the thread's loop return before exit and delete; it would otherwise still be reading
    // this local flag.
    waiting = false;
    t->exit();
    delete t;
}

TEST_F(WifiControl, DisconnectClearsTheAddressAndTheRoute)
{
    dhcp_gives("192.168.4.22");
    // Joined first, so that there are an address and a route to clear.
    ASSERT_TRUE(wifi.connet("Guest net", nullptr, is_auto));
    EXPECT_TRUE(wifi.disconnect());
    EXPECT_EQ(address(), "0.0.0.0");
    EXPECT_TRUE(called("iwconfig wlan0 essid off"));
    EXPECT_TRUE(called("route del default gw 0.0.0.0 dev wlan0"));
    EXPECT_TRUE(qv_test::log_has("CWifi::disconnect() successfully."));
}

TEST_F(WifiControl, TheGatewayIsTheDefaultRoutesWord)
{
    EXPECT_EQ(wifi.get_gateway(), "") << "no default route";
    qv_test::write_file("/.standin/route.default", "192.168.1.1 wlan0\n");
    EXPECT_EQ(wifi.get_gateway(), "192.168.1.1") << "default via 192.168.1.1 dev wlan0";
}

TEST_F(WifiControl, TheLevelOfTheStoredNetworkComesFromAScan)
{
    // The first number after "cell" is the level expected: 66 for Home_Net-1. Other comes first
    // with 40, so the cell must be picked by name.
    qv_test::write_file("/.standin/scan.wlan0", "cell 40 30 1 Other\ncell 66 50 1 Home_Net-1\n");
    EXPECT_EQ(wifi.get_current_level(), 0) << "no network stored";
    ASSERT_TRUE(set_wifi("Home_Net-1", "password1"));
    EXPECT_EQ(wifi.get_current_level(), 66);
    ASSERT_TRUE(set_wifi("Gone", "password1"));
    // A stored network missing from the scan gives 0, the same as none stored.
    EXPECT_EQ(wifi.get_current_level(), 0);
}
