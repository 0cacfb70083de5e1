// The wired network's stored set-up: its text, files cut short or broken and
// what of them is read, and saves killed at every moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "qv_bsp/ethernet_conf.h"
#include "tests/common/test_root.h"

namespace
{

ethernet_conf set_up(uint16_t mode, uint8_t last)
{
    ethernet_conf c;
    c.enable = true;
    c.mode = mode;
    const uint8_t ip[4] = {192, 168, 1, last}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 1, 1},
                  dns[4] = {8, 8, 4, 4};
    memcpy(c.ip, ip, 4);
    memcpy(c.mask, mask, 4);
    memcpy(c.gateway, gw, 4);
    memcpy(c.dns, dns, 4);
    return c;
}

bool same(const ethernet_conf& a, const ethernet_conf& b)
{
    return a.enable == b.enable && a.mode == b.mode && memcmp(a.ip, b.ip, 4) == 0 &&
           memcmp(a.mask, b.mask, 4) == 0 && memcmp(a.gateway, b.gateway, 4) == 0 &&
           memcmp(a.dns, b.dns, 4) == 0;
}

class EthernetConf : public ::testing::Test
{
protected:
    void SetUp() override { unlink(qv_path(ETHERNET_CONF_FILE).c_str()); }
    void TearDown() override { unlink(qv_path(ETHERNET_CONF_FILE).c_str()); }
};

}  // namespace

TEST_F(EthernetConf, TheTextAndWhatIsReadOfAFileCutShort)
{
    const std::string full =
        "# Network configuration\nENABLE=1\nMODE=2\nIP=192.168.1.20\nNETMASK=255.255.255.0\n"
        "GATEWAY=192.168.1.1\nDNS=8.8.4.4\nINTERFACE=eth0\n";
    EXPECT_EQ(ethernet_conf_text(set_up(2, 20)), full);
    const struct {
        const char* what;
        std::string text;
        bool whole;
        bool enable;
        uint8_t ip_last;  // of the address read, 77 when it stays as it was
    } cases[] = {
        {"the whole file", full, true, true, 20},
        {"without its interface", full.substr(0, full.find("INTERFACE")), true, true, 20},
        {"cut after the address", full.substr(0, full.find("NETMASK")), false, true, 20},
        {"cut inside the address", full.substr(0, full.find("IP=") + 8), false, true, 77},
        {"empty", "", false, false, 77},
        {"not a set-up", "<html>\n", false, false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv_test::write_file(ETHERNET_CONF_FILE, c.text);
        ethernet_conf got = set_up(0, 77);
        got.enable = false;
        bool whole = !c.whole;
        ASSERT_TRUE(ethernet_conf_load(&got, &whole));
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(got.enable, c.enable);
        EXPECT_EQ(got.ip[3], c.ip_last);
    }
    unlink(qv_path(ETHERNET_CONF_FILE).c_str());
    ethernet_conf untouched = set_up(1, 9);
    EXPECT_FALSE(ethernet_conf_load(&untouched));
    EXPECT_TRUE(same(untouched, set_up(1, 9)));
}

// A child process saves two set-ups in turn, over and over, and is killed at
// a different moment each round: the file always holds one of them whole,
// never an empty or half-written file that would leave the wired network
// off at the next start. The child only saves (no logging), so it is safe to
// fork.
TEST_F(EthernetConf, AKillDuringASaveLeavesTheLastSetUpWhole)
{
    const ethernet_conf ups[2] = {set_up(2, 20), set_up(1, 30)};
    ASSERT_TRUE(ethernet_conf_save(ups[0]));
    const int k_rounds = 100;
    int killed = 0;
    for (int round = 0; round < k_rounds; round++) {
        killed += qv_test::kill_while_running([&ups](int i) { return ethernet_conf_save(ups[i % 2]); },
                                              (round * 53) % 1500)
                      ? 1
                      : 0;
        ethernet_conf got;
        bool whole = false;
        ASSERT_TRUE(ethernet_conf_load(&got, &whole)) << "round " << round;
        ASSERT_TRUE(whole) << "round " << round << ": \"" << qv_test::read_file(ETHERNET_CONF_FILE) << "\"";
        EXPECT_TRUE(same(got, ups[0]) || same(got, ups[1])) << "round " << round;
    }
    EXPECT_EQ(killed, k_rounds);
}
