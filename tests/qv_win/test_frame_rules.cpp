// The frame page's rules: list buttons and hoop kinds, shape pictures, the
// corner radius and result of teaching, length texts, and deleting an added
// hoop with its picture file and configuration entry following the records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/qv_root.h"
#include "qv_param_xml/param_repair.h"
#include "qv_win/frame_rules.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/hoop_fixture.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/e_param_type.h"
#include "uilt/user_xml.h"

using namespace hoop_fixture;

// Checks the hoop rules in two layers: the earlier tests call functions on plain numbers and
// single records, and the last one deletes from a record array together with picture files and
// their configuration entries. Two numberings meet here: 11 is the list button of Other, but as a
// record slot it is the first added hoop, whose picture has index 0. In a deletion the records go
// first, because that call yields the list of moves which the picture deletion then takes.
TEST(FrameRules, ButtonsKindsAndShapes)
{
    EXPECT_EQ(frame_builtin_kind(0), 0);
    EXPECT_EQ(frame_builtin_kind(10), 10);
    EXPECT_EQ(frame_builtin_kind(11), PARAM_FRAME_OTHER);
    EXPECT_EQ(frame_builtin_button(PARAM_FRAME_OTHER), 11);
    // Slot 12 is an added hoop, so it has no button among the built-in ones and the lookup answers
    // -1.
    EXPECT_EQ(frame_builtin_button(12), -1);
    EXPECT_FALSE(frame_is_added(PARAM_FRAME_OTHER));
    EXPECT_TRUE(frame_is_added(11) && frame_is_added(22));

    // The radius alone does not decide the picture: 50 on 101x101 is a circle because it is half
    // the side after truncation, while 30 on 150x150 is only a rounded square. One side of 0 is
    // enough for the empty picture.
    struct {
        int x, y, rangle;
        uint8_t picture;
    } shapes[] = {
        {100, 100, 0, FRAME_PNG_SQUARE},          {300, 200, 0, FRAME_PNG_RECTANGLE},
        {150, 150, 30, FRAME_PNG_ROUNDED_SQUARE}, {300, 200, 80, FRAME_PNG_ROUNDED_RECTANGLE},
        {101, 101, 50, FRAME_PNG_CIRCLE},         {0, 200, 0, FRAME_PNG_EMPTY},
    };
    for (const auto& s : shapes)
        EXPECT_EQ(frame_shape_picture(hoop(s.x, s.y, s.rangle)), s.picture) << s.x << "x" << s.y;

    // A rounded hoop gets half its shorter side, cut to a whole number and capped at 80: 159x300
    // gives 79, while 300x200 would give 100 and gets 80. A circle takes half the shorter side
    // without the cap, so 400x300 gives 150.
    struct {
        uint8_t mode;
        int x, y;
        uint16_t rangle;
    } radii[] = {
        {FRAME_ROUNDED, 300, 200, 80}, {FRAME_ROUNDED, 150, 120, 60}, {FRAME_ROUNDED, 159, 300, 79},
        {FRAME_CIRCLE, 101, 101, 50},  {FRAME_CIRCLE, 400, 300, 150}, {FRAME_SQUARE, 300, 200, 0},
    };
    for (const auto& r : radii)
        EXPECT_EQ(frame_taught_rangle(r.mode, r.x, r.y), r.rangle) << int(r.mode) << " " << r.x << "x" << r.y;
    // Teaching and picture choice must truncate alike, or a circle with an odd size such as 101
    // would be shown as a rounded square.
    EXPECT_EQ(frame_shape_picture(hoop(101, 101, frame_taught_rangle(FRAME_CIRCLE, 101, 101))),
              FRAME_PNG_CIRCLE);
}

TEST(FrameRules, TeachingResultAndTexts)
{
    const int good[4] = {-150, 100, 150, -100};  // right x, bottom y, left x, top y
    // The size is left minus right and bottom minus top: 150 - (-150) = 300 and 100 - (-100) =
    // 200. The limits lie evenly around zero, so the centre is 0, 0.
    frame_taught t = frame_teach_result(good);
    EXPECT_EQ(t.x_size, 300);
    EXPECT_EQ(t.y_size, 200);
    EXPECT_EQ(t.x_center, 0);
    EXPECT_EQ(t.y_center, 0);
    const int reversed[4] = {150, -100, -150, 100};
    t = frame_teach_result(reversed);
    EXPECT_EQ(t.x_size, 0) << "limits in the wrong order give no size";
    EXPECT_EQ(t.y_size, 0);

    EXPECT_EQ(format_len_mm(254, 1, true), "10.00 in");
    EXPECT_EQ(format_len_mm(254, 1, false), "10.00");
    EXPECT_EQ(format_len_mm(300, 0, true), "300 mm");
    EXPECT_EQ(format_frame_size_text(300, 200, 0), "300x200");
    EXPECT_EQ(format_frame_size_text(254, 127, 1), "10.00x5.00");
    EXPECT_EQ(frame_unit_text(1), "in");
    EXPECT_EQ(frame_unit_text(0), "mm");
}

TEST(FrameRules, MillimetresAndHundredthsOfAnInch)
{
    struct {
        int32_t mm, in001;  // mm to 0.01 in
    } const to_inch[] = {{100, 394},     {-100, -394},     {0, 0},      {1, 4},         {-1, -4},
                         {10000, 39370}, {-10000, -39370}, {400, 1575}, {32767, 129004}};
    for (const auto& c : to_inch)
        EXPECT_EQ(frame_mm_to_ui_001in(c.mm), c.in001) << c.mm << " mm";
    struct {
        int32_t in001, mm;  // 0.01 in to mm, halves away from zero
    } const to_mm[] = {{394, 100}, {100, 25}, {-100, -25},    {2, 1},
                       {-2, -1},   {1, 0},    {39370, 10000}, {-39370, -10000}};
    for (const auto& c : to_mm)
        EXPECT_EQ(frame_ui_001in_to_mm(c.in001), c.mm) << c.in001 << " x 0.01 in";
    // Rounding to 0.01 in shifts a length by at most 0.127 mm, which is less than half a
    // millimetre, so converting back must land on the same whole number.
    for (int32_t mm = -600; mm <= 600; mm++)
        EXPECT_EQ(frame_ui_001in_to_mm(frame_mm_to_ui_001in(mm)), mm) << "round trip " << mm;
}

TEST(FrameRules, DeletingAnAddedHoopMovesTheLaterOnesWithTheirPictures)
{
    param_fixture::fill_g();
    ASSERT_TRUE(recovery_xml(g.dir_param + "param_config.xml"));
    _EMB_FRAME frames[FRAME_TYPE_COUNT] = {};
    frames[11] = hoop(100, 100, 0);
    frames[12] = hoop(200, 150, 20);
    frames[13] = hoop(301, 201, 80);
    frames[PARAM_FRAME_OTHER] = hoop(500, 500, 0);
    ASSERT_TRUE(give_added_pictures(3));
    EXPECT_EQ(frame_added_defined(frames), 3);

    std::vector<frame_move> moves;
    // The refusal has to leave the record as it was, which the size of 500 on the next line shows.
    EXPECT_FALSE(frame_delete_records(frames, PARAM_FRAME_OTHER, &moves)) << "Other is no added hoop";
    EXPECT_EQ(frames[PARAM_FRAME_OTHER].x_size, 500);
    ASSERT_TRUE(frame_delete_records(frames, 12, &moves));
    // Only defined hoops behind the gap are listed. Slots 14 to 22 are empty, so the single move
    // is 13 to 12.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, 13);
    EXPECT_EQ(moves[0].to, 12);
    EXPECT_EQ(frames[12].x_size, 301);
    EXPECT_EQ(frames[12].rangle, 80);
    EXPECT_EQ(frames[12].maxspeed, 850);
    EXPECT_EQ(frames[13].x_size, 0);
    // A freed slot is not simply zeroed: its speed and frame type get their own cleared values.
    EXPECT_EQ(frames[13].maxspeed, FRAME_CLEARED_MAXSPEED);
    EXPECT_EQ(frames[13].frametype, FRAME_CLEARED_FRAMETYPE);
    EXPECT_EQ(frames[11].x_size, 100);
    EXPECT_EQ(frame_added_defined(frames), 2);

    ASSERT_TRUE(frame_delete_pictures(12, moves));
    EXPECT_EQ(qv_test::read_file(frame_added_picture(0)), "picture 0");
    // Picture index is slot minus 11, so slot 13's "picture 2" must now be found under index 1.
    EXPECT_EQ(qv_test::read_file(frame_added_picture(1)), "picture 2") << "slot 13's picture moved to 12";
    EXPECT_EQ(qv_test::read_file(frame_added_picture(2)), "");
    EXPECT_EQ(up_of(0), frame_added_picture(0));
    EXPECT_EQ(up_of(1), frame_added_picture(1));
    EXPECT_EQ(up_of(2), "");

    // the last slot: cleared, nothing moves
    frames[22] = hoop(90, 90, 0);
    // Emptied first, so that the check below sees only what this deletion adds.
    moves.clear();
    ASSERT_TRUE(frame_delete_records(frames, 22, &moves));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(frames[22].x_size, 0);
    qv_test::write_file(frame_added_picture(11), "picture 11");
    user_xml* cfg = user_xml::Inst(e_param_config);
    ASSERT_NE(cfg, nullptr);
    cfg->set_val(frame_added_entry(11), "up", frame_added_picture(11));
    ASSERT_TRUE(cfg->save());
    user_xml::Release();
    ASSERT_TRUE(frame_delete_pictures(22, moves));
    EXPECT_FALSE(std::filesystem::exists(qv_path(frame_added_picture(11))))
        << "the last slot's picture is removed";
    EXPECT_EQ(up_of(11), "");
    EXPECT_EQ(up_of(0), frame_added_picture(0)) << "the others keep theirs";
    // Other is refused here as well, just as in the record deletion.
    EXPECT_FALSE(frame_delete_pictures(PARAM_FRAME_OTHER, moves));
}
