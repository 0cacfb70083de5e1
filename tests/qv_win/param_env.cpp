/*
 * Brings up the application shell with generated parameter files and a simulated board, then
 * drives its popups from a queue of script steps. A test queues steps with reply, type,
 * note_number or cancel_number, and nothing happens until run() pumps the main loop. A zero-period
 * timer watches the popup stack from inside the same loop and records each blocking popup in
 * m_open. Each step first waits for that record, so a popup is noted before it is answered. The
 * globals changed on the way are saved first and put back last.
 */
#include "tests/qv_win/param_env.h"

#include <pthread.h>

#include "drivers/qv_db_id.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop.h"
#include "qv_pop/pop_msgbox.h"
#include "qv_pop/pop_number.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_set_param_frame.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

namespace param_test
{

namespace
{

// What a test may change and the fixture puts back.
struct kept_state {
    _EMB_PARAM emb, ui_emb;
    _MAC_PARAM mac, ui_mac;
    _EMB_FRAME frames[FRAME_TYPE_COUNT];
    _EMB_FRAME ui_frame, ui_frame_bak;
    uint8_t touchtype;
    uint32_t cut_screen;
    uint8_t sel_frame_type;
    ENUM_FRAME_VIEW frame_view;
    uint8_t frame_png_id;
};
kept_state s_kept;

// Reverse lookup by address, not by text: a pointer that is not in the table gives -1, so its
// popup is noted as, say, "3 -1".
int text_id_of(const DB_ID* p)
{
    for (const auto& e : g_map_db_id)
        if (e.second == p)
            return static_cast<int>(e.first);
    return -1;
}

}  // namespace

// A negative from counts as 0, so the -1 of a failed search can be passed on; a from past the end
// gives -1. Pass the last hit plus one to find the next.
int line_of(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < lines.size(); i++)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

void param_env::SetUp()
{
    // The values are positional and must follow the field order of kept_state. The frame array
    // cannot be copied in an initializer, so it starts empty and the loop fills it.
    s_kept = {g_emb_param,
              g_ui_emb_param,
              g_mac_param,
              g_ui_mac_param,
              {},
              g_ui_emb_frame,
              g_ui_emb_frame_bak,
              tp_dev.touchtype,
              win_main::cut_screen,
              win_set_param_frame::sel_frame_type,
              win_main_emb_frame::frame_view,
              win_main_emb_frame::m_frame_png_id};
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        s_kept.frames[i] = g_frame_param[i];
    app_env::SetUp();
    param_fixture::fill_g();
    // The files must exist before the blocks are read from them, and the UI copies are taken after
    // that. A failure here leaves SetUp at once, with no watch timer created.
    ASSERT_TRUE(param_set::generate_all());
    InitEmbParam(&g_emb_param);
    GetEmbParam(&g_emb_param);
    InitMacParam(&g_mac_param);
    GetMacParam(&g_mac_param);
    GetAllFrameParam(g_frame_param);
    g_ui_emb_param = g_emb_param;
    g_ui_mac_param = g_mac_param;
    win_main::cut_screen = 0;
    g.b_btn_voice = true;
    start_board();
    m_watch = lv_timer_create(on_watch, 0, this);
}

void param_env::TearDown()
{
    // Null when SetUp stopped early. The timer holds a pointer to this fixture, so it goes before
    // the base is torn down.
    if (m_watch)
        lv_timer_del(m_watch);
    m_watch = nullptr;
    app_env::TearDown();
    g.b_btn_voice = false;
    CloseSpeaker();
    // Restored after the base tear-down, so whatever that writes to these globals is overwritten
    // too.
    g_emb_param = s_kept.emb;
    g_ui_emb_param = s_kept.ui_emb;
    g_mac_param = s_kept.mac;
    g_ui_mac_param = s_kept.ui_mac;
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        g_frame_param[i] = s_kept.frames[i];
    g_ui_emb_frame = s_kept.ui_frame;
    g_ui_emb_frame_bak = s_kept.ui_frame_bak;
    tp_dev.touchtype = s_kept.touchtype;
    win_main::cut_screen = s_kept.cut_screen;
    win_set_param_frame::sel_frame_type = s_kept.sel_frame_type;
    win_main_emb_frame::frame_view = s_kept.frame_view;
    win_main_emb_frame::m_frame_png_id = s_kept.frame_png_id;
}

void param_env::load_windows(std::initializer_list<const char*> names, bool capacitive)
{
    tp_dev.touchtype = capacitive ? TP_CAPACITIVE : 0;
    load({"pop_msgbox", "pop_number", "win_set"});
    load(names);
}

// ---- the script ---------------------------------------------------------------------------

void param_env::run()
{
    // the script's last waits count too
    bool done = false;
    // Queued behind the test's own steps, so done turns true only when they have all run.
    act([&done] { done = true; });
    EXPECT_TRUE(run_script([this] { m_app->loop_pass(); }, [&done] { return done; }))
        << "the script did not end";
    for (int i = 0; i < 3; i++)
        m_app->loop_pass();
    EXPECT_TRUE(link_test::board_took_commands()) << "the board never took the last command";
}

// A popup already told to close counts as none, so a step cannot answer the same one twice.
xwin_inf* param_env::open_popup() const
{
    if (!m_app->has_blocking_pop())
        return nullptr;
    xwin_inf* top = m_app->m_pop_stack.back();
    auto* p = dynamic_cast<pop*>(top->p_call);
    return p && !p->b_exit_pop ? top : nullptr;
}

// The condition runs later and keeps only the pointer, so name must outlive the script; the
// callers pass literals.
void param_env::wait_noted(const char* name)
{
    until(
        [this, name] {
            xwin_inf* p = open_popup();
            return p && p->name == name && m_open == p;
        },
        name);
}

void param_env::reply(bool yes)
{
    wait_noted("pop_msgbox");
    act([this, yes] {
        // Forgotten before the click: the next message box is the same window object, and with its
        // address still in m_open the watch would take it for one already noted.
        m_open = nullptr;
        auto* box = static_cast<pop_msgbox*>(m_app->get_win("pop_msgbox"));
        if (pop::s_type == e_tip)
            box->OnClicked(yes ? box->btn_yes_tip : box->btn_no_tip, 0);
        else
            box->OnClicked(box->btn_yes_err, 0);
    });
}

pop_number* param_env::number() const
{
    return static_cast<pop_number*>(m_app->get_win("pop_number"));
}

// The pointers are written when the step runs, not at the call: they must stay valid until run()
// returns and be read only after it.
void param_env::note_number(std::string* field, int* min, int* max)
{
    wait_noted("pop_number");
    act([this, field, min, max] {
        *field = number()->txt_val->txt();
        *min = number()->m_min_val;
        *max = number()->m_max_val;
    });
}

// For "-12" the step clears the field, presses 1 and 2, then the sign, then confirm. Characters
// other than digits and a leading minus are skipped.
void param_env::type(const std::string& text)
{
    wait_noted("pop_number");
    act([this, text] {
        m_open = nullptr;
        pop_number* p = number();
        p->OnClicked(p->btn_cl, 0);
        for (char c : text)
            if (c >= '0' && c <= '9')
                p->OnClicked(p->btn_digit[c - '0'], 0);
        if (!text.empty() && text[0] == '-')
            p->OnClicked(p->btn_add_sub, 0);
        p->OnClicked(p->btn_yes, 0);
        // An entry that has m_b_over set after the first confirm gets a second one.
        if (p->m_b_over)
            p->OnClicked(p->btn_yes, 0);
    });
}

void param_env::cancel_number()
{
    wait_noted("pop_number");
    act([this] {
        m_open = nullptr;
        number()->OnClicked(number()->btn_no, 0);
    });
}

// ---- what the tests look at -----------------------------------------------------------------

void param_env::on_watch(lv_timer_t* t)
{
    static_cast<param_env*>(t->user_data)->watch();
}

void param_env::watch()
{
    xwin_inf* top = open_popup();
    if (!top) {
        m_open = nullptr;
        return;
    }
    // Tried on every tick while a popup is open, not just when it opens, and without waiting, as a
    // blocking lock would stall the popup's loop. Once set, the flag stays set.
    if (pthread_mutex_trylock(&user_xml::m_lock) == 0)
        pthread_mutex_unlock(&user_xml::m_lock);
    else
        m_file_held = true;
    if (top == m_open)
        return;
    m_open = top;
    if (top->name == "pop_msgbox")
        m_pops.push_back(std::to_string(pop::s_type) + " " + std::to_string(text_id_of(pop_msgbox::s_db_id)));
    else if (top->name == "pop_number")
        m_pops.push_back("number");
    else
        m_pops.push_back(top->name);
}

bool param_env::save_beep()
{
    const BEEP b = beep_regs();
    return b.on_buf == 6 && b.pause_buf == 8;
}

// The mark is the command count at that time, hence the index of the first newer frame. A frame
// 2/5 with four data bytes reads "2/5 4".
std::vector<std::string> param_env::frames_since(size_t mark)
{
    std::vector<std::string> out;
    const std::vector<qv_sim::sim_frame> all = board.commands();
    for (size_t i = mark; i < all.size(); i++)
        out.push_back(std::to_string(all[i].cmd1) + "/" + std::to_string(all[i].cmd2) + " " +
                      std::to_string(all[i].data.size()));
    return out;
}

std::vector<uint8_t> param_env::data_of(size_t mark, int cls, int sub)
{
    const std::vector<qv_sim::sim_frame> all = board.commands();
    // Runs backwards to find the newest match. i is one past the frame looked at, so the unsigned
    // index cannot wrap below zero when mark is 0.
    for (size_t i = all.size(); i > mark; i--)
        if (all[i - 1].cmd1 == cls && all[i - 1].cmd2 == sub)
            return all[i - 1].data;
    return {};
}

std::vector<std::string> param_env::logs_since(size_t mark) const
{
    const std::vector<std::string> all = log_lines();
    // The mark is capped at the line count: a mark of 9 with 7 lines gives an empty list instead
    // of an iterator past the end.
    return std::vector<std::string>(all.begin() + static_cast<long>(mark < all.size() ? mark : all.size()),
                                    all.end());
}

}  // namespace param_test
