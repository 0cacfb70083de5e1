// The frame parameter window opened from the hoop page's edit key, over the
// generated parameter files and the simulated board: the slot it shows, the
// number entries in millimetres and inches with their fixed bounds, the
// kind arrows, the frame position as the centre, the slot "Other", and Save
// behind the engineer access code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_win/engineer_access.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_set_param_frame.h"
#include "tests/common/picture_fixture.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/param_env.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"
#include "uilt/user_xml.h"

namespace
{

typedef std::vector<std::string> texts;

constexpr uint8_t k_slot = 3;  // hoop B: 270 x 240 mm at (-69, 0), radius 10, kind 1

// Fixture for the frame window. It prepares the factory identity, the access code and the unit,
// and open() then reaches the window through the hoop page as a user would.
class FrameParamWindow : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        load_windows({"win_set_param_frame"});
        w = static_cast<win_set_param_frame*>(m_app->get_win("win_set_param_frame"));
        ASSERT_NE(w, nullptr);
        // The identity decides the bounds of the size entries; with this one they go up to 10000
        // mm.
        qv_test::write_file("/mnt/factory/qv_factory.dat", "ABpt01");
        // Stored with leading zeros while the tests type "4711", so the two have to be compared as
        // numbers and not as strings.
        write_code("00004711");
        g_emb_param.unitconvertmode = 0;
    }
    void TearDown() override
    {
        EXPECT_FALSE(file_held_in_popup()) << "a parameter file was held while a popup ran";
        EXPECT_FALSE(g_key_flag);
        // sub_view is static and would keep the hoop page selected after the window is gone.
        win_main_base::sub_view = VIEW_EMB_MAIN;
        param_env::TearDown();
    }
    // Replaces the whole settings file. An empty code leaves the file without the entry, which is
    // not the same as an entry with an empty value.
    static void write_code(const std::string& code)
    {
        qv_test::write_file(SETTINGS_FILE,
                            code.empty() ? std::string() : "engineer_access_code=" + code + "\n");
    }
    win_main_emb_frame& hoops() const { return g_p_win_main->m_sub_emb_frame; }
    // The hoop page's list of built-in hoops, the button of slot kind chosen,
    // its edit key.
    void open(uint8_t kind, ENUM_FRAME_VIEW view = FRAME_WIN_CONFIG)
    {
        // Goes through the main view first, so that choosing the hoop view afterwards is a real
        // change, also when a test calls open() a second time.
        win_main_base::sub_view = VIEW_EMB_MAIN;
        win_main_emb_frame::frame_view = view;
        m_app->show_win("win_main");
        run();
        win_main_base::sub_view = VIEW_EMB_FRAME;
        run();
        // old_sub_view catches up when the main window has handled the change. Only then are the
        // hoop page's keys there to be tapped.
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_EMB_FRAME);
        // Built-in and added hoops have separate key arrays. Built-in slots go through a mapping
        // to their button, while added ones count from FRAME_ADDED_FIRST.
        if (view == FRAME_WIN_CONFIG)
            tap(hoops().btn_frame[frame_builtin_button(kind)]);
        else
            tap(hoops().btn_add_frame[kind - FRAME_ADDED_FIRST]);
        tap(hoops().btn_emb_frame_edit);
        run();
        ASSERT_EQ(current(), "win_set_param_frame");
        // Shows that the slot itself was handed over and not only that the window opened; every
        // later check depends on it.
        ASSERT_EQ(win_set_param_frame::sel_frame_type, kind);
    }
    std::string current() const
    {
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    // The number entry of a key: its field text and bounds, then text typed
    // (or cancelled when text is empty).
    struct entry {
        std::string field;
        int min = 0, max = 0;
    };
    // note_number() gets the addresses of e's members, and e lives until run() has returned, so
    // what is written by then reaches the caller. An empty text cancels, which lets a test read
    // the bounds without changing a value.
    entry enter(qvbtn2* key, const std::string& text)
    {
        entry e;
        tap(key);
        note_number(&e.field, &e.min, &e.max);
        if (text.empty())
            cancel_number();
        else
            type(text);
        run();
        return e;
    }
    // A press of the window's key from the message queue (a disabled key
    // takes no touch).
    void press(xobj* key)
    {
        // Calls the click handler directly, so the test reaches the handler's own refusal and not
        // only the greyed key's.
        call([this, key] { w->OnClicked(key, 0); });
        run();
    }
    // Save with a code typed; a wrong one's notice confirmed.
    void save_with_code(const char* code, bool wrong = false)
    {
        tap(w->btn_save);
        type(code);
        // A wrong code brings up a second popup, which needs an answer of its own before the test
        // can go on.
        if (wrong)
            reply(true);
        run();
    }
    win_set_param_frame* w = nullptr;
};

}  // namespace

TEST_F(FrameParamWindow, TheHoopPagesEditKeyOpensTheChosenSlot)
{
    open(k_slot);
    EXPECT_EQ(log_count("parameter page: no widget"), 0) << "every name of the window is in its layout";
    EXPECT_GE(log_count("win_set_param_frame::OnMsg() -> 3,0,"), 1);
    EXPECT_EQ(w->btn_x_center->txt(), "-69");
    EXPECT_EQ(w->btn_y_center->txt(), "0");
    EXPECT_EQ(w->btn_x_size->txt(), "270");
    EXPECT_EQ(w->btn_y_size->txt(), "240");
    EXPECT_EQ(w->btn_r_size->txt(), "10");
    EXPECT_EQ(w->btn_axis_spm->txt(), "1000");
    EXPECT_EQ(w->txt_frame_type->txt(), "Tubular");
    // Only the chosen slot's card may show; the cards of all the others must be hidden.
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        EXPECT_EQ(w->btn_frame_cur[i]->b_show(), i == k_slot) << "card " << i;
    EXPECT_EQ(w->btn_frame_cur[k_slot]->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_frame_cur[k_slot]->txt(), "270x240");
    EXPECT_TRUE(w->img_mult_frame->b_show());
    EXPECT_EQ(w->img_mult_frame->get_img_id(), k_slot);
    EXPECT_FALSE(w->img_mult_add_frame->b_show());
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_frame_size->get_state(), QV_STATE_DISABLE);
    EXPECT_TRUE(w->sub_frame_param->b_show());
    for (qvbtn2* k :
         {w->btn_x_center, w->btn_y_center, w->btn_x_size, w->btn_y_size, w->btn_r_size, w->btn_get_pos})
        EXPECT_EQ(k->get_state(), QV_STATE_DEFAULT) << k->name();
    EXPECT_TRUE(win_set_param_frame::g_frame_status);

    // an edit enables Save and shows on the card; Return drops it
    enter(w->btn_x_size, "300");
    // The edit goes to the working copy g_ui_emb_frame. The slot in g_frame_param changes only on
    // Save, as the checks after Return show.
    EXPECT_EQ(g_ui_emb_frame.x_size, 300);
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(w->btn_frame_cur[k_slot]->txt(), "300x240");
    tap(w->btn_return);
    run();
    // The list holds the number entry and nothing else, so leaving with an unsaved edit asks no
    // question, unlike the embroidery window.
    EXPECT_TRUE(popups() == texts{"number"}) << "nothing asked on the way back";
    EXPECT_EQ(current(), "win_main");
    EXPECT_EQ(g_frame_param[k_slot].x_size, 270);
    // Opening again copies the stored slot anew, so 270 comes back in place of the dropped 300.
    open(k_slot);
    EXPECT_EQ(w->btn_x_size->txt(), "270");
}

TEST_F(FrameParamWindow, LengthsInMillimetresAndInches)
{
    // Set before open(), as the window takes its working copy from the slot when it opens.
    g_frame_param[k_slot].x_center = 100;
    g_emb_param.unitconvertmode = 1;
    open(k_slot);
    // Lengths are kept in whole millimetres and only shown in inches: 100 / 25.4 is 3.94, and the
    // 270 x 240 hoop becomes 10.63 x 9.45.
    EXPECT_EQ(w->btn_x_center->txt(), "3.94");
    EXPECT_EQ(w->btn_frame_cur[k_slot]->txt(), "10.63x9.45");
    entry e = enter(w->btn_x_center, "");
    EXPECT_EQ(e.field, "3.94") << "394 hundredths";
    // The bound of 10000 mm in hundredths of an inch: 10000 / 25.4 is 393.70 in.
    EXPECT_EQ(e.min, -39370);
    EXPECT_EQ(e.max, 39370);
    EXPECT_EQ(g_ui_emb_frame.x_center, 100) << "cancelled";
    enter(w->btn_x_center, "100");  // 1.00 in
    // 1.00 in is 25.4 mm, kept as 25, which shows as 0.98. A length typed in inches therefore need
    // not come back as it was typed.
    EXPECT_EQ(g_ui_emb_frame.x_center, 25);
    EXPECT_EQ(w->btn_x_center->txt(), "0.98");
    enter(w->btn_y_center, "-394");
    EXPECT_EQ(g_ui_emb_frame.y_center, -100);

    // Changed while the window is open: the next entry already works in millimetres, so the unit
    // is read each time and not kept from the opening.
    g_emb_param.unitconvertmode = 0;
    e = enter(w->btn_y_center, "-10000");
    EXPECT_EQ(e.field, "-100");
    EXPECT_EQ(e.min, -10000);
    EXPECT_EQ(e.max, 10000);
    EXPECT_EQ(g_ui_emb_frame.y_center, -10000);
    EXPECT_EQ(w->btn_y_center->txt(), "-10000");
}

TEST_F(FrameParamWindow, SizeBoundsFollowTheMachineType)
{
    struct {
        const char* identity;  // nullptr: no identity record
        uint16_t unit;
        int max;
    } const cases[] = {
        {"ABjy01", 0, 400}, {"ABJY01", 1, 1575}, {"ABpt01", 0, 10000}, {"ABxx01", 1, 39370}, {nullptr, 0, 0}};
    open(k_slot);
    // The identity is rewritten while the window stays open, so the bounds must be worked out at
    // each entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity ? c.identity : "no identity");
        if (c.identity)
            qv_test::write_file("/mnt/factory/qv_factory.dat", c.identity);
        else
            unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
        g_emb_param.unitconvertmode = c.unit;
        clear_popups();
        // Without an identity no number entry opens, so enter() cannot be used here: it would try
        // to cancel an entry that never came up.
        if (!c.identity) {
            tap(w->btn_y_size);
            run();
            EXPECT_TRUE(popups().empty()) << "the size key does nothing";
            continue;
        }
        const entry e = enter(w->btn_y_size, "");
        EXPECT_EQ(e.min, 0);
        EXPECT_EQ(e.max, c.max);
    }
}

TEST_F(FrameParamWindow, RadiusAndSpeedBounds)
{
    g_frame_param[k_slot].x_size = 300;
    // An odd shorter side shows the whole-number division: 101 / 2 gives 50.
    g_frame_param[k_slot].y_size = 101;
    open(k_slot);
    entry e = enter(w->btn_r_size, "60");
    EXPECT_EQ(e.max, 50) << "half the shorter side";
    EXPECT_EQ(g_ui_emb_frame.rangle, 50) << "held to the bound";
    EXPECT_EQ(w->btn_r_size->txt(), "50");
    // Half of -40 would put the maximum at -20, below the minimum of 0, so the bound has to be
    // held at 0.
    g_ui_emb_frame.y_size = -40;  // taught the wrong way round
    e = enter(w->btn_r_size, "");
    EXPECT_EQ(e.min, 0);
    EXPECT_EQ(e.max, 0) << "never below the minimum";

    // Set in the machine's parameters with the window open; the speed entry takes its upper bound
    // from there when it is tapped.
    g_mac_param.maxspeed = 4;
    e = enter(w->btn_axis_spm, "850");
    EXPECT_EQ(e.min, 500);
    EXPECT_EQ(e.max, 1000) << "the machine's limit: 4 x 50 + 800";
    EXPECT_EQ(g_ui_emb_frame.maxspeed, 850);
    EXPECT_EQ(w->btn_axis_spm->txt(), "850");
}

// The wrap happens only at exactly 0 going left and exactly 2 going right. A stored value above 2
// just moves by one, so 5 goes to 4 or 6 with an empty text, and 3 going left comes back to 2.
TEST_F(FrameParamWindow, KindArrowsWrapAtTheEnds)
{
    open(k_slot);
    struct {
        uint16_t from;
        bool right;
        uint16_t to;
        const char* shown;
    } const cases[] = {{0, false, 2, "Flat"}, {2, true, 0, "Cap"}, {1, true, 2, "Flat"},
                       {5, false, 4, ""},     {5, true, 6, ""},    {3, false, 2, "Flat"}};
    for (const auto& c : cases) {
        // Written straight into the working copy, because the arrows alone cannot get from the
        // three named kinds to values such as 5.
        g_ui_emb_frame.frametype = c.from;
        tap(c.right ? w->btn_frame_type_right : w->btn_frame_type_left);
        run();
        EXPECT_EQ(g_ui_emb_frame.frametype, c.to) << c.from << (c.right ? " right" : " left");
        EXPECT_EQ(w->txt_frame_type->txt(), c.shown) << c.from;
    }
}

TEST_F(FrameParamWindow, TheFramePositionBecomesTheCentreWithinItsBounds)
{
    open(k_slot);
    // The board reports tenths of a millimetre. -1239 becomes -123 with the fraction cut off
    // toward zero, and 250000 becomes 25000 mm, which is held to the bound of 10000.
    ASSERT_TRUE(board_sets(
        [](qv_sim::sim_status& s) {
            s.abs_frame_x = -1239;   // 0.1 mm
            s.abs_frame_y = 250000;  // 25 m, beyond the bound
        },
        [](const _MAC_STATE& st) { return st.abs_frame_x == -1239 && st.abs_frame_y == 250000; }));
    tap(w->btn_get_pos);
    run();
    EXPECT_EQ(g_ui_emb_frame.x_center, -123);
    EXPECT_EQ(g_ui_emb_frame.y_center, 10000);
    EXPECT_EQ(w->btn_x_center->txt(), "-123");
    EXPECT_EQ(w->btn_y_center->txt(), "10000");
    // The window keeps the raw position in tenths, apart from the rounded centre.
    EXPECT_EQ(w->val_frame_px, -1239);
}

TEST_F(FrameParamWindow, TheSlotOtherKeepsItsGeometry)
{
    open(PARAM_FRAME_OTHER);
    for (qvbtn2* k :
         {w->btn_x_center, w->btn_y_center, w->btn_x_size, w->btn_y_size, w->btn_r_size, w->btn_get_pos}) {
        EXPECT_EQ(k->get_state(), QV_STATE_DISABLE) << k->name();
        // A tap would stop at the disabled key. Pressing through the handler shows that the
        // geometry is also guarded there.
        press(k);
    }
    EXPECT_TRUE(popups().empty());
    // Compares the whole structure, so a change to a field that no key shows would be noticed too.
    EXPECT_EQ(memcmp(&g_ui_emb_frame, &g_frame_param[PARAM_FRAME_OTHER], sizeof(_EMB_FRAME)), 0);
    // Speed and kind stay open to editing in this slot; only the geometry and the position key are
    // locked.
    EXPECT_EQ(w->btn_axis_spm->get_state(), QV_STATE_DEFAULT);
    enter(w->btn_axis_spm, "900");
    EXPECT_EQ(g_ui_emb_frame.maxspeed, 900);
    tap(w->btn_frame_type_right);
    run();
    EXPECT_EQ(g_ui_emb_frame.frametype, 2);
}

// Follows one edit through a wrong code, the right code and a second Save, while the board's own
// hoop changes from another slot to the edited one.
TEST_F(FrameParamWindow, SaveAsksTheAccessCodeOnceAndStoresEverySlot)
{
    open(k_slot);
    enter(w->btn_axis_spm, "700");
    const size_t m = mark();
    clear_popups();
    save_with_code("1234", true);
    EXPECT_EQ(popups(), (texts{"number", "5 60439"})) << "a wrong code";
    // After a wrong code the stored slot is untouched and Save stays enabled, so the edit is kept
    // and can be tried again.
    EXPECT_EQ(g_frame_param[k_slot].maxspeed, 1000);
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);

    clear_popups();
    save_with_code("4711");
    EXPECT_EQ(popups(), texts{"number"});
    EXPECT_EQ(g_frame_param[k_slot].maxspeed, 700);
    // The backup copy has to follow the saved values, or the window would still count the edit as
    // unsaved.
    EXPECT_EQ(memcmp(&g_ui_emb_frame_bak, &g_ui_emb_frame, sizeof(_EMB_FRAME)), 0);
    EXPECT_TRUE(frames_since(m).empty()) << "slot 3 is not the board's hoop (23)";
    _EMB_FRAME stored[FRAME_TYPE_COUNT] = {};
    // Read back from the file for all slots, not just the edited one, since a Save writes the
    // whole table and must not disturb the others.
    GetAllFrameParam(stored);
    for (int i = 0; i < FRAME_TYPE_COUNT; i++) {
        const _EMB_FRAME &a = stored[i], &b = g_frame_param[i];
        EXPECT_TRUE(a.x_center == b.x_center && a.y_center == b.y_center && a.x_size == b.x_size &&
                    a.y_size == b.y_size && a.rangle == b.rangle && a.maxspeed == b.maxspeed &&
                    a.frametype == b.frametype)
            << "slot " << i << " in the frame file";
    }
    EXPECT_TRUE(save_beep());
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);

    // accepted once: not asked again; the board's own hoop is downloaded
    ASSERT_TRUE(board_sets([](qv_sim::sim_status& s) { s.frame_type = k_slot; },
                           [](const _MAC_STATE& st) { return st.frame_type == k_slot; }));
    enter(w->btn_axis_spm, "750");
    clear_popups();
    const size_t m2 = mark();
    tap(w->btn_save);
    run();
    EXPECT_TRUE(popups().empty()) << "no code asked";
    EXPECT_EQ(frames_since(m2), texts{"2/2 40"});
    const std::vector<uint8_t> data = data_of(m2, CMD1_PARAM, BLOCK_FRAME);
    ASSERT_EQ(data.size(), sizeof(_EMB_FRAME));
    // The frame carries the structure byte for byte, so the sent data can be compared with the
    // slot directly.
    EXPECT_EQ(memcmp(data.data(), &g_frame_param[k_slot], sizeof(_EMB_FRAME)), 0);
    EXPECT_EQ(g_frame_param[k_slot].maxspeed, 750);
}

TEST_F(FrameParamWindow, TheCodeIsASetting)
{
    // No code entry at all. Typing 0 must still be refused, so an absent setting is not taken as
    // the number 0.
    write_code("");
    open(k_slot);
    enter(w->btn_axis_spm, "700");
    clear_popups();
    save_with_code("0", true);
    EXPECT_EQ(popups(), (texts{"number", "5 60439"})) << "no code set: the built-in one holds";
    // The file changes while the window is open and the edit is still pending. The next Save
    // already goes by the new code, so it is read when asked for and not kept from the opening.
    write_code("00031337");
    clear_popups();
    save_with_code("31337");
    EXPECT_EQ(popups(), texts{"number"});
    EXPECT_EQ(g_frame_param[k_slot].maxspeed, 700);
}

TEST_F(FrameParamWindow, PicturesOfBuiltInAndAddedSlots)
{
    // an added hoop without a picture of its own: its shape
    g_frame_param[12].x_size = g_frame_param[12].y_size = 101;
    // Half of 101 in whole numbers is 50, so the radius reaches the middle of both sides and the
    // hoop counts as round.
    g_frame_param[12].rangle = 50;  // round
    g_frame_param[11].x_size = 200;
    g_frame_param[11].y_size = 100;
    open(12, FRAME_WIN_ADD);
    EXPECT_FALSE(w->img_mult_frame->b_show());
    EXPECT_TRUE(w->img_mult_add_frame->b_show());
    EXPECT_EQ(w->img_mult_add_frame->get_img_id(), 2) << "a round hoop";
    EXPECT_TRUE(win_set_param_frame::g_add_frame_status);

    // a built-in slot with a picture from a U-disk: the picture, no shape
    const std::string path = "/opt/qv_add_frame_img/up_builtin.bmp";
    // The picture is 60 x 40 pixels, and its width comes back in the last check, so a picture
    // scaled to the widget would be noticed.
    qv_test::write_file(path, picture_fixture::bmp(60, 40));
    user_xml* cfg = user_xml::Inst(e_param_config);
    ASSERT_NE(cfg, nullptr);
    // The picture's path is entered under the slot's own built-in entry, and before open(),
    // because the window picks its picture when it is opened.
    cfg->set_val(frame_builtin_entry(frame_builtin_button(k_slot)), "up", path);
    user_xml::Release();
    open(k_slot);
    EXPECT_FALSE(w->img_mult_frame->b_show());
    EXPECT_FALSE(w->img_mult_add_frame->b_show());
    // Has to be fatal, as the lines after it read through the pointer.
    ASSERT_NE(w->s_frame_img, nullptr);
    EXPECT_TRUE(w->s_frame_img->is_load());
    EXPECT_EQ(static_cast<xobj*>(w->s_frame_img)->w(), 60) << "drawn at its own size";
}
