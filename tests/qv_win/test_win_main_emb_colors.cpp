// The colours page beside the simulated board: the segment it opens with,
// the needle keys on the page's copy of the colour sequence, the refusals,
// delete and back leaving the design as it was, save sending the sequence
// and the laser tables, and the preview built while the page is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "design/qv_color_preview.h"
#include "design/qv_design_load.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_paramblock.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_laser_param_setting.h"
#include "qv_zpp/qv_app.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"

using namespace page_steps;

namespace
{

// Short name for the lists that the popup and command logs are compared with.
typedef std::vector<std::string> texts;

// The laser tables' pauses, and those of them the busy popup was shown in.
int s_sleeps = 0;
// Kept at file scope because the sleep hook set in the save test captures nothing. The test sets
// both counters to zero just before it installs that hook.
int s_busy_shown_in_sleeps = 0;

// Fixture with a design of four colours, four needles and no laser needle. Tests write the
// design's globals first, then open the page, which takes its own copy on entry; afterwards they
// compare that copy with the globals to see what a key has changed and where.
class ColoursPage : public PanelEnv
{
protected:
    // The base set-up runs first, because the lines below overwrite globals and the sleep hook
    // that it may have set.
    void SetUp() override
    {
        PanelEnv::SetUp();
        // Pauses made through this hook return at once, so the tests do not wait for them.
        g_p_sleep_us = [](uint32_t) {};
        // A value of 3 goes with four needles here: key index 4 is the first one refused, and the
        // palette's drop-down has 4 options.
        g_emb_param.stitchnumber = 3;
        g_laser_param.laserneedle = 0;
        // The tests use segments 0 to 3 and expect the selection to wrap from 3 to 0, so they
        // depend on the loaded design having exactly four colours.
        ASSERT_EQ(g_emb_info.emb_base.src_colors, 4);
    }
    win_main_emb_colors& page() { return main()->m_sub_emb_colors; }
    // Goes to the main view first, so that the page is entered anew even when it is already shown,
    // as in a loop over several sequences. Setting sub_view is only a request; old_sub_view shows
    // that the passes have carried it out. A failed assertion here ends this helper, not the
    // calling test.
    void open()
    {
        win_main_base::sub_view = VIEW_EMB_MAIN;
        pass(3);
        win_main_base::sub_view = VIEW_EMB_COLORS;
        pass(3);
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_EMB_COLORS);
    }
    void press(xobj* key)
    {
        tap(key);
        pass(3);
    }
    // Clears the whole array before filling it, so positions beyond the list are zero, which the
    // page takes as free. Call it before open(), since it changes the design and not a copy the
    // page already holds.
    void set_sequence(std::initializer_list<uint8_t> seq)
    {
        memset(g_emb_info.color, 0, sizeof(g_emb_info.color));
        int i = 0;
        for (uint8_t b : seq)
            g_emb_info.color[i++] = b;
    }
};

}  // namespace

// A segment is free when its byte is zero. {1, 2, 3, 4} has no free one, so the last index, 3, is
// selected; an empty list gives 0; in {1, 0x42, 0, 0} the second byte is not zero and counts as
// taken, which leaves index 2.
TEST_F(ColoursPage, ItOpensOnTheFirstFreeSegment)
{
    struct {
        std::initializer_list<uint8_t> seq;
        int sel;
    } const rows[] = {{{1, 2, 3, 4}, 3}, {{}, 0}, {{1, 0x42, 0, 0}, 2}};
    for (const auto& r : rows) {
        set_sequence(r.seq);
        open();
        EXPECT_EQ(page().selection(), r.sel);
        EXPECT_EQ(page().m_blink_target_index, r.sel) << "the selected segment blinks";
    }
    // The expected caption comes from the text table in the current language, cut at its "%s" and
    // followed by the colour count, so the check does not depend on the language. Row labels count
    // from 1 with three digits: row 1 reads "002".
    const std::string colours = qv_find_db_id(63034)->txt((uint8_t)xtxt::lang_id());
    EXPECT_EQ(page().txt_set_color_colors->txt(), colours.substr(0, colours.find("%s")) + "4");
    EXPECT_EQ(page().btn_list_row[1]->txt(), "002");
}

// A segment byte holds the needle, counted from 1, in its low bits and the float mark in 0x80. Key
// index 1 on 0x84 replaces needle 4 by needle 2 and keeps the mark: 0x80 + 2 = 0x82. The selection
// then steps on, and from index 3 it wraps to 0.
TEST_F(ColoursPage, NeedleKeysAssignOnThePagesCopyOnly)
{
    set_sequence({1, 2, 3, 0x84});
    open();
    ASSERT_EQ(page().selection(), 3);
    press(page().btn_set_color_needle[1]);
    EXPECT_EQ(page().m_set_color[3], 0x82) << "needle 2 with the float bit kept";
    EXPECT_EQ(page().selection(), 0) << "from the last segment to the first";
    EXPECT_EQ(page().txt_list_row_val[3]->txt(), "2");
    EXPECT_EQ(page().txt_list_row_mode[3]->txt(), "F");

    // Segment 0 is selected now, so an accepted key would have written 5 there and moved the
    // selection to 1.
    EXPECT_EQ(page().txt_set_color_needle[4]->txt(), "#00") << "a key beyond the four needles";
    press(page().btn_set_color_needle[4]);
    EXPECT_EQ(page().m_set_color[0], 1) << "and inert";
    EXPECT_EQ(page().selection(), 0);

    // The float key adds 0x80 to the selected segment and leaves its needle: 1 becomes 0x81.
    press(page().btn_set_color_float);
    EXPECT_EQ(page().m_set_color[0], 0x81);
    // Taken after the edits, so the loop below looks at what the back key sends.
    const size_t mark = board_mark();
    press(page().btn_set_color_back);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_MAIN);
    EXPECT_EQ(g_emb_info.color[3], 0x84) << "back leaves the design as it was";
    EXPECT_EQ(g_emb_info.color[0], 1);
    // rfind with position 0 is a starts-with test: it returns 0 only when the command begins with
    // "2/12".
    for (const std::string& c : commands_since(mark))
        EXPECT_NE(c.rfind("2/12", 0), 0u) << "nothing to the board";
}

// A laser segment refuses a needle key with a popup and keeps its byte. Delete then empties the
// page's sequence and laser values together, while the design's globals keep theirs.
TEST_F(ColoursPage, SpecialSegmentsTakeNoNeedleAndDeleteWaitsForSave)
{
    set_sequence({1, COLOR_BYTE_LASER, 3, 4});
    // Laser entry i belongs to segment i. Entry 2 has a value although segment 2 is a plain
    // needle, so the loop after the delete also shows that leftovers of this kind are cleared.
    g_laser_color_info[1] = {400, 100, 300, 50};
    g_laser_color_info[2] = {200, 0, 0, 0};
    open();
    press(page().btn_list_row[1]);
    ASSERT_EQ(page().selection(), 1);
    // Empties the popup log, so that the comparison below sees the popups of the next key alone.
    clear_popups();
    press(page().btn_set_color_needle[0]);
    EXPECT_EQ(popups(), texts{"pop 2 60545"});
    EXPECT_EQ(page().m_set_color[1], COLOR_BYTE_LASER);

    // Row 0 is selected, yet all four segments must be empty afterwards: delete works on the whole
    // sequence, not on the chosen row.
    press(page().btn_list_row[0]);
    clear_popups();
    press(page().btn_set_color_delete);
    EXPECT_EQ(popups(), texts{"pop 3 60418"});
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(page().m_set_color[i], 0) << i;
        EXPECT_FALSE(colors_laser_any(page().m_laser_color[i])) << i;
    }
    EXPECT_EQ(g_emb_info.color[1], COLOR_BYTE_LASER) << "only the page's copy until save";
    EXPECT_EQ(g_laser_color_info[2].lasermaxlight, 200);
    press(page().btn_set_color_back);
    EXPECT_EQ(g_emb_info.color[0], 1);
    EXPECT_EQ(g_laser_color_info[1].lasermaxlight, 400);
}

// Segment 0 goes from needle 1 to needle 3, and save must carry that to the board, the global
// design and the sidecar. With a laser needle the four laser tables follow the sequence; without
// one the sequence goes alone.
TEST_F(ColoursPage, SaveSendsTheSequenceAndTheLaserTables)
{
    set_sequence({1, 2, 3, 4});
    // Reads the stored parameters before changing one field, so writing them back keeps the others
    // as they were.
    GetLaserParam(&g_laser_param);
    g_laser_param.laserneedle = 1;
    ASSERT_TRUE(SetLaserParam(&g_laser_param));
    open();
    press(page().btn_list_row[0]);
    press(page().btn_set_color_needle[2]);
    const size_t mark = board_mark();
    s_busy_shown_in_sleeps = 0;
    s_sleeps = 0;
    // Each pause looks up the busy popup at that moment. Equal counters at the end mean that it
    // was visible in all the pauses, not just in some of them.
    g_p_sleep_us = [](uint32_t) {
        s_sleeps++;
        xwin_inf* gif = app->get_win_inf("pop_gif");
        if (gif && gif->p_xwin->b_show())
            s_busy_shown_in_sleeps++;
    };
    press(page().btn_set_color_save);
    // the last table is sent without a wait: the board has it a little later
    auto heads_since = [this](size_t from) {
        // Keeps the command number and drops its arguments. A command without a space stays whole,
        // because find then returns npos and substr takes everything.
        texts heads;
        for (const std::string& c : commands_since(from))
            heads.push_back(c.substr(0, c.find(' ')));
        return heads;
    };
    // Waits for five commands, then gives a few more passes so that a surplus sixth one would turn
    // up in the exact comparison.
    EXPECT_TRUE(until([&] { return heads_since(mark).size() >= 5; }, 10000));
    pass(3);
    EXPECT_EQ(heads_since(mark), (texts{"2/12", "2/15", "2/16", "2/17", "2/18"}));
    // Without this check the next one would also hold at 0 == 0, when no pause had happened at
    // all.
    EXPECT_GT(s_sleeps, 0);
    EXPECT_EQ(s_busy_shown_in_sleeps, s_sleeps) << "the busy popup through the laser tables' pauses";
    xwin_inf* gif = app->get_win_inf("pop_gif");
    ASSERT_NE(gif, nullptr);
    EXPECT_FALSE(gif->p_xwin->b_show()) << "and hidden after them";
    // Puts the empty hook back, so the second save below no longer counts.
    g_p_sleep_us = [](uint32_t) {};
    EXPECT_EQ(g_emb_info.color[0], 3);
    // Starts zeroed, so the 3 checked below can only have come from the file.
    _EMB_INFO side = {};
    ASSERT_TRUE(readembinfo(g_emb_info.filepath, g_emb_info.filename, &side));
    EXPECT_EQ(side.color[0], 3) << "the sidecar carries the new sequence";

    // The same save once more with the stored laser needle at 0. Waiting for the first command and
    // then passing on gives laser tables, if there were any, time to show up.
    g_laser_param.laserneedle = 0;
    ASSERT_TRUE(SetLaserParam(&g_laser_param));
    open();
    const size_t again = board_mark();
    press(page().btn_set_color_save);
    EXPECT_TRUE(until([&] { return !heads_since(again).empty(); }, 10000));
    pass(3);
    EXPECT_EQ(heads_since(again), texts{"2/12"}) << "no laser tables without a laser needle";
}

// Entry is timed from the tap on the colours key to the first screen flush of the page, which
// writes one log line and clears both timing fields.
TEST_F(ColoursPage, ItsEntryTimeIsLoggedAtTheFlushOfItsFirstFrame)
{
    const std::string line = "[COLOR_ENTER] screen_flush_done total=";
    // The log may already hold such lines, so the test compares counts and does not expect exactly
    // one.
    const size_t before = qv_test::log_count(line);
    // Enters through the key itself, because open() changes the view directly and makes no click
    // to time from.
    tap(work().btn_enter_edit_color);
    ASSERT_TRUE(until([&] { return qv_test::log_count(line) > before; }))
        << "the flush after the colours key";
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_COLORS);
    EXPECT_FALSE(app->color_enter_flush_pending);
    EXPECT_EQ(app->color_enter_btn_click_ms, 0u);
    // Leaving the page and running more passes gives later flushes the chance to log again; the
    // count must stay one above the start.
    press(page().btn_set_color_back);
    pass(5);
    EXPECT_EQ(qv_test::log_count(line), before + 1) << "once per entry";
}

// With no colours there is no valid index, so the key handlers have to check the selection before
// using it. Even delete, which otherwise brings up a popup, stays silent.
TEST_F(ColoursPage, WithoutColoursNothingIsSelected)
{
    // Only the count is set to zero. The colour bytes stay, which is why the first one can still
    // be compared with 1 at the end.
    g_emb_info.emb_base.src_colors = 0;
    open();
    EXPECT_EQ(page().selection(), COLORS_NO_SELECTION);
    EXPECT_EQ(page().m_blink_target_index, -1);
    clear_popups();
    press(page().btn_set_color_delete);
    press(page().btn_set_color_needle[0]);
    press(page().btn_set_color_float);
    press(page().btn_set_color_low);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(page().m_set_color[0], 1) << "no key changed a segment";
}

// The preview is built in pieces by a timer job. A change of the blinking segment must reuse the
// cached map, which is far less work than replaying the stitches; the stage counters show which
// way was taken.
TEST_F(ColoursPage, ThePreviewIsBuiltWhileThePageIsShown)
{
    std::fill_n(MEM_COLOR_IMAGE_VIEW_BASE, COLOR_VIEW_PIXELS, 0u);
    open();
    // Both conditions are needed: a request can still be pending while no job is active.
    ASSERT_TRUE(until([this] { return !page().m_initmem_job_active && !page().m_pending_initmem; }, 5000));
    int drawn = 0;
    for (int i = 0; i < COLOR_VIEW_PIXELS; i++)
        if (MEM_COLOR_IMAGE_VIEW_BASE[i] != COLOR_VIEW_EMPTY)
            drawn++;
    EXPECT_GT(drawn, 1000) << "the design in its colours";
    EXPECT_TRUE(page().m_blink_visible) << "the blinking segment shows once built";

    // Drops the counts of the first build, which would otherwise hide whether the new selection
    // replayed anything.
    page().reset_stage_counts();
    press(page().btn_list_row[0]);
    ASSERT_TRUE(until([this] { return !page().m_initmem_job_active && !page().m_pending_initmem; }, 5000));
    EXPECT_EQ(initmem_geom_cache().blink_idx, 0) << "the new segment kept apart";
    EXPECT_GT(page().m_stage_chunks[INITMEM_SWAP], 0u) << "by swapping the map's entries";
    EXPECT_EQ(page().m_stage_chunks[INITMEM_REPLAY], 0u) << "without replaying the stitches";
    // A timer left running would go on working for a page that is no longer shown.
    press(page().btn_set_color_back);
    pass(5);
    EXPECT_EQ(page().m_initmem_timer, nullptr) << "the job's timer stops with the page";
}

// The palette edits the page's needle colours, which reach the global parameters and the parameter
// file on save. Needles and colours are stored from 0 and shown from 1: option 1 reads "#02" and
// colour 5 reads "RGB/006".
TEST_F(ColoursPage, ThePaletteSetsTheChosenNeedlesColour)
{
    open();
    win_main_emb_colors& p = page();
    press(p.btn_needle_attribute);
    // The key of the view now shown is disabled, which marks it as the current one.
    EXPECT_EQ(p.set_color_view, MAIN_SET_COLOR_ATTRIBUTE);
    EXPECT_TRUE(p.sub_attribute_colors->b_show());
    EXPECT_EQ(p.btn_needle_attribute->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(lv_dropdown_get_option_cnt(p.dropdown_needle), 4u) << "one option a needle";

    // Selecting an option from code sends no event in LVGL, so the test sends the value change
    // itself; otherwise the page would go on editing the former needle.
    lv_dropdown_set_selected(p.dropdown_needle, 1);
    lv_event_send(p.dropdown_needle, LV_EVENT_VALUE_CHANGED, nullptr);
    EXPECT_EQ(p.attribute_needle_index, 1);
    EXPECT_STREQ(p.char_attribute_needle, "#02");
    press(p.btn_needle_attribute_list[5]);
    EXPECT_EQ(p.m_needle_color[1], 5);
    EXPECT_EQ(p.txt_attribute_needle_info->txt(), "RGB/006");
    // Turns to the second palette page. The first key there is colour 36, so a page holds 36
    // colours: 1 * 36 + 0.
    press(p.btn_needle_attribute_list_bck);
    EXPECT_EQ(p.txt_needle_attribute_cur_page->txt(), "2");
    press(p.btn_needle_attribute_list[0]);
    EXPECT_EQ(p.m_needle_color[1], 36);
    EXPECT_NE(g_emb_param.change_color[1], 36) << "not before save";

    press(p.btn_set_color_save);
    EXPECT_EQ(g_emb_param.change_color[1], 36);
    _EMB_PARAM stored = {};
    GetEmbParam(&stored);
    EXPECT_EQ(stored.change_color[1], 36) << "saved in the parameter file";
}

namespace
{

// With every window of the window list, the laser popup among them.
class ColoursLaser : public ColoursPage
{
protected:
    panel_test::options wants() const override
    {
        panel_test::options o;
        o.all_windows = true;
        return o;
    }
    // Changes the stored parameters through a read and a write back. Call it before open(), so
    // that the page is entered with the laser needle already set.
    void laser_needle(uint16_t n)
    {
        GetLaserParam(&g_laser_param);
        g_laser_param.laserneedle = n;
        ASSERT_TRUE(SetLaserParam(&g_laser_param));
    }
    // The laser popup left with its delete (all zero) or its save key.
    void laser_popup_answers(bool delete_key)
    {
        // The script gets the top window, which may be null. It returns false for a window that is
        // not the laser popup and true once it has pressed a key there. It stays in place until
        // another script or nullptr replaces it, so delete_key is captured by value.
        script_popups([delete_key](xwin_inf* top) {
            auto* p = top ? dynamic_cast<pop_laser_param_setting*>(top->p_call) : nullptr;
            if (!p)
                return false;
            p->OnClicked(delete_key ? p->btn_delete : p->btn_save, 0);
            return true;
        });
    }
};

}  // namespace

// Segment 1 loses its laser values and segment 2 gains some, both in the page's copy. The design's
// byte is checked between the two steps, and save then moves sequence and laser values over
// together.
TEST_F(ColoursLaser, TheLaserPopupChangesThePagesCopyUntilSave)
{
    laser_needle(1);
    set_sequence({1, COLOR_BYTE_LASER, 3, 4});
    g_laser_color_info[1] = {400, 100, 300, 50};
    open();
    win_main_emb_colors& p = page();
    ASSERT_TRUE(p.btn_set_color_laser->b_show()) << "a laser needle is set";
    press(p.btn_list_row[1]);
    laser_popup_answers(true);
    press(p.btn_set_color_laser);
    // The fallback is needle 1 whatever the row; the 1 does not come from the segment's index.
    EXPECT_EQ(p.m_set_color[1], 0x01) << "no laser values: back to needle 1";
    EXPECT_FALSE(colors_laser_any(p.m_laser_color[1]));
    EXPECT_EQ(g_emb_info.color[1], COLOR_BYTE_LASER) << "the design keeps it until save";
    EXPECT_EQ(p.m_blink_target_index, 1) << "the blink comes back on the segment";

    press(p.btn_list_row[2]);
    laser_popup_answers(false);
    press(p.btn_set_color_laser);
    // Removes the script before the save key, so that it cannot answer a window opened by the
    // save.
    script_popups(nullptr);
    EXPECT_EQ(p.m_set_color[2], COLOR_BYTE_LASER) << "the session's laser values make it a laser segment";
    EXPECT_TRUE(colors_laser_any(p.m_laser_color[2]));
    EXPECT_TRUE(p.img_list_row_laser[2]->b_show());

    press(p.btn_set_color_save);
    EXPECT_EQ(g_emb_info.color[1], 0x01);
    EXPECT_EQ(g_emb_info.color[2], COLOR_BYTE_LASER);
    EXPECT_FALSE(colors_laser_any(g_laser_color_info[1]));
    EXPECT_TRUE(colors_laser_any(g_laser_color_info[2]));
}

namespace
{

// Every file of the design's folder with its bytes.
std::map<std::string, std::string> design_folder()
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(qv_path(g_emb_info.filepath))) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

}  // namespace

// Makes the same two laser edits as the test before, then leaves with back. Globals, files and
// board must all show no trace of them.
TEST_F(ColoursLaser, BackAfterTheLaserPopupLeavesTheDesignItsFilesAndTheBoard)
{
    laser_needle(1);
    set_sequence({1, COLOR_BYTE_LASER, 3, 4});
    g_laser_color_info[1] = {400, 100, 300, 50};
    // Writes the sidecar first, so the files on disk match the sequence set above when the
    // snapshot is taken.
    ASSERT_TRUE(writeembinfo(g_emb_info.filepath, g_emb_info.filename, &g_emb_info));
    const auto files = design_folder();
    // Two empty maps would compare equal and prove nothing.
    ASSERT_FALSE(files.empty());
    open();
    win_main_emb_colors& p = page();
    const size_t mark = board_mark();
    press(p.btn_list_row[1]);
    laser_popup_answers(true);
    press(p.btn_set_color_laser);
    press(p.btn_list_row[2]);
    laser_popup_answers(false);
    press(p.btn_set_color_laser);
    script_popups(nullptr);
    // Makes sure that both edits really happened; otherwise back would have had nothing to drop.
    ASSERT_EQ(p.m_set_color[1], 0x01);
    ASSERT_EQ(p.m_set_color[2], COLOR_BYTE_LASER);

    press(p.btn_set_color_back);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_MAIN);
    EXPECT_EQ(g_emb_info.color[1], COLOR_BYTE_LASER);
    EXPECT_EQ(g_emb_info.color[2], 3);
    EXPECT_EQ(g_laser_color_info[1].lasermaxlight, 400);
    EXPECT_FALSE(colors_laser_any(g_laser_color_info[2]));
    EXPECT_EQ(design_folder(), files) << "the sidecar and the laser colour file as they were";
    for (const std::string& c : commands_since(mark))
        EXPECT_EQ(c.rfind("2/", 0), std::string::npos) << "no sequence or laser table to the board: " << c;
}
