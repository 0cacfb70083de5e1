// The engineer window opened from the settings hub behind the access code,
// over the generated parameter files and the simulated board: its
// registration, the entries and pages by motor kind with page keys and
// swipes, the values shown, the option and number rows of the machine and
// motor pages (the stepper kinds' elements, the machine-type bound, the
// unsigned registers, the signed servo registers of the KZ and KZ2 pages),
// Save over its five blocks in order, a saved kind change, Return, and the
// curve entry's frame kinds, register pages, step arrows and register keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramblock.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_win/win_set.h"
#include "qv_win/win_set_engineer_machine.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/qv_win/param_env.h"
#include "uilt/busy_hook.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"
#include "uilt/user_xml.h"

using param_test::line_of;

namespace
{

typedef std::vector<std::string> texts;
typedef win_set_engineer_machine eng;

// Typed without the leading zeros that SetUp puts before it in the settings file, so the tests
// that type it also need the prompt to compare the two as numbers and not as texts.
const char* const k_code = "4711";

// What the main thread does while it waits for the board to take a download.
std::function<void()> s_while_waiting;
// A lambda that captures cannot become a plain function pointer. A test therefore stores its
// lambda in s_while_waiting and installs this function as g_p_pop_gif_repaint, which forwards to
// it.
void while_waiting()
{
    // Calling an empty std::function throws std::bad_function_call, so the hook does nothing until
    // a test has set one.
    if (s_while_waiting)
        s_while_waiting();
}

// Loads the engineer window beside the hub, starts with the hub shown, and gives the tests short
// ways to reach widgets, drive prompts and read the stored files. Tests set the saved blocks
// (g_...) before the window is shown and watch the editing copies (g_ui_...) while it is open. The
// blocks are globals, so they are put back after each test.
class EngineerWindow : public param_test::param_env
{
protected:
    void SetUp() override
    {
        // Taken before the base SetUp and use_kinds can change the globals. The values stand in
        // the order of the members of kept. The two curve members stay empty here because an array
        // cannot be initialised from another array; the memcpy calls below fill them.
        m_kept = {g_x_cloop_param,
                  g_y_cloop_param,
                  g_main_motor_param,
                  g_ui_x_cloop_param,
                  g_ui_y_cloop_param,
                  g_ui_main_motor_param,
                  {},
                  {}};
        memcpy(m_kept.curves, g_curve_param, sizeof(g_curve_param));
        memcpy(m_kept.ui_curves, g_ui_curve_param, sizeof(g_ui_curve_param));
        param_env::SetUp();
        GetAllCurveParam();
        // XY kind 2 is two-phase and main kind 1 is servo. Tests that need another pair call
        // use_kinds again before they show the window.
        use_kinds(2, 1);  // as generated
        qv_test::write_file(SETTINGS_FILE, std::string("engineer_access_code=0000") + k_code + "\n");
        // With the type letters xx the two-phase current keeps the upper bound of its own
        // document, 32, as the stepper test checks. Tests about other machine types overwrite this
        // file.
        qv_test::write_file("/mnt/factory/qv_factory.dat", "ABxx01");
        // capacitive() is virtual and SetUp runs on the finished object, so the resistive fixture
        // changes the panel kind without a SetUp of its own.
        load_windows({"win_set_engineer_machine"}, capacitive());
        hub = static_cast<win_set*>(m_app->get_win("win_set"));
        w = static_cast<eng*>(m_app->get_win("win_set_engineer_machine"));
        ASSERT_NE(w, nullptr);
        m_app->show_win("win_set");
        run();
    }
    void TearDown() override
    {
        // Checked after each test of the fixture, whatever it was about: no parameter file may
        // stay held while a popup runs, and g_key_flag has to be down again, also after a
        // cancelled or refused prompt.
        EXPECT_FALSE(file_held_in_popup()) << "a parameter file was held while a popup ran";
        EXPECT_FALSE(g_key_flag);
        // The hook goes before the function it forwards to. The stored lambda may refer to local
        // variables of the finished test, so neither may be left when the base TearDown runs.
        g_p_pop_gif_repaint = nullptr;
        s_while_waiting = nullptr;
        param_env::TearDown();
        // Put back after the base TearDown, so that nothing it does with the windows can overwrite
        // the restored blocks.
        g_x_cloop_param = m_kept.x;
        g_y_cloop_param = m_kept.y;
        g_main_motor_param = m_kept.main;
        g_ui_x_cloop_param = m_kept.ui_x;
        g_ui_y_cloop_param = m_kept.ui_y;
        g_ui_main_motor_param = m_kept.ui_main;
        memcpy(g_curve_param, m_kept.curves, sizeof(g_curve_param));
        memcpy(g_ui_curve_param, m_kept.ui_curves, sizeof(g_ui_curve_param));
    }
    virtual bool capacitive() const { return true; }

    // The saved motor kinds, in the machine file too, and the motor blocks
    // of those kinds.
    static void use_kinds(int xy, int main)
    {
        // The order matters: the kinds go into the saved block, then to the machine file, then to
        // the editing copy so that no edit is pending, and last the motor blocks are read, since
        // reload_motors takes the kinds from g_mac_param. A window already open is not told; tests
        // show it again afterwards.
        g_mac_param.xymotormode = static_cast<uint16_t>(xy);
        g_mac_param.mmotormode = static_cast<uint16_t>(main);
        ASSERT_TRUE(SetMacParam(&g_mac_param));
        g_ui_mac_param = g_mac_param;
        reload_motors();
    }
    // Fills the saved motor blocks only. Their editing copies follow when the window is shown,
    // which is why a test that changes a saved register does it after this and before show_win.
    static void reload_motors()
    {
        // Cleared first, so that registers of the kind used before cannot remain where the new
        // kind's set has no value.
        for (_MOTOR_PARAM* m : {&g_x_cloop_param, &g_y_cloop_param, &g_main_motor_param})
            memset(m, 0, sizeof(*m));
        // A kind is an offset from the open-loop type of its motor: with XY kind 4 the Y block is
        // read as PARAM_Y_OPEN + 4, which is PARAM_Y_KZ2. X and Y share one kind, the main motor
        // has its own.
        GetXMotorParam(static_cast<_PARAM_TYPE>(PARAM_X_OPEN + g_mac_param.xymotormode), &g_x_cloop_param);
        GetYMotorParam(static_cast<_PARAM_TYPE>(PARAM_Y_OPEN + g_mac_param.xymotormode), &g_y_cloop_param);
        GetMainMotorParam(static_cast<_PARAM_TYPE>(PARAM_M_OPEN + g_mac_param.mmotormode),
                          &g_main_motor_param);
    }
    // Reads a motor set afresh from its file into a local block, independent of the globals, so a
    // test can compare what was stored with what the program holds.
    static _MOTOR_PARAM block_of(_PARAM_TYPE kind)
    {
        _MOTOR_PARAM m;
        // The tests compare whole blocks with memcmp, which also sees bytes that no register
        // fills. Without clearing, those would hold whatever was on the stack.
        memset(&m, 0, sizeof(m));
        // Relies on the order of the enum: the X types lie below PARAM_Y_OPEN, the Y types from
        // there up to PARAM_M_OPEN, and the main motor types after it.
        if (kind < PARAM_Y_OPEN)
            GetXMotorParam(kind, &m);
        else if (kind < PARAM_M_OPEN)
            GetYMotorParam(kind, &m);
        else
            GetMainMotorParam(kind, &m);
        return m;
    }

    // The hub's engineer key, the code typed when it is asked.
    void open()
    {
        // Read before the tap, because an accepted code sets g_key_status. Once it is set the hub
        // opens the window with no prompt, and a typed code would have no prompt to go to. The hub
        // must be the window shown when this is called.
        const bool ask = !hub->g_key_status;
        tap(hub->btn_enter_engineer);
        if (ask)
            type(k_code);
        run();
        ASSERT_EQ(current(), "win_set_engineer_machine");
        // Drops the code prompt from the record, so that a later check of popups() sees just what
        // the test itself caused.
        clear_popups();
    }
    std::string current() const
    {
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    template <class T = qvbtn2>
    T* find(const std::string& name)
    {
        return widget<T>("win_set_engineer_machine", name.c_str());
    }
    xtxt* value(const std::string& stem) { return find<xtxt>("txt_" + stem); }
    // The stem is the widget name without prefix and side: arrow("limit_speed", true) finds
    // btn_limit_speed_right, and value("limit_speed") finds the text txt_limit_speed between the
    // two arrows.
    qvbtn2* arrow(const std::string& stem, bool right)
    {
        return find("btn_" + stem + (right ? "_right" : "_left"));
    }
    qvbtn2* key(const std::string& stem) { return find("btn_" + stem); }
    // Looks at the stored file in the parameter directory, not at the window or its editing
    // copies, so it tells whether Save has really written a value.
    static std::string file_val(const char* file, const char* caption)
    {
        return param_set::val_of(g.dir_param + file, caption);
    }
    // Parses the file from disk for each call. The attribute is copied into a string before the
    // document, which owns the node, is deleted. A file that cannot be loaded gives an empty text.
    static std::string file_attr(const char* file, const char* element, const char* attr)
    {
        xml* doc = xml::load(g.dir_param + file);
        const std::string v = doc ? param_set::at(xml_node(doc->root()), {element}).attr(attr, "") : "";
        delete doc;
        return v;
    }
    // Asks the document the program itself works on, where file_attr reads the disk. Inst and
    // Release are paired, and the value is copied out before the release; with no document there
    // is nothing to release and the result is empty.
    static std::string doc_attr(e_param_type type, const char* element, const char* attr)
    {
        user_xml* f = user_xml::Inst(type);
        const std::string v = f ? f->get_val(element, attr) : "";
        if (f)
            user_xml::Release();
        return v;
    }
    // The number entry of a key: its field text and bounds, then text typed
    // (or cancelled when text is empty).
    struct entry {
        // The text the prompt shows before anything is typed. It can differ from the register: a
        // value below the minimum is shown raised to it.
        std::string field;
        int min = 0, max = 0;
    };
    // A press of a key from the message queue, as its tap sends it (the
    // page that shows it need not be open).
    void press(xobj* k)
    {
        // Used for rows on pages that are not open, where a tap would find no visible key. Code
        // that must act inside a number prompt calls press_later instead and adds its steps before
        // run().
        press_later(k);
        run();
    }
    void press_later(xobj* k)
    {
        // The key is captured by value because the handler runs later from the queue, when this
        // function's parameter no longer exists.
        call([this, k] { w->OnClicked(k, 0); });
    }
    // Steps for the prompt are lined up behind the press and run() carries them out. note_number
    // has pointers into e, so e is complete only after run(). Example: enter(key("pos_shift"),
    // "-120") returns min -300 and max 300 and leaves -120 in the editing copy.
    entry enter(qvbtn2* k, const std::string& text)
    {
        entry e;
        press_later(k);
        note_number(&e.field, &e.min, &e.max);
        if (text.empty())
            cancel_number();
        else
            type(text);
        run();
        return e;
    }
    // The container shown of the window's 26 pages (the frame title aside);
    // "" when none, "many" when more.
    std::string page_shown()
    {
        // Answers with the one visible page so that a page left open behind the new one is
        // noticed: two or more give "many", which matches no expected name. The frame title is
        // left out because it stands above the curve pages and is visible together with one of
        // them.
        std::string shown;
        for (xobj* c : pages())
            if (c && c->b_show() && c != w->cont_mac_frame_title)
                shown = shown.empty() ? c->name() : "many";
        return shown;
    }
    // A page container added to the window has to be added here as well, or page_shown cannot see
    // it and would report an empty name or miss an overlap.
    std::vector<xobj*> pages()
    {
        return {w->cont_mac00,
                w->cont_mac01,
                w->cont_mac02,
                w->cont_mac03,
                w->cont_mac04,
                w->cont_x,
                w->cont_y,
                w->cont_x_close_00,
                w->cont_x_close_01,
                w->cont_x_kz2,
                w->cont_y_close_00,
                w->cont_y_close_01,
                w->cont_y_kz2,
                w->cont_m,
                w->cont_m_kz2,
                w->cont_m1_00,
                w->cont_m1_01,
                w->cont_m2_00,
                w->cont_m2_01,
                w->cont_kz_m,
                w->cont_kz_x,
                w->cont_kz_y,
                w->cont_mac_frame_title,
                w->cont_mac_frame_00,
                w->cont_mac_frame_01,
                w->cont_mac_frame_02};
    }
    // A whole percentage of the pages, rounded down: page 1 of 3 gives 33, page 2 gives 66 and
    // page 3 gives 100. A single page fills the bar.
    int bar() const { return lv_bar_get_value(w->m_pager.bar()); }
    // "page text, bar value"
    std::string where() const { return w->txt_page->txt() + " " + std::to_string(bar()); }
    // A swipe from (x, 700) by dx.
    void swipe(int x, int dx)
    {
        // A negative dx moves the finger to the left and turns forward, a positive one turns back.
        // On a resistive panel the same movement has no effect.
        swipe_at(x, 700, dx);
        run();
    }
    // Save beeps: one "已保存" line each.
    int saves_since(size_t l) const
    {
        // Counts stored blocks, not presses of Save: one press after an X and a main motor edit
        // gives 2. Motor blocks that are downloaded again after a kind change but not written to
        // their files are not counted.
        const texts lines = logs_since(l);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
            return s.find("已保存") != std::string::npos;
        }));
    }

    // SetUp fills this by position, so the order of the members must match the list there; members
    // of equal type that were swapped would compile and restore the wrong block.
    struct kept {
        _MOTOR_PARAM x, y, main, ui_x, ui_y, ui_main;
        _CURVE_PARAM curves[CURVE_KIND_COUNT], ui_curves[CURVE_KIND_COUNT];
    } m_kept;
    win_set* hub = nullptr;
    eng* w = nullptr;
};

// Runs the same set-up on a panel without swipes. Tests of this fixture get a window loaded with
// capacitive() false.
class EngineerWindowResistive : public EngineerWindow
{
protected:
    bool capacitive() const override { return false; }
};

}  // namespace

// ---- the window and the hub ---------------------------------------------------------------------

TEST(EngineerWindowClass, TheFactoryMakesANewWindowForItsName)
{
    // No fixture and no loaded window here: the factory can know the name only from a registration
    // done during static initialisation. It hands out a new object for each call, and the caller
    // deletes it.
    ClassFactory* f = ClassFactory::getInstance();
    win_call* a = f->CreateWinByName("win_set_engineer_machine", nullptr);
    win_call* b = f->CreateWinByName("win_set_engineer_machine", nullptr);
    ASSERT_NE(a, nullptr) << "registered before main";
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(dynamic_cast<eng*>(a), nullptr);
    delete a;
    delete b;
}

// Walks through the states of the access code in one run: cancelled, wrong, accepted, then not
// asked again. The steps depend on this order, since an accepted code stays accepted until
// something clears g_key_status.
TEST_F(EngineerWindow, TheHubAsksTheAccessCodeUntilItIsAcceptedOnce)
{
    tap(hub->btn_enter_engineer);
    cancel_number();
    run();
    EXPECT_EQ(current(), "win_set") << "cancelled";
    EXPECT_EQ(popups(), texts{"number"});
    clear_popups();

    tap(hub->btn_enter_engineer);
    // Wrong by one in the last digit. The refusal is a second popup, a message that has to be
    // answered before the hub can be used again, hence the reply.
    type("4712");
    reply(true);
    run();
    EXPECT_EQ(popups(), (texts{"number", "5 60439"}));
    EXPECT_EQ(current(), "win_set");
    clear_popups();

    // Both failed attempts left g_key_status false, so open() still finds a prompt and types the
    // right code.
    open();
    tap(w->btn_return);
    run();
    ASSERT_EQ(current(), "win_set");
    tap(hub->btn_enter_engineer);
    run();
    EXPECT_TRUE(popups().empty()) << "no further prompt in the run";
    EXPECT_EQ(current(), "win_set_engineer_machine");

    // not while the machine runs
    tap(w->btn_return);
    run();
    // The second function looks at the machine state as the program holds it. The tap must come
    // after the running state has reached the program, or the hub would still take the machine as
    // idle. The code was accepted before, so the refusal comes from the state alone.
    ASSERT_TRUE(board_sets([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_RUNNING; },
                           [](const _MAC_STATE& st) { return st.mac_state == MAC_STATE_RUNNING; }));
    tap(hub->btn_enter_engineer);
    run();
    EXPECT_EQ(current(), "win_set");
}

// Shows the two ways to turn pages on entries of different length, and that a chosen entry key is
// marked by its disabled state. Main kind 1 brings title_01 with its upper-case keys; the other
// kinds checked here use title_00 with the lower-case ones.
TEST_F(EngineerWindow, FirstShowOfAServoMainMotorAndTheMachinePages)
{
    open();
    EXPECT_EQ(log_count("parameter page: no widget"), 0) << "every name of the window is in its layout";
    EXPECT_EQ(log_count("the catalogue has no field"), 0);
    EXPECT_EQ(log_count("engineer window: register set"), 0) << "every motor row has its register";
    EXPECT_TRUE(w->title_01->b_show());
    EXPECT_FALSE(w->title_00->b_show());
    EXPECT_EQ(w->btn_machine_A->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_machine_B->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(w->engineer_mac_entry, eng::ebtn_a_entry);
    EXPECT_EQ(page_shown(), "cont_mac00");
    EXPECT_EQ(where(), "1/3 33");
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);

    // The steps form one walk, each starting where the last one ended; a null tab stays in the
    // current entry. Entry A has the pages mac00, mac01 and mac04, entry B has mac02 and mac03.
    // The page keys wrap at the ends while swipes stop there: left from 1/3 goes to 3/3, a further
    // swipe to the left stays at 3/3.
    enum way { left, right, swipe_left, swipe_right };
    struct {
        qvbtn2* tab;
        way step;
        const char* page;
        const char* at;
    } const steps[] = {
        {w->btn_machine_A, swipe_right, "cont_mac00", "1/3 33"},  // no further back
        {nullptr, left, "cont_mac04", "3/3 100"},                 // wraps
        {nullptr, swipe_left, "cont_mac04", "3/3 100"},
        {nullptr, swipe_right, "cont_mac01", "2/3 66"},
        {w->btn_machine_B, right, "cont_mac03", "2/2 100"},
        {nullptr, swipe_left, "cont_mac03", "2/2 100"},
        {nullptr, right, "cont_mac02", "1/2 50"},  // wraps
        {w->btn_X, right, "cont_x", "1/1 100"},    // two-phase: one page
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (s.tab)
            tap(s.tab);
        if (s.step == left || s.step == right)
            tap(s.step == right ? w->btn_page_right : w->btn_page_left);
        else
            swipe(400, s.step == swipe_left ? -300 : 300);
        run();
        EXPECT_EQ(page_shown(), s.page);
        EXPECT_EQ(where(), s.at);
    }
    EXPECT_EQ(w->engineer_mac_entry, eng::ebtn_x_open_entry);
    EXPECT_EQ(w->btn_X->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_machine_B->get_state(), QV_STATE_DEFAULT);
}

// The saved kinds, not the editing copy, choose the page of a motor entry. Upper-case tabs belong
// to the title with the servo main motor, so they appear with main kind 1 and the lower-case x, y
// and m tabs with the other kinds.
TEST_F(EngineerWindow, EachMotorEntryShowsThePageOfItsSavedKind)
{
    struct {
        int xy, main;
        const char* tab;
        const char* page;
        const char* at;
        int entry;
    } const cases[] = {
        {0, 0, "btn_x", "cont_x", "1/1 100", eng::ebtn_x_open_entry},
        {1, 0, "btn_y", "cont_y_close_00", "1/2 50", eng::ebtn_y_close_entry},
        {3, 0, "btn_x", "cont_kz_x", "1/1 100", eng::ebtn_x_entry},
        {4, 0, "btn_x", "cont_x_kz2", "1/1 100", eng::ebtn_x_entry},
        {4, 1, "btn_Y", "cont_y_kz2", "1/1 100", eng::ebtn_set_unkonw_entry},
        {4, 1, "btn_X", "cont_x_kz2", "1/1 100", eng::ebtn_set_unkonw_entry},
        {4, 0, "btn_y", "cont_y_kz2", "1/1 100", eng::ebtn_y_entry},
        {3, 0, "btn_y", "cont_kz_y", "1/1 100", eng::ebtn_y_entry},
        {3, 1, "btn_Y", "cont_kz_y", "1/1 100", eng::ebtn_set_unkonw_entry},
        {3, 1, "btn_X", "cont_kz_x", "1/1 100", eng::ebtn_set_unkonw_entry},
        {0, 0, "btn_m", "cont_m", "1/1 100", eng::ebtn_m_entry},
        {0, 2, "btn_m", "cont_kz_m", "1/1 100", eng::ebtn_m_entry},
        {0, 3, "btn_m", "cont_m_kz2", "1/1 100", eng::ebtn_m_entry},
        {0, 7, "btn_m", "cont_m", "1/1 100", eng::ebtn_m_entry},  // an unknown kind taken as open loop
        {0, 1, "btn_m1", "cont_m1_00", "1/2 50", eng::ebtn_m1_entry},
        {0, 1, "btn_m2", "cont_m2_00", "1/2 50", eng::ebtn_m2_entry},
        {9, 0, "btn_x", "", "1/1 100", eng::ebtn_x_entry},  // a kind without a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " at kinds " + std::to_string(c.xy) + ", " +
                     std::to_string(c.main));
        // Kinds outside 0 to 4 and 0 to 3 have no parameter set to read, so they go into memory
        // alone; the motor blocks stay those of the case before. Main kind 7 then falls back to
        // the open-loop page, while XY kind 9 shows no page but still reads 1/1.
        if (c.xy <= 4 && c.main <= 3) {
            use_kinds(c.xy, c.main);
        } else {
            g_mac_param.xymotormode = static_cast<uint16_t>(c.xy);
            g_mac_param.mmotormode = static_cast<uint16_t>(c.main);
        }
        // Shown directly, without the hub and its code, so that each case starts from a fresh
        // display of the kinds just set.
        m_app->show_win("win_set_engineer_machine");
        run();
        EXPECT_EQ(w->title_01->b_show(), c.main == 1);
        // The pointer is moved past "btn_", because key() puts that prefix in front again.
        tap(key(c.tab + 4));
        run();
        EXPECT_EQ(page_shown(), c.page);
        EXPECT_EQ(where(), c.at);
        EXPECT_EQ(w->engineer_mac_entry, c.entry);
        // For an entry with a single page the right key must neither hide the page nor move the
        // bar, although it wraps on longer entries.
        if (std::string(c.at) == "1/1 100") {
            tap(w->btn_page_right);
            run();
            EXPECT_EQ(page_shown(), c.page) << "the page keys do nothing";
            EXPECT_EQ(where(), c.at);
        }
    }
}

// The swipe is the one that turns to page 2 on a capacitive panel. Here it must leave page and bar
// alone, and the page key still works, so the page turning as such is not switched off.
TEST_F(EngineerWindowResistive, NoSwipesOnAResistivePanel)
{
    open();
    swipe(400, -300);
    EXPECT_EQ(page_shown(), "cont_mac00");
    EXPECT_EQ(where(), "1/3 33");
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(page_shown(), "cont_mac01") << "the page keys turn";
}

// ---- the values shown ---------------------------------------------------------------------------

TEST_F(EngineerWindow, RowsShowTheBlockOrTheFileAsTheirKindSays)
{
    // The motor block was read in SetUp, before this edit. That btn_PA_11 shows 30000 therefore
    // proves that this key takes its number from the file and not from the block in memory.
    param_set::edit_attr(g.dir_param + "param_axis.xml", {"电机指令脉冲数"}, "val", "30000");
    // Passing no value takes the attribute away. Together with the multiplier of 2 set next, the
    // row must count a missing offset as 0: a register of 2400 is shown as 4800.
    param_set::edit_attr(g.dir_param + "param_axis.xml", {"额定转速"}, "offset", nullptr);
    param_set::edit_attr(g.dir_param + "param_axis.xml", {"额定转速"}, "multiplier", "2");
    // Set in the saved block before the window opens, which copies it for editing. The number has
    // to keep its sign on the key; read as unsigned it would be 65516.
    g_mac_param.diaokongoffset = -20;
    open();
    struct {
        const char* widget;
        const char* shown;
    } const rows[] = {
        {"txt_limit_speed", "1000"},     // 800 + 50 x 4
        {"txt_cut_check", "Sensitive"},  // a text id
        {"txt_cut_way", "360F"},         // an option's own text
        {"txt_xy_motor_mode", "Two-phase"},
        {"btn_gear_ratio", "300"},
        {"btn_pos_shift", "-20"},  // signed
        {"btn_PA_11", "30000"},    // the file's value
        {"btn_P2_8", "4800"},      // no offset: value x multiplier
        {"btn_PA_1", "0"},
        {"btn_P2_26", "330"},
        {"txt_m1_coder_val", "2000"},
        {"txt_m1_coder_dir", "Forward"},
        {"btn_x_max_elec", "30"},  // two-phase: 两相电机最大电流
        {"btn_y_max_elec", "32"},
        {"btn_x_motor_sub", "4000"},
    };
    for (const auto& r : rows) {
        xobj* o = find<xobj>(r.widget);
        ASSERT_NE(o, nullptr) << r.widget;
        // Option rows show their value in an xtxt and number rows on the key itself, so the real
        // type of the widget decides where the text is read.
        const std::string shown =
            dynamic_cast<xtxt*>(o) ? static_cast<xtxt*>(o)->txt() : static_cast<qvbtn2*>(o)->txt();
        EXPECT_EQ(shown, r.shown) << r.widget;
    }
    // every servo register filled, from either servo entry
    for (const eng::motor_rows& k : w->m_main.kinds) {
        // The window holds one list of rows per main motor kind. Kind 1 is the servo set, spread
        // over the pages of m1 and m2, and its 24 rows are filled at once, without either entry
        // being opened.
        if (k.kind != 1)
            continue;
        EXPECT_EQ(k.numbers.size(), 24u);
        for (const eng::motor_number& r : k.numbers)
            EXPECT_FALSE(r.button->txt().empty()) << r.caption;
    }

    // the open-loop kind's elements on the same keys
    tap(w->btn_return);
    run();
    // The same keys must now read the elements of the open-loop kind: x_max_elec changes from 30
    // to 25 without another widget being involved. The window was left first, so that open() shows
    // it anew with these kinds.
    use_kinds(0, 0);
    open();
    EXPECT_EQ(key("x_max_elec")->txt(), "25") << "开环电机最大电流";
    EXPECT_EQ(key("low_elec_limit")->txt(), "223");
    EXPECT_EQ(value("motor_type")->txt(), "80-330");
    EXPECT_EQ(value("encoder_val")->txt(), "2000");
    EXPECT_TRUE(w->title_00->b_show());
    EXPECT_EQ(w->btn_machine_a->get_state(), QV_STATE_DISABLE);
}

// ---- the machine and main-motor rows ------------------------------------------------------------

TEST_F(EngineerWindow, OptionRowsStepThroughTheFilesRangesAndWrap)
{
    // Main kind 0 is needed because the last two rows edit registers of the open-loop view,
    // main_motor_param.
    use_kinds(2, 0);
    open();
    struct {
        const char* stem;
        // Points into an editing copy, so a case can set its start value directly and read the
        // result back without passing through the screen.
        uint16_t* field;
        int from;
        bool right;
        int to;
        const char* shown;
    } const cases[] = {
        {"limit_speed", &g_ui_mac_param.maxspeed, 0, false, 14, "1500"},
        {"limit_speed", &g_ui_mac_param.maxspeed, 14, true, 0, "800"},
        {"cut_way", &g_ui_mac_param.cutmode, 3, true, 0, "360"},
        {"xy_motor_mode", &g_ui_mac_param.xymotormode, 3, true, 4, "KZ2"},
        {"xy_motor_mode", &g_ui_mac_param.xymotormode, 4, true, 0, "Open loop"},
        // the open loop's encoder direction: the fifth register of its view
        {"encoder_dir", &g_ui_main_motor_param.motor_regs.main_motor_param.m_qep_dir, 0, true, 1, "Reverse"},
        {"motor_type", &g_ui_main_motor_param.motor_regs.main_motor_param.m_PB_m_mode, 0, false, 6, "70-030"},
    };
    // Wrapping goes by the range in the file: from 0 to the left comes 14, shown as 800 + 50 x 14
    // = 1500, and from 14 to the right comes 0, shown as 800. Press is used because the rows lie
    // on different pages.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + " from " + std::to_string(c.from));
        *c.field = static_cast<uint16_t>(c.from);
        press(arrow(c.stem, c.right));
        EXPECT_EQ(*c.field, c.to);
        EXPECT_EQ(value(c.stem)->txt(), c.shown);
    }
    EXPECT_EQ(g_ui_main_motor_param.motor_regs.main_motor_param.m_qep_line, 2) << "no other register";
    // The last XY case ended at 0 in the editing copy. The saved kind remains 2 until Save, so
    // pages and files still go by 2.
    EXPECT_EQ(g_mac_param.xymotormode, 2) << "the saved copy is not edited";
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    // a kind chosen but not saved: the X entry keeps the saved kind's page
    tap(w->btn_x);
    run();
    EXPECT_EQ(page_shown(), "cont_x");
}

// The prompt opens on the value in the file, not on the edited one. After 150 is typed the second
// prompt still begins with 95, and cancelling it leaves the unsaved 150 in place.
TEST_F(EngineerWindow, MachineNumbersOpenOnTheFileValueTheOffsetIsSigned)
{
    open();
    tap(w->btn_machine_B);
    entry e = enter(key("checkmark_run_angle"), "150");
    EXPECT_EQ(e.field, "95");
    EXPECT_EQ(g_ui_mac_param.hookrunangle, 150);
    EXPECT_EQ(key("checkmark_run_angle")->txt(), "150");
    EXPECT_EQ(log_count("勾线运行角度 修改后的值是 150"), 1);
    e = enter(key("checkmark_run_angle"), "");
    EXPECT_EQ(e.field, "95") << "again the file's value";
    EXPECT_EQ(g_ui_mac_param.hookrunangle, 150) << "cancelled";
    EXPECT_EQ(key("checkmark_run_angle")->get_state(), QV_STATE_DEFAULT);

    tap(w->btn_page_right);
    e = enter(key("pos_shift"), "-120");
    EXPECT_EQ(e.min, -300);
    EXPECT_EQ(e.max, 300);
    EXPECT_EQ(g_ui_mac_param.diaokongoffset, -120);
    EXPECT_EQ(key("pos_shift")->txt(), "-120");
}

// Covers three ways in which a number cannot be scaled: the multiplier is absent, the multiplier
// is 0, and the whole element is gone. Each key press must end without a prompt and with a log
// line.
TEST_F(EngineerWindow, ANumberWhoseElementOrMultiplierIsMissingIsRefused)
{
    // Done before the files are damaged, since it stores the machine block and reads the motor
    // blocks; both need complete files.
    use_kinds(0, 0);
    const std::string mac = g.dir_param + "param_mac.xml", axis = g.dir_param + "param_axis.xml";
    param_set::edit_attr(mac, {"主传动比"}, "multiplier", nullptr);
    param_set::edit_attr(axis, {"低速电流限制"}, "multiplier", "0");
    param_set::edit(axis, [](xml_node root) {
        xmlNode* n = root.child_find("高速电流限制").m_p_node;
        // xmlFreeNode does not take a node out of its tree. Without the unlink first, the document
        // would keep pointers to freed memory and run into them when it is saved or deleted.
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    });
    open();
    // Copied after open(), because showing the window refreshes the editing copies. A later
    // comparison then reports just what the three key presses changed.
    const _MAC_PARAM mac_before = g_ui_mac_param;
    const _MOTOR_PARAM main_before = g_ui_main_motor_param;
    for (const char* k : {"gear_ratio", "low_elec_limit", "high_elec_limit"})
        press(key(k));
    EXPECT_TRUE(popups().empty()) << "no 0..0 entry, no division by zero";
    EXPECT_EQ(memcmp(&mac_before, &g_ui_mac_param, sizeof(mac_before)), 0);
    EXPECT_EQ(memcmp(&main_before, &g_ui_main_motor_param, sizeof(main_before)), 0);
    EXPECT_EQ(log_count("not entered"), 3);
    EXPECT_EQ(key("high_elec_limit")->get_state(), QV_STATE_DEFAULT);
}

// ---- the motor-kind numbers ---------------------------------------------------------------------

TEST_F(EngineerWindow, StepperRowsReadTheElementOfTheSavedKind)
{
    // The machine type alters the upper bound of the two-phase current only: pt raises it from 32
    // to 58, JY and xx give 32, and so does a missing identity file. For the open loop the bound
    // is 58 from its own element, whatever the letters say.
    struct {
        int xy;
        const char* identity;  // the machine type is its third and fourth characters
        int max;
        const char* log;
    } const cases[] = {
        {2, "ABJY01", 32, "X轴两相电机最大电流 修改后的值是 20"},
        {2, "ABpt01", 58, "X轴两相电机最大电流 修改后的值是 20"},
        {2, "ABxx01", 32, "X轴两相电机最大电流 修改后的值是 20"},  // the document's own
        {2, nullptr, 32, "X轴两相电机最大电流 修改后的值是 20"},
        {0, "ABjy01", 58, "X轴开环电机最大电流 修改后的值是 20"},  // 开环电机最大电流, whatever the type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identity ? c.identity : "no identity") + " at kind " +
                     std::to_string(c.xy));
        // Written or removed for each case, since the file would otherwise still hold the type of
        // the case before.
        if (c.identity)
            qv_test::write_file("/mnt/factory/qv_factory.dat", c.identity);
        else
            unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
        use_kinds(c.xy, 0);
        m_app->show_win("win_set_engineer_machine");
        run();
        tap(w->btn_x);
        const size_t l = log_mark();
        const entry e = enter(key("x_max_elec"), "20");
        EXPECT_EQ(e.max, c.max);
        EXPECT_EQ(e.min, 10);
        EXPECT_EQ(g_ui_x_cloop_param.motor_regs.open_param.m_PB_current, 20);
        EXPECT_EQ(key("x_max_elec")->txt(), "20");
        EXPECT_GE(line_of(logs_since(l), c.log), 0);
        // The raised bound applies to the prompt alone. If it were written into the document, a
        // later Save would store it and change the file for other machine types.
        EXPECT_EQ(doc_attr(e_param_x, "两相电机最大电流", "max"), "32") << "the document keeps its bound";
        param_env::clear_popups();
        // The row was edited, so Return asks; the answer no drops the 20 and the next case starts
        // from the stored value.
        tap(w->btn_return);
        reply(false);
        run();
    }
    // saved: the stored file keeps its bound too
    qv_test::write_file("/mnt/factory/qv_factory.dat", "ABpt01");
    use_kinds(2, 0);
    open();
    tap(w->btn_x);
    // 50 lies above the 32 in the document and below the 58 of this machine type. The file thus
    // ends with a value higher than its own max attribute, which must stay as it was.
    enter(key("x_max_elec"), "50");
    tap(w->btn_save);
    run();
    EXPECT_EQ(file_val("param_x.xml", "两相电机最大电流"), "50");
    EXPECT_EQ(file_attr("param_x.xml", "两相电机最大电流", "max"), "32");
}

// 60000 does not fit a signed 16-bit register: read as int16_t it would be -5536. The value is
// followed through the register, the key, the log, the file and the block read back, so a signed
// conversion at one of these points would show.
TEST_F(EngineerWindow, RegistersAreUnsignedAndTheBoundsComeFromTheFile)
{
    use_kinds(0, 0);
    open();
    tap(w->btn_m);
    entry e = enter(key("low_elec_limit"), "60000");
    EXPECT_EQ(e.min, 1);
    EXPECT_EQ(e.max, 60000);
    EXPECT_EQ(g_ui_main_motor_param.motor_regs.main_motor_param.m_PB_m_low_current, 60000);
    EXPECT_EQ(key("low_elec_limit")->txt(), "60000");
    EXPECT_EQ(log_count("低速电流限制 修改后的值是 60000"), 1);
    tap(w->btn_save);
    run();
    EXPECT_EQ(file_val("param_axis.xml", "低速电流限制"), "60000") << "unsigned into the file";
    EXPECT_EQ(block_of(PARAM_M_OPEN).motor_regs.main_motor_param.m_PB_m_low_current, 60000) << "and back";
    EXPECT_EQ(key("low_elec_limit")->txt(), "60000");

    // the servo kind: a 0..0 register takes only 0
    tap(w->btn_return);
    run();
    use_kinds(0, 1);
    open();
    tap(w->btn_m1);
    tap(w->btn_page_right);
    // Starts at 7 so that the result is visible: the range is 0 to 0, the typed 5 is held to 0,
    // and the register changes from 7 to 0. Had it started at 0, an ignored entry would look the
    // same.
    g_ui_main_motor_param.motor_regs.servo_param_low.m_PA_014 = 7;
    e = enter(key("PA_14"), "5");
    EXPECT_EQ(e.min, 0);
    EXPECT_EQ(e.max, 0);
    EXPECT_EQ(g_ui_main_motor_param.motor_regs.servo_param_low.m_PA_014, 0);
    EXPECT_EQ(key("PA_14")->txt(), "0");
    // a register of the servo view, not of the open loop's
    tap(w->btn_page_left);
    // The views in motor_regs lie over the same storage. PA_1 of the servo view is the word that
    // the open-loop view calls m_PB_m_low_current, so what a register means depends on the kind
    // the block was read for.
    enter(key("PA_1"), "2");
    EXPECT_EQ(g_ui_main_motor_param.motor_regs.servo_param_low.m_PA_001, 2);
    EXPECT_EQ(g_ui_main_motor_param.motor_regs.main_motor_param.m_PB_m_low_current, 2) << "the same register";
}

// X and Y have rows of the same form over separate blocks. The X entry also follows a value that
// starts outside its range, and the Y entry is used to check that X is not touched.
TEST_F(EngineerWindow, ClosedLoopRowsEditTheirAxisOnly)
{
    use_kinds(1, 0);
    open();
    tap(w->btn_x);
    entry e;
    int handed = -1;
    press_later(key("x_close_04"));
    note_number(&e.field, &e.min, &e.max);
    // Runs while the prompt is open and reads the value it was given, which the field text does
    // not reveal. The register holds 0, the field shows 10 as the minimum, and the typed 5 is
    // stored as 10. The start value -1 of handed would mean that this step did not run.
    act([&] { handed = *static_cast<uint16_t*>(number()->m_p_cur_val); });
    type("5");
    run();
    EXPECT_EQ(handed, 0) << "generated below its minimum, the entry opens on it";
    EXPECT_EQ(e.field, "10") << "shown held to the range";
    EXPECT_EQ(e.min, 10);
    EXPECT_EQ(e.max, 80);
    EXPECT_EQ(g_ui_x_cloop_param.motor_regs.cloop_param.m_PA_008, 10) << "only 10..80 is taken";
    EXPECT_EQ(log_count("电机最大电流 修改后的值是 10"), 1);

    // Copied after the X edit, so the comparison below fails only if the Y entry changes the X
    // block.
    const _MOTOR_PARAM x_before = g_ui_x_cloop_param;
    tap(w->btn_y);
    e = enter(key("y_close_00"), "4000");
    EXPECT_EQ(e.min, 1000);
    EXPECT_EQ(e.max, 9000);
    EXPECT_EQ(g_ui_y_cloop_param.motor_regs.cloop_param.m_PA_000, 4000);
    EXPECT_EQ(memcmp(&x_before, &g_ui_x_cloop_param, sizeof(x_before)), 0);
    EXPECT_EQ(popups(), (texts{"number", "number"}));
}

// ---- the KZ and KZ2 servo pages -----------------------------------------------------------------

TEST_F(EngineerWindow, ServoPagesShowTheirRegistersAndTheFilesNumbers)
{
    // Texts show the register in the block and keys show the number in the motor's own file. The
    // files give X, Y and the main motor different values, 1910, 2560 and 10000, so a row that
    // reads the wrong file is caught.
    struct {
        int xy, main;
        const char* widget;
        const char* shown;
    } const cases[] = {
        {4, 3, "txt_x_kz2_pos_cmd", "1"},  // the block, as generated
        {4, 3, "txt_m_kz2_pos_cmd", "0"},
        {4, 3, "btn_x_kz2_motor_cmd", "1910"},  // the files, one per motor
        {4, 3, "btn_y_kz2_motor_cmd", "2560"},
        {4, 3, "btn_m_kz2_motor_cmd", "10000"},
        {4, 3, "btn_y_kz2_filter_ratio", "18"},
        {3, 2, "txt_x_ctl_mode", "0"},
        {3, 2, "btn_y_speed_ratio", "200"},
        {3, 2, "btn_motor_cmd", "10000"},
        {3, 2, "btn_speed_int", "75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        use_kinds(c.xy, c.main);
        m_app->show_win("win_set_engineer_machine");
        run();
        xobj* o = find<xobj>(c.widget);
        ASSERT_NE(o, nullptr);
        const std::string shown =
            dynamic_cast<xtxt*>(o) ? static_cast<xtxt*>(o)->txt() : static_cast<qvbtn2*>(o)->txt();
        EXPECT_EQ(shown, c.shown);
    }
    // a negative register shows its sign
    use_kinds(4, 3);
    // Set after use_kinds, which would overwrite it, and before show_win, which brings the saved
    // block to the screen. As an unsigned number the row would read 65535.
    g_x_cloop_param.motor_regs.servo_param_kz2_x.m_Pn_500 = -1;
    m_app->show_win("win_set_engineer_machine");
    run();
    EXPECT_EQ(value("x_kz2_enable")->txt(), "-1");
}

// The registers step inside their range and wrap at its ends: a control mode of 0 to 2 goes from 2
// to the right to 0, and from 0 to the left to 2. A value already outside is moved by one without
// wrapping: -1 to the left gives -2, and 5 goes to 6 or 4.
TEST_F(EngineerWindow, ServoOptionRowsStepTheirSignedRegister)
{
    _MOTOR_PARAM* const x = &g_ui_x_cloop_param;
    _MOTOR_PARAM* const y = &g_ui_y_cloop_param;
    _MOTOR_PARAM* const m = &g_ui_main_motor_param;
    struct {
        int xy, main;
        const char* stem;
        int16_t* reg;
        int from;
        bool right;
        int to;
        const char* log;
    } const cases[] = {
        {4, 3, "x_kz2_enable", &x->motor_regs.servo_param_kz2_x.m_Pn_500, -1, false, -2,
         "KZ2伺服强制使能 当前的值是 -2"},
        {4, 3, "x_kz2_enable", &x->motor_regs.servo_param_kz2_x.m_Pn_500, -1, true, 0,
         "KZ2伺服强制使能 当前的值是 0"},
        {4, 3, "x_kz2_ctl_mode", &x->motor_regs.servo_param_kz2_x.m_Pn_001, 5, true, 6,
         "KZ2控制方式选择 当前的值是 6"},
        {4, 3, "x_kz2_ctl_mode", &x->motor_regs.servo_param_kz2_x.m_Pn_001, 5, false, 4,
         "KZ2控制方式选择 当前的值是 4"},
        {4, 3, "x_kz2_ctl_mode", &x->motor_regs.servo_param_kz2_x.m_Pn_001, 2, true, 0,
         "KZ2控制方式选择 当前的值是 0"},
        {4, 3, "x_kz2_ctl_mode", &x->motor_regs.servo_param_kz2_x.m_Pn_001, 1, false, 0,
         "KZ2控制方式选择 当前的值是 0"},
        {4, 3, "y_kz2_pos_cmd", &y->motor_regs.servo_param_kz2_y.m_Pn_000, 1, true, 0,
         "KZ2位置指令脉冲方向 当前的值是 0"},
        {4, 3, "m_kz2_ctl_mode", &m->motor_regs.servo_param_kz2_m.m_Pn_001, 0, false, 2,
         "KZ2控制方式选择 当前的值是 2"},
        {3, 2, "ctl_mode", &m->motor_regs.servo_param_kz.m_P0_01, 2, true, 0, "KZM控制方式选择 当前的值是 0"},
        {3, 2, "x_pos_cmd", &x->motor_regs.servo_param_kz_x.m_P0_05, 0, false, 1,
         "KZX位置指令脉冲方向 当前的值是 1"},
        {3, 2, "y_enable", &y->motor_regs.servo_param_kz_y.m_P5_10, 1, true, 0,
         "KZY伺服强制使能 当前的值是 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + (c.right ? " right from " : " left from ") +
                     std::to_string(c.from));
        // Reads the motor blocks again for each case, which also undoes the step of the case
        // before.
        use_kinds(c.xy, c.main);
        m_app->show_win("win_set_engineer_machine");
        run();
        *c.reg = static_cast<int16_t>(c.from);
        // Taken after the start value is set and before the press, so the step itself is the one
        // difference left.
        const _MOTOR_PARAM before[] = {*x, *y, *m};
        const size_t l = log_mark();
        press(arrow(c.stem, c.right));
        EXPECT_EQ(*c.reg, c.to);
        EXPECT_EQ(value(c.stem)->txt(), std::to_string(c.to));
        EXPECT_GE(line_of(logs_since(l), c.log), 0);
        int changed = 0;
        // The changed start register belongs to one of the three blocks, so exactly one comparison
        // must differ. A row tied to the wrong motor would give the right text and still be found
        // here.
        for (int i = 0; i < 3; i++)
            changed += memcmp(&before[i], i == 0 ? x : i == 1 ? y : m, sizeof(_MOTOR_PARAM)) != 0;
        EXPECT_EQ(changed, 1) << "one register of one motor";
    }
}

// The servo rows must not go through the stepper handling: they use their caption unchanged, take
// their bounds from that element and ignore the machine type. Each case checks the field, the
// bounds, the register, the label and the log together.
TEST_F(EngineerWindow, ServoNumberRowsReadTheBareCaptionOfTheirOwnFile)
{
    // a machine type that bounds the two-phase current, were it read
    qv_test::write_file("/mnt/factory/qv_factory.dat", "ABpt01");
    _MOTOR_PARAM* const x = &g_ui_x_cloop_param;
    _MOTOR_PARAM* const y = &g_ui_y_cloop_param;
    _MOTOR_PARAM* const m = &g_ui_main_motor_param;
    struct {
        int xy, main;
        const char* tab;
        const char* stem;
        const char* caption;
        int16_t* reg;
        const char* field;
        int min, max;
        const char* typed;
    } const cases[] = {
        {3, 0, "btn_y", "y_motor_cmd", "KZY电机指令脉冲数", &y->motor_regs.servo_param_kz_y.m_P2_03, "10000",
         0, 30000, "12000"},
        {3, 0, "btn_x", "x_speed_ratio", "KZX速度比例增益", &x->motor_regs.servo_param_kz_x.m_P1_00, "200", 5,
         2000, "2000"},
        {3, 2, "btn_m", "speed_int", "KZM速度积分常数", &m->motor_regs.servo_param_kz.m_P1_01, "75", 1, 1000,
         "1000"},
        {4, 0, "btn_y", "y_kz2_motor_cmd", "KZ2电机指令脉冲数", &y->motor_regs.servo_param_kz2_y.m_Pn_20E,
         "2560", 1, 30000, "12000"},
        {4, 1, "btn_X", "x_kz2_speed_ratio", "KZ2速度比例增益", &x->motor_regs.servo_param_kz2_x.m_Pn_100,
         "200", 10, 500, "500"},
        {4, 3, "btn_m", "m_kz2_filter_ratio", "KZ2转矩滤波系数", &m->motor_regs.servo_param_kz2_m.m_Pn_401,
         "50", 0, 30000, "30000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        use_kinds(c.xy, c.main);
        m_app->show_win("win_set_engineer_machine");
        run();
        tap(find(c.tab));
        run();
        const _MOTOR_PARAM before[] = {*x, *y, *m};
        const size_t l = log_mark();
        const entry e = enter(key(c.stem), c.typed);
        EXPECT_EQ(e.field, c.field) << "the element of the caption itself";
        EXPECT_EQ(e.min, c.min);
        EXPECT_EQ(e.max, c.max);
        // The registers are signed, and the highest number typed here, 30000, still fits below
        // 32767, so the text of the register equals what was typed.
        EXPECT_EQ(std::to_string(*c.reg), c.typed);
        EXPECT_EQ(key(c.stem)->txt(), c.typed);
        EXPECT_EQ(key(c.stem)->get_state(), QV_STATE_DEFAULT);
        const texts lines = logs_since(l);
        EXPECT_GE(line_of(lines, std::string(c.caption) + " 修改后的值是 " + c.typed), 0);
        // Stepper rows put the axis in front of the caption in the log, as in X轴两相电机最大电流. The
        // character 轴 in one of these lines would mean that the wrong handler ran.
        EXPECT_LT(line_of(lines, "轴"), 0) << "no stepper log line";
        EXPECT_EQ(doc_attr(e_param_x, "两相电机最大电流", "max"), "32");
        EXPECT_EQ(doc_attr(e_param_y, "两相电机最大电流", "max"), "32");
        const _MOTOR_PARAM* const now[] = {x, y, m};
        // Finds the owner of the register by its address: the block whose bytes contain it must
        // have changed, and the other two must not.
        for (int i = 0; i < 3; i++) {
            const bool own = reinterpret_cast<const char*>(c.reg) >= reinterpret_cast<const char*>(now[i]) &&
                             reinterpret_cast<const char*>(c.reg) < reinterpret_cast<const char*>(now[i] + 1);
            EXPECT_EQ(memcmp(&before[i], now[i], sizeof(_MOTOR_PARAM)) != 0, own) << "motor " << i;
        }
        // Return asks about a servo edit, and drops it
        clear_popups();
        tap(w->btn_return);
        reply(false);
        run();
        EXPECT_EQ(popups(), texts{"3 60320"});
    }
    // The fourth case typed 12000 into this register. The generated 2560 stands there again,
    // because its edit was dropped and later cases read the blocks anew.
    EXPECT_EQ(g_ui_y_cloop_param.motor_regs.servo_param_kz2_y.m_Pn_20E, 2560);
}

// The kind decides which set inside a motor file is written. param_y.xml holds the KZ and the KZ2
// set side by side, and saving kind 4 must change the KZ2 elements and leave the KZ number at
// 10000.
TEST_F(EngineerWindow, AKz2BlockIsSentAndStoredUnderItsKind)
{
    use_kinds(4, 3);
    open();
    tap(w->btn_y);
    enter(key("y_kz2_motor_cmd"), "12000");
    press(arrow("y_kz2_enable", true));
    // Marked after the edits and before Save, so that the frame list holds just the download. 2/9
    // is the Y motor block with its 52 bytes; X and the main motor were not edited and are not
    // sent.
    const size_t m = mark();
    const std::string x_before = qv_test::read_file(g.dir_param + "param_x.xml");
    tap(w->btn_save);
    run();
    EXPECT_EQ(frames_since(m), texts{"2/9 52"});
    EXPECT_EQ(file_val("param_y.xml", "KZ2电机指令脉冲数"), "12000") << "kind 204";
    EXPECT_EQ(file_val("param_y.xml", "KZ2伺服强制使能"), "0");
    EXPECT_EQ(file_val("param_y.xml", "KZY电机指令脉冲数"), "10000") << "not the KZ set";
    EXPECT_EQ(file_attr("param_y.xml", "两相电机最大电流", "max"), "32");
    EXPECT_EQ(qv_test::read_file(g.dir_param + "param_x.xml"), x_before);
    EXPECT_EQ(block_of(PARAM_Y_KZ2).motor_regs.servo_param_kz2_y.m_Pn_20E, 12000);
    EXPECT_EQ(key("y_kz2_motor_cmd")->txt(), "12000");
    EXPECT_EQ(value("y_kz2_enable")->txt(), "0");
}

// ---- Save and Return ----------------------------------------------------------------------------

TEST_F(EngineerWindow, SaveStoresEachChangedMotorUnderItsKindInOrder)
{
    // Two motors are edited and two are left alone, the Y motor and the machine block. Save must
    // write and send the changed ones, X before the main motor, and leave the other files byte for
    // byte as they were.
    open();  // X two-phase, main motor servo
    tap(w->btn_X);
    enter(key("x_motor_sub"), "6000");
    tap(w->btn_m1);
    enter(key("PA_5"), "123");
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
    const size_t m = mark(), l = log_mark();
    const std::string y_before = qv_test::read_file(g.dir_param + "param_y.xml");
    const std::string mac_before = qv_test::read_file(g.dir_param + "param_mac.xml");
    tap(w->btn_save);
    run();
    EXPECT_EQ(frames_since(m), (texts{"2/8 52", "2/10 52"}));
    const texts lines = logs_since(l);
    const int x_at = line_of(lines, ">>>正在保存X电机参数>>>"),
              main_at = line_of(lines, ">>>正在保存主轴电机参数>>>");
    // Checked first because a missing line gives a negative position, and then the comparison of
    // the order would pass without the X line having been logged.
    EXPECT_GE(x_at, 0);
    EXPECT_GT(main_at, x_at);
    EXPECT_GT(line_of(lines, "param_x.xml (2,8) 已保存"), x_at);
    EXPECT_GT(line_of(lines, "param_axis.xml (2,10) 已保存"), main_at);
    EXPECT_EQ(saves_since(l), 2);
    EXPECT_TRUE(save_beep());
    // Both step divisions are in the same file. Only the element of the saved kind takes the 6000;
    // the open-loop one keeps 4000.
    EXPECT_EQ(file_val("param_x.xml", "两相步进电机细分"), "6000") << "kind 102";
    EXPECT_EQ(file_val("param_x.xml", "开环步进电机细分"), "4000");
    EXPECT_EQ(file_val("param_axis.xml", "速度比例增益"), "123") << "kind 301";
    EXPECT_EQ(qv_test::read_file(g.dir_param + "param_y.xml"), y_before);
    EXPECT_EQ(qv_test::read_file(g.dir_param + "param_mac.xml"), mac_before);
    EXPECT_EQ(g_x_cloop_param.motor_regs.open_param.m_PB_subdivision, 6000);
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    clear_popups();
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(current(), "win_set");
}

// Motor registers depend on the kind, so saving a new kind makes the blocks in memory wrong for
// it. The window must read the sets of the new kind, renew its editing copies and send the three
// motor blocks after the machine block.
TEST_F(EngineerWindow, ASavedKindChangeReloadsAndDownloadsTheMotorBlocks)
{
    struct {
        const char* stem;
        // A pointer to a member, so the table names the key and w->*c.tab finds it when it is
        // tapped.
        qvbtn2* eng::*tab;  // of the kind after the save
        const char* page;
        const char* at;
        bool servo_title;
    } const cases[] = {
        {"xy_motor_mode", &eng::btn_x, "cont_x_close_00", "1/2 50", false},  // XY 0 -> 1
        {"axis_motor_mode", &eng::btn_m1, "cont_m1_00", "1/2 50", true},     // main 0 -> 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        use_kinds(0, 0);
        m_app->show_win("win_set_engineer_machine");
        run();
        tap(w->btn_machine_a);
        tap(w->btn_page_right);
        tap(arrow(c.stem, true));
        run();
        const size_t m = mark(), l = log_mark();
        tap(w->btn_save);
        run();
        // The machine block goes first, so the kind reaches the board ahead of its registers. The
        // three motor frames follow even when one kind changed. Only the machine file is written,
        // hence a single save line.
        EXPECT_EQ(frames_since(m), (texts{"2/0 66", "2/8 52", "2/9 52", "2/10 52"}));
        EXPECT_EQ(saves_since(l), 1);
        EXPECT_EQ(w->title_01->b_show(), c.servo_title);
        EXPECT_EQ((c.servo_title ? w->btn_machine_A : w->btn_machine_a)->get_state(), QV_STATE_DISABLE);
        EXPECT_EQ(page_shown(), "cont_mac01") << "the page stays";
        // g_mac_param already holds the new kind at this point, so these are the sets the window
        // should have loaded. They are read from the files again and compared with memory and with
        // the bytes sent.
        const _MOTOR_PARAM x = block_of(static_cast<_PARAM_TYPE>(PARAM_X_OPEN + g_mac_param.xymotormode));
        const _MOTOR_PARAM y = block_of(static_cast<_PARAM_TYPE>(PARAM_Y_OPEN + g_mac_param.xymotormode));
        const _MOTOR_PARAM main = block_of(static_cast<_PARAM_TYPE>(PARAM_M_OPEN + g_mac_param.mmotormode));
        EXPECT_EQ(memcmp(&x, &g_x_cloop_param, sizeof(x)), 0);
        EXPECT_EQ(memcmp(&y, &g_y_cloop_param, sizeof(y)), 0);
        EXPECT_EQ(memcmp(&main, &g_main_motor_param, sizeof(main)), 0);
        EXPECT_EQ(memcmp(&main, &g_ui_main_motor_param, sizeof(main)), 0) << "the editing copies follow";
        const std::vector<uint8_t> sent = data_of(m, CMD1_PARAM, BLOCK_MAIN_MOTOR);
        ASSERT_EQ(sent.size(), sizeof(main));
        EXPECT_EQ(memcmp(sent.data(), &main, sizeof(main)), 0) << "the board has the new kind's registers";
        tap(w->*c.tab);
        run();
        EXPECT_EQ(page_shown(), c.page);
        EXPECT_EQ(where(), c.at);
    }
    EXPECT_EQ(file_val("param_mac.xml", "XY电机模式"), "0");
    EXPECT_EQ(file_val("param_mac.xml", "主轴电机模式"), "1");
    // The motor sets were read and sent, not stored. A 3000 here shows that the open-loop
    // registers were not written over the closed-loop set.
    EXPECT_EQ(block_of(PARAM_X_CLOSE).motor_regs.cloop_param.m_PA_000, 3000)
        << "the closed-loop set as stored";
}

// Checks two promises about curve edits: leaving the window asks before it drops them, and Save
// writes the file before the board gets the curves. The second needs a look at the disk during the
// download, which the repaint hook allows.
TEST_F(EngineerWindow, CurvesAreStoredBeforeTheyAreSentAndReturnAsksAboutThem)
{
    open();
    g_ui_curve_param[1].curve_regs[2].KS2[4] = 777;
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT) << "a curve change enables Save";
    tap(w->btn_return);
    reply(false);
    run();
    EXPECT_EQ(popups(), texts{"3 60320"}) << "no curve edit is lost without a question";
    EXPECT_EQ(current(), "win_set");

    open();
    EXPECT_EQ(g_ui_curve_param[1].curve_regs[2].KS2[4], g_curve_param[1].curve_regs[2].KS2[4]) << "dropped";
    g_ui_curve_param[1].curve_regs[2].KS2[4] = 777;
    const std::string before = qv_test::read_file(g.dir_param + "param_curve.xml");
    bool seen = false, stored_first = false;
    const size_t m = mark(), l = log_mark();
    // With the board silent the download stays unanswered and the program keeps waiting, which
    // leaves time to look at the file while the frame is out.
    board.set_ignore_commands(true);
    s_while_waiting = [&] {
        // The hook may run many times. It leaves at once until the curve frame has been sent, and
        // again after the first look, so the file is compared once and one answer is given.
        if (seen || data_of(m, CMD1_PARAM, BLOCK_FRAME_CURVE).empty())
            return;
        seen = true;
        stored_first = qv_test::read_file(g.dir_param + "param_curve.xml") != before;
        // Commands ignored so far get no answer of their own. The test sends the done status
        // itself, with the number of the curve command, to let the waiting download finish.
        board.set_ignore_commands(false);
        for (const qv_sim::sim_frame& f : board.commands())
            if (f.cmd1 == CMD1_PARAM && f.cmd2 == BLOCK_FRAME_CURVE)
                board.send_status(QUERY_DONE, f.cmd_no);
    };
    g_p_pop_gif_repaint = while_waiting;
    tap(w->btn_save);
    run();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(stored_first) << "the curve file is written before the download";
    // One changed register still sends the complete array: 720 bytes, the size of g_curve_param
    // with the curves of the frame kinds together.
    EXPECT_EQ(frames_since(m), texts{"2/13 720"});
    const std::vector<uint8_t> data = data_of(m, CMD1_PARAM, BLOCK_FRAME_CURVE);
    ASSERT_EQ(data.size(), sizeof(g_curve_param));
    EXPECT_EQ(memcmp(data.data(), g_curve_param, sizeof(g_curve_param)), 0);
    EXPECT_EQ(g_curve_param[1].curve_regs[2].KS2[4], 777);
    EXPECT_EQ(saves_since(l), 1);
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DISABLE);
    tap(w->btn_return);
    run();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(current(), "win_set");
}

// The no round runs first because it leaves the speed at 4, so the yes round starts from the same
// value. Answering yes stores 5, sends the machine block once and brings file, saved block and
// editing copy into line; answering no sends nothing and puts the copy back.
TEST_F(EngineerWindow, ReturnWithMachineEditsAsksAndSavesOrDrops)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        open();
        tap(arrow("limit_speed", true));
        run();
        const size_t m = mark();
        tap(w->btn_return);
        reply(yes);
        run();
        EXPECT_EQ(popups(), texts{"3 60320"});
        EXPECT_EQ(current(), "win_set");
        EXPECT_EQ(frames_since(m), yes ? texts{"2/0 66"} : texts{});
        EXPECT_EQ(g_mac_param.maxspeed, yes ? 5 : 4);
        EXPECT_EQ(g_ui_mac_param.maxspeed, g_mac_param.maxspeed);
        EXPECT_EQ(file_val("param_mac.xml", "最高限速"), yes ? "5" : "4");
    }
    open();
    // 800 + 50 x 5: the saved step is still shown when the window opens again.
    EXPECT_EQ(value("limit_speed")->txt(), "1050");
}

// ---- the curves ---------------------------------------------------------------------------------

TEST_F(EngineerWindow, CurveEntryFrameKindsAndRegisterPages)
{
    // Put into the saved curves before the window opens, which takes its editing copies from them.
    // The three values lie in different kinds and curves, so a page that shows the wrong one is
    // noticed.
    g_curve_param[0].xframemoveangle = 3;
    g_curve_param[1].curve_regs[0].K1[0] = 401;
    g_curve_param[1].curve_regs[2].N[5] = 899;
    open();
    tap(w->btn_machine_C);
    run();
    EXPECT_TRUE(w->cont_mac_frame_title->b_show());
    EXPECT_EQ(page_shown(), "cont_mac_frame_00");
    EXPECT_EQ(where(), "1/1 100");
    EXPECT_EQ(w->btn_frame_cap->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_frame_set->get_state(), QV_STATE_DISABLE);
    // The stored number counts steps of 10 from 200: 3 is shown as 230, and the 5 set further down
    // as 250.
    EXPECT_EQ(value("x_move_angle")->txt(), "230");
    tap(w->btn_page_right);
    run();
    EXPECT_EQ(where(), "1/1 100") << "no pages on the step views";

    tap(w->btn_frame_mov);
    tap(w->btn_frame_gar);
    run();
    EXPECT_EQ(page_shown(), "cont_mac_frame_02");
    EXPECT_EQ(where(), "F1 33");
    EXPECT_EQ(w->btn_K1_val[0]->txt(), "401") << "the garment's F1";
    EXPECT_EQ(w->btn_frame_gar->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_frame_cap->get_state(), QV_STATE_DEFAULT);
    // Page keys and swipes both stop at F1 and F3 here, unlike the keys on the machine pages,
    // which wrap. The steps form one walk, so the repeated F3 and F1 entries are the attempts to
    // go past an end.
    const struct {
        int step;  // page keys: +1 right, -1 left; swipes: +2 to the left, -2 to the right
        const char* at;
    } steps[] = {{+1, "F2 66"}, {+2, "F3 100"}, {+1, "F3 100"}, {+2, "F3 100"}, {-1, "F2 66"},
                 {-2, "F1 33"}, {-1, "F1 33"},  {-2, "F1 33"},  {+1, "F2 66"},  {+1, "F3 100"}};
    for (const auto& s : steps) {
        if (s.step == 1 || s.step == -1)
            tap(s.step > 0 ? w->btn_page_right : w->btn_page_left);
        else
            swipe(400, s.step > 0 ? -300 : 300);
        run();
        EXPECT_EQ(where(), s.at) << "step " << s.step;
    }
    EXPECT_EQ(w->curve_type, eng::curve_f3);
    EXPECT_EQ(w->btn_N_val[5]->txt(), "899");

    // the editing copy is what the kinds show
    g_ui_curve_param[0].xframemoveangle = 5;
    tap(w->btn_frame_set);
    tap(w->btn_frame_flat);
    tap(w->btn_frame_cap);
    run();
    EXPECT_EQ(page_shown(), "cont_mac_frame_00");
    EXPECT_EQ(value("x_move_angle")->txt(), "250");
    tap(w->btn_frame_rev);
    run();
    EXPECT_EQ(page_shown(), "cont_mac_frame_01");
    EXPECT_EQ(w->btn_frame_rev->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w->btn_frame_set->get_state(), QV_STATE_DEFAULT);
}

// Each step field has a fixed range: angles 0 to 5, times 0 to 9, curves 0 to 2 shown as F1 to F3.
// Inside it the arrows wrap, so angle 0 to the left becomes 5. Above it they move by one: 7
// becomes 8 or 6, shown as 280 or 260.
TEST_F(EngineerWindow, CurveStepsWrapAtTheirEndsOnTheChosenFrameKindOnly)
{
    struct {
        qvbtn2* eng::*frame;
        qvbtn2* eng::*view;
        int kind;
        const char* stem;
        uint16_t _CURVE_PARAM::*field;
        int from;
        bool right;
        int to;
        const char* shown;
        const char* log;
    } const cases[] = {
        {&eng::btn_frame_cap, &eng::btn_frame_set, 0, "x_move_angle", &_CURVE_PARAM::xframemoveangle, 0,
         false, 5, "250", "X框移动角度(左) 设置为: 250"},
        {&eng::btn_frame_cap, &eng::btn_frame_rev, 0, "y2_cpe_time", &_CURVE_PARAM::y2delaytime, 9, true, 0,
         "0", "Y2框补偿时间(右) 设置为: 0"},
        {&eng::btn_frame_cap, &eng::btn_frame_set, 0, "x_move_curve", &_CURVE_PARAM::xframectrltype, 2, true,
         0, "F1", "X框移动曲线(右) 设置为: F1"},
        {&eng::btn_frame_gar, &eng::btn_frame_set, 1, "y_move_curve", &_CURVE_PARAM::yframectrltype, 0, false,
         2, "F3", "Y框移动曲线(左) 设置为: F3"},
        {&eng::btn_frame_gar, &eng::btn_frame_set, 1, "y_cpe_time", &_CURVE_PARAM::ydelaytime, 4, true, 5,
         "5", "Y框补偿时间(右) 设置为: 5"},
        // above the top: one step either way
        {&eng::btn_frame_flat, &eng::btn_frame_rev, 2, "x2_move_angle", &_CURVE_PARAM::x2framemoveangle, 7,
         true, 8, "280", "X2框移动角度(右) 设置为: 280"},
        {&eng::btn_frame_flat, &eng::btn_frame_rev, 2, "x2_move_angle", &_CURVE_PARAM::x2framemoveangle, 7,
         false, 6, "260", "X2框移动角度(左) 设置为: 260"},
        {&eng::btn_frame_flat, &eng::btn_frame_rev, 2, "y2_move_curve", &_CURVE_PARAM::y2framectrltype, 1,
         true, 2, "F3", "Y2框移动曲线(右) 设置为: F3"},
    };
    open();
    tap(w->btn_machine_c);
    run();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + (c.right ? " right from " : " left from ") +
                     std::to_string(c.from));
        tap(w->*c.frame);
        tap(w->*c.view);
        run();
        // Set after the frame and view are chosen. The arrow then has to work from the editing
        // copy itself, as the text on the screen still shows the older value.
        g_ui_curve_param[c.kind].*c.field = static_cast<uint16_t>(c.from);
        _CURVE_PARAM before[CURVE_KIND_COUNT];
        memcpy(before, g_ui_curve_param, sizeof(before));
        const size_t l = log_mark();
        tap(arrow(c.stem, c.right));
        run();
        EXPECT_EQ(g_ui_curve_param[c.kind].*c.field, c.to);
        EXPECT_EQ(value(c.stem)->txt(), c.shown);
        EXPECT_GE(line_of(logs_since(l), c.log), 0);
        // Puts the one expected change back, so that comparing the whole array finds a change in
        // another field or another frame kind.
        g_ui_curve_param[c.kind].*c.field = static_cast<uint16_t>(c.from);
        EXPECT_EQ(memcmp(before, g_ui_curve_param, sizeof(before)), 0) << "nothing else, no other frame kind";
    }
    EXPECT_TRUE(popups().empty());
}

// The register keys use bounds fixed by the kind of register, not by a file: 200 to 700 for K1 and
// K2, 200 to 900 for M and N, and 0 to 1024 for KS1 and KS2. The table types values at and inside
// these limits.
TEST_F(EngineerWindow, CurveRegisterKeysEditTheShownCurveWithinFixedBounds)
{
    g_curve_param[0].curve_regs[0].K1[0] = 450;
    open();
    tap(w->btn_machine_c);
    tap(w->btn_frame_mov);
    run();
    struct {
        qvbtn2* eng::*frame;
        int pages;  // right from F1
        qvbtn2* (eng::*keys)[ENGINEER_CURVE_REGS];
        int i;
        uint16_t* reg;
        int min, max;
        const char* typed;  // "": cancelled
        int now;
        const char* log;
    } const cases[] = {
        {&eng::btn_frame_gar, 2, &eng::btn_KS2_val, 4, &g_ui_curve_param[1].curve_regs[2].KS2[4], 0, 1024,
         "1000", 1000, "成衣 KS2[4] 设置为: 1000"},
        {&eng::btn_frame_cap, 0, &eng::btn_K1_val, 0, &g_ui_curve_param[0].curve_regs[0].K1[0], 200, 700, "",
         450, "帽框 K1[0] 设置为: 450"},
        {&eng::btn_frame_flat, 1, &eng::btn_M_val, 5, &g_ui_curve_param[2].curve_regs[1].M[5], 200, 900,
         "900", 900, "平绣 M[5] 设置为: 900"},
        {&eng::btn_frame_cap, 1, &eng::btn_KS1_val, 2, &g_ui_curve_param[0].curve_regs[1].KS1[2], 0, 1024,
         "0", 0, "帽框 KS1[2] 设置为: 0"},
        {&eng::btn_frame_gar, 0, &eng::btn_N_val, 3, &g_ui_curve_param[1].curve_regs[0].N[3], 200, 900, "321",
         321, "成衣 N[3] 设置为: 321"},
        {&eng::btn_frame_flat, 2, &eng::btn_K2_val, 1, &g_ui_curve_param[2].curve_regs[2].K2[1], 200, 700,
         "700", 700, "平绣 K2[1] 设置为: 700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        tap(w->*c.frame);
        for (int p = 0; p < c.pages; p++)
            tap(w->btn_page_right);
        run();
        // The page counts start from F1, so this also shows that choosing a frame kind returns to
        // F1: the cap case that follows the garment's F3 turns no page and must find curve 0.
        ASSERT_EQ(w->curve_type, c.pages);
        _CURVE_PARAM before[CURVE_KIND_COUNT];
        memcpy(before, g_ui_curve_param, sizeof(before));
        qvbtn2* k = (w->*c.keys)[c.i];
        // A cancelled entry leaves the register alone, so an untouched label would look right by
        // chance. With a false text on the key first, the 450 can only come from the key being
        // labelled again.
        if (!*c.typed)
            k->set_txt("stale");
        const size_t l = log_mark();
        const entry e = enter(k, c.typed);
        EXPECT_EQ(e.min, c.min);
        EXPECT_EQ(e.max, c.max);
        EXPECT_EQ(*c.reg, c.now);
        EXPECT_EQ(k->txt(), std::to_string(c.now)) << "labelled, cancelled or not";
        EXPECT_GE(line_of(logs_since(l), c.log), 0);
        // The place of the register counted in 16-bit words from the start of the array. The same
        // place in the copy gives the old value, which is put back for the comparison.
        const ptrdiff_t at = c.reg - reinterpret_cast<uint16_t*>(g_ui_curve_param);
        // Kept so that the edit can return after the comparison. The edits have to remain pending,
        // because the check after the loop expects Save to be enabled by them.
        const uint16_t edited = *c.reg;
        *c.reg = reinterpret_cast<const uint16_t*>(before)[at];
        EXPECT_EQ(memcmp(before, g_ui_curve_param, sizeof(before)), 0) << "no other register";
        *c.reg = edited;
    }
    run();
    EXPECT_EQ(w->btn_save->get_state(), QV_STATE_DEFAULT);
}
