// The hoop page beside the simulated board: the added list with its "Add
// Hoop" key, a hoop taught by jogging to its four limits, the choice of a
// hoop (its record and kind to the board), the deletion of an added hoop
// with the later ones and their pictures moving down, and the refusals.
#include <gtest/gtest.h>

#include "drivers/qv_db_id.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/hoop_fixture.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/user_xml.h"

using namespace hoop_fixture;
using namespace page_steps;

namespace
{

typedef std::vector<std::string> texts;

// Fixture for the hoop page. Built-in hoops and added ones have separate lists, chosen by the
// static frame_view; added button i stands for slot FRAME_ADDED_FIRST + i.
class FramePage : public PanelEnv
{
protected:
    // The caption of the key of the first empty added slot.
    static std::string add_hoop() { return qv_find_db_id(62533)->txt((uint8_t)xtxt::lang_id()); }
    // Empties all added slots after the base set-up, so the added list starts with nothing but its
    // "Add Hoop" key.
    void SetUp() override
    {
        PanelEnv::SetUp();
        for (int k = FRAME_ADDED_FIRST; k <= FRAME_ADDED_LAST; k++)
            frame_clear_slot(&g_frame_param[k]);
    }
    win_main_emb_frame& page() { return main()->m_sub_emb_frame; }
    // Passes through the main view so that the page is entered again, with frame_view already set
    // when it opens.
    void open(ENUM_FRAME_VIEW view)
    {
        win_main_base::sub_view = VIEW_EMB_MAIN;
        pass(3);
        win_main_emb_frame::frame_view = view;
        win_main_base::sub_view = VIEW_EMB_FRAME;
        pass(3);
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_EMB_FRAME);
    }
    // Positions are in 0.1 mm. The first function changes what the board reports, the second tells
    // when the panel's own state has it, so a key pressed next works with the new position.
    void frame_at(int x01, int y01)
    {
        report(
            [=](qv_sim::sim_status& s) {
                s.abs_frame_x = x01;
                s.abs_frame_y = y01;
            },
            [=](const _MAC_STATE& st) { return st.abs_frame_x == x01 && st.abs_frame_y == y01; });
    }
    void press(xobj* key)
    {
        tap(key);
        pass(3);
    }
};

}  // namespace

// Two added hoops give three visible buttons, the third being the "Add Hoop" key. Shape pictures
// follow from size and corner: 300x200 with 80 is a rounded rectangle, 101x101 with 50 a circle.
TEST_F(FramePage, TheListsShowTheHoopsAndTheMachinesOwn)
{
    g_frame_param[11] = hoop(300, 200, 80);
    g_frame_param[12] = hoop(101, 101, 50);
    open(FRAME_WIN_ADD);
    win_main_emb_frame& p = page();
    EXPECT_EQ(p.btn_add_frame[0]->txt(), "300x200");
    EXPECT_EQ(p.img_mult_add_frame[0]->get_img_id(), FRAME_PNG_ROUNDED_RECTANGLE);
    EXPECT_EQ(p.btn_add_frame[1]->txt(), "101x101");
    EXPECT_EQ(p.img_mult_add_frame[1]->get_img_id(), FRAME_PNG_CIRCLE);
    EXPECT_EQ(p.btn_add_frame[2]->txt(), add_hoop());
    EXPECT_EQ(p.img_mult_add_frame[2]->get_img_id(), FRAME_PNG_EMPTY);
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++)
        EXPECT_EQ(p.btn_add_frame[i]->b_show(), i < 3) << "added button " << i;
    EXPECT_EQ(p.btn_emb_frame_edit->get_state(), QV_STATE_DISABLE) << "the machine's hoop is no added one";
    EXPECT_EQ(p.btn_frame_add->get_state(), QV_STATE_DISABLE) << "the tab of the shown list is marked";

    // The board now reports Other as its hoop. Its button has index 11 in the built-in list, which
    // is not slot 11 of g_frame_param: that slot is the first added hoop.
    report([](qv_sim::sim_status& s) { s.frame_type = PARAM_FRAME_OTHER; },
           [](const _MAC_STATE& st) { return st.frame_type == PARAM_FRAME_OTHER; });
    open(FRAME_WIN_CONFIG);
    EXPECT_EQ(p.btn_frame[11]->get_state(), QV_STATE_DISABLE) << "Other is the last built-in button";
    EXPECT_TRUE(p.sub_hoop_config->b_show());
    EXPECT_FALSE(p.sub_hoop_add->b_show());
    // each key tells its hoop apart: the name the status column uses, the size, the shape
    struct {
        int button;
        const char* text;
        const char* picture;
    } keys[] = {
        {0, "A 280x80", "frame_rect.png"},          {1, "B 400x240", "frame_rect.png"},
        {2, "C 400x240", "frame_rounded_rect.png"}, {4, "E 170x170", "frame_circle.png"},
        {8, "I 85x45", "frame_rect.png"},           {11, " 3000x3000", "frame_square.png"},
    };
    // This word depends on the language, so it is read from the text table and put before the
    // size; the other captions are fixed.
    const std::string other = qv_find_db_id(62531)->txt((uint8_t)xtxt::lang_id());  // the other hoop's word
    for (const auto& k : keys) {
        EXPECT_EQ(p.btn_frame[k.button]->txt(), (k.button == 11 ? other : "") + k.text);
        // The picture's source is searched for the file name, so the folder in front of it does
        // not matter.
        const std::string src = static_cast<const char*>(p.img_mult_frame[k.button]->lv_dsc());
        EXPECT_NE(src.find(k.picture), std::string::npos) << k.text << ": " << src;
    }
    press(p.btn_frame[4]);
    EXPECT_EQ(p.btn_frame[4]->get_state(), QV_STATE_DISABLE) << "the hoop tapped is the one marked";
    EXPECT_EQ(p.btn_frame[11]->get_state(), QV_STATE_DEFAULT) << "and only that one";

    clear_popups();
    press(p.btn_emb_frame_png);
    EXPECT_EQ(popups(), texts{"pop 6 60304"}) << "no U-disk for a picture";
}

// Each row teaches one hoop into the next free slot, using the "Add Hoop" key that the row before
// left behind. The corner expected is half the shorter side, held to 80: 200 / 2 = 100 gives 80,
// 120 / 2 gives 60, and 101 / 2 gives 50 in whole numbers.
TEST_F(FramePage, AHoopTaughtAtItsFourLimits)
{
    struct {
        qvbtn2* win_main_emb_frame::*shape;
        int x, y;  // mm
        uint16_t rangle;
        uint8_t picture;
    } const rows[] = {
        {&win_main_emb_frame::btn_gahter_frame_rounded, 300, 200, 80, FRAME_PNG_ROUNDED_RECTANGLE},
        {&win_main_emb_frame::btn_gahter_frame_rounded, 150, 120, 60, FRAME_PNG_ROUNDED_RECTANGLE},
        {&win_main_emb_frame::btn_gahter_frame_circle, 101, 101, 50, FRAME_PNG_CIRCLE},
    };
    for (size_t i = 0; i < 3; i++) {
        const auto& r = rows[i];
        open(FRAME_WIN_ADD);
        win_main_emb_frame& p = page();
        press(p.btn_add_frame[i]);
        EXPECT_EQ(p.m_gather_view, GATHER_FRAME_SELECT_MODE);
        clear_popups();
        // Marked before the shape key, which asks first, then sends one command and starts the
        // teaching.
        size_t mark = board_mark();
        press(p.*r.shape);
        EXPECT_EQ(popups(), texts{"pop 3 60538"});
        EXPECT_EQ(commands_since(mark), texts{"4/15 1"});
        EXPECT_EQ(p.m_gather_view, GATHER_FRAME_GAHTERING);
        // right, bottom, left, top (0.1 mm): the right limit has the smaller x
        const int left = 20, top = -30;
        const int limits[4][2] = {
            {(left - r.x) * 10, 0}, {0, (top + r.y) * 10}, {left * 10, 0}, {0, top * 10}};
        for (const auto& l : limits) {
            // The position has to reach the panel before the Next key, which takes the limit from
            // where the hoop stands at that moment.
            frame_at(l[0], l[1]);
            press(p.btn_emb_frame_next);
        }
        EXPECT_EQ(p.m_gather_view, GATHER_FRAME_COMPLETE);
        EXPECT_EQ(p.txt_gather_x_size->txt(), std::to_string(r.x));
        EXPECT_EQ(p.txt_gather_y_size->txt(), std::to_string(r.y));
        EXPECT_EQ(p.txt_gather_x_center->txt(), std::to_string(left - r.x / 2));
        press(p.btn_emb_frame_save);
        const _EMB_FRAME& f = g_frame_param[FRAME_ADDED_FIRST + i];
        EXPECT_EQ(f.x_size, r.x);
        EXPECT_EQ(f.y_size, r.y);
        EXPECT_EQ(f.rangle, r.rangle) << r.x << "x" << r.y;
        EXPECT_EQ(p.img_mult_add_frame[i]->get_img_id(), r.picture);
        EXPECT_EQ(p.btn_add_frame[i + 1]->txt(), add_hoop());
        // Read back into a zeroed array, so a matching corner shows that it was stored and not
        // just kept in memory.
        _EMB_FRAME stored[FRAME_TYPE_COUNT] = {};
        GetAllFrameParam(stored);
        EXPECT_EQ(stored[FRAME_ADDED_FIRST + i].rangle, r.rangle) << "saved in the frame file";
    }
}

// Saving is refused with a popup and no command while the board reports a shaft angle of 99, and
// accepted at 100. The choice of hoop 3 survives the refusal, so the second press needs no new
// tap.
TEST_F(FramePage, ChoosingAHoopSendsItAndNotWithTheShaftAway)
{
    open(FRAME_WIN_CONFIG);
    win_main_emb_frame& p = page();
    press(p.btn_frame[3]);
    EXPECT_EQ(p.btn_emb_frame_save->get_state(), QV_STATE_DEFAULT);

    report([](qv_sim::sim_status& s) { s.maxis_angle = 99; },
           [](const _MAC_STATE& st) { return st.maxis_angle == 99; });
    clear_popups();
    size_t mark = board_mark();
    press(p.btn_emb_frame_save);
    EXPECT_EQ(popups(), texts{"pop 5 60007"});
    EXPECT_TRUE(commands_since(mark).empty());

    report([](qv_sim::sim_status& s) { s.maxis_angle = 100; },
           [](const _MAC_STATE& st) { return st.maxis_angle == 100; });
    clear_popups();
    mark = board_mark();
    press(p.btn_emb_frame_save);
    EXPECT_EQ(popups(), texts{"pop 3 60441"});
    // The order matters: the hoop's record goes first, then the command that selects it, then the
    // rebuilt design. The size check keeps the two index accesses below within the list.
    const auto f = frames_since(board, mark);
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0].cmd1, 2);
    EXPECT_EQ(f[0].cmd2, 2);
    ASSERT_EQ(f[0].data.size(), 40u);
    // The width is a 16-bit value at byte 4 of the 40-byte record.
    EXPECT_EQ(field_at<int16_t>(f[0].data, 4), g_frame_param[3].x_size);
    EXPECT_EQ(panel_test::command_text(f[1]), "4/9 3");
    EXPECT_NE(last_of(f, 2, 3), nullptr) << "the design rebuilt for the hoop";
    EXPECT_NE(last_of(f, 3, 0), nullptr);
    EXPECT_EQ(win_main_emb_frame::note_frame_type, 3);
}

// Slots 11 to 13 are filled and the middle one is deleted. The 301x201 hoop moves from 13 to 12
// with its corner and its picture, and slot 13 becomes empty.
TEST_F(FramePage, DeletingAnAddedHoopMovesTheLaterOnesDown)
{
    // The three sizes and corners differ, so the checks can tell which hoop ended up in which
    // slot.
    g_frame_param[11] = hoop(100, 100, 0);
    g_frame_param[12] = hoop(200, 150, 20);
    g_frame_param[13] = hoop(301, 201, 80);
    ASSERT_TRUE(give_added_pictures(3));
    open(FRAME_WIN_ADD);
    win_main_emb_frame& p = page();
    EXPECT_FALSE(p.img_mult_add_frame[1]->b_show()) << "a hoop with a picture hides its shape";
    press(p.btn_add_frame[1]);
    EXPECT_EQ(p.btn_emb_frame_delete->get_state(), QV_STATE_DEFAULT);
    clear_popups();
    const size_t mark = board_mark();
    press(p.btn_emb_frame_delete);
    EXPECT_EQ(popups(), texts{"pop 3 60525"});
    EXPECT_EQ(g_frame_param[12].x_size, 301);
    EXPECT_EQ(g_frame_param[12].rangle, 80);
    EXPECT_TRUE(frame_slot_empty(g_frame_param[13]));
    EXPECT_EQ(qv_test::read_file(frame_added_picture(1)), "picture 2") << "the picture moved with its hoop";
    EXPECT_EQ(qv_test::read_file(frame_added_picture(2)), "");
    EXPECT_EQ(up_of(2), "");
    // After the delete the panel falls back to Other: its record and its selection go to the
    // board, and the page changes to the built-in list with that button marked.
    const auto f = frames_since(board, mark);
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0].cmd2, 2) << "the record of Other";
    EXPECT_EQ(panel_test::command_text(f[1]), "4/9 23");
    EXPECT_EQ(win_main_emb_frame::frame_view, FRAME_WIN_CONFIG);
    EXPECT_EQ(p.btn_frame[11]->get_state(), QV_STATE_DISABLE);

    // Entered again to see the shortened list: the moved hoop on button 1 and the "Add Hoop" key
    // on button 2, where the third hoop was.
    open(FRAME_WIN_ADD);
    EXPECT_EQ(p.btn_add_frame[1]->txt(), "301x201");
    EXPECT_EQ(p.btn_add_frame[2]->txt(), add_hoop());
    EXPECT_TRUE(p.img_mult_add_frame[2]->b_show()) << "the emptied slot has no picture";
}

// Jogging runs while a key is held. One press gives one start and its release one stop, and no
// other jog may begin in between or while the machine runs.
TEST_F(FramePage, TeachingJogsOneKeyAtATimeAndBackAbandonsIt)
{
    open(FRAME_WIN_ADD);
    win_main_emb_frame& p = page();
    press(p.btn_add_frame[0]);
    press(p.btn_gahter_frame_square);
    ASSERT_EQ(p.m_gather_view, GATHER_FRAME_GAHTERING);
    EXPECT_TRUE(p.btn_gather_frame_dir_move_high->b_show()) << "the board jogs fast";
    EXPECT_FALSE(p.btn_gather_frame_dir_move_low->b_show());

    size_t mark = board_mark();
    qvbtn2* up = p.btn_gather_frame_dir_up;
    // The base class is named because press(xobj*) of this fixture hides it. This call holds the
    // key's centre down until release(), while the fixture's own taps and lets go.
    PanelEnv::press(up->x() + up->w() / 2, up->y() + up->h() / 2);
    run_ms(60);
    EXPECT_EQ(commands_since(mark), texts{"8/1"});
    // Calls the handler directly, since the simulated touch is still holding the first key.
    p.OnPressed(main(), p.btn_gather_frame_dir_left, 0);  // a second jog key while one runs
    run_ms(20);
    EXPECT_EQ(commands_since(mark), texts{"8/1"}) << "ignored";
    release();
    run_ms(60);
    EXPECT_EQ(commands_since(mark), (texts{"8/1", "8/128"})) << "stopped once, on the release";
    EXPECT_EQ(p.m_dir_factkey, GATHER_FRAME_FACT_KEY_NULL);

    // The speed key only sends a request. The two speed keys change places when the board reports
    // the new move method, so the panel shows what the machine really does.
    mark = board_mark();
    press(p.btn_gather_frame_dir_move_high);
    EXPECT_EQ(commands_since(mark), texts{"4/13"});
    report([](qv_sim::sim_status& s) { s.move_method = 1; },
           [](const _MAC_STATE& st) { return st.move_method == 1; });
    EXPECT_TRUE(p.btn_gather_frame_dir_move_low->b_show()) << "the key follows the speed the board reports";
    EXPECT_FALSE(p.btn_gather_frame_dir_move_high->b_show());

    // The jog handler is called straight away here too; it has to refuse by looking at the
    // machine's state, and the state is put back before the back key is tried.
    report_state(MAC_STATE_RUNNING);
    mark = board_mark();
    p.OnPressed(main(), p.btn_gather_frame_dir_bottom, 0);
    run_ms(20);
    EXPECT_TRUE(commands_since(mark).empty()) << "no jog while the machine runs";
    report_state(0);

    // Back works in two steps: the first press ends the teaching and returns to the page's main
    // view without filling the slot, the second leaves the page.
    press(p.btn_emb_frame_back);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_FRAME) << "back during teaching stays on the page";
    EXPECT_EQ(p.m_gather_view, GATHER_FRAME_MAIN);
    EXPECT_EQ(p.btn_add_frame[0]->txt(), add_hoop()) << "nothing taught";
    EXPECT_TRUE(frame_slot_empty(g_frame_param[FRAME_ADDED_FIRST]));
    press(p.btn_emb_frame_back);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_MAIN);
}

// Slot 11 is in use but belongs to the added list. The built-in list therefore marks no button
// and, with nothing chosen, keeps all four action keys disabled.
TEST_F(FramePage, AnAddedHoopInUseIsMarkedOnlyInTheAddedList)
{
    g_frame_param[11] = hoop(150, 150, 30);
    report([](qv_sim::sim_status& s) { s.frame_type = 11; },
           [](const _MAC_STATE& st) { return st.frame_type == 11; });
    open(FRAME_WIN_CONFIG);
    win_main_emb_frame& p = page();
    for (int i = 0; i < FRAME_LIST_BUTTONS; i++)
        EXPECT_EQ(p.btn_frame[i]->get_state(), QV_STATE_DEFAULT) << "built-in button " << i;
    for (qvbtn2* k :
         {p.btn_emb_frame_delete, p.btn_emb_frame_png, p.btn_emb_frame_edit, p.btn_emb_frame_save})
        EXPECT_EQ(k->get_state(), QV_STATE_DISABLE);

    open(FRAME_WIN_ADD);
    EXPECT_EQ(p.btn_add_frame[0]->get_state(), QV_STATE_DISABLE) << "the hoop in use is marked";
    // 150x150 with a corner of 30 has equal sides, but its corner is well below half a side (75),
    // so it counts as a rounded square and not as a circle.
    EXPECT_EQ(win_main_emb_frame::m_frame_png_id, FRAME_PNG_ROUNDED_SQUARE);
    // Opening the added list selects the hoop in use, so its picture, edit and save keys are
    // available at once. Delete stays disabled, because the machine is still working with that
    // hoop.
    for (qvbtn2* k : {p.btn_emb_frame_png, p.btn_emb_frame_edit, p.btn_emb_frame_save})
        EXPECT_EQ(k->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(p.btn_emb_frame_delete->get_state(), QV_STATE_DISABLE) << "the hoop in use cannot be deleted";
}
