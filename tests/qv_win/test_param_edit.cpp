// The parameter windows' editing kit in a small window of its own, built on
// it as the parameter windows are: three option rows, a number row, Save,
// Return and a tab of three pages, over the real embroidery block, its
// generated parameter file, the number entry and question popups and the
// simulated board. Option cycle, number entry, the dirty check, Return with
// its question, Save (clamping, the lost link), pages and swipes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_paramblock.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_param_xml/param_tables.h"
#include "qv_win/param_edit.h"
#include "qv_win/param_pager.h"
#include "qv_zpp/qv_app.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/param_env.h"
#include "uilt/busy_hook.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

using param_test::line_of;

namespace
{

// Builds a small parameter window from the editing kit and drives it by taps, swipes and popup
// answers against a simulated board. Values pass through three places: the rows change the editing
// copy g_ui_emb_param, while Save brings the board, the saved copy g_emb_param and the parameter
// file into line with it. Each fixture start writes a layout whose widget names follow the row
// stems, loads it and shows the window, so that binding finds its widgets. The tests then compare
// the copies, the file, the frames the board received and the popups shown.
const param_row_def k_rows[] = {
    {"跳针剪线针数", "cut_needle"},    // options 0..9: text 3001, "1".."9"
    {"断线自动回退", "auto_return"},   // plain 0..9
    {"毫米英寸转换", "unit_convert"},  // options "毫米", "英寸"
};
const param_row_def k_number = {"启动主轴转速", "axis_speed"};  // 0..14 shown 60 + 10 x value
// Must equal the number of entries in k_rows: OnInit indexes k_rows up to it, and it is also the
// index of the number row that follows the options.
constexpr int k_option_rows = 3;

// Adapts the typed store function to the untyped pointer of param_block. The cast holds only for a
// block whose copies are _EMB_PARAM, as set up in OnInit.
bool store_emb(void* b)
{
    return SetEmbParam(static_cast<_EMB_PARAM*>(b));
}

// A parameter window made of the kit.
class win_param_test : public win
{
public:
    static win_param_test* CreateSlef(void*) { return new win_param_test(); }
    void OnInit() override
    {
        // Set before the swipe callbacks are installed, since turn_page reaches the window through
        // this pointer.
        s_self = this;
        // Filled before any row is bound, because the binding calls take the block. Both copies
        // must have the layout given by size, as they are compared and sent as a whole.
        block = {
            .saved = &g_emb_param,
            .edit = &g_ui_emb_param,
            .size = sizeof(_EMB_PARAM),
            .file = e_param_emb,
            .table = g_emb_param_table,
            .count = &g_emb_param_count,
            .name = "param_emb.xml",
            .sub = BLOCK_EMB,
            .checks = PARAM_EMB,
            .store = store_emb,
        };
        // The bind call stands left of && so that it runs for every row even after an earlier one
        // failed; bound then tells whether all succeeded.
        for (int i = 0; i < k_option_rows; i++)
            bound = param_bind_option(&rows[i], block, p_xwin, k_rows[i]) && bound;
        bound = param_bind_number(&rows[k_option_rows], block, p_xwin, k_number) && bound;
        btn_save = param_widget<qvbtn2>(p_xwin, "btn_save");
        btn_return = param_widget<qvbtn2>(p_xwin, "btn_return");
        btn_page_left = param_widget<qvbtn2>(p_xwin, "btn_page_left");
        btn_page_right = param_widget<qvbtn2>(p_xwin, "btn_page_right");
        for (int i = 0; i < 3; i++)
            pages.push_back(param_widget<xcont>(p_xwin, "cont_page" + std::to_string(i)));
        single = {param_widget<xcont>(p_xwin, "cont_single")};
        pager.init(p_xwin, param_widget<xtxt>(p_xwin, "txt_page"));
        // Counts the pages that accepted the swipe callback: three on a capacitive panel, none on
        // a resistive one.
        for (xobj* p : pages)
            swipes += param_swipe_install(p, turn_page) ? 1 : 0;
    }
    // Opens the pager on the remembered page number, then resets, so a window shown again starts
    // from the saved values.
    void OnShow() override
    {
        pager.open(&pages, &page);
        OnReset();
    }
    // Drops unsaved edits by bringing the editing copy back to the saved one, then redraws the
    // rows from it. It runs on show and also when Return is answered with No, which is why the
    // current window is noted first.
    void OnReset() override
    {
        reset_in.push_back(app->get_cur_win_inf() ? app->get_cur_win_inf()->name : "");
        param_block_reset(block);
        param_show_rows(block, rows, k_option_rows + 1);
    }
    // The Save button follows a comparison of the two copies at each paint, not a flag set by
    // edits. A value changed from 8 to 9 and back to 8 therefore disables the button again.
    void OnPaint() override { param_dirty_check(btn_save, param_block_dirty(block)); }
    // The window's own buttons are tested first and anything else is offered to the rows. Saving
    // from the Return question also arrives here as btn_save, since this is the one place that
    // sets saved.
    void OnClicked(xobj* btn, uint32_t) override
    {
        if (btn == btn_return)
            param_return(this, btn_save, param_block_dirty(block));
        else if (btn == btn_save)
            saved = param_save_block(block);
        else if (btn == btn_page_left || btn == btn_page_right)
            pager.arrow(btn == btn_page_right);
        else
            param_row_clicked(block, rows, k_option_rows + 1, btn);
    }
    // LVGL takes a plain function as callback, so this is static and uses s_self. It is valid only
    // while the window last initialised is alive.
    static void turn_page(lv_event_t* e) { s_self->pager.swipe(param_swipe_dir(e)); }

    static win_param_test* s_self;
    param_block block{};
    param_row rows[k_option_rows + 1];
    bool bound = true;
    qvbtn2 *btn_save = nullptr, *btn_return = nullptr, *btn_page_left = nullptr, *btn_page_right = nullptr;
    // The pager is given the addresses of these lists and of the page numbers, so they are members
    // that live as long as it does.
    std::vector<xobj*> pages, single;
    // Page numbers count from 1, while the pages list is indexed from 0.
    int page = 1, single_page = 1, swipes = 0;
    // The names show whether a reset ran before or after the window changed; an empty name means
    // no window was current.
    std::vector<std::string> reset_in;  // the window current at each reset
    param_pager pager;
    param_saved saved = PARAM_UNCHANGED;
};
win_param_test* win_param_test::s_self = nullptr;
QV_REGISTER_WIN(win_param_test);

// Lays out one option row: left arrow, text, right arrow. The names must be built from the stem in
// just this way for the row to be bound.
std::string row_xml(const char* stem, int y)
{
    // The string k begins with the quote that closes the rect attribute, so it has to follow the
    // last coordinate directly.
    const std::string s = stem, k = "\" up_style_id=\"106\" dn_style_id=\"117\" dis_style_id=\"223\"/>\n";
    return "    <qvbtn2 name=\"btn_" + s + "_left\" rect=\"100," + std::to_string(y) + ",80,70" + k +
           "    <xtxt name=\"txt_" + s + "\" rect=\"200," + std::to_string(y) + ",200,70\" txt=\"\"/>\n" +
           "    <qvbtn2 name=\"btn_" + s + "_right\" rect=\"420," + std::to_string(y) + ",80,70" + k;
}

// What a test does while the main thread waits for the board to take a
// download (the busy hook of the wait).
std::function<void()> s_while_waiting;
// The busy hook is a plain function pointer, which a lambda with captures cannot become. This
// function stands between the two and does nothing while no test has set an action.
void while_waiting()
{
    if (s_while_waiting)
        s_while_waiting();
}

class ParamKit : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        // The virtual call reaches the derived fixture because SetUp runs after construction; from
        // a constructor it would answer for the base class.
        load_windows({}, capacitive());
        std::string body =
            "<xwin name=\"win_param_test\" dir_png=\"param_test/\" rect=\"0,0,800,1280\" opa=\"255\" "
            "bg_color=\"CFD4E3\" show=\"false\">\n"
            "  <xcont name=\"cont_page0\" rect=\"20,100,760,900\" opa=\"255\" bg_color=\"FFFFFF\">\n";
        int y = 120;
        // y grows before it is used, so the three rows stand at 210, 300 and 390, clear of the
        // number button at 600.
        for (const param_row_def& r : k_rows)
            body += row_xml(r.stem, (y += 90));
        body += "    <qvbtn2 name=\"btn_axis_speed\" rect=\"100,600,300,80\" up_style_id=\"106\" "
                "dn_style_id=\"117\">\n"
                "      <xlab name=\"lab_axis_speed\" txt=\"\"/>\n    </qvbtn2>\n  </xcont>\n"
                "  <xcont name=\"cont_page1\" rect=\"20,100,760,900\" show=\"false\"/>\n"
                "  <xcont name=\"cont_page2\" rect=\"20,100,760,900\" show=\"false\"/>\n"
                "  <xcont name=\"cont_single\" rect=\"20,100,760,900\" show=\"false\"/>\n"
                "  <xtxt name=\"txt_page\" rect=\"300,1080,200,80\" txt=\"\"/>\n"
                "  <qvbtn2 name=\"btn_page_left\" rect=\"20,1080,140,80\" up_style_id=\"106\"/>\n"
                "  <qvbtn2 name=\"btn_page_right\" rect=\"640,1080,140,80\" up_style_id=\"106\"/>\n"
                "  <qvbtn2 name=\"btn_save\" rect=\"400,1176,180,90\" up_style_id=\"106\" "
                "dis_style_id=\"223\"/>\n"
                "  <qvbtn2 name=\"btn_return\" rect=\"600,1176,180,90\" up_style_id=\"106\"/>\n"
                "</xwin>\n";
        // The layout has to be on disk before load_xwin_ex reads it, and the window exists only
        // after that load.
        write_layout("param_test/param_test.xml", body);
        m_app->load_xwin_ex(std::string(lv_ctl_test::k_dir_app) + "param_test/param_test.xml",
                            "win_param_test");
        w = static_cast<win_param_test*>(m_app->get_win("win_param_test"));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->bound);
        m_app->show_win("win_param_test");
        run();
    }
    void TearDown() override
    {
        EXPECT_FALSE(file_held_in_popup()) << "a parameter file was held while a popup ran";
        g_p_pop_gif_repaint = nullptr;
        // The action captures local variables of the test by reference. They are gone by now, so
        // it is cleared before the base class tears down.
        s_while_waiting = nullptr;
        param_env::TearDown();
    }
    virtual bool capacitive() const { return true; }
    const param_row& row(int i) const { return w->rows[i]; }
    // Reads the parameter file itself, so a test can tell a stored value from one that is only in
    // a copy.
    static std::string file_val(const char* caption)
    {
        return param_set::val_of(g.dir_param + "param_emb.xml", caption);
    }
    // Changes the file behind the panel's back; neither the saved nor the editing copy follows.
    static void store_in_file(const char* caption, const char* attr, const char* value)
    {
        param_set::edit_attr(g.dir_param + "param_emb.xml", {caption}, attr, value);
    }
    std::string current() const
    {
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    // A swipe across the page, dx to the right (negative: to the left).
    void swipe(int dx) { swipe_at(400, 800, dx); }
    win_param_test* w = nullptr;
};

// Runs the same window on a panel set up as resistive, where the kit installs no swipes.
class ParamKitResistive : public ParamKit
{
protected:
    bool capacitive() const override { return false; }
};

}  // namespace

typedef std::vector<std::string> texts;

TEST_F(ParamKit, OptionCycleWrapsOnlyFromAnEnd)
{
    struct {
        int row;
        int from;
        bool right;
        int to;
        const char* shown;
    } const cases[] = {
        {0, 9, true, 0, "No trim"},  // right at the last option: the first (a text id)
        {0, 0, false, 9, "9"},       // left at the first: the last
        {0, 3, true, 4, "4"},
        {1, 12, true, 13, "13"},  // outside 0..9: one step, away from the range
                                  // too
        {1, 12, false, 11, "11"},
        {1, 9, true, 0, "0"},
        {1, 0, false, 9, "9"},
        {2, 1, true, 0, "Millimetres"},
    };
    for (const auto& c : cases) {
        const param_row& r = row(c.row);
        SCOPED_TRACE(std::string(r.meta->tag_name) + " from " + std::to_string(c.from));
        // Puts the start value straight into the editing copy, which also allows 12, a value the
        // arrows cannot reach from inside 0..9.
        param_row_store(w->block, r, c.from);
        tap(c.right ? r.right : r.left);
        run();
        EXPECT_EQ(param_row_value(w->block, r), c.to);
        EXPECT_EQ(r.txt->txt(), c.shown);
        EXPECT_GE(log_count(std::string(r.meta->tag_name) + " 当前的值是 " + std::to_string(c.to)), 1);
    }
    EXPECT_EQ(g_emb_param.breakback, 8) << "the saved copy is not edited";
}

TEST_F(ParamKit, OptionCycleWithoutItsRowOrRangeInTheFileChangesNothing)
{
    const std::string path = g.dir_param + "param_emb.xml";
    // Row 1 keeps its element but loses its upper limit, while row 0 below loses the whole
    // element. Both must leave the arrows without effect.
    param_set::edit_attr(path, {"断线自动回退"}, "max", nullptr);
    param_set::edit(path, [](xml_node root) {
        xmlNode* n = root.child_find("跳针剪线针数").m_p_node;
        // libxml2 does not unlink a node when freeing it; without this step the tree would keep a
        // pointer to freed memory.
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    });
    for (int i : {0, 1}) {
        const param_row& r = row(i);
        param_row_store(w->block, r, 5);
        // A marker no option would produce, so any redraw of the row would show.
        r.txt->set_txt("5 as before");
        for (qvbtn2* arrow : {r.right, r.left})
            tap(arrow);
        run();
        EXPECT_EQ(param_row_value(w->block, r), 5) << r.meta->tag_name;
        EXPECT_EQ(r.txt->txt(), "5 as before") << r.meta->tag_name;
    }
}

TEST_F(ParamKit, NumberEntryOpensOnTheFileValueInShownUnits)
{
    const param_row& r = row(3);
    // File and editing copy differ on purpose: 2 in the file is shown as 60 + 10 x 2 = 80, while
    // the 5 in the copy would open the entry on 110.
    store_in_file("启动主轴转速", "val", "2");
    param_row_store(w->block, r, 5);  // the entry does not start from the editing copy
    std::string field;
    int lo = 0, hi = 0;
    tap(r.button);
    note_number(&field, &lo, &hi);
    type("75");
    run();
    EXPECT_EQ(field, "80");
    EXPECT_EQ(lo, 60);
    EXPECT_EQ(hi, 200) << "0..14 shown 60 + 10 x value";
    EXPECT_EQ(param_row_value(w->block, r), 1) << "(75 - 60) / 10, towards zero";
    // The button keeps the typed 75 although the stored value 1 stands for 70.
    EXPECT_EQ(r.button->txt(), "75");
    EXPECT_EQ(r.button->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(log_count("启动主轴转速 修改后的值是 75"), 1);

    field.clear();
    tap(r.button);
    note_number(&field, &lo, &hi);
    // Nothing was saved in between, so the entry opens on 80 again, and cancelling must leave both
    // the value 1 and the text 75.
    cancel_number();
    run();
    EXPECT_EQ(field, "80") << "again the value of the file";
    EXPECT_EQ(param_row_value(w->block, r), 1);
    EXPECT_EQ(r.button->txt(), "75");
    EXPECT_EQ(popups(), (texts{"number", "number"}));
}

TEST_F(ParamKit, NumberEntryWithoutItsElementOrMultiplierIsRefused)
{
    const param_row& r = row(3);
    const std::string path = g.dir_param + "param_emb.xml";
    // The breaks build on each other in the same file: multiplier zero, then no multiplier, then
    // no element. The element has to go last, as the other two need it.
    const std::function<void()> breaks[] = {
        [&] { store_in_file("启动主轴转速", "multiplier", "0"); },
        [&] { param_set::edit_attr(path, {"启动主轴转速"}, "multiplier", nullptr); },
        [&] {
            param_set::edit(path, [](xml_node root) {
                xmlNode* n = root.child_find("启动主轴转速").m_p_node;
                xmlUnlinkNode(n);
                xmlFreeNode(n);
            });
        },
    };
    for (const auto& break_file : breaks) {
        break_file();
        param_row_store(w->block, r, 5);
        r.button->set_txt("as before");
        tap(r.button);
        run();
        EXPECT_TRUE(popups().empty()) << "no 0..0 entry, no division by zero";
        EXPECT_EQ(param_row_value(w->block, r), 5);
        EXPECT_EQ(r.button->txt(), "as before");
        EXPECT_EQ(r.button->get_state(), QV_STATE_DEFAULT);
    }
    // One log line for each of the three refusals.
    EXPECT_EQ(log_count("not entered"), 3);
}

TEST_F(ParamKit, AValueChangedAndChangedBackIsNoChange)
{
    tap(row(1).right);
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    tap(row(1).left);
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    // Marks the frames received so far, so that the check at the end covers only what Return
    // itself sends.
    const size_t m = mark();
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty()) << "nothing to ask";
    EXPECT_EQ(current(), "win_set");
    EXPECT_TRUE(frames_since(m).empty());
}

TEST_F(ParamKit, ReturnWithChangesAndYesSavesBeforeLeaving)
{
    tap(row(1).right);  // 8 -> 9
    run();
    // while the board holds back its answer: nothing stored, no beep, still here
    bool seen = false, beeped = true;
    // beeped starts as true and the texts start empty, so the checks below cannot pass on values
    // the hook never set.
    std::string file_then, window_then;
    const size_t m = mark();
    board.set_ignore_commands(true);
    s_while_waiting = [&] {
        // The hook may be called many times during the wait. It acts once, and only after the
        // block has reached the board, because that is the moment between sending and storing.
        if (seen || data_of(m, CMD1_PARAM, BLOCK_EMB).empty())
            return;
        seen = true;
        file_then = file_val("断线自动回退");
        beeped = save_beep();
        window_then = current();
        board.set_ignore_commands(false);
        // Taking commands again does not answer those already held back, so the block's frames get
        // their reply here under their own command numbers. Without it the Save would go on
        // waiting.
        for (const qv_sim::sim_frame& f : board.commands())
            if (f.cmd1 == CMD1_PARAM && f.cmd2 == BLOCK_EMB)
                board.send_status(QUERY_DONE, f.cmd_no);
    };
    g_p_pop_gif_repaint = while_waiting;
    tap(w->btn_return);
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"3 60320"});
    ASSERT_TRUE(seen) << "Save waited for the board";
    EXPECT_EQ(file_then, "8");
    EXPECT_FALSE(beeped);
    EXPECT_EQ(window_then, "win_param_test");
    EXPECT_EQ(frames_since(m), texts{"2/1 770"});
    const std::vector<uint8_t> data = data_of(m, CMD1_PARAM, BLOCK_EMB);
    ASSERT_EQ(data.size(), sizeof(_EMB_PARAM));
    // What was sent must equal the saved copy byte for byte, not just in the edited field.
    EXPECT_EQ(memcmp(data.data(), &g_emb_param, sizeof(_EMB_PARAM)), 0);
    EXPECT_EQ(g_emb_param.breakback, 9);
    EXPECT_EQ(file_val("断线自动回退"), "9");
    EXPECT_TRUE(save_beep());
    EXPECT_EQ(w->saved, PARAM_SAVED);
    EXPECT_EQ(current(), "win_set");
}

TEST_F(ParamKit, ReturnWithChangesAndNoDropsThem)
{
    tap(row(1).right);
    run();
    const size_t m = mark();
    // Showing the window has already recorded a reset; clearing leaves only the one caused by
    // answering No.
    w->reset_in.clear();
    tap(w->btn_return);
    reply(false);
    run();
    EXPECT_EQ(popups(), texts{"3 60320"});
    EXPECT_EQ(w->reset_in, texts{"win_param_test"}) << "reset before the window changes";
    EXPECT_EQ(current(), "win_set");
    EXPECT_EQ(g_ui_emb_param.breakback, 8);
    EXPECT_EQ(row(1).txt->txt(), "8");
    EXPECT_TRUE(frames_since(m).empty());
    EXPECT_EQ(file_val("断线自动回退"), "8");
}

TEST_F(ParamKit, SaveClampsOutOfRangeValuesSoBoardFileAndCopiesAgree)
{
    // Written directly into the editing copy, since the arrows would wrap at 9. Out-of-range
    // values are replaced by the row's own substitute, not by the nearest limit: 12 becomes 4, not
    // 9.
    g_ui_emb_param.breakback = 12;      // 0..9: replaced by 4
    g_ui_emb_param.jumptrimstNum = 10;  // 0..9: replaced by 3
    const size_t m = mark();
    tap(w->btn_save);
    run();
    EXPECT_EQ(w->saved, PARAM_SAVED);
    const std::vector<uint8_t> data = data_of(m, CMD1_PARAM, BLOCK_EMB);
    ASSERT_EQ(data.size(), sizeof(_EMB_PARAM));
    _EMB_PARAM sent;
    memcpy(&sent, data.data(), sizeof(sent));
    EXPECT_EQ(sent.breakback, 4);
    EXPECT_EQ(sent.jumptrimstNum, 3);
    EXPECT_EQ(memcmp(&sent, &g_emb_param, sizeof(sent)), 0);
    // The editing copy must take over the replaced values too; otherwise it would differ from the
    // saved copy and Save would stay enabled.
    EXPECT_EQ(memcmp(&sent, &g_ui_emb_param, sizeof(sent)), 0);
    EXPECT_EQ(file_val("断线自动回退"), "4");
    EXPECT_EQ(file_val("跳针剪线针数"), "3");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
}

TEST_F(ParamKit, ALostLinkDuringSaveIsAnErrorAndTheBlockGoesAtReconnection)
{
    tap(row(1).right);  // 8 -> 9
    run();
    board.set_silent(true);
    tap(w->btn_save);
    // Two popups come one after the other: first the error of the Save, then the notice of the
    // lost link.
    reply(true);
    reply(true);  // the main loop's notice of the silent board
    run();
    EXPECT_EQ(popups(), (texts{"5 60470", "5 60206"}));
    EXPECT_EQ(w->saved, PARAM_NOT_SENT);
    EXPECT_FALSE(save_beep()) << "no success beep";
    EXPECT_EQ(file_val("断线自动回退"), "9") << "the file is still written";
    EXPECT_EQ(g_emb_param.breakback, 9);
    EXPECT_EQ(g_output_sci.cmd_type, LINK_LOST);
    // Taken after the failed Save, so the block found below can only be one sent again once the
    // board answers.
    const size_t m = mark();
    board.set_silent(false);
    EXPECT_TRUE(passes_until([&] {
        return g_output_sci.cmd_type == LINK_READY && !data_of(m, CMD1_PARAM, BLOCK_EMB).empty();
    })) << "handed over again";
    const std::vector<uint8_t> data = data_of(m, CMD1_PARAM, BLOCK_EMB);
    ASSERT_EQ(data.size(), sizeof(_EMB_PARAM)) << "the hand-over sends the block";
    EXPECT_EQ(data[offsetof(_EMB_PARAM, breakback)], 9);
}

TEST_F(ParamKit, AFileThatCannotBeWrittenIsAnError)
{
    tap(row(1).right);
    run();
    const std::string path = g.dir_param + "param_emb.xml";
    // The backup copy goes as well, so that nothing is left to restore the file from.
    for (const std::string& f : {path, path + ".bak"})
        unlink(qv_path(f).c_str());
    // Forgets the file along with deleting it, so the Save does not go on with what was read
    // earlier.
    user_xml::forget_file(path);
    const size_t m = mark();
    tap(w->btn_save);
    reply(true);
    run();
    EXPECT_EQ(popups(), texts{"5 60471"});
    EXPECT_EQ(w->saved, PARAM_NOT_STORED);
    EXPECT_FALSE(save_beep());
    // The block is sent before the file is written, so a failure to store leaves the board already
    // holding the new values.
    EXPECT_EQ(frames_since(m), texts{"2/1 770"}) << "the board has it all the same";
}

TEST_F(ParamKit, PagesArrowsWrapSwipesDoNot)
{
    lv_obj_t* bar = w->pager.bar();
    ASSERT_NE(bar, nullptr);
    lv_obj_update_layout(bar);
    EXPECT_EQ(bar->coords.x1, 20);
    EXPECT_EQ(bar->coords.y1, 1063);
    EXPECT_EQ(lv_obj_get_width(bar), 760);
    EXPECT_EQ(lv_obj_get_height(bar), 5);
    EXPECT_EQ(lv_bar_get_min_value(bar), 0);
    EXPECT_EQ(lv_bar_get_max_value(bar), 100);
    EXPECT_EQ(lv_bar_get_mode(bar), LV_BAR_MODE_RANGE);
    EXPECT_EQ(lv_obj_get_style_anim_time(bar, LV_PART_MAIN), 500u);
    EXPECT_EQ(w->swipes, 3);
    enum way { right, left, swipe_left, swipe_right };
    // The steps run in sequence from page 1, each starting on the page the one before left. Arrows
    // go round at both ends; a swipe at an end stays where it is.
    struct {
        way s;
        int page;
    } const steps[] = {
        {right, 2},
        {right, 3},
        {right, 1} /* wraps */,
        {left, 3} /* wraps */,
        {swipe_left, 3} /* no further */,
        {swipe_right, 2},
        {swipe_right, 1},
        {swipe_right, 1},
        {swipe_left, 2},
    };
    // 100 x page / 3 without the remainder, so page 2 gives 66.
    const int bars[] = {33, 66, 100};
    xtxt* counter = param_widget<xtxt>(m_app->get_win_inf("win_param_test")->p_xwin, "txt_page");
    EXPECT_EQ(counter->txt(), "1/3");
    EXPECT_EQ(lv_bar_get_value(bar), 33);
    int n = 0;
    for (const auto& st : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (st.s == right || st.s == left)
            tap(st.s == right ? w->btn_page_right : w->btn_page_left);
        else
            swipe(st.s == swipe_left ? -300 : 300);
        run();
        EXPECT_EQ(w->page, st.page);
        EXPECT_EQ(counter->txt(), std::to_string(st.page) + "/3");
        EXPECT_EQ(lv_bar_get_value(bar), bars[st.page - 1]);
        // Exactly one container may be visible after each step, including the steps that do not
        // turn the page.
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(w->pages[i]->b_show(), i == st.page - 1) << "page " << i + 1;
    }
    // the bar drawn once its animation ended: 66 of 760 pixels
    ASSERT_TRUE(
        passes_until([bar] { return ((lv_bar_t*)bar)->cur_value_anim.anim_state == LV_BAR_ANIM_STATE_INV; }));
    refresh();
    // 760 x 66 / 100 is 501 in whole numbers, so the filled part ends at x = 521. The samples lie
    // 4 pixels to either side, clear of the edge itself.
    const lv_coord_t end = 20 + 760 * 66 / 100;
    EXPECT_EQ(px(end - 4, 1065).full & 0xFFFFFF, PAGE_BAR_INDICATOR);
    EXPECT_EQ(px(end + 4, 1065).full & 0xFFFFFF, PAGE_BAR_BG);
    // Row 1063 is the top line of the bar and x = 700 lies beyond the fill, so the indicator
    // colour here can only come from the border.
    EXPECT_EQ(px(700, 1063).full & 0xFFFFFF, PAGE_BAR_INDICATOR) << "the border";

    // a one-page tab: the arrows do nothing
    w->pager.open(&w->single, &w->single_page);
    EXPECT_EQ(counter->txt(), "1/1");
    EXPECT_EQ(lv_bar_get_value(bar), 100);
    // False reports that no page was turned; the page number has to stay 1 instead of wrapping
    // onto itself.
    EXPECT_FALSE(w->pager.arrow(true));
    EXPECT_FALSE(w->pager.arrow(false));
    EXPECT_EQ(w->single_page, 1);
}

TEST_F(ParamKitResistive, NoSwipesOnAResistivePanel)
{
    EXPECT_EQ(w->swipes, 0);
    for (xobj* p : w->pages) {
        // LVGL returns false when the callback was not registered on the object, so the removal
        // serves as the test for its absence.
        EXPECT_FALSE(lv_obj_remove_event_cb(p->lv_obj(), win_param_test::turn_page)) << "no gesture callback";
        EXPECT_TRUE(lv_obj_has_flag(p->lv_obj(), LV_OBJ_FLAG_GESTURE_BUBBLE));
    }
    swipe(-300);
    run();
    EXPECT_EQ(w->page, 1);
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(w->page, 2) << "the arrows still turn pages";
}
