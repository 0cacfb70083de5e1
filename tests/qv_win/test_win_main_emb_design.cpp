// The design edit page beside the simulated board: the fields of the
// edited copy, the keys and the keypad entries that change it, the colour
// limit of repeats, when there is something to save, and the save that
// rebuilds the design (or unloads it when even its old settings fail).
#include <gtest/gtest.h>

#include <cstdio>

#include "design/qv_design_load.h"
#include "lv_ctl/ximg_mult.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"

using namespace page_steps;

namespace
{

typedef std::vector<std::string> texts;

// Fixture for the design edit page. The page works on its own copy of the design's settings, taken
// when it opens, and the tests compare that copy with g_emb_info.
class DesignPage : public PanelEnv
{
protected:
    win_main_emb_design& page() { return main()->m_sub_emb_design; }
    _EMB_BASE& edited() { return page().val_emb_info_base; }
    void open()
    {
        win_main_base::sub_view = VIEW_EMB_DESIGN;
        pass(3);
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_EMB_DESIGN);
    }
    // A value typed on the keypad that the field opens.
    void enter(qvbtn2* field, const std::string& typed)
    {
        // The script has to be in place before the tap that opens the keypad. It is removed
        // afterwards, so later popups get the usual answers again.
        script_popups([typed](xwin_inf* top) { return type_number(top, typed); });
        tap(field);
        script_popups(nullptr);
        pass(3);
    }
    void press(qvbtn2* key, int times = 1)
    {
        for (int i = 0; i < times; i++)
            tap(key);
        pass(3);
    }
    bool save_enabled() { return page().btn_emb_design_save->get_state() != QV_STATE_DISABLE; }
};

// The degree sign in UTF-8, written as escapes so that it does not depend on the encoding of the
// source file.
const std::string k_deg = "\xC2\xB0";

}  // namespace

// The angle is kept as a direction plus a remainder. Directions 4 to 7 are the mirrored ones: 5
// with angle 10 is mirrored, one quarter turn and 10 degrees, shown as M100. Typing 100 gives 100
// / 90 = 1 turn, remainder 10, and drops the mirroring.
TEST_F(DesignPage, TheAngleTakesItsTurnsOnlyWhenConfirmed)
{
    g_emb_info.emb_base.direction = 5;
    g_emb_info.emb_base.angle = 10;
    open();
    EXPECT_EQ(page().txt_emb_angle->txt(), "M100" + k_deg);
    EXPECT_FALSE(save_enabled()) << "nothing to save right after opening";

    // Popups are cancelled just for this tap; the usual yes is put back before the next entry.
    answer_popups(false);
    tap(page().txt_emb_angle);
    pass(3);
    answer_popups(true);
    EXPECT_EQ(edited().direction, 5) << "a cancelled entry keeps the mirrored design mirrored";
    EXPECT_EQ(page().txt_emb_angle->txt(), "M100" + k_deg);

    enter(page().txt_emb_angle, "100");
    EXPECT_EQ(edited().direction, 1);
    EXPECT_EQ(edited().angle, 10);
    EXPECT_EQ(page().txt_emb_angle->txt(), "100" + k_deg);

    // The rotate keys step through the eight directions in a ring: right from 7 gives 0, left from
    // 0 gives 7. Right from 3 gives 4, so the ring also crosses into the mirrored half. The angle
    // of 33 must drop to 0 each time.
    struct {
        uint8_t from;
        bool right;
        uint8_t to;
    } const turns[] = {{7, true, 0}, {0, false, 7}, {3, true, 4}};
    for (const auto& t : turns) {
        edited().direction = t.from;
        edited().angle = 33;
        press(t.right ? page().btn_emb_right_rotate : page().btn_emb_left_rotate);
        EXPECT_EQ(edited().direction, t.to) << int(t.from) << (t.right ? " right" : " left");
        EXPECT_EQ(edited().angle, 0);
    }
}

TEST_F(DesignPage, FieldsShowTheirUnitsAndSaveFollowsTheChanges)
{
    open();
    // The value counts tenths: three taps give -3, shown as -0.3.
    press(page().btn_emb_repair_sub, 3);
    EXPECT_EQ(page().txt_emb_repair->txt(), "-0.3");
    EXPECT_TRUE(save_enabled());
    press(page().btn_emb_repair_add, 3);
    EXPECT_EQ(page().txt_emb_repair->txt(), "0.0");
    EXPECT_FALSE(save_enabled()) << "changed back: nothing to save again";

    // Eight taps would give 8, but the value stops at 6. The keypad entry of -9 is held to -6 in
    // the same way.
    press(page().btn_emb_repair_add, 8);
    EXPECT_EQ(edited().xrepair, 6) << "held at +0.6";
    enter(page().txt_emb_repair, "-9");
    EXPECT_EQ(edited().xrepair, -6) << "the keypad holds it to its range too";

    // Distances are in tenths of a millimetre, so 125 reads 12.5mm. The rate is a percentage and
    // 300 is cut to 200.
    enter(page().txt_emb_x_distance, "125");
    EXPECT_EQ(edited().xtransition, 125);
    EXPECT_EQ(page().txt_emb_x_distance->txt(), "12.5mm");
    enter(page().txt_emb_y_rate, "300");
    EXPECT_EQ(edited().yrate, 200);
    EXPECT_EQ(page().txt_emb_y_rate->txt(), "200%");

    // Left steps back through four kinds. Adding 3 modulo 4 does this without a negative result:
    // kind 0 gives 3.
    const int8_t kind = g_emb_info.emb_base.repeat_type;
    press(page().btn_emb_array_left);
    EXPECT_EQ(edited().repeat_type, (kind + 3) % 4);
    EXPECT_EQ(page().img_emb_array->get_img_id(), (kind + 3) % 4);

    win_main_base::sub_view = VIEW_EMB_MAIN;
    pass(3);
    open();
    EXPECT_EQ(edited().xtransition, g_emb_info.emb_base.xtransition) << "leaving dropped the edits";
    EXPECT_FALSE(save_enabled());
}

// The colours of all repeats count together: 10 * 10 * 10 = 1000 is still accepted, while an
// eleventh row would make 1100, so the key is refused and the count stays at 10.
TEST_F(DesignPage, RepeatsAreHeldToAThousandColours)
{
    g_emb_info.emb_base.src_colors = 10;
    open();
    enter(page().txt_emb_x_count, "10");
    enter(page().txt_emb_y_count, "10");
    EXPECT_EQ(edited().xrepeat, 10);
    EXPECT_EQ(edited().yrepeat, 10);
    clear_popups();
    press(page().btn_emb_y_add);
    EXPECT_EQ(popups(), texts{"pop 5 60045"});
    EXPECT_EQ(edited().yrepeat, 10);
    EXPECT_EQ(page().txt_emb_y_count->txt(), "10");
}

// Save has to update the board, the global design and the sidecar, and afterwards there is nothing
// left to save.
TEST_F(DesignPage, SaveRebuildsTheDesignAndSendsIt)
{
    open();
    // The design's width is the sum of its extents on both sides of the origin. It is noted before
    // the save to compare with the rebuilt one.
    const uint16_t wide = g_emb_info.emb_base.cur_xplusa + g_emb_info.emb_base.cur_xnegative;
    enter(page().txt_emb_x_rate, "150");
    const size_t mark = board_mark();
    press(page().btn_emb_design_save);
    texts sent = commands_since(mark);
    std::vector<std::string> heads;
    // Neighbouring commands with the same number are merged, so the check covers their order and
    // not how many of each were sent.
    for (const std::string& t : sent)
        if (heads.empty() || heads.back() != t.substr(0, t.find(' ')))
            heads.push_back(t.substr(0, t.find(' ')));
    EXPECT_EQ(heads, (texts{"2/3", "2/12", "3/0"}));
    EXPECT_EQ(g_emb_info.emb_base.xrate, 150);
    const uint16_t now = g_emb_info.emb_base.cur_xplusa + g_emb_info.emb_base.cur_xnegative;
    // The tolerance of 2 leaves room for rounding in the rebuild.
    EXPECT_NEAR(now, wide * 3 / 2, 2) << "the design was built again, half as wide again";
    _EMB_INFO side = {};
    ASSERT_TRUE(readembinfo(g_emb_info.filepath, g_emb_info.filename, &side));
    EXPECT_EQ(side.emb_base.xrate, 150) << "the sidecar carries the new scale";
    EXPECT_FALSE(save_enabled());
}

TEST_F(DesignPage, ADesignThatCannotBeBuiltAgainIsUnloaded)
{
    open();
    const std::string file = std::string(g_emb_info.filepath) + g_emb_info.filename;
    // Removed once the page is open, so the rebuild finds no source file, neither with the new
    // settings nor with the old ones.
    ASSERT_EQ(remove(qv_path(file).c_str()), 0);
    // Gives the page a change to save, since the save key is disabled without one.
    press(page().btn_emb_repair_add);
    const size_t mark = board_mark();
    tap(page().btn_emb_design_save);
    const auto f = frames_since(board, mark);
    // Takes the last such frame, because the record may have been sent earlier in the same save.
    // The pointer refers into f, which has to outlive it.
    const qv_sim::sim_frame* base = last_of(f, 2, 3);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(field_at<uint16_t>(base->data, 0), 0) << "the board gets the empty record";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    ASSERT_TRUE(until([] { return win_main_base::old_sub_view == VIEW_EMB_MAIN; }));
}
