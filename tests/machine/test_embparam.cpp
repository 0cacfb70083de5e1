// Wire layout of the parameter blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/qv_embparam.h"

namespace
{

template <class T>
std::vector<uint8_t> bytes_of(const T& block)
{
    std::vector<uint8_t> b(sizeof(T));
    memcpy(b.data(), &block, sizeof(T));
    return b;
}

}  // namespace

TEST(param_blocks, sizes)
{
    struct row {
        const char* name;
        size_t size, expect;
    };
    // clang-format off
    const row rows[] = {
        {"_MAC_PARAM",    sizeof(_MAC_PARAM),    66},
        {"_EMB_PARAM",    sizeof(_EMB_PARAM),    770},
        {"_EMB_FRAME",    sizeof(_EMB_FRAME),    40},
        {"hoops",         sizeof(g_frame_param), 960},
        {"_CURVE_PARAM",  sizeof(_CURVE_PARAM),  240},
        {"curves",        sizeof(g_curve_param), 720},
        {"_FOOT_PARAM",   sizeof(_FOOT_PARAM),   10},
        {"_MSEQU_PARAM",  sizeof(_MSEQU_PARAM),  64},
        {"_BEAD_PARAM",   sizeof(_BEAD_PARAM),   25},
        {"_CORD_PARAM",   sizeof(_CORD_PARAM),   8},
        {"_LASER_PARAM",  sizeof(_LASER_PARAM),  30},
        {"_MOTOR_PARAM",  sizeof(_MOTOR_PARAM),  52},
        {"_EMB_BASE",     sizeof(_EMB_BASE),     200},
        {"_EMB_COUNT",    sizeof(_EMB_COUNT),    128},
        {"_EMB_INFO",     sizeof(_EMB_INFO),     83504},
        {"_PARAM_TYPE",   sizeof(_PARAM_TYPE),   4},
    };
    // clang-format on
    for (const row& r : rows)
        EXPECT_EQ(r.size, r.expect) << r.name;
}

TEST(param_blocks, fields_lie_at_their_wire_offsets)
{
    // a field set to a known value shows up little-endian at its offset
    struct row {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t at;
        std::vector<uint8_t> expect;
    };
    _MAC_PARAM mac = {};
    mac.minspeed = 0x0304;
    mac.diaokongoffset = -300;
    mac.xymotormode = 2;
    _EMB_PARAM emb = {};
    emb.framenneedlemode = 0x0102;
    emb.change_color[0] = 187;
    emb.change_color[127] = 0x0A0B;
    _LASER_PARAM laser = {};
    laser.laserxoff = -9999;
    laser.maxlight = 1000;
    _FOOT_PARAM foot = {};
    foot.footmodulus = -2;
    foot.limitreturn = 0x1122;
    _EMB_FRAME frame = {};
    frame.x_center = -1;
    frame.frametype = 2;
    _CURVE_PARAM curve = {};
    curve.curve_regs[2].KS1[5] = 0x7788;
    _MOTOR_PARAM motor = {};
    motor.motor_regs.servo_param_low.m_PA_019 = 0x0506;
    motor.motor_regs.servo_param_kz2_x.m_Pn_401 = 0x0708;
    _MSEQU_PARAM msequ = {};
    msequ.rightmode = 6;
    msequ.sequin_9mm = 255;
    _BEAD_PARAM bead = {};
    bead.cuttime = 9;
    const row rows[] = {
        {"minspeed", bytes_of(mac), 64, {0x04, 0x03}},
        {"diaokongoffset -300", bytes_of(mac), 50, {0xD4, 0xFE}},
        {"xymotormode", bytes_of(mac), 26, {0x02, 0x00}},
        {"framenneedlemode", bytes_of(emb), 86, {0x02, 0x01}},
        {"change_color[0]", bytes_of(emb), 514, {187, 0}},
        {"change_color[127]", bytes_of(emb), 768, {0x0B, 0x0A}},
        {"laserxoff -9999", bytes_of(laser), 2, {0xF1, 0xD8}},
        {"maxlight", bytes_of(laser), 20, {0xE8, 0x03}},
        {"footmodulus", bytes_of(foot), 2, {0xFE, 0xFF}},
        {"limitreturn", bytes_of(foot), 8, {0x22, 0x11}},
        {"x_center", bytes_of(frame), 0, {0xFF, 0xFF}},
        {"frametype", bytes_of(frame), 12, {2, 0}},
        {"F3 KS1[5]", bytes_of(curve), 24 + 2 * 72 + 60 + 10, {0x88, 0x77}},
        {"servo_param_low m_PA_019", bytes_of(motor), 50, {0x06, 0x05}},
        {"kz2 m_Pn_401", bytes_of(motor), 14, {0x08, 0x07}},
        {"rightmode", bytes_of(msequ), 19, {6}},
        {"sequin_9mm", bytes_of(msequ), 39, {255}},
        {"cuttime", bytes_of(bead), 24, {9}},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> got(r.bytes.begin() + r.at, r.bytes.begin() + r.at + r.expect.size());
        EXPECT_EQ(got, r.expect) << r.name;
    }
}

TEST(param_blocks, design_base_offsets)
{
    _EMB_INFO* info = new _EMB_INFO();
    info->emb_base.xstart = 0x01020304;
    info->emb_base.cur_stitches = 0x0A0B0C0D;
    info->emb_base.memory_totle = 0x11223344;
    info->emb_base.xtransition = -2;
    info->color[0] = 7;
    info->image[0] = 9;
    const std::vector<uint8_t> b = bytes_of(*info);
    delete info;
    const size_t base = 256;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 28, b.begin() + base + 32),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 56, b.begin() + base + 60),
              (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 76, b.begin() + base + 80),
              (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 20, b.begin() + base + 22),
              (std::vector<uint8_t>{0xFE, 0xFF}));
    EXPECT_EQ(b[584], 7);
    EXPECT_EQ(b[1584], 9);
}

TEST(param_blocks, selector_and_hoop_values)
{
    struct row {
        int value, expect;
    };
    // clang-format off
    const row rows[] = {
        {PARAM_EMB,            0},
        {PARAM_MAC,            1},
        {PARAM_EMB_INFO,       2},
        {PARAM_GOLD,           4},
        {PARAM_BEAD_RIGHT,     7},
        {PARAM_LASER,          8},
        {PARAM_M,              11},
        {PARAM_X_OPEN,         100},
        {PARAM_X_KZ2,          104},
        {PARAM_Y_SERVO,        203},
        {PARAM_M_SERVO_LOWER,  301},
        {PARAM_M_KZ2,          303},
        {PARAM_ALL_FRAME,      400},
        {PARAM_ALL_CURVE,      401},
        {PARAM_FRAME_CAP2,     1},
        {PARAM_FRAME_I,        10},
        {PARAM_FRAME_L,        13},
        {PARAM_FRAME_OTHER,    23},
    };
    // clang-format on
    for (const row& r : rows)
        EXPECT_EQ(r.value, r.expect);
}
