// Wire layout of the parameter blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "machine/qv_embparam.h"

namespace
{

// Copies the block exactly as it lies in memory, padding included, so an index into the result
// equals an offset in the struct. Nothing is converted: the low byte comes first only because the
// machine is little-endian, and the expected bytes in these tests depend on that. T must be
// trivially copyable, or memcpy may not be used on it.
template <class T>
std::vector<uint8_t> bytes_of(const T& block)
{
    // The vector gets its full length first, because memcpy writes through data() and does not
    // grow it.
    std::vector<uint8_t> b(sizeof(T));
    memcpy(b.data(), &block, sizeof(T));
    return b;
}

}  // namespace

// The total size catches what offsets alone miss, such as padding or an extra field after the last
// known one. _MAC_PARAM is 33 two-byte fields, so 66. _BEAD_PARAM is 25 single bytes, and the odd
// total shows that nothing rounds it up to an even size.
TEST(ParamBlocks, Sizes)
{
    struct row {
        const char* name;
        // size is what the compiler made of the type and expect is the fixed wire size. The arrays
        // follow from their elements: 24 hoops of 40 bytes give 960, and 3 curves of 240 give 720.
        // _EMB_INFO adds up as 128 + 128 + 200 + 128 + 1000 + 81920 = 83504.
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

// Writes through the named field and reads raw bytes, so it also shows byte order and how negative
// values are stored. The offset table in EveryFieldAtItsOffsetWithItsType cannot show either. Only
// a sample of fields is tried here, many of them at the end of a block, where a shift of any
// earlier field would show.
TEST(ParamBlocks, FieldsLieAtTheirWireOffsets)
{
    // a field set to a known value shows up little-endian at its offset
    struct row {
        const char* name;
        // A copy of the whole block, taken while the table is built. All fields must therefore be
        // set before the table: a later assignment to the struct would not reach the row.
        std::vector<uint8_t> bytes;
        // Distance in bytes from the start of the block. How many bytes are compared from there
        // comes from the length of expect, so a row with one expected byte checks a single-byte
        // field.
        size_t at;
        std::vector<uint8_t> expect;
    };
    // The empty braces zero every field that is not set below. A value that landed at another
    // offset would thus leave zeros at the expected place and fail the row.
    _MAC_PARAM mac = {};
    // The two bytes differ so that their order is visible: 0x0304 must appear as 04 03. The field
    // lies at 64 and ends the 66-byte block.
    mac.minspeed = 0x0304;
    // A negative value in two's complement: 65536 - 300 = 65236 = 0xFED4, stored as D4 FE.
    mac.diaokongoffset = -300;
    mac.xymotormode = 2;
    _EMB_PARAM emb = {};
    emb.framenneedlemode = 0x0102;
    // 187 fits in one byte, so the 0 expected after it shows that each entry is two bytes wide.
    // The last entry lies at 514 + 127 * 2 = 768 and ends at 770, the size of the block.
    emb.change_color[0] = 187;
    emb.change_color[127] = 0x0A0B;
    _LASER_PARAM laser = {};
    // 65536 - 9999 = 55537 = 0xD8F1, so the bytes are F1 D8. The upper limit next to it, 1000, is
    // 0x03E8 and gives E8 03.
    laser.laserxoff = -9999;
    laser.maxlight = 1000;
    _FOOT_PARAM foot = {};
    // Two single-byte fields come before this one, which puts it at 2 and keeps it on an even
    // offset. As 16 bits, -2 is 0xFFFE and is stored as FE FF.
    foot.footmodulus = -2;
    foot.limitreturn = 0x1122;
    _EMB_FRAME frame = {};
    // -1 is FF FF in either byte order, so this row proves the place and the width of the field
    // but not the order of its bytes.
    frame.x_center = -1;
    frame.frametype = 2;
    _CURVE_PARAM curve = {};
    // The deepest nested offset: 24 bytes of frame settings, two whole register sets of 72, 60
    // bytes to KS1 and five entries of 2 give 238, the last two bytes of the 240. KS1 is stored at
    // the end of its set, after N, and not next to KS2 at 12.
    curve.curve_regs[2].KS1[5] = 0x7788;
    _MOTOR_PARAM motor = {};
    // Both register sets start at the same byte of the block and overlay each other. The two
    // fields still fit in one block, since this one takes bytes 50 and 51 and the one below bytes
    // 14 and 15. Two fields with overlapping bytes could not be checked from one copy, because the
    // later write would replace the earlier value.
    motor.motor_regs.servo_param_low.m_PA_019 = 0x0506;
    motor.motor_regs.servo_param_kz2_x.m_Pn_401 = 0x0708;
    _MSEQU_PARAM msequ = {};
    // leftmode at 6 and the twelve left sizes at 7 to 18 come first, so the right side starts at
    // 19. These fields are one byte wide, and 255 below is the largest value such a field holds.
    msequ.rightmode = 6;
    msequ.sequin_9mm = 255;
    _BEAD_PARAM bead = {};
    // The last of the 25 single-byte fields, so its offset of 24 also confirms that nothing before
    // it has grown.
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
        // Cuts out only the bytes the row names; the rest of the block is not looked at. at plus
        // the length of expect must not pass the end of the block, because the iterators are not
        // checked. The tightest rows end exactly there, such as minspeed with 64 + 2 = 66.
        std::vector<uint8_t> got(r.bytes.begin() + r.at, r.bytes.begin() + r.at + r.expect.size());
        EXPECT_EQ(got, r.expect) << r.name;
    }
}

// One row a field: name, offset, size and signedness as compiled, and as laid
// down for the wire ('-': a byte string or a record, sign not looked at).
struct field_row {
    // Built by FIELD from the type and the field, for example "_MAC_PARAM.maxspeed". All rows go
    // through one loop, so this text is what tells which field failed. FIELD fills the members by
    // position, and their order here must stay the order in the macro.
    const char* name;
    // As compiled, in bytes. For an array the size covers all entries: change_color counts 256,
    // which is 128 entries of 2.
    size_t off, size;
    // Describes the element type when the field is an array. It is false for a record as well, so
    // it says something only where sign is 'u' or 's'.
    bool is_signed;
    // Fixed numbers, deliberately not computed from the struct, or the test would compare the
    // struct with itself. A field inserted in the middle of a block moves all later ones, and
    // their rows fail together.
    size_t expect_off, expect_size;
    char sign;
};

// std::is_signed is false for an array, so the array dimensions are stripped first; otherwise
// m_PA_array, four bytes marked 's', would fail. The reference has to go before that, because a
// reference to an array has no dimensions to strip. References do occur: decltype of an indexed
// field such as curve_regs[0] yields one.
template <class M>
constexpr bool signed_of = std::is_signed<std::remove_all_extents_t<std::remove_reference_t<M>>>::value;

// clang-format off
#define FIELD(T, f, off, size, sign) \
    {#T "." #f, offsetof(T, f), sizeof(((T*)nullptr)->f), signed_of<decltype(((T*)nullptr)->f)>, off, size, sign}
// clang-format on

TEST(ParamBlocks, EveryFieldAtItsOffsetWithItsType)
{
    // clang-format off
    const field_row rows[] = {
        FIELD(_MAC_PARAM, maxspeed, 0, 2, 'u'),
        FIELD(_MAC_PARAM, breakline, 2, 2, 'u'),
        FIELD(_MAC_PARAM, lockmode, 4, 2, 'u'),
        FIELD(_MAC_PARAM, cutmode, 6, 2, 'u'),
        FIELD(_MAC_PARAM, cutkaidaomode, 8, 2, 'u'),
        FIELD(_MAC_PARAM, cutelectric, 10, 2, 'u'),
        FIELD(_MAC_PARAM, hokelectric, 12, 2, 'u'),
        FIELD(_MAC_PARAM, colorelectric, 14, 2, 'u'),
        FIELD(_MAC_PARAM, safemode, 16, 2, 'u'),
        FIELD(_MAC_PARAM, xylimittype, 18, 2, 'u'),
        FIELD(_MAC_PARAM, xylimitaddr, 20, 2, 'u'),
        FIELD(_MAC_PARAM, xypulserate, 22, 2, 'u'),
        FIELD(_MAC_PARAM, machinetype, 24, 2, 'u'),
        FIELD(_MAC_PARAM, xymotormode, 26, 2, 'u'),
        FIELD(_MAC_PARAM, mmotormode, 28, 2, 'u'),
        FIELD(_MAC_PARAM, motorshakemode, 30, 2, 'u'),
        FIELD(_MAC_PARAM, mainratio, 32, 2, 'u'),
        FIELD(_MAC_PARAM, lockstep, 34, 2, 'u'),
        FIELD(_MAC_PARAM, trimstartangle, 36, 2, 'u'),
        FIELD(_MAC_PARAM, cutclosedelay, 38, 2, 'u'),
        FIELD(_MAC_PARAM, cutstoppluse, 40, 2, 'u'),
        FIELD(_MAC_PARAM, cutmainaxisdelay, 42, 2, 'u'),
        FIELD(_MAC_PARAM, hookstartAngle, 44, 2, 'u'),
        FIELD(_MAC_PARAM, hookrunangle, 46, 2, 'u'),
        FIELD(_MAC_PARAM, hokstoppluse, 48, 2, 'u'),
        FIELD(_MAC_PARAM, diaokongoffset, 50, 2, 's'),
        FIELD(_MAC_PARAM, footfunction, 52, 2, 'u'),
        FIELD(_MAC_PARAM, colorpulmul, 54, 2, 'u'),
        FIELD(_MAC_PARAM, cutelecpul, 56, 2, 'u'),
        FIELD(_MAC_PARAM, hookbackpul, 58, 2, 'u'),
        FIELD(_MAC_PARAM, cutdaoweipluse, 60, 2, 'u'),
        FIELD(_MAC_PARAM, changecolor, 62, 2, 'u'),
        FIELD(_MAC_PARAM, minspeed, 64, 2, 'u'),
        FIELD(_EMB_PARAM, jumptrimstNum, 0, 2, 'u'),
        FIELD(_EMB_PARAM, toptrimlen, 2, 2, 'u'),
        FIELD(_EMB_PARAM, topTBdetect, 4, 2, 'u'),
        FIELD(_EMB_PARAM, bottonTBdetect, 6, 2, 'u'),
        FIELD(_EMB_PARAM, uplinelockangle, 8, 2, 'u'),
        FIELD(_EMB_PARAM, jumplocktimes, 10, 2, 'u'),
        FIELD(_EMB_PARAM, jumplocklen, 12, 2, 'u'),
        FIELD(_EMB_PARAM, breakback, 14, 2, 'u'),
        FIELD(_EMB_PARAM, autosetstart, 16, 2, 'u'),
        FIELD(_EMB_PARAM, autobackstart, 18, 2, 'u'),
        FIELD(_EMB_PARAM, backstnum, 20, 2, 'u'),
        FIELD(_EMB_PARAM, longembtype, 22, 2, 'u'),
        FIELD(_EMB_PARAM, jumpsteps, 24, 2, 'u'),
        FIELD(_EMB_PARAM, spddownsteps, 26, 2, 'u'),
        FIELD(_EMB_PARAM, jumpspddown, 28, 2, 'u'),
        FIELD(_EMB_PARAM, mainaxisspd, 30, 2, 'u'),
        FIELD(_EMB_PARAM, maxlimitspd, 32, 2, 'u'),
        FIELD(_EMB_PARAM, maxmoveframespd, 34, 2, 'u'),
        FIELD(_EMB_PARAM, chgcolorspd, 36, 2, 'u'),
        FIELD(_EMB_PARAM, samecolorauto, 38, 2, 'u'),
        FIELD(_EMB_PARAM, movestopframe, 40, 2, 'u'),
        FIELD(_EMB_PARAM, stitchnumber, 42, 2, 'u'),
        FIELD(_EMB_PARAM, boringpos, 44, 2, 'u'),
        FIELD(_EMB_PARAM, repeatemb, 46, 2, 'u'),
        FIELD(_EMB_PARAM, usetrim, 48, 2, 'u'),
        FIELD(_EMB_PARAM, breakthreadup, 50, 2, 'u'),
        FIELD(_EMB_PARAM, framerest, 52, 2, 'u'),
        FIELD(_EMB_PARAM, chgspeedstnum, 54, 2, 'u'),
        FIELD(_EMB_PARAM, brakedelay, 56, 2, 'u'),
        FIELD(_EMB_PARAM, cutframemove, 58, 2, 'u'),
        FIELD(_EMB_PARAM, hookmotorspeed, 60, 2, 'u'),
        FIELD(_EMB_PARAM, breakbeep, 62, 2, 'u'),
        FIELD(_EMB_PARAM, autobackoffset, 64, 2, 'u'),
        FIELD(_EMB_PARAM, allpatchnumber, 66, 2, 'u'),
        FIELD(_EMB_PARAM, patchmethod, 68, 2, 'u'),
        FIELD(_EMB_PARAM, slowneedle, 70, 2, 'u'),
        FIELD(_EMB_PARAM, ifthickmaterial, 72, 2, 'u'),
        FIELD(_EMB_PARAM, stoplockaxes, 74, 2, 'u'),
        FIELD(_EMB_PARAM, lightstitchtype, 76, 2, 'u'),
        FIELD(_EMB_PARAM, startgobackstop, 78, 2, 'u'),
        FIELD(_EMB_PARAM, completebeep, 80, 2, 'u'),
        FIELD(_EMB_PARAM, satincomplevel, 82, 2, 'u'),
        FIELD(_EMB_PARAM, unitconvertmode, 84, 2, 'u'),
        FIELD(_EMB_PARAM, framenneedlemode, 86, 2, 'u'),
        FIELD(_EMB_PARAM, array, 88, 424, 'u'),
        FIELD(_EMB_PARAM, reserve, 512, 2, 'u'),
        FIELD(_EMB_PARAM, change_color, 514, 256, 'u'),
        FIELD(_FOOT_PARAM, updownsize, 0, 1, 'u'),
        FIELD(_FOOT_PARAM, worksize, 1, 1, 'u'),
        FIELD(_FOOT_PARAM, footmodulus, 2, 2, 's'),
        FIELD(_FOOT_PARAM, udrate, 4, 2, 'u'),
        FIELD(_FOOT_PARAM, invalidsize, 6, 2, 'u'),
        FIELD(_FOOT_PARAM, limitreturn, 8, 2, 'u'),
        FIELD(_MSEQU_PARAM, sequintype, 0, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequinsmaxspd, 1, 1, 'u'),
        FIELD(_MSEQU_PARAM, piecespd, 2, 1, 'u'),
        FIELD(_MSEQU_PARAM, cutmode, 3, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftrate, 4, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightrate, 5, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftmode, 6, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeA, 7, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeB, 8, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeC, 9, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeD, 10, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeE, 11, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeF, 12, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeG, 13, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeH, 14, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeI, 15, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeJ, 16, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeK, 17, 1, 'u'),
        FIELD(_MSEQU_PARAM, leftsizeL, 18, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightmode, 19, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeA, 20, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeB, 21, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeC, 22, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeD, 23, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeE, 24, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeF, 25, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeG, 26, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeH, 27, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeI, 28, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeJ, 29, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeK, 30, 1, 'u'),
        FIELD(_MSEQU_PARAM, rightsizeL, 31, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_2mm, 32, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_3mm, 33, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_4mm, 34, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_5mm, 35, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_6mm, 36, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_7mm, 37, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_8mm, 38, 1, 'u'),
        FIELD(_MSEQU_PARAM, sequin_9mm, 39, 1, 'u'),
        FIELD(_MSEQU_PARAM, array1, 40, 24, 'u'),
        FIELD(_BEAD_PARAM, useneedle, 0, 1, 'u'),
        FIELD(_BEAD_PARAM, risetime, 1, 1, 'u'),
        FIELD(_BEAD_PARAM, limitspeed, 2, 1, 'u'),
        FIELD(_BEAD_PARAM, getAset, 3, 1, 'u'),
        FIELD(_BEAD_PARAM, getBset, 4, 1, 'u'),
        FIELD(_BEAD_PARAM, getCset, 5, 1, 'u'),
        FIELD(_BEAD_PARAM, giveAset, 6, 1, 'u'),
        FIELD(_BEAD_PARAM, giveBset, 7, 1, 'u'),
        FIELD(_BEAD_PARAM, giveCset, 8, 1, 'u'),
        FIELD(_BEAD_PARAM, downAnum, 9, 1, 'u'),
        FIELD(_BEAD_PARAM, downBnum, 10, 1, 'u'),
        FIELD(_BEAD_PARAM, downCnum, 11, 1, 'u'),
        FIELD(_BEAD_PARAM, downAspeed, 12, 1, 'u'),
        FIELD(_BEAD_PARAM, downBspeed, 13, 1, 'u'),
        FIELD(_BEAD_PARAM, downCspeed, 14, 1, 'u'),
        FIELD(_BEAD_PARAM, sendAangle, 15, 1, 'u'),
        FIELD(_BEAD_PARAM, sendBangle, 16, 1, 'u'),
        FIELD(_BEAD_PARAM, sendCangle, 17, 1, 'u'),
        FIELD(_BEAD_PARAM, sendAtime, 18, 1, 'u'),
        FIELD(_BEAD_PARAM, sendBtime, 19, 1, 'u'),
        FIELD(_BEAD_PARAM, sendCtime, 20, 1, 'u'),
        FIELD(_BEAD_PARAM, backAangle, 21, 1, 'u'),
        FIELD(_BEAD_PARAM, backBangle, 22, 1, 'u'),
        FIELD(_BEAD_PARAM, backCangle, 23, 1, 'u'),
        FIELD(_BEAD_PARAM, cuttime, 24, 1, 'u'),
        FIELD(_CORD_PARAM, needlepos, 0, 1, 'u'),
        FIELD(_CORD_PARAM, emblimitspd, 1, 1, 'u'),
        FIELD(_CORD_PARAM, shelftype, 2, 1, 'u'),
        FIELD(_CORD_PARAM, riseway, 3, 1, 'u'),
        FIELD(_CORD_PARAM, ampadjust, 4, 1, 'u'),
        FIELD(_CORD_PARAM, elasadjust, 5, 1, 'u'),
        FIELD(_CORD_PARAM, risespeed, 6, 1, 'u'),
        FIELD(_CORD_PARAM, looprate, 7, 1, 'u'),
        FIELD(_LASER_PARAM, laserneedle, 0, 2, 'u'),
        FIELD(_LASER_PARAM, laserxoff, 2, 2, 's'),
        FIELD(_LASER_PARAM, laseryoff, 4, 2, 's'),
        FIELD(_LASER_PARAM, lasermode, 6, 2, 'u'),
        FIELD(_LASER_PARAM, laserpwmmode, 8, 2, 'u'),
        FIELD(_LASER_PARAM, laserfrequency, 10, 2, 'u'),
        FIELD(_LASER_PARAM, lasertype, 12, 2, 'u'),
        FIELD(_LASER_PARAM, minspeed, 14, 2, 'u'),
        FIELD(_LASER_PARAM, maxspeed, 16, 2, 'u'),
        FIELD(_LASER_PARAM, minlight, 18, 2, 'u'),
        FIELD(_LASER_PARAM, maxlight, 20, 2, 'u'),
        FIELD(_LASER_PARAM, array, 22, 8, 'u'),
        FIELD(OLoop_Motor, m_PB_subdivision, 0, 2, 'u'),
        FIELD(OLoop_Motor, m_PB_current, 2, 2, 'u'),
        FIELD(OLoop_Motor, m_PB_coefficient, 4, 2, 'u'),
        FIELD(CLoop_Motor, m_PA_000, 0, 2, 's'),
        FIELD(CLoop_Motor, m_PA_003, 2, 2, 's'),
        FIELD(CLoop_Motor, m_PA_005, 4, 2, 's'),
        FIELD(CLoop_Motor, m_PA_006, 6, 2, 's'),
        FIELD(CLoop_Motor, m_PA_008, 8, 2, 's'),
        FIELD(CLoop_Motor, m_PA_015, 10, 2, 's'),
        FIELD(CLoop_Motor, m_PA_019, 12, 2, 's'),
        FIELD(CLoop_Motor, m_PA_021, 14, 2, 's'),
        FIELD(CLoop_Motor, m_PA_027, 16, 2, 's'),
        FIELD(CLoop_Motor, m_PA_001, 18, 2, 's'),
        FIELD(CLoop_Motor, m_PA_array, 20, 4, 's'),
        FIELD(Servo_Motor_Pt, m_qep_dir, 0, 2, 's'),
        FIELD(Servo_Motor_Pt, m_qep_line, 2, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_004, 4, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_005, 6, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_006, 8, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_009, 10, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_011, 12, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_014, 14, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_015, 16, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_019, 18, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_053, 20, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_093, 22, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_097, 24, 2, 's'),
        FIELD(Servo_Motor_Pt, m_PA_001, 26, 2, 's'),
        FIELD(Servo_Motor_Low, m_qep_dir, 0, 2, 's'),
        FIELD(Servo_Motor_Low, m_qep_line, 2, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_001, 4, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_005, 6, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_006, 8, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_009, 10, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_011, 12, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_014, 14, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_015, 16, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_006, 18, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_007, 20, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_008, 22, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_009, 24, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_010, 26, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_011, 28, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_026, 30, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_093, 32, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_095, 34, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_096, 36, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_097, 38, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_008, 40, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_001, 42, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_002, 44, 2, 's'),
        FIELD(Servo_Motor_Low, m_P2_020, 46, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_018, 48, 2, 's'),
        FIELD(Servo_Motor_Low, m_PA_019, 50, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P0_01, 0, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P1_00, 2, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P1_01, 4, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P1_02, 6, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P2_03, 8, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P0_05, 10, 2, 's'),
        FIELD(Servo_Motor_Kz, m_P5_10, 12, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P0_01, 0, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P1_00, 2, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P1_01, 4, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P1_02, 6, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P2_03, 8, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P0_05, 10, 2, 's'),
        FIELD(Servo_Motor_Kz_X, m_P5_10, 12, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P0_01, 0, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P1_00, 2, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P1_01, 4, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P1_02, 6, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P2_03, 8, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P0_05, 10, 2, 's'),
        FIELD(Servo_Motor_Kz_Y, m_P5_10, 12, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_001, 0, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_100, 2, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_101, 4, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_102, 6, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_20E, 8, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_000, 10, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_500, 12, 2, 's'),
        FIELD(Servo_Motor_Kz2_M, m_Pn_401, 14, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_001, 0, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_100, 2, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_101, 4, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_102, 6, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_20E, 8, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_000, 10, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_500, 12, 2, 's'),
        FIELD(Servo_Motor_Kz2_X, m_Pn_401, 14, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_001, 0, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_100, 2, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_101, 4, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_102, 6, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_20E, 8, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_000, 10, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_500, 12, 2, 's'),
        FIELD(Servo_Motor_Kz2_Y, m_Pn_401, 14, 2, 's'),
        FIELD(Main_Motor_Param, m_PB_m_mode, 0, 2, 'u'),
        FIELD(Main_Motor_Param, m_PB_m_dir, 2, 2, 'u'),
        FIELD(Main_Motor_Param, m_PB_m_low_current, 4, 2, 'u'),
        FIELD(Main_Motor_Param, m_PB_m_high_current, 6, 2, 'u'),
        FIELD(Main_Motor_Param, m_qep_dir, 8, 2, 'u'),
        FIELD(Main_Motor_Param, m_qep_line, 10, 2, 'u'),
        FIELD(Motor_Regs, open_param, 0, 6, '-'),
        FIELD(Motor_Regs, cloop_param, 0, 24, '-'),
        FIELD(Motor_Regs, servo_param_pt, 0, 28, '-'),
        FIELD(Motor_Regs, servo_param_low, 0, 52, '-'),
        FIELD(Motor_Regs, servo_param_kz, 0, 14, '-'),
        FIELD(Motor_Regs, servo_param_kz2_m, 0, 16, '-'),
        FIELD(Motor_Regs, servo_param_kz_x, 0, 14, '-'),
        FIELD(Motor_Regs, servo_param_kz2_x, 0, 16, '-'),
        FIELD(Motor_Regs, servo_param_kz_y, 0, 14, '-'),
        FIELD(Motor_Regs, servo_param_kz2_y, 0, 16, '-'),
        FIELD(Motor_Regs, main_motor_param, 0, 12, '-'),
        FIELD(_EMB_FRAME, x_center, 0, 2, 's'),
        FIELD(_EMB_FRAME, y_center, 2, 2, 's'),
        FIELD(_EMB_FRAME, x_size, 4, 2, 's'),
        FIELD(_EMB_FRAME, y_size, 6, 2, 's'),
        FIELD(_EMB_FRAME, rangle, 8, 2, 'u'),
        FIELD(_EMB_FRAME, maxspeed, 10, 2, 'u'),
        FIELD(_EMB_FRAME, frametype, 12, 2, 'u'),
        FIELD(_EMB_FRAME, array, 14, 26, 'u'),
        FIELD(_CURVE_PARAM, xframectrltype, 0, 2, 'u'),
        FIELD(_CURVE_PARAM, xframemoveangle, 2, 2, 'u'),
        FIELD(_CURVE_PARAM, xdelaytime, 4, 2, 'u'),
        FIELD(_CURVE_PARAM, yframectrltype, 6, 2, 'u'),
        FIELD(_CURVE_PARAM, yframemoveangle, 8, 2, 'u'),
        FIELD(_CURVE_PARAM, ydelaytime, 10, 2, 'u'),
        FIELD(_CURVE_PARAM, x2framectrltype, 12, 2, 'u'),
        FIELD(_CURVE_PARAM, x2framemoveangle, 14, 2, 'u'),
        FIELD(_CURVE_PARAM, x2delaytime, 16, 2, 'u'),
        FIELD(_CURVE_PARAM, y2framectrltype, 18, 2, 'u'),
        FIELD(_CURVE_PARAM, y2framemoveangle, 20, 2, 'u'),
        FIELD(_CURVE_PARAM, y2delaytime, 22, 2, 'u'),
        FIELD(_CURVE_PARAM, curve_regs[0], 24, 72, '-'),
        FIELD(_CURVE_PARAM, curve_regs[1], 96, 72, '-'),
        FIELD(_CURVE_PARAM, curve_regs[2], 168, 72, '-'),
        FIELD(_CURVE_REGS, K1, 0, 12, 'u'),
        FIELD(_CURVE_REGS, KS2, 12, 12, 'u'),
        FIELD(_CURVE_REGS, K2, 24, 12, 'u'),
        FIELD(_CURVE_REGS, M, 36, 12, 'u'),
        FIELD(_CURVE_REGS, N, 48, 12, 'u'),
        FIELD(_CURVE_REGS, KS1, 60, 12, 'u'),
        FIELD(_EMB_INFO, filepath, 0, 128, '-'),
        FIELD(_EMB_INFO, filename, 128, 128, '-'),
        FIELD(_EMB_INFO, emb_base, 256, 200, '-'),
        FIELD(_EMB_INFO, emb_count, 456, 128, '-'),
        FIELD(_EMB_INFO, color, 584, 1000, 'u'),
        FIELD(_EMB_INFO, image, 1584, 81920, 'u'),
        FIELD(_EMB_BASE, mem_No, 0, 2, 'u'),
        FIELD(_EMB_BASE, filesize, 4, 4, 'u'),
        FIELD(_EMB_BASE, direction, 8, 1, 'u'),
        FIELD(_EMB_BASE, angle, 10, 2, 'u'),
        FIELD(_EMB_BASE, xrate, 12, 1, 'u'),
        FIELD(_EMB_BASE, yrate, 13, 1, 'u'),
        FIELD(_EMB_BASE, xrepair, 14, 1, 's'),
        FIELD(_EMB_BASE, yrepair, 15, 1, 's'),
        FIELD(_EMB_BASE, repeat_type, 16, 1, 's'),
        FIELD(_EMB_BASE, prority_dir, 17, 1, 'u'),
        FIELD(_EMB_BASE, xrepeat, 18, 1, 'u'),
        FIELD(_EMB_BASE, yrepeat, 19, 1, 'u'),
        FIELD(_EMB_BASE, xtransition, 20, 2, 's'),
        FIELD(_EMB_BASE, ytransition, 22, 2, 's'),
        FIELD(_EMB_BASE, if_start, 24, 1, 'u'),
        FIELD(_EMB_BASE, if_offset, 25, 1, 'u'),
        FIELD(_EMB_BASE, xstart, 28, 4, 's'),
        FIELD(_EMB_BASE, ystart, 32, 4, 's'),
        FIELD(_EMB_BASE, xoffset, 36, 4, 's'),
        FIELD(_EMB_BASE, yoffset, 40, 4, 's'),
        FIELD(_EMB_BASE, cur_xplusa, 44, 2, 'u'),
        FIELD(_EMB_BASE, cur_xnegative, 46, 2, 'u'),
        FIELD(_EMB_BASE, cur_yplusa, 48, 2, 'u'),
        FIELD(_EMB_BASE, cur_ynegative, 50, 2, 'u'),
        FIELD(_EMB_BASE, cur_colors, 52, 2, 'u'),
        FIELD(_EMB_BASE, cur_stitches, 56, 4, 'u'),
        FIELD(_EMB_BASE, src_xplusa, 60, 2, 'u'),
        FIELD(_EMB_BASE, src_xnegative, 62, 2, 'u'),
        FIELD(_EMB_BASE, src_yplusa, 64, 2, 'u'),
        FIELD(_EMB_BASE, src_ynegative, 66, 2, 'u'),
        FIELD(_EMB_BASE, src_colors, 68, 2, 'u'),
        FIELD(_EMB_BASE, src_stitches, 72, 4, 'u'),
        FIELD(_EMB_BASE, memory_totle, 76, 4, 'u'),
        FIELD(_EMB_BASE, emb_pretime, 80, 4, 'u'),
        FIELD(_EMB_BASE, barcode, 84, 13, '-'),
        FIELD(_EMB_BASE, pre_array, 97, 103, 'u'),
        FIELD(_EMB_COUNT, stitch_count, 0, 4, 'u'),
        FIELD(_EMB_COUNT, finish_count, 4, 4, 'u'),
        FIELD(_EMB_COUNT, break_count, 8, 4, 'u'),
        FIELD(_EMB_COUNT, work_times, 12, 4, 'u'),
        FIELD(_EMB_COUNT, pre_array, 16, 112, 'u'),
    };
    // clang-format on
    for (const field_row& r : rows) {
        // Offsets are not always the running sum of the sizes. In _EMB_BASE, mem_No ends at 2 but
        // filesize starts at 4, and direction ends at 9 but angle starts at 10. More gaps lie
        // before xstart, cur_stitches and src_stitches, which all start on a multiple of 4. EXPECT
        // lets the loop go on, so one run lists every field that moved.
        EXPECT_EQ(r.off, r.expect_off) << r.name;
        // Needed beside the offset because a gap can hide a wider field: if mem_No grew from 2 to
        // 4 bytes, filesize would stay at 4 and only this line would fail.
        EXPECT_EQ(r.size, r.expect_size) << r.name;
        // Rows marked '-' are left out. Whether plain char is signed differs between platforms, so
        // a fixed answer for the two name fields would tie the test to one compiler, and a record
        // has no sign at all.
        if (r.sign != '-') {
            // A wrong sign changes neither offset nor size, yet it changes the value read back:
            // the bytes D4 FE are -300 in a signed field and 65236 in an unsigned one.
            EXPECT_EQ(r.is_signed, r.sign == 's') << r.name;
        }
    }
    // the register sets all begin at the start of the motor block
    EXPECT_EQ(offsetof(Motor_Regs, servo_param_dwx), 0u);
    // With this offset also 0, a position inside a register set is the position in the whole
    // block: m_PA_019 of Servo_Motor_Low is at 50 in its own row and at 50 in the byte test above.
    // The longest set, 52 bytes, gives the block its size.
    EXPECT_EQ(offsetof(_MOTOR_PARAM, motor_regs), 0u);
}

#undef FIELD

// Checks fields of the nested design base from the start of the complete _EMB_INFO, the way a
// reader of the raw record finds them. The tables above check the base alone and its place in the
// record separately; here both are added together and real bytes are compared.
TEST(ParamBlocks, DesignBaseOffsets)
{
    // Allocated on the heap because one record takes 83,504 bytes. The parentheses matter: they
    // zero the record, while new without them could leave the fields unset.
    _EMB_INFO* info = new _EMB_INFO();
    // Four different bytes, so any swap shows. 0x01020304 has to come out as 04 03 02 01.
    info->emb_base.xstart = 0x01020304;
    info->emb_base.cur_stitches = 0x0A0B0C0D;
    info->emb_base.memory_totle = 0x11223344;
    // A negative two-byte value: -2 is 0xFFFE, so FE FF is expected at 20.
    info->emb_base.xtransition = -2;
    info->color[0] = 7;
    info->image[0] = 9;
    // The vector owns its own copy of the bytes, which is why the record can be deleted before the
    // checks. From here on only b may be used.
    const std::vector<uint8_t> b = bytes_of(*info);
    delete info;
    // Written as a number and not taken from offsetof, so the test notices if the two names in
    // front, 128 bytes each, change their length.
    const size_t base = 256;
    // The end of the range is exclusive: base + 28 up to base + 32 are the four bytes 284 to 287
    // of the record.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 28, b.begin() + base + 32),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    // Starts at 56 although cur_colors ends at 54, because the four-byte count lies on a multiple
    // of 4. In the whole record these are bytes 312 to 315.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 56, b.begin() + base + 60),
              (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 76, b.begin() + base + 80),
              (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    // Only two bytes are cut out here, as the field is 16 bits wide. ytransition follows directly
    // at 22.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + base + 20, b.begin() + base + 22),
              (std::vector<uint8_t>{0xFE, 0xFF}));
    // The colour table begins where the fixed parts end: 256 + 200 + 128 = 584.
    EXPECT_EQ(b[584], 7);
    // The image follows the 1,000 colour bytes without a gap, 584 + 1000 = 1584, and fills the
    // rest of the record.
    EXPECT_EQ(b[1584], 9);
}

// Pins the numbers behind the names, since renumbering them would still compile. The two groups
// are separate and overlap: PARAM_MAC and PARAM_FRAME_CAP2 are both 1, so a hoop value cannot
// stand in for a block selector. The highest hoop value, 23, still falls within the 24 hoops that
// g_frame_param holds.
TEST(ParamBlocks, SelectorAndHoopValues)
{
    struct row {
        // The rows carry no name, so a failure shows just the two numbers, and the expected one
        // has to be looked up in the table.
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
