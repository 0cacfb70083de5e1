// The status reply parse and the machine-state record's publication.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"

namespace
{

std::vector<uint8_t> reply(const char* six)
{
    std::vector<uint8_t> d(MAC_STATE_REPLY_LEN, 0);
    memcpy(d.data(), six, 6);
    return d;
}

void put32(std::vector<uint8_t>& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(MacState, InitialStatePassesTheVersionGate)
{
    _MAC_STATE s;
    memset(&s, 0xAA, sizeof(s));
    InitMacState(&s);
    EXPECT_TRUE(mac_state_version_ok(s));
    EXPECT_EQ(s.frame_type, 23);
    EXPECT_EQ(s.move_method, 5);
    EXPECT_EQ(s.maxes_speed, 80);
    EXPECT_EQ(s.sequins_speed, 30);
    EXPECT_EQ(s.shengxiu_speed, 30);
    EXPECT_EQ(s.zhupian_speed, 30);
    EXPECT_EQ(s.cur_stitch, 0u);

    g_mac_state.update([](_MAC_STATE& m) { m.cur_stitch = 9; });
    InitMacState(&g_mac_state);
    _MAC_STATE now = g_mac_state.get();
    EXPECT_EQ(now.cur_stitch, 0u);
    EXPECT_EQ(now.frame_type, 23);
    EXPECT_STREQ(now.version, "V.6.01");
}

TEST(MacState, VersionText)
{
    _MAC_STATE s;
    InitMacState(&s);
    std::vector<uint8_t> d = reply("612345");
    ASSERT_TRUE(ReceptQryHandle(d.data(), static_cast<uint16_t>(d.size()), &s));
    EXPECT_STREQ(s.version, "V.6.01.2345");
    EXPECT_TRUE(mac_state_version_ok(s));
}

TEST(MacState, RunStateAndShaftAngle)
{
    const struct {
        uint8_t run_byte;
        uint8_t run;
        uint16_t angle;
    } rows[] = {
        {9, 0, 270}, {7, 0, 270}, {6, 6, 100}, {1, 1, 100}, {2, 2, 270}, {5, 5, 270},
    };
    for (const auto& r : rows) {
        _MAC_STATE s;
        InitMacState(&s);
        std::vector<uint8_t> d = reply("610000");
        d[10] = r.run_byte;
        d[44] = 270 & 0xFF;
        d[45] = 270 >> 8;
        ASSERT_TRUE(ReceptQryHandle(d.data(), static_cast<uint16_t>(d.size()), &s));
        EXPECT_EQ(s.mac_state, r.run) << int(r.run_byte);
        EXPECT_EQ(s.maxis_angle, r.angle) << int(r.run_byte);
    }
}

TEST(MacState, WrongVersionAndShortReplyChangeNothingElse)
{
    _MAC_STATE s;
    InitMacState(&s);
    std::vector<uint8_t> d = reply("610000");
    put32(d, 29, 4242);
    ASSERT_TRUE(ReceptQryHandle(d.data(), static_cast<uint16_t>(d.size()), &s));
    _MAC_STATE before = s;

    std::vector<uint8_t> other = reply("520000");
    put32(other, 29, 1);
    EXPECT_FALSE(ReceptQryHandle(other.data(), static_cast<uint16_t>(other.size()), &s));
    EXPECT_STREQ(s.version, "??????");
    EXPECT_FALSE(mac_state_version_ok(s));
    EXPECT_EQ(memcmp(reinterpret_cast<char*>(&s) + 32 + 11, reinterpret_cast<char*>(&before) + 32 + 11,
                     sizeof(s) - 32 - 11),
              0);
    EXPECT_EQ(s.cur_stitch, 4242u);

    _MAC_STATE s2 = before;
    std::vector<uint8_t> shortreply = reply("619999");
    shortreply.resize(MAC_STATE_REPLY_LEN - 1);
    EXPECT_FALSE(ReceptQryHandle(shortreply.data(), static_cast<uint16_t>(shortreply.size()), &s2));
    EXPECT_EQ(memcmp(&s2, &before, sizeof(s2)), 0);
}

// A reader never sees two replies mixed: every reply written here has
// cur_stitch == stop_stitch == ifsenddata.
TEST(MacState, PublishedWhole)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<uint8_t> d = reply("610000");
        for (uint32_t i = 1; i < 20000; i++) {
            put32(d, 29, i);
            put32(d, 33, i);
            put32(d, 37, i);
            g_mac_state.update([&](_MAC_STATE& s) { ReceptQryHandle(d.data(), MAC_STATE_REPLY_LEN, &s); });
        }
        done = true;
    });
    int mixed = 0;
    while (!done) {
        _MAC_STATE s = g_mac_state.get();
        if (s.cur_stitch != s.stop_stitch || s.cur_stitch != s.ifsenddata)
            mixed++;
    }
    writer.join();
    EXPECT_EQ(mixed, 0);
}

TEST(SysError, NamesOfTheCodes)
{
    EXPECT_STREQ(sys_error_name(35), "ERROR_EMB_BREAK_LINE");
    EXPECT_STREQ(sys_error_name(206), "ERROR_MSG_TIMEOUT");
    EXPECT_STREQ(sys_error_name(210), "ERROR_VERSION_WRONG");
    EXPECT_STREQ(sys_error_name(208), "");
    EXPECT_STREQ(sys_error_name(37), "");
    for (int i = 1; i < g_sys_error_table_size; i++)
        EXPECT_LT(g_sys_error_table[i - 1].code, g_sys_error_table[i].code);
}
