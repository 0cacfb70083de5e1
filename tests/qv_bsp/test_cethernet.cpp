// CEthernet over the network tools' stand-ins: the static set-up and its
// refusals, the resolver file, the default gateway read from the routes,
// DHCP with and without a lease, and the link under the debug marker.
#include "qv_bsp/CEthernet.h"
#include "tests/qv_bsp/net_env.h"

namespace
{

// The poll settings are static members of CEthernet, so they outlast a test's own object; SetUp
// and TearDown change and restore them in pairs.
class Ethernet : public net_env
{
protected:
    void SetUp() override
    {
        net_env::SetUp();
        CEthernet::s_dhcp_poll_ms = 1;
        // With the 1 ms step this allows about 1000 s, so the count is never what ends a wait in
        // these tests.
        CEthernet::s_dhcp_polls = 1000000;  // the client's end stops the wait
    }
    void TearDown() override
    {
        // Later tests in the same process would inherit the settings above; 100 ms times 80 polls
        // is a wait of 8 s.
        CEthernet::s_dhcp_poll_ms = 100;
        CEthernet::s_dhcp_polls = 80;
        net_env::TearDown();
    }
    static void set(uint8_t o[4], uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        o[0] = a;
        o[1] = b;
        o[2] = c;
        o[3] = d;
    }
    void addresses(uint8_t mask1, uint8_t mask2, uint8_t mask3, uint8_t mask4, uint8_t gw4, uint8_t dns4)
    {
        set(eth.m_ip_octet, 192, 168, 1, 20);
        set(eth.m_smask_octet, mask1, mask2, mask3, mask4);
        set(eth.m_gateway_octet, gw4 ? 192 : 0, gw4 ? 168 : 0, gw4 ? 1 : 0, gw4);
        set(eth.m_dns_octet, dns4 ? 8 : 0, dns4 ? 8 : 0, dns4 ? 8 : 0, dns4);
    }
    CEthernet eth;
};

}  // namespace

TEST_F(Ethernet, MasksAndAddresses)
{
    struct row {
        const char* mask;
        bool valid;
        int prefix;
    };
    const row rows[] = {
        {"255.255.255.0", true, 24},  {"255.255.0.0", true, 16},   {"255.255.255.255", true, 32},
        {"0.0.0.0", true, 0},         {"255.255.254.0", true, 23}, {"255.0.255.0", false, 8},
        {"255.255.255.1", false, 24}, {"256.0.0.0", false, 0},     {"255.255.255", false, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(CEthernet::is_valid_subnet_mask(r.mask), r.valid) << r.mask;
        if (r.valid) {
            EXPECT_EQ(CEthernet::get_prefix_length(r.mask), r.prefix) << r.mask;
        }
    }
    EXPECT_TRUE(CEthernet::is_valid_ip("10.0.0.255"));
    EXPECT_FALSE(CEthernet::is_valid_ip("10.0.0.256"));
    // Text after a complete address makes it invalid; addresses end up as words of the ip command
    // lines checked in the next test.
    EXPECT_FALSE(CEthernet::is_valid_ip("10.0.0.1;reboot"));
}

TEST_F(Ethernet, AStaticAddressWithGatewayAndDns)
{
    addresses(255, 255, 255, 0, 1, 8);
    ASSERT_TRUE(eth.set_static_ip());
    const std::vector<std::string> ip = calls_of("ip");
    // The whole list is compared, so the order and the absence of further commands count too. The
    // flush comes before the add so that no earlier address stays, and the route comes last
    // because its gateway is reachable only through the new address's subnet.
    EXPECT_EQ(ip, (std::vector<std::string>{"ip link set eth0 up", "ip addr flush dev eth0",
                                            "ip addr add 192.168.1.20/24 dev eth0",
                                            "ip route replace default via 192.168.1.1 dev eth0"}));
    EXPECT_EQ(qv_test::read_file("/etc/resolv.conf"), "nameserver 8.8.8.8\n");
    EXPECT_EQ(qv_test::read_file("/.standin/ifaddr/eth0"), "192.168.1.20");
}

TEST_F(Ethernet, NoGatewayAndNoDnsSkipTheRouteAndEmptyTheResolverFile)
{
    // An older name server is put in first, so the test shows that it is cleared and not merely
    // never written.
    qv_test::write_file("/etc/resolv.conf", "nameserver 1.1.1.1\n");
    addresses(255, 255, 255, 0, 0, 0);
    ASSERT_TRUE(eth.set_static_ip());
    // The three calls left are link up, flush and add.
    EXPECT_EQ(calls_of("ip").size(), 3u) << "no route";
    EXPECT_EQ(qv_test::read_file("/etc/resolv.conf"), "\n");
}

TEST_F(Ethernet, AMaskWhoseOnesAreNotContiguousIsRefusedBeforeAnyCommand)
{
    // The address, gateway and DNS are good here, so the mask alone causes the refusal.
    addresses(255, 0, 255, 0, 1, 8);
    EXPECT_FALSE(eth.set_static_ip());
    EXPECT_TRUE(calls_of("ip").empty());
    EXPECT_TRUE(qv_test::log_has("Invalid IP address or subnet mask format"));
}

TEST_F(Ethernet, TheSavedCallbackRunsAfterTheSetUp)
{
    // Static, so that the lambda can count without a capture; set to 0 again because a static
    // keeps its value if the test is repeated in one process.
    static int saves = 0;
    saves = 0;
    // The count rises only for eth0, as && skips the increment for another interface; the callback
    // then returns true because the new count is not zero.
    eth.set_save_config_callback([](const std::string&, const std::string&, const std::string&,
                                    const std::string&,
                                    const std::string& ifname) { return ifname == "eth0" && ++saves; });
    addresses(255, 255, 255, 0, 1, 8);
    ASSERT_TRUE(eth.set_static_ip());
    EXPECT_EQ(saves, 1);
    qv_test::standin_set_rc("ip", 2);
    EXPECT_FALSE(eth.set_static_ip()) << "the address was not added";
    EXPECT_EQ(saves, 1);
}

TEST_F(Ethernet, TheDefaultGatewayOfTheRouteTable)
{
    // Addresses are hexadecimal with the first octet in the lowest byte: 0101A8C0 reads
    // C0.A8.01.01 from the low end, 192.168.1.1. The wlan0 default must be passed over for its
    // interface, and the first eth0 line because its destination is a subnet, not 00000000. The
    // last line has spaces and fewer columns, which must be read as well.
    qv_test::write_file(
        "/proc/net/route",
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t00000000\t0104A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0 00000000 0101A8C0 0003\n");
    // Filled with nines, so a gateway that was not written would show.
    uint8_t gw[4] = {9, 9, 9, 9};
    ASSERT_TRUE(CEthernet::route_gateway("eth0", gw));
    EXPECT_EQ(CEthernet::dotted(gw), "192.168.1.1");
    EXPECT_FALSE(CEthernet::route_gateway("usb0", gw));
    EXPECT_EQ(CEthernet::dotted(gw), "192.168.1.1") << "kept when none";
}

TEST_F(Ethernet, DhcpStoresWhatTheServerGave)
{
    eth.set_interface_on("eth0");
    qv_test::write_file("/.standin/dhcp.eth0",
                        "ip 10.1.2.30\nmask 255.255.0.0\nrouter 10.1.0.1\ndns 10.1.0.2\n");
    std::string result;
    ASSERT_TRUE(eth.dhcp(result));
    EXPECT_EQ(result, "10.1.2.30");
    EXPECT_EQ(CEthernet::dotted(eth.m_ip_octet), "10.1.2.30");
    EXPECT_EQ(CEthernet::dotted(eth.m_smask_octet), "255.255.0.0");
    EXPECT_EQ(CEthernet::dotted(eth.m_gateway_octet), "10.1.0.1");
    EXPECT_EQ(CEthernet::dotted(eth.m_dns_octet), "10.1.0.2");
    EXPECT_EQ(calls_of("udhcpc"), (std::vector<std::string>{"udhcpc -i eth0 -t 3 -q"}));
}

TEST_F(Ethernet, DhcpWithoutALeaseFailsAndKeepsTheOctets)
{
    // The file's presence alone takes the carrier away. A lease is still laid out below, so the
    // failure comes from the link and not from a missing answer.
    qv_test::write_file("/.standin/no_carrier.eth0", "");
    eth.set_interface_on("eth0");
    qv_test::write_file("/.standin/dhcp.eth0", "ip 10.1.2.30\n");
    set(eth.m_ip_octet, 192, 168, 1, 20);
    // Starts with text to show that a failure empties the result, while the stored octets keep
    // their old value.
    std::string result = "old";
    EXPECT_FALSE(eth.dhcp(result)) << "no carrier: no lease";
    EXPECT_EQ(result, "");
    EXPECT_EQ(CEthernet::dotted(eth.m_ip_octet), "192.168.1.20");
}

TEST_F(Ethernet, TheDebugMarkerKeepsTheLinkUp)
{
    eth.set_interface_off("eth0");
    EXPECT_TRUE(called("ip link set eth0 down"));
    // The first call's "down" is in the log already; without emptying it the last check would find
    // that one.
    qv_test::write_file("/.standin/calls.log", "");
    qv_test::write_file("/opt/qv_debug_net", "");
    eth.set_interface_off("eth0");
    EXPECT_TRUE(calls_of("ip").empty());
}
