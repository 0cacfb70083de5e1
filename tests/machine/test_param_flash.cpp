// Loading and saving every parameter block by its selector, on a parameter
// set generated from the built-in tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/qv_embparam.h"
#include "machine/qv_paramflash.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"

namespace
{

const std::string k_param = "/opt/QV3KA90N_param/";

class ParamFlash : public param_set::generated
{
protected:
    // a block's bytes, filled with a pattern that shows what a load leaves alone
    template <class T>
    static T patterned()
    {
        T t;
        // The pattern reads as 0xEEEE in a 16-bit field and as 0xEE, or 238, in an 8-bit one. None
        // of the values expected from the files equals it, so a field still holding it was not
        // loaded.
        memset(&t, 0xEE, sizeof(t));
        return t;
    }
};

// The flash functions take a block of any type as unsigned char*. An array passed here decays to a
// pointer to its first element, which is how the frame table is handed over.
template <class T>
unsigned char* bytes(T* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

}  // namespace

TEST_F(ParamFlash, BlocksLoadTheWorkingValuesOfAFreshFile)
{
    auto emb = patterned<_EMB_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_EMB, bytes(&emb)));
    EXPECT_EQ(emb.jumptrimstNum, 3);
    EXPECT_EQ(emb.topTBdetect, 5);
    EXPECT_EQ(emb.satincomplevel, 0);
    EXPECT_EQ(emb.framenneedlemode, 0);
    EXPECT_EQ(emb.stitchnumber, 14);
    // The fresh file lists eight colours, although stitchnumber 14 would allow entries 0 to 14.
    // Entries 8 to 14 must therefore keep the pattern instead of becoming 0.
    const uint16_t colors[8] = {187, 5, 30, 210, 71, 154, 6, 36};
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(emb.change_color[i], i < 8 ? colors[i] : 0xEEEE) << i;
    EXPECT_EQ(emb.array[0], 0xEEEE);
    EXPECT_EQ(emb.reserve, 0xEEEE);

    auto mac = patterned<_MAC_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_MAC, bytes(&mac)));
    EXPECT_EQ(mac.maxspeed, 4);
    EXPECT_EQ(mac.minspeed, 4);
    EXPECT_EQ(mac.xypulserate, 3);
    EXPECT_EQ(mac.mainratio, 300);
    EXPECT_EQ(mac.diaokongoffset, 0);
    EXPECT_EQ(mac.cutelecpul, 93);
    EXPECT_EQ(mac.cutdaoweipluse, 0xEEEE);  // never loaded

    // Each selector lays its own view over the same storage, beginning at the block's first word.
    // That is why one loop can compare all of them as plain 16-bit words.
    struct motor_case {
        _PARAM_TYPE type;
        std::vector<int> words;  // the register set's leading fields
    };
    // clang-format off
    const motor_case motors[] = {
        {PARAM_X_OPEN,        {4000, 25, 30}},
        {PARAM_X_TWO_PHASE,   {4000, 30, 40}},
        {PARAM_X_CLOSE,       {3000, 100, 2500, 25, 0, 0, 10, 2400, 20, 25}},
        {PARAM_X_SERVO,       {0, 200, 75, 80, 10000, 0, 0}},
        {PARAM_X_KZ2,         {0, 200, 4, 200, 1910, 1, 1, 18}},
        {PARAM_Y_TWO_PHASE,   {4000, 32, 40}},
        {PARAM_Y_KZ2,         {0, 180, 4, 200, 2560, 1, 1, 18}},
        {PARAM_M_OPEN,        {5, 0, 223, 334, 0, 2}},
        {PARAM_M_SERVO_LOWER, {0, 2, 0, 100, 100, 25, 522, 0, 0, 25, 50, 2400, 3500, 500, 10, 330, 100, 1000,
                               5, 1800, 100, 36, 75, 1500, 1, 0}},
        {PARAM_M_SERVO,       {0, 200, 75, 80, 10000, 0, 0}},
        {PARAM_M_KZ2,         {0, 200, 75, 80, 10000, 0, 0, 50}},
    };
    // clang-format on
    for (const motor_case& m : motors) {
        // A new pattern for each selector, since the words of a longer set loaded before would
        // hide where a shorter one ends.
        auto p = patterned<_MOTOR_PARAM>();
        ASSERT_TRUE(Flash_ReadParam(m.type, bytes(&p))) << m.type;
        const uint16_t* w = reinterpret_cast<const uint16_t*>(&p);
        for (size_t i = 0; i < m.words.size(); i++)
            EXPECT_EQ(w[i], static_cast<uint16_t>(m.words[i])) << m.type << " word " << i;
        // The word after the last listed one must still hold the pattern, so the load stops where
        // the set ends: PARAM_X_OPEN lists 3 words, so w[3] is looked at. The one set with 26
        // words is exempt from this.
        if (m.words.size() < 26) {
            EXPECT_EQ(w[m.words.size()], 0xEEEE) << m.type;
        }
    }
}

TEST_F(ParamFlash, FreshFilesRoundTripUnchanged)
{
    struct block_case {
        _PARAM_TYPE type;
        const char* file;
        size_t size;
    };
    // clang-format off
    const block_case blocks[] = {
        {PARAM_MAC,   "param_mac.xml",   sizeof(_MAC_PARAM)},
        {PARAM_FOOT,  "param_foot.xml",  sizeof(_FOOT_PARAM)},
        {PARAM_GOLD,  "param_gold.xml",  sizeof(_MSEQU_PARAM)},
        {PARAM_CORD,  "param_cord.xml",  sizeof(_CORD_PARAM)},
        {PARAM_BEAD,  "param_bead.xml",  sizeof(_BEAD_PARAM)},
        {PARAM_LASER, "param_laser.xml", sizeof(_LASER_PARAM)},
        {PARAM_X_CLOSE, "param_x.xml",   sizeof(_MOTOR_PARAM)},
        {PARAM_Y_OPEN,  "param_y.xml",   sizeof(_MOTOR_PARAM)},
        {PARAM_M_SERVO_LOWER, "param_axis.xml", sizeof(_MOTOR_PARAM)},
    };
    // clang-format on
    for (const block_case& b : blocks) {
        const std::string before = read(b.file);
        // Sized to exactly the block of the row, since the flash functions get no length and rely
        // on the selector for it.
        std::vector<unsigned char> block(b.size, 0);
        ASSERT_TRUE(Flash_ReadParam(b.type, block.data())) << b.file;
        ASSERT_TRUE(Flash_WriteParam(b.type, block.data())) << b.file;
        // Saving what was just loaded must reproduce the file byte for byte, formatting and order
        // included. The backup holds the text from before the save, which here is the same.
        EXPECT_TRUE(read(b.file) == before) << b.file;
        EXPECT_TRUE(read(std::string(b.file) + ".bak") == before) << b.file;
    }
    // the embroidery file lists the colours of every needle bar once saved
    const std::string emb_before = read("param_emb.xml");
    _EMB_PARAM emb;
    memset(&emb, 0, sizeof(emb));
    // Gives every entry a value of its own, so that the entries the file does not list can be
    // recognised in the saved text.
    for (int i = 0; i < EMB_NEEDLE_COLORS; i++)
        emb.change_color[i] = static_cast<uint16_t>(200 + i);
    ASSERT_TRUE(Flash_ReadParam(PARAM_EMB, bytes(&emb)));
    ASSERT_TRUE(Flash_WriteParam(PARAM_EMB, bytes(&emb)));
    // stitchnumber 14 saves entries 0 to 14, fifteen in all. The first eight come from the file;
    // the other seven are the values set above, from 200 + 8 = 208 to 200 + 14 = 214.
    EXPECT_EQ(val_of("param_emb.xml", "针杆颜色"), "187,5,30,210,71,154,6,36,208,209,210,211,212,213,214,");
    // Puts the short list back so that the rest of the file can be compared: if the bytes now
    // match, the colour list was all that the save changed.
    param_set::edit_attr(k_param + "param_emb.xml", {"针杆颜色"}, "val", "187,5,30,210,71,154,6,36,");
    EXPECT_TRUE(read("param_emb.xml") == emb_before);
    _EMB_FRAME frames[FRAME_TYPE_COUNT];
    const std::string hoops = read("param_frame.xml");
    ASSERT_TRUE(Flash_ReadParam(PARAM_ALL_FRAME, bytes(frames)));
    EXPECT_EQ(frames[0].x_center, -60);
    EXPECT_EQ(frames[23].y_size, 3000);
    ASSERT_TRUE(Flash_WriteParam(PARAM_ALL_FRAME, bytes(frames)));
    EXPECT_TRUE(read("param_frame.xml") == hoops);
    const std::string curves = read("param_curve.xml");
    // The curve selector needs no buffer: it loads into and saves from g_curve_param, so a null
    // pointer is accepted in both directions.
    ASSERT_TRUE(Flash_ReadParam(PARAM_ALL_CURVE, nullptr));
    EXPECT_EQ(g_curve_param[0].curve_regs[0].KS2[5], 350);
    ASSERT_TRUE(Flash_WriteParam(PARAM_ALL_CURVE, nullptr));
    EXPECT_TRUE(read("param_curve.xml") == curves);
}

TEST_F(ParamFlash, OlderMachineFileGainsTheMinimumSpeed)
{
    param_set::edit(k_param + "param_mac.xml", [](xml_node root) {
        xml_node n = root.child_find("最低限速");
        // The node has to be unlinked before it is freed. xmlFreeNode does not detach it, and the
        // parent and neighbours would be left pointing at freed memory.
        xmlUnlinkNode(n.m_p_node);
        xmlFreeNode(n.m_p_node);
    });
    auto mac = patterned<_MAC_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_MAC, bytes(&mac)));
    // The value is 4 and not the pattern, so a load that misses the element supplies its default.
    // This is a load that also writes: the checks below find the new element in the file.
    EXPECT_EQ(mac.minspeed, 4);
    // Parsed again from the file, so the checks see what was saved and not just what the load put
    // into the block.
    std::unique_ptr<xml> doc(xml::load(k_param + "param_mac.xml"));
    ASSERT_TRUE(doc);
    std::vector<std::string> names = param_set::child_names(xml_node(doc->root()));
    EXPECT_EQ(names.back(), "最低限速");
    EXPECT_EQ(
        param_set::attrs_of(param_set::at(xml_node(doc->root()), {"最低限速"})),
        (std::vector<std::string>{"default=4", "val=4", "min=0", "max=4", "offset=200", "multiplier=50"}));
    // The new element is in the backup too; a copy of the text from before the load would differ
    // here.
    EXPECT_EQ(read("param_mac.xml.bak"), read("param_mac.xml"));
}

TEST_F(ParamFlash, NeedleColourList)
{
    auto emb = patterned<_EMB_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_EMB, bytes(&emb)));
    emb.stitchnumber = 2;
    emb.change_color[0] = 187;
    emb.change_color[1] = 5;
    emb.change_color[2] = 30;
    ASSERT_TRUE(Flash_WriteParam(PARAM_EMB, bytes(&emb)));
    // stitchnumber 2 covers entries 0, 1 and 2, one more than its value, and each number is
    // followed by a comma, the last one included.
    EXPECT_EQ(val_of("param_emb.xml", "针杆颜色"), "187,5,30,");
    EXPECT_EQ(val_of("param_emb.xml", "刺绣机针杆数"), "2");

    struct load_case {
        const char* text;
        std::vector<int> after;  // entries 0 .. 3 after loading over 1, 2, 3, 4
    };
    // stitchnumber is 2 in the block and in the file after the save above, so a load may touch
    // entries 0 to 2 and entry 3 stays 4 in every row. In "187,,30" the empty piece still counts
    // as a position, so 30 goes to entry 2 and not to entry 1.
    const load_case cases[] = {
        {"187,,30", {187, 2, 30, 4}},    // an empty piece keeps its entry
        {"9", {9, 2, 3, 4}},             // a short list keeps the rest
        {"7,8,9,10,11,", {7, 8, 9, 4}},  // only entries 0 .. stitchnumber
        {"x,1,", {0, 1, 3, 4}},          // a piece that is no number loads as 0
        {"", {1, 2, 3, 4}},
    };
    for (const load_case& c : cases) {
        param_set::edit_attr(k_param + "param_emb.xml", {"针杆颜色"}, "val", c.text);
        // Entries 0 to 3 are set to 1, 2, 3, 4 again for each row, so an entry that was skipped
        // can be told from one that was loaded.
        for (int i = 0; i < 4; i++)
            emb.change_color[i] = static_cast<uint16_t>(i + 1);
        ASSERT_TRUE(Flash_ReadParam(PARAM_EMB, bytes(&emb)));
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(emb.change_color[i], c.after[i]) << c.text << " entry " << i;
    }
    // never more than the 128 entries of the block
    emb.stitchnumber = 500;
    const std::string text = emb_color_text(emb);
    // Every number is followed by a comma, so the commas count the entries. A stitchnumber of 500
    // would ask for 501 of them.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 128);
}

TEST_F(ParamFlash, SignedAndWideValuesKeepTheirText)
{
    auto laser = patterned<_LASER_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_LASER, bytes(&laser)));
    laser.laserxoff = -120;
    ASSERT_TRUE(Flash_WriteParam(PARAM_LASER, bytes(&laser)));
    EXPECT_EQ(val_of("param_laser.xml", "激光X向偏移"), "-120");
    // Cleared so that the -120 found after the load can only have come from the file.
    laser.laserxoff = 0;
    ASSERT_TRUE(Flash_ReadParam(PARAM_LASER, bytes(&laser)));
    EXPECT_EQ(laser.laserxoff, -120);

    auto foot = patterned<_FOOT_PARAM>();
    foot.udrate = 4000;
    foot.footmodulus = -20;
    ASSERT_TRUE(Flash_WriteParam(PARAM_FOOT, bytes(&foot)));
    EXPECT_EQ(val_of("param_foot.xml", "压脚传动比例"), "4000");
    EXPECT_EQ(val_of("param_foot.xml", "压脚下降系数"), "-20");
    EXPECT_EQ(val_of("param_foot.xml", "压脚下降尺寸"), "238");  // u8 0xEE

    _MOTOR_PARAM m = patterned<_MOTOR_PARAM>();
    // Above 32767 on purpose: written through a signed 16-bit type it would appear in the file as
    // -5536.
    m.motor_regs.open_param.m_PB_subdivision = 60000;
    ASSERT_TRUE(Flash_WriteParam(PARAM_X_OPEN, bytes(&m)));
    EXPECT_EQ(val_of("param_x.xml", "开环步进电机细分"), "60000");
    // The two-phase row fills the same registers as the open-loop row, yet saving the open set
    // must leave its element alone.
    EXPECT_EQ(val_of("param_x.xml", "两相步进电机细分"), "4000");
    m.motor_regs.servo_param_kz_x.m_P0_01 = -3;
    ASSERT_TRUE(Flash_WriteParam(PARAM_X_SERVO, bytes(&m)));
    EXPECT_EQ(val_of("param_x.xml", "KZX控制方式选择"), "-3");
    // Refilled with the pattern, because the -3 is still in the block from the save and would make
    // the load look right even if it did nothing.
    m = patterned<_MOTOR_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_X_SERVO, bytes(&m)));
    EXPECT_EQ(m.motor_regs.servo_param_kz_x.m_P0_01, -3);
}

TEST_F(ParamFlash, EachMotorSetUsesItsOwnRows)
{
    // Both elements load into m_PB_current, so different values are needed to see which one a
    // selector has read: 41 for the open set, 31 for the two-phase set.
    param_set::edit_attr(k_param + "param_x.xml", {"开环电机最大电流"}, "val", "41");
    param_set::edit_attr(k_param + "param_x.xml", {"两相电机最大电流"}, "val", "31");
    param_set::edit_attr(k_param + "param_axis.xml", {"编码器方向"}, "val", "1");
    _MOTOR_PARAM m = patterned<_MOTOR_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_X_OPEN, bytes(&m)));
    EXPECT_EQ(m.motor_regs.open_param.m_PB_current, 41);
    // Goes into the same block as the load before, so 31 also shows that the earlier 41 was
    // overwritten.
    ASSERT_TRUE(Flash_ReadParam(PARAM_X_TWO_PHASE, bytes(&m)));
    EXPECT_EQ(m.motor_regs.open_param.m_PB_current, 31);
    // the encoder direction is the open set's fifth field, the servo set's first
    ASSERT_TRUE(Flash_ReadParam(PARAM_M_OPEN, bytes(&m)));
    EXPECT_EQ(m.motor_regs.main_motor_param.m_qep_dir, 1);
    ASSERT_TRUE(Flash_ReadParam(PARAM_M_SERVO_LOWER, bytes(&m)));
    EXPECT_EQ(m.motor_regs.servo_param_low.m_qep_dir, 1);
    EXPECT_EQ(m.motor_regs.servo_param_low.m_PA_008, 100);  // 速度检测滤波
    EXPECT_EQ(m.motor_regs.servo_param_low.m_PA_019, 0);    // 指令脉冲滤波
}

// The field of an element within a selector's block is where loading and
// saving move it: the register of the view of that motor kind.
TEST_F(ParamFlash, AnElementsFieldIsTheRegisterOfItsView)
{
    // clang-format off
#define QV_REG(view, field) static_cast<uint32_t>(offsetof(Motor_Regs, view) + offsetof(decltype(Motor_Regs::view), field))
    // The expected offset is the place of the view within Motor_Regs plus the place of the field
    // within the view. It is compared as an offset into the block, so it relies on the registers
    // standing at the block's start.
    struct {
        _PARAM_TYPE type;
        const char* caption;
        uint32_t offset;
        field_kind kind;
    } const cases[] = {
        {PARAM_X_OPEN,        "开环步进电机细分", QV_REG(open_param, m_PB_subdivision),       k_field_u16},
        {PARAM_Y_TWO_PHASE,   "两相电机最大电流", QV_REG(open_param, m_PB_current),           k_field_u16},
        {PARAM_X_CLOSE,       "电流环积分",       QV_REG(cloop_param, m_PA_001),              k_field_s16},
        {PARAM_M_OPEN,        "低速电流限制",     QV_REG(main_motor_param, m_PB_m_low_current), k_field_u16},
        {PARAM_M_OPEN,        "编码器方向",       QV_REG(main_motor_param, m_qep_dir),        k_field_u16},
        {PARAM_M_SERVO_LOWER, "编码器方向",       QV_REG(servo_param_low, m_qep_dir),         k_field_s16},
        {PARAM_M_SERVO_LOWER, "速度检测滤波",     QV_REG(servo_param_low, m_PA_008),          k_field_s16},
        {PARAM_M_SERVO_LOWER, "零位偏置角",       QV_REG(servo_param_low, m_PA_097),          k_field_s16},
        {PARAM_MAC,           "雕孔位置偏移",     offsetof(_MAC_PARAM, diaokongoffset),       k_field_s16},
    };
#undef QV_REG
    // clang-format on
    for (const auto& c : cases) {
        uint32_t offset = 0;
        // No row expects k_field_u8, so a call that returned true without setting the kind would
        // be noticed.
        field_kind kind = k_field_u8;
        ASSERT_TRUE(Flash_FieldOf(c.type, c.caption, &offset, &kind)) << c.caption;
        EXPECT_EQ(offset, c.offset) << c.caption;
        // The kind depends on the selector as well as on the caption: the encoder direction is
        // unsigned in the open set and signed in the low-voltage servo set.
        EXPECT_EQ(kind, c.kind) << c.caption;
    }
    uint32_t offset = 0;
    field_kind kind = k_field_u8;
    // The caption does exist in param_x.xml, but it belongs to PARAM_X_TWO_PHASE. A lookup by
    // caption alone would wrongly find it.
    EXPECT_FALSE(Flash_FieldOf(PARAM_X_OPEN, "两相步进电机细分", &offset, &kind)) << "another kind's element";
    EXPECT_FALSE(Flash_FieldOf(PARAM_MAC, "独立压脚类型", &offset, &kind)) << "never moved";
    EXPECT_FALSE(Flash_FieldOf(PARAM_ALL_CURVE, "X框移动曲线", &offset, &kind));
}

TEST_F(ParamFlash, RightBeadHeadUsesItsOwnCaptions)
{
    // Adds a single element for the right head. Its other elements stay absent, which lets the
    // test see how a load and a save treat missing rows.
    param_set::edit(k_param + "param_bead.xml", [](xml_node root) {
        xmlNode* n =
            xmlNewChild(root.m_p_node, nullptr, reinterpret_cast<const xmlChar*>("右_珠子升降时间"), nullptr);
        xmlSetProp(n, reinterpret_cast<const xmlChar*>("val"), reinterpret_cast<const xmlChar*>("6"));
    });
    auto right = patterned<_BEAD_PARAM>();
    ASSERT_TRUE(Flash_ReadParam(PARAM_BEAD_RIGHT, bytes(&right)));
    EXPECT_EQ(right.useneedle, 0xEE);  // the right head has no caption for it
    EXPECT_EQ(right.risetime, 6);
    // Two cases to keep apart: a field without a caption for this head is left as it was, while a
    // field whose element is missing from the file is set to 0.
    EXPECT_EQ(right.cuttime, 0);  // missing from the file
    right.risetime = 8;
    right.limitspeed = 3;
    // Missing elements do not make the save fail: limitspeed is 3 in the block but has no row to
    // go to, and the call still returns true.
    ASSERT_TRUE(Flash_WriteParam(PARAM_BEAD_RIGHT, bytes(&right)));
    EXPECT_EQ(val_of("param_bead.xml", "右_珠子升降时间"), "8");
    // rows missing from the file are not created, the left head is untouched
    EXPECT_EQ(val_of("param_bead.xml", "右_珠子刺绣限速"), "");
    EXPECT_EQ(val_of("param_bead.xml", "珠子刺绣限速"), "0");
}

TEST_F(ParamFlash, MissingFilesAreReportedAndChangeNothing)
{
    struct missing_case {
        _PARAM_TYPE type;
        const char* file;
        const char* load_line;
        const char* save_line;
    };
    // clang-format off
    const missing_case cases[] = {
        {PARAM_FOOT,       "param_foot.xml", "严重错误: param_foot.xml 加载失败，无法获取参数！",
                                             "严重错误: param_foot.xml 加载失败，无法写入参数！"},
        {PARAM_GOLD,       "param_gold.xml", "严重错误: param_msequ.xml 加载失败，无法获取参数！",
                                             "严重错误: param_msequ.xml 加载失败，无法写入参数！"},
        {PARAM_BEAD_RIGHT, "param_bead.xml", "严重错误: param_bead.xml 加载失败，无法获取右针杆参数！",
                                             "严重错误: param_bead.xml 加载失败，无法写入右针杆参数！"},
        {PARAM_M_KZ2,      "param_axis.xml", "严重错误: param_axis.xml 加载失败，无法获取参数！",
                                             "严重错误: param_axis.xml 加载失败，无法写入参数！"},
    };
    // clang-format on
    for (const missing_case& c : cases) {
        unlink(qv_path(k_param + c.file).c_str());
        // Deleting the file is not enough on its own, since an earlier load in the process may
        // have left something behind for this path.
        user_xml::forget_file(k_param + c.file);
        std::vector<unsigned char> block(sizeof(_MSEQU_PARAM), 0x3C);
        EXPECT_FALSE(Flash_ReadParam(c.type, block.data())) << c.file;
        // A failed load must not clear or partly fill the block, so the caller keeps the values it
        // had before.
        EXPECT_EQ(block, std::vector<unsigned char>(sizeof(_MSEQU_PARAM), 0x3C)) << c.file;
        EXPECT_FALSE(Flash_WriteParam(c.type, block.data())) << c.file;
        EXPECT_TRUE(qv_test::log_has(std::string(c.load_line) + "\n")) << c.file;
        EXPECT_TRUE(qv_test::log_has(std::string(c.save_line) + "\n")) << c.file;
        // Reading a missing file gives an empty string, so this shows that the failed save did not
        // create a new file.
        EXPECT_EQ(read(c.file), "") << c.file;
    }
    _EMB_FRAME frames[FRAME_TYPE_COUNT] = {};
    unlink(qv_path(k_param + "param_frame.xml").c_str());
    // A save works on an existing file: without one it returns false, even with a complete frame
    // table at hand.
    EXPECT_FALSE(Flash_WriteParam(PARAM_ALL_FRAME, bytes(frames)));
    EXPECT_EQ(read("param_frame.xml"), "");

    // selectors without a block
    std::vector<unsigned char> any(sizeof(_EMB_INFO), 0x3C);
    // These name X, Y or M without a motor kind, unlike PARAM_X_OPEN or PARAM_M_KZ2, so there is
    // no set of registers to move and both directions return false.
    for (_PARAM_TYPE t : {PARAM_X, PARAM_Y, PARAM_M}) {
        EXPECT_FALSE(Flash_ReadParam(t, any.data()));
        EXPECT_FALSE(Flash_WriteParam(t, any.data()));
    }
    EXPECT_FALSE(Flash_WriteParam(PARAM_EMB_INFO, any.data()));
    // Compared once after all the calls, so none of the refused selectors may have written a
    // single byte into the buffer.
    EXPECT_EQ(any, std::vector<unsigned char>(sizeof(_EMB_INFO), 0x3C));
}
