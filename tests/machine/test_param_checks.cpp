// Block defaults, the range checks of get and set (one range for both: the
// catalogue's), and the start-up load of every block.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_paramfield.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "uilt/busy_hook.h"
#include "uilt/emb_path.h"

namespace
{

// The path as the program spells it. generate_one and user_xml::forget_file take it in this form,
// while stat and unlink get it through qv_path first. The trailing slash is needed because file
// names are appended directly.
const std::string k_param = "/opt/QV3KA90N_param/";

class ParamChecks : public param_set::generated
{
protected:
    // Hides the base class's store, which takes the value as text, so the call inside has to name
    // generated:: to reach it. Negative values work too: -301 is stored as "-301".
    static void store(const std::string& file, const char* caption, int v)
    {
        generated::store(file, caption, std::to_string(v));
    }
};

// The order is part of the contract: the values index the file names in file_of and the selector
// array in CheckInMemoryGivesWhatSetWouldSaveAndWritesNothing. A new or moved kind has to be
// matched in both.
enum block_kind { k_emb, k_mac, k_foot, k_laser };

// Room for one block of each kind, so that a table row can choose its block at run time. The tests
// declare it without an initializer and get() prepares just the member it is asked for, so the
// other three must not be read.
struct block_under_test {
    _EMB_PARAM emb;
    _MAC_PARAM mac;
    _FOOT_PARAM foot;
    _LASER_PARAM laser;
};

// Gives the start of the chosen block, not of the whole struct, because the offsets in the tables
// come from offsetof on the block types. The result is untyped; field_get and field_set need the
// row's width to know what lies there.
void* block_of(block_under_test& b, block_kind k)
{
    switch (k) {
    case k_emb: return &b.emb;
    case k_mac: return &b.mac;
    case k_foot: return &b.foot;
    case k_laser: return &b.laser;
    }
    return nullptr;
}

const char* file_of(block_kind k)
{
    const char* files[] = {"param_emb.xml", "param_mac.xml", "param_foot.xml", "param_laser.xml"};
    return files[k];
}

// Gives the block a known content before loading it, so a field that the load leaves alone holds a
// default or zero instead of leftover stack bytes. The emb and mac blocks have an Init function
// for this, the other two are zeroed.
void get(block_under_test& b, block_kind k)
{
    switch (k) {
    case k_emb:
        InitEmbParam(&b.emb);
        GetEmbParam(&b.emb);
        break;
    case k_mac:
        InitMacParam(&b.mac);
        GetMacParam(&b.mac);
        break;
    case k_foot:
        memset(&b.foot, 0, sizeof(b.foot));
        GetFootParam(&b.foot);
        break;
    case k_laser:
        memset(&b.laser, 0, sizeof(b.laser));
        GetLaserParam(&b.laser);
        break;
    }
}

// Prepares nothing, unlike get(). The whole block is handed over for saving, so the caller has to
// fill it with get() first and then change the one field under test.
bool set(block_under_test& b, block_kind k)
{
    switch (k) {
    case k_emb: return SetEmbParam(&b.emb);
    case k_mac: return SetMacParam(&b.mac);
    case k_foot: return SetFootParam(&b.foot);
    case k_laser: return SetLaserParam(&b.laser);
    }
    return false;
}

// One row ties an element of the file to its field in the block: caption finds the first, offset
// and width the second. The row for 6 in toptrimlen, for example, expects 4 in both places after a
// get.
struct check_case {
    const char* caption;
    block_kind block;
    uint32_t offset;
    field_kind width;
    int value;     // stored in the file (get) or in the block (set)
    int expected;  // in the block and the file afterwards
    // an option number beyond the options loads as 0 and is no range fault,
    // so the file keeps it (get only)
    bool beyond_options = false;
};

// Each of these macros expands to three initializers and so fills block, offset and width of a row
// at once. The width has to agree with the field's type, or field_get would read the wrong number
// of bytes or lose the sign.
#define EMB(f) k_emb, offsetof(_EMB_PARAM, f), k_field_u16
#define MAC(f) k_mac, offsetof(_MAC_PARAM, f), k_field_u16
// The signed form is for fields that can go below zero: read as unsigned 16 bits, an offset of
// -300 would come back as 65236.
#define MAC_S(f) k_mac, offsetof(_MAC_PARAM, f), k_field_s16
// Takes the width as an argument because the foot rows mix 8-bit, unsigned 16-bit and signed
// 16-bit fields.
#define FOOT(f, w) k_foot, offsetof(_FOOT_PARAM, f), w
#define LASER(f) k_laser, offsetof(_LASER_PARAM, f), k_field_u16
#define LASER_S(f) k_laser, offsetof(_LASER_PARAM, f), k_field_s16

// clang-format off
const check_case k_get_cases[] = {
    {"挨针补偿设置", EMB(satincomplevel),      5,     5},  // a legal level stays
    {"挨针补偿设置", EMB(satincomplevel),      6,     0, true},
    {"面线剪线长度", EMB(toptrimlen),          6,     4},
    {"全头补绣针数", EMB(allpatchnumber),      6,     6},
    {"刺绣机针杆数", EMB(stitchnumber),       15,    11},
    {"断线升起落架", EMB(breakthreadup),       2,     0, true},
    {"断线自动回退", EMB(breakback),          10,     4},
    {"面线断线检测", MAC(breakline),           3,     0, true},
    {"换色脉冲倍率", MAC(colorpulmul),         5,     1},
    {"主传动比",     MAC(mainratio),         179,   195},  // below its range
    {"雕孔位置偏移", MAC_S(diaokongoffset), -301,     0},
    {"雕孔位置偏移", MAC_S(diaokongoffset), -300,  -300},
    {"剪线停止脉冲", MAC(cutstoppluse),      255,   255},
    {"独立压脚功能", MAC(footfunction),    20000, 20000},  // not checked
    {"压脚下降系数", FOOT(footmodulus, k_field_s16), -20, -20},
    {"压脚工作行程", FOOT(worksize, k_field_u8),      15,  15},
    {"压脚工作行程", FOOT(worksize, k_field_u8),      16,   5},
    {"压脚传动比例", FOOT(udrate, k_field_u16),     4001, 1000},
    {"激光管的频率", LASER(laserfrequency),    0,    50},
    {"激光X向偏移",  LASER_S(laserxoff),  -10000,     0},
    {"激光最大光强", LASER(maxlight),       1001,   200},
    {"激光使用针杆", LASER(laserneedle),       3,     0, true},
};

// The limits are those of the get rows but the outcome can differ: a laserfrequency of 0 becomes
// 50 on a get and 1 on a set. An option number beyond the options is also saved as 0 here, so no
// row needs beyond_options.
const check_case k_set_cases[] = {
    {"挨针补偿设置", EMB(satincomplevel),      5,     5},
    {"拉杆连续倒针", EMB(backstnum),          10,     0},
    {"换色脉冲倍率", MAC(colorpulmul),         6,     1},
    {"换色脉冲倍率", MAC(colorpulmul),         5,     1},  // what the next get would replace
    {"面线断线检测", MAC(breakline),           3,     0},
    {"剪线起始角度", MAC(trimstartangle),    321,   270},
    {"激光管的频率", LASER(laserfrequency),    0,     1},  // clamped, not replaced
    {"激光管的频率", LASER(laserfrequency),  101,   100},
    {"激光X向偏移",  LASER_S(laserxoff),  -10000, -9999},
    {"激光最小光强", LASER(minlight),       1001,  1000},
    {"激光使用针杆", LASER(laserneedle),       3,     0},
    {"激光调光模式", LASER(lasermode),         2,     0},
};
// clang-format on

}  // namespace

TEST_F(ParamChecks, GetReplacesOutOfRangeValuesAndRewritesTheFile)
{
    for (const check_case& c : k_get_cases) {
        // Each row starts from a newly generated file. Many rows share one file, and a value
        // stored or corrected for an earlier row would otherwise still be in it.
        ASSERT_TRUE(param_set::generate_one(k_param + file_of(c.block)));
        store(file_of(c.block), c.caption, c.value);
        // Taken after the test value is stored, so a later difference can come from the get alone.
        const std::string before = read(file_of(c.block));
        block_under_test b;
        get(b, c.block);
        EXPECT_EQ(field_get(block_of(b, c.block), c.offset, c.width), c.expected)
            << c.caption << " " << c.value;
        // For satincomplevel 6 the block holds 0 while the file keeps 6. For toptrimlen 6 block
        // and file both end at 4.
        const int in_file = c.beyond_options ? c.value : c.expected;
        EXPECT_EQ(val_of(file_of(c.block), c.caption), std::to_string(in_file))
            << c.caption << " " << c.value;
        // Compares two truth values, so it fails in both directions: when a legal value causes a
        // rewrite and when a replaced value leaves the old bytes in place.
        EXPECT_EQ(read(file_of(c.block)) == before, c.value == in_file) << c.caption << " " << c.value;
        // the corrected file loads as it is
        const std::string fixed = read(file_of(c.block));
        // Needed so that the second get works from the file on disk and not from anything user_xml
        // still holds for this path.
        user_xml::forget_file(k_param + file_of(c.block));
        get(b, c.block);
        EXPECT_TRUE(read(file_of(c.block)) == fixed) << c.caption;
    }
}

TEST_F(ParamChecks, SetSavesWhatTheNextGetKeeps)
{
    for (const check_case& c : k_set_cases) {
        block_under_test b;
        get(b, c.block);
        // Writes straight into the block's bytes, so the illegal value gets past every check until
        // set() sees it.
        field_set(block_of(b, c.block), c.offset, c.width, c.value);
        // A corrected value still counts as success; the return value does not tell the caller
        // that something was changed.
        EXPECT_TRUE(set(b, c.block)) << c.caption;
        // The correction is made in the caller's block as well as in the file, so both agree after
        // the save.
        EXPECT_EQ(field_get(block_of(b, c.block), c.offset, c.width), c.expected)
            << c.caption << " " << c.value;
        EXPECT_EQ(val_of(file_of(c.block), c.caption), std::to_string(c.expected))
            << c.caption << " " << c.value;
        // What set saves must be acceptable to get. With laserxoff, -10000 is saved as -9999,
        // which the get keeps; a get that met -10000 itself would put 0 there.
        const std::string saved = read(file_of(c.block));
        get(b, c.block);
        EXPECT_EQ(field_get(block_of(b, c.block), c.offset, c.width), c.expected) << c.caption;
        EXPECT_TRUE(read(file_of(c.block)) == saved) << c.caption;
    }
}

// The presser-foot block is saved with no check (only its get checks): an
// out-of-range value reaches the file as set, and the next get replaces it
// and writes the file again.
TEST_F(ParamChecks, FootSetSavesWithoutACheckAndTheNextGetCorrects)
{
    block_under_test b;
    get(b, k_foot);
    // 15 is kept by a get and 16 is replaced, so 20 is certain to be corrected on the next load.
    b.foot.worksize = 20;
    b.foot.footmodulus = -20;
    EXPECT_TRUE(SetFootParam(&b.foot));
    EXPECT_EQ(b.foot.worksize, 20) << "the block as it was set";
    EXPECT_EQ(val_of(file_of(k_foot), "压脚工作行程"), "20") << "saved unchecked";
    EXPECT_EQ(val_of(file_of(k_foot), "压脚下降系数"), "-20");
    get(b, k_foot);
    EXPECT_EQ(b.foot.worksize, 5) << "the get replaces it";
    EXPECT_EQ(b.foot.footmodulus, -20) << "no lower bound";
    EXPECT_EQ(val_of(file_of(k_foot), "压脚工作行程"), "5") << "and writes the file again";
}

TEST_F(ParamChecks, CheckInMemoryGivesWhatSetWouldSaveAndWritesNothing)
{
    // Indexed by block_kind, so the selectors stand in the order k_emb, k_mac, k_foot, k_laser.
    const _PARAM_TYPE types[] = {PARAM_EMB, PARAM_MAC, PARAM_FOOT, PARAM_LASER};
    for (const check_case& c : k_set_cases) {
        block_under_test b;
        get(b, c.block);
        const std::string before = read(file_of(c.block));
        field_set(block_of(b, c.block), c.offset, c.width, c.value);
        // The result is 0 when nothing had to change and 1 when the row's field was corrected:
        // satincomplevel 5 gives 0, trimstartangle 321 gives 1 and leaves 270 in the block.
        EXPECT_EQ(CheckParamBlock(types[c.block], block_of(b, c.block)), c.value == c.expected ? 0 : 1)
            << c.caption << " " << c.value;
        EXPECT_EQ(field_get(block_of(b, c.block), c.offset, c.width), c.expected) << c.caption;
        EXPECT_TRUE(read(file_of(c.block)) == before) << c.caption;
    }
    _CORD_PARAM cord;
    // With every byte at 0xFF a correction would show; needlepos is the field sampled for it.
    memset(&cord, 0xFF, sizeof(cord));
    EXPECT_EQ(CheckParamBlock(PARAM_CORD, &cord), 0) << "an unchecked block";
    EXPECT_EQ(cord.needlepos, 0xFF);
}

TEST_F(ParamChecks, GetWithEveryValueInRangeLeavesTheFileAlone)
{
    for (block_kind k : {k_emb, k_mac, k_foot, k_laser}) {
        const std::string path = qv_path(k_param + file_of(k));
        struct stat before = {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        const std::string bytes = read(file_of(k));
        block_under_test b;
        get(b, k);
        struct stat after = {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_TRUE(read(file_of(k)) == bytes) << file_of(k);
        // Equal bytes alone would not rule out a save of the same content. A file replaced by a
        // new one gets another inode, and one rewritten in place gets another modification time.
        EXPECT_EQ(after.st_ino, before.st_ino) << file_of(k);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << file_of(k);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << file_of(k);
        // A save leaves a .bak beside the file, and reading a file that does not exist gives an
        // empty string, so empty means that no save took place.
        EXPECT_EQ(read(std::string(file_of(k)) + ".bak"), "") << file_of(k);
    }
}

TEST_F(ParamChecks, FactoryDefaults)
{
    int repaints = 0;
    // The hook is set from a lambda without captures, which can't reach the local counter but can
    // use a static pointer. The pointer is assigned in a separate statement because a static
    // initializer runs once and would keep a dead address if the test were repeated in one
    // process.
    static int* s_count;
    s_count = &repaints;
    g_p_pop_gif_repaint = [] { (*s_count)++; };
    _EMB_PARAM emb;
    memset(&emb, 0xEE, sizeof(emb));
    InitEmbParam(&emb);
    // Cleared before the local counter goes out of scope, so no later repaint writes through the
    // stale pointer.
    g_p_pop_gif_repaint = nullptr;
    EXPECT_EQ(repaints, EMB_NEEDLE_COLORS);
    EXPECT_EQ(emb.jumptrimstNum, 3);
    EXPECT_EQ(emb.stitchnumber, 11);
    EXPECT_EQ(emb.chgspeedstnum, 15);
    EXPECT_EQ(emb.breakbeep, 0);
    EXPECT_EQ(emb.framenneedlemode, 0);
    EXPECT_EQ(emb.array[211], 0xEEEE);  // reserved words untouched
    EXPECT_EQ(emb.reserve, 0xEEEE);
    // The default colours repeat after 16 entries: entry 17 is palette[1], which is 5, and entry
    // 14 is 0. The two power-up tests below rely on these.
    const uint16_t palette[16] = {187, 5, 30, 210, 71, 154, 6, 36, 69, 120, 129, 209, 198, 136, 0, 215};
    for (int i = 0; i < EMB_NEEDLE_COLORS; i++)
        EXPECT_EQ(emb.change_color[i], palette[i % 16]) << i;

    _MAC_PARAM mac;
    memset(&mac, 0xEE, sizeof(mac));
    InitMacParam(&mac);
    _MAC_PARAM expect;
    // Fields not listed below are expected to be 0. As mac started out full of 0xEE and memcmp
    // compares every byte, InitMacParam has to clear the whole block, padding included.
    memset(&expect, 0, sizeof(expect));
    expect.maxspeed = 4;
    expect.mainratio = 195;
    expect.trimstartangle = 270;
    expect.hookstartAngle = 100;
    expect.hookrunangle = 100;
    expect.xypulserate = 1;
    expect.hokelectric = 3;
    expect.cutelectric = 3;
    expect.colorelectric = 3;
    expect.colorpulmul = 1;
    expect.minspeed = 4;
    EXPECT_EQ(memcmp(&mac, &expect, sizeof(mac)), 0);
}

TEST_F(ParamChecks, PowerUpLoadsEveryBlock)
{
    // The two mode numbers decide which motor set the start-up load reads, and so which registers
    // are checked below: 3 leads to the servo registers for X and Y, 1 to the low-voltage servo of
    // the main motor.
    store("param_mac.xml", "XY电机模式", 3);
    store("param_mac.xml", "主轴电机模式", 1);
    // Out of range on purpose: 4 in the block and in the file at the end shows that the start-up
    // load runs the checks and saves the correction.
    store("param_emb.xml", "断线自动回退", 12);
    _EMB_INFO rec;
    InitEmbInfo(4, &rec);
    rec.emb_base.cur_stitches = 777;
    // The design's record lies beside it under the same name with .inf added, as the raw bytes of
    // the struct.
    qv_test::write_file("/mnt/emb/rose.DST.inf", std::string(reinterpret_cast<char*>(&rec), sizeof(rec)));
    ASSERT_TRUE(set_emb_path("/mnt/emb/rose.DST"));
    // The pattern tells zeroed from untouched: without it, a useneedle of 0 could simply be the
    // global's initial state.
    memset(&g_bead_param_right, 0xEE, sizeof(g_bead_param_right));
    memset(&g_main_motor_param, 0xEE, sizeof(g_main_motor_param));

    powerup_init_param();

    EXPECT_EQ(g_emb_info.emb_base.mem_No, 4);
    EXPECT_EQ(g_emb_info.emb_base.cur_stitches, 777u);
    // The fresh file says 14 and the factory default is 11, so this value shows that the file is
    // loaded over the defaults. mainratio does the same with 300 against 195.
    EXPECT_EQ(g_emb_param.stitchnumber, 14);
    EXPECT_EQ(g_emb_param.breakback, 4);
    EXPECT_EQ(g_emb_param.change_color[14], 0);  // the default palette's entry 14
    EXPECT_EQ(g_mac_param.mainratio, 300);
    EXPECT_EQ(g_foot_param.udrate, 4000);
    EXPECT_EQ(g_msequ_param.leftmode, 5);
    EXPECT_EQ(g_bead_param.risetime, 2);
    EXPECT_EQ(g_bead_param_right.useneedle, 0);  // zeroed, never loaded
    EXPECT_EQ(g_cord_param.ampadjust, 1);
    EXPECT_EQ(g_laser_param.maxlight, 200);
    EXPECT_EQ(g_x_cloop_param.motor_regs.servo_param_kz_x.m_P2_03, 10000);  // servo, from the X file
    EXPECT_EQ(g_y_cloop_param.motor_regs.servo_param_kz_y.m_P1_00, 200);
    EXPECT_EQ(g_main_motor_param.motor_regs.servo_param_low.m_qep_line, 2);  // low-voltage servo
    EXPECT_EQ(g_main_motor_param.motor_regs.servo_param_low.m_P2_026, 330);
    EXPECT_EQ(g_frame_param[PARAM_FRAME_CAP2].x_center, -73);
    EXPECT_EQ(g_frame_param[PARAM_FRAME_OTHER].x_size, 3000);
    EXPECT_EQ(g_curve_param[1].xdelaytime, 6);
    EXPECT_EQ(g_curve_param[0].curve_regs[0].KS2[5], 350);
    EXPECT_EQ(val_of("param_emb.xml", "断线自动回退"), "4");
}

TEST_F(ParamChecks, PowerUpWithoutFilesKeepsTheDefaults)
{
    // Both steps are needed: the unlink removes the file, and forget_file drops what user_xml may
    // hold from an earlier load.
    for (const char* name : g_param_check_files) {
        unlink(qv_path(k_param + name).c_str());
        user_xml::forget_file(k_param + name);
    }
    // With no design chosen there is no record to load, so the design info stays at its initial
    // values, number 0 and xrate 100.
    ASSERT_TRUE(set_emb_path(""));
    powerup_init_param();
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    EXPECT_EQ(g_emb_info.emb_base.xrate, 100);
    EXPECT_EQ(g_emb_param.stitchnumber, 11);
    EXPECT_EQ(g_emb_param.change_color[17], 5);
    EXPECT_EQ(g_mac_param.mainratio, 195);
    EXPECT_EQ(g_laser_param.laserfrequency, 50);  // the check's default for 0
    EXPECT_EQ(g_foot_param.udrate, 0);
    EXPECT_EQ(g_frame_param[0].x_center, 0);
    EXPECT_TRUE(qv_test::log_has("严重错误: param_emb.xml 加载失败，无法获取参数！\n"));
    EXPECT_TRUE(qv_test::log_has("严重错误: param_x.xml 加载失败，无法获取参数！\n"));
}
