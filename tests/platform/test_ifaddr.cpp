// Interface addresses off the panel: kept in the root by the stand-in,
// never read from or given to the host's interfaces.
#include <gtest/gtest.h>

#include <string>

#include "platform/qv_ifaddr_seam.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

TEST(IfAddr, AddressesLiveInTheRoot)
{
    std::string ip;
    EXPECT_FALSE(qv_if_get_addr("wlan0", &ip)) << "no address yet";
    ASSERT_TRUE(qv_if_set_addr("wlan0", "192.168.3.17"));
    ASSERT_TRUE(qv_if_get_addr("wlan0", &ip));
    EXPECT_EQ(ip, "192.168.3.17");
    EXPECT_EQ(qv_test::read_file("/.standin/ifaddr/wlan0"), "192.168.3.17");
    // No address was ever set for this name, though a host normally has one for it.
    EXPECT_FALSE(qv_if_get_addr("lo", &ip)) << "the host's loopback is never asked";

    // The addresses are short of a part, out of range, followed by other text or empty. The names
    // are empty, lead out of the folder or exceed the 15 characters an interface name may have.
    struct {
        const char* dev;
        const char* ip;
    } refused[] = {
        {"eth0", "192.168.3"},
        {"eth0", "192.168.3.300"},
        {"eth0", "1.2.3.4; reboot"},
        {"eth0", ""},
        {"", "10.0.0.1"},
        {"../../etc/x", "10.0.0.1"},
        {"..", "10.0.0.1"},
        {"a_very_long_name0", "10.0.0.1"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(qv_if_set_addr(r.dev, r.ip)) << r.dev << " " << r.ip;
    // From the address folder the name with the dots would lead to this file inside the root.
    EXPECT_EQ(qv_test::read_file("/etc/x"), "");
    EXPECT_FALSE(qv_if_get_addr("eth0", &ip));
}
