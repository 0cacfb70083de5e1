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

// A full-length reply with the six version characters in front and zeros elsewhere. Exactly six
// bytes are copied, without the terminator, so the text passed in must have at least that many.
std::vector<uint8_t> reply(const char* six)
{
    std::vector<uint8_t> d(MAC_STATE_REPLY_LEN, 0);
    memcpy(d.data(), six, 6);
    return d;
}

// Stores a value low byte first, as the reply carries it: 4242 is 0x1092 and becomes 92 10 00 00.
void put32(std::vector<uint8_t>& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(MacState, InitialStatePassesTheVersionGate)
{
    _MAC_STATE s;
    // The fill pattern makes sure the values checked below were written by InitMacState and were
    // not zero by chance.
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
    // The same reset for the shared record. The stitch count of 9 set just before has to be gone
    // afterwards.
    InitMacState(&g_mac_state);
    _MAC_STATE now = g_mac_state.get();
    EXPECT_EQ(now.cur_stitch, 0u);
    EXPECT_EQ(now.frame_type, 23);
    EXPECT_STREQ(now.version, "V.6.01");
}

// The first two characters become the fixed part V.6.01 and the other four follow as they are, so
// 612345 reads V.6.01.2345.
TEST(MacState, VersionText)
{
    _MAC_STATE s;
    InitMacState(&s);
    std::vector<uint8_t> d = reply("612345");
    ASSERT_TRUE(ReceptQryHandle(d.data(), static_cast<uint16_t>(d.size()), &s));
    EXPECT_STREQ(s.version, "V.6.01.2345");
    EXPECT_TRUE(mac_state_version_ok(s));
}

// Every byte of the reply distinct: each field must come from its own
// offset, little-endian, with nothing shifted.
TEST(MacState, EveryFieldFromItsOffset)
{
    std::vector<uint8_t> d = reply("61ABCD");
    // Every filled byte has its top bit set, so a byte widened with its sign would show up as a
    // wrong value too.
    for (int i = 6; i < MAC_STATE_REPLY_LEN; i++)
        d[i] = static_cast<uint8_t>(0x80 + i);
    d[10] = 2;  // a run state that keeps the reported shaft angle
    _MAC_STATE s;
    InitMacState(&s);
    ASSERT_TRUE(ReceptQryHandle(d.data(), MAC_STATE_REPLY_LEN, &s));
    // Reads a field straight from the reply bytes, highest byte first into v. For offset 13 and
    // size 2 the bytes are 8D and 8E, which gives 0x8E8D.
    auto at = [&](int off, int size) {
        uint32_t v = 0;
        for (int i = size - 1; i >= 0; i--)
            v = (v << 8) | d[off + i];
        return v;
    };
    // Offsets are written out and not added up from the sizes, because the fields are not all
    // adjacent: byte 58, between test_qep_line and cut_count, belongs to no row. A new reply field
    // needs its own row here.
    const struct {
        const char* name;
        uint32_t got;
        int off, size;
    } rows[] = {
        {"frame_type", s.frame_type, 6, 1},
        {"chg_col_type", s.chg_col_type, 7, 1},
        {"move_method", s.move_method, 8, 1},
        {"emb_method", s.emb_method, 9, 1},
        {"mac_state", s.mac_state, 10, 1},
        {"is_back_stop", s.is_back_stop, 11, 1},
        {"sequins_state", s.sequins_state, 12, 1},
        {"maxes_speed", s.maxes_speed, 13, 2},
        {"sequins_speed", s.sequins_speed, 15, 2},
        {"shengxiu_speed", s.shengxiu_speed, 17, 2},
        {"color_index", s.color_index, 19, 2},
        {"abs_frame_x", static_cast<uint32_t>(s.abs_frame_x), 21, 4},
        {"abs_frame_y", static_cast<uint32_t>(s.abs_frame_y), 25, 4},
        {"cur_stitch", s.cur_stitch, 29, 4},
        {"stop_stitch", s.stop_stitch, 33, 4},
        {"ifsenddata", s.ifsenddata, 37, 4},
        {"cur_needle", s.cur_needle, 41, 1},
        {"maxis_speeding", s.maxis_speeding, 42, 2},
        {"maxis_angle", s.maxis_angle, 44, 2},
        {"test_mode", s.test_mode, 46, 1},
        {"test_maxis_speeding", s.test_maxis_speeding, 47, 2},
        {"test_maxis_speed", s.test_maxis_speed, 49, 2},
        {"if_special", s.if_special, 51, 1},
        {"test_input", s.test_input, 52, 2},
        {"test_qep_zero", s.test_qep_zero, 54, 2},
        {"test_qep_line", s.test_qep_line, 56, 2},
        {"cut_count", s.cut_count, 59, 4},
        {"power_time", s.power_time, 63, 4},
        {"stitch_count", s.stitch_count, 67, 4},
        {"bline_check", s.bline_check, 71, 1},
        {"zhupian_speed", s.zhupian_speed, 72, 2},
        {"mac_head_key", s.mac_head_key, 74, 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.got, at(r.off, r.size)) << r.name;
    EXPECT_STREQ(s.version, "V.6.01.ABCD");
    EXPECT_EQ(s.finish_times, 0u);  // not filled by the board
    EXPECT_EQ(s.breakline_times, 0u);
}

// The state byte decides two things. 7 and 9 are stored as 0, the others as they come; and for 1
// and 6 the angle is set to 100 whatever the board reports, while the rest keep the reported 270.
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
        // 270 is 0x010E, so 0E goes to offset 44 and 01 to offset 45.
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

    // Full length but version 52, with a stitch count of 1 that must not replace 4242.
    std::vector<uint8_t> other = reply("520000");
    put32(other, 29, 1);
    EXPECT_FALSE(ReceptQryHandle(other.data(), static_cast<uint16_t>(other.size()), &s));
    EXPECT_STREQ(s.version, "??????");
    EXPECT_FALSE(mac_state_version_ok(s));
    // The first 43 bytes are left out because the version text, which has changed, lies within
    // them; everything behind must match byte for byte. The offsets follow the record's layout, so
    // a change to its first fields has to be carried over here.
    EXPECT_EQ(memcmp(reinterpret_cast<char*>(&s) + 32 + 11, reinterpret_cast<char*>(&before) + 32 + 11,
                     sizeof(s) - 32 - 11),
              0);
    EXPECT_EQ(s.cur_stitch, 4242u);

    // The version is acceptable and the reply just one byte short. Nothing may change then, not
    // even the version text, so the whole record is compared.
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
            // The whole parse runs inside one update call. Filling the record field by field in
            // separate updates would let a reader catch the new cur_stitch beside the old
            // stop_stitch.
            g_mac_state.update([&](_MAC_STATE& s) { ReceptQryHandle(d.data(), MAC_STATE_REPLY_LEN, &s); });
        }
        done = true;
    });
    int mixed = 0;
    while (!done) {
        // Works on a copy taken in one get call; reading the three fields through separate calls
        // could mix replies even when each update is whole.
        _MAC_STATE s = g_mac_state.get();
        if (s.cur_stitch != s.stop_stitch || s.cur_stitch != s.ifsenddata)
            mixed++;
    }
    writer.join();
    EXPECT_EQ(mixed, 0);
}

// Codes that are not in the table, such as 37 and 208, give an empty string and not a null
// pointer, so the result can be printed directly.
TEST(SysError, NamesOfTheCodes)
{
    EXPECT_STREQ(sys_error_name(35), "ERROR_EMB_BREAK_LINE");
    EXPECT_STREQ(sys_error_name(206), "ERROR_MSG_TIMEOUT");
    EXPECT_STREQ(sys_error_name(210), "ERROR_VERSION_WRONG");
    EXPECT_STREQ(sys_error_name(208), "");
    EXPECT_STREQ(sys_error_name(37), "");
    // Codes must rise strictly from entry to entry, so a duplicate fails here as well as an entry
    // in the wrong place.
    for (int i = 1; i < g_sys_error_table_size; i++)
        EXPECT_LT(g_sys_error_table[i - 1].code, g_sys_error_table[i].code);
}
