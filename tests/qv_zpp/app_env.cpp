// Test environment of the application shell.
#include "tests/qv_zpp/app_env.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "machine/qv_uartlink.h"
#include "network/qv_work_order.h"
#include "platform/qv_root.h"
#include "qv_pop/pop.h"
#include "qv_pop/pop_number.h"
#include "qv_pop/pop_sudden.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/ui_clock.h"
#include "qv_zpp/win.h"
#include "tests/common/test_root.h"
#include "tests/common/text_db_fixture.h"
#include "tests/machine/link_fixture.h"
#include "uilt/busy_hook.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

namespace app_test
{

namespace
{

namespace fs = std::filesystem;

const uint32_t k_host_msg = 600;  // a message of the host window's own
const int k_english = 1;

unsigned s_clock = 0;
// Filled by run_pass() and emptied by the host window, one message per function, so the functions
// are started in the order in which the script reached them.
std::deque<std::function<void()>> s_host_calls;

// A window that runs the calls the script queues for it, from the message
// queue, as window code runs.
class win_test_host : public win
{
public:
    static win_test_host* CreateSlef(void*) { return new win_test_host(); }
    void OnMsg(uint32_t param1, uint32_t, void*) override
    {
        if (param1 != k_host_msg || s_host_calls.empty())
            return;
        // Taken off the queue before it runs: fn may block in a popup loop that delivers the next
        // host message, and that one must find the next function, not this one again.
        std::function<void()> fn = s_host_calls.front();
        s_host_calls.pop_front();
        fn();
    }
};
QV_REGISTER_WIN(win_test_host);

// The kit's program folder but its fonts and lettering fonts (the fonts are
// linked by the text fixture).
void copy_kit()
{
    const fs::path kit(QV_STAGE_PROGRAM);
    const fs::path to(qv_path(lv_ctl_test::k_dir_app));
    const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const fs::directory_entry& e : fs::directory_iterator(kit))
        if (e.path().filename() != "resources")
            fs::copy(e.path(), to / e.path().filename(), opts);
    for (const char* sub : {"resources/db", "resources/gif"}) {
        fs::create_directories(to / sub);
        fs::copy(kit / sub, to / sub, opts);
    }
}

// The layout path of a class in the kit's window list.
std::string kit_path_of(const std::string& name)
{
    std::unique_ptr<xml> doc(xml::load(std::string(lv_ctl_test::k_dir_app) + "app.xml"));
    if (!doc)
        return "";
    // Looks exactly two levels down, at the children of the root's children, and takes the first
    // tag equal to the class name. A missing file, name or path attribute gives an empty string,
    // which load() turns into a failure.
    for (xml_node p = xml_node(doc->root()).child_first(); p.exist(); p = p.brother_next())
        for (xml_node w = p.child_first(); w.exist(); w = w.brother_next())
            if (w.tag() == name)
                return w.attr("path", "");
    return "";
}

// The title bar's wall time: 1 Jan 2026, 00:00 UTC (a Thursday).
const time_t k_env_utc = 1767225600;

// Fixed, unlike env_clock(), so that a time shown in a compared picture does not depend on when
// the test runs.
time_t env_utc()
{
    return k_env_utc;
}

}  // namespace

unsigned env_clock()
{
    return s_clock;
}

std::string english(int id)
{
    DB_ID* e = qv_find_db_id(id);
    return e ? e->txt(k_english) : std::string();
}

void app_env::SetUp()
{
    layout_env::SetUp();
    drop_texts();
    copy_kit();
    text_db_fixture::use_program_folder(lv_ctl_test::k_dir_app);
    ASSERT_TRUE(qv_lv_font_and_db_id_init());
    xtxt::s_lang_id = k_english;
    qv_msg_clear();
    s_host_calls.clear();
    s_clock = 0;
    ui_set_clock(env_clock);
    ui_set_utc_clock(env_utc);
    g_key_flag = false;
    m_s_cur_val.clear();
    win_set_user_system::update_start = false;
    g_WorkOrder.IfOpen = 0;
    g.b_btn_voice = false;
    pop::s_type = e_no;
    sudden_reset();
    InitOprationParam(LINK_IDLE);  // no command left from another test
    m_app.reset(new qv_app());
    app = m_app.get();
    m_app->m_pass_sleep_us = 0;
    lv_ctl_test::layout_env::write_layout("test_host/test_host.xml",
                                          "<xwin name=\"win_test_host\" dir_png=\"test_host/\" "
                                          "rect=\"0,0,800,1280\" show=\"false\"/>\n");
    m_app->load_xwin_ex(std::string(lv_ctl_test::k_dir_app) + "test_host/test_host.xml", "win_test_host");
    load({"win_main"});
    m_app->show_win("win_main");
    // Period 0 makes the timer due in each run of the toolkit's timers, those of a blocking
    // popup's loop included, which is how the script goes on while the test's own call blocks.
    m_timer = lv_timer_create(on_timer, 0, this);
}

void app_env::TearDown()
{
    // Deleted first, since its callback uses this object and m_app. It is null when SetUp()
    // stopped at a failed assertion, as TearDown() runs even then.
    if (m_timer)
        lv_timer_del(m_timer);
    m_timer = nullptr;
    if (m_board_started) {
        uart_deinit();
        board.close();
    }
    m_app.reset();
    app = nullptr;
    // the machine and the design as the next test expects to find them
    link_test::reset_machine();
    g_emb_info = _EMB_INFO{};
    qv_msg_clear();
    s_host_calls.clear();
    ui_set_clock(nullptr);
    ui_set_utc_clock(nullptr);
    g_p_pop_gif_repaint = nullptr;
    g_key_flag = false;
    layout_env::TearDown();
}

void app_env::load(std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        const std::string path = kit_path_of(n);
        ASSERT_FALSE(path.empty()) << n << " is not in the kit's window list";
        m_app->load_xwin_ex(std::string(lv_ctl_test::k_dir_app) + path, n);
        ASSERT_NE(m_app->get_win_inf(n), nullptr) << n << " did not load";
    }
}

void app_env::start_board(bool connect)
{
    link_test::reset_machine();
    ASSERT_TRUE(board.open());
    ASSERT_TRUE(board.start());
    uart_init();
    m_board_started = true;
    ASSERT_TRUE(link_thread_running());
    if (!connect)
        return;
    // A handshake in three steps: the test asks with LINK_CONNECTING, waits until the link shows
    // LINK_ANSWERED, and then sets LINK_READY itself.
    InitOprationParam(LINK_CONNECTING);
    ASSERT_TRUE(link_test::eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }));
    g_output_sci.cmd_type = LINK_READY;
}

// ---- the script ---------------------------------------------------------------

void app_env::on_timer(lv_timer_t* t)
{
    static_cast<app_env*>(t->user_data)->run_pass();
}

// Both clocks advance first, then steps are worked off until one has to wait, so several act steps
// in a row share one pass and one clock value.
void app_env::run_pass()
{
    m_passes++;
    lv_tick_inc(pass_ms);
    s_clock += pass_ms;
    while (!m_script.empty()) {
        step& s = m_script.front();
        // wait_passes(2) reached in pass 10 returns in passes 10 and 11 (left is 2, then 1) and
        // lets the next step run in pass 12, where left is 0.
        if (s.k == step::wait && s.left-- > 0)
            return;
        if (s.k == step::until_true && !s.cond()) {
            // in vain only when the passes are spent and a loaded machine had
            // its time too (the board and the link run on their own threads)
            const auto now = std::chrono::steady_clock::now();
            // The zero time means not yet looked at: the 30 s count from the first pass that finds
            // the condition false, not from when the step was queued.
            if (s.since == std::chrono::steady_clock::time_point{})
                s.since = now;
            // The wait fails when both bounds are used up. The default 4000 passes are 20 s of
            // interface time at 5 ms each but may take far less real time, so left is held at 1
            // until the 30 s are over.
            if (--s.left > 0 || now - s.since < std::chrono::milliseconds(k_until_min_ms)) {
                if (s.left < 1)
                    s.left = 1;
                return;
            }
            ADD_FAILURE() << "the script waited in vain for: " << s.what;
        }
        // s refers into the deque and is gone after pop_front(), so what is needed is copied
        // first. Popping before the call also lets fn queue steps of its own.
        std::function<void()> fn = s.fn;
        const step::kind k = s.k;
        m_script.pop_front();
        if (k == step::act_now) {
            // This runs inside lv_timer_handler(), which does not nest, so a function that blocks
            // in a loop over the timers would stop the script; such code goes through call()
            // instead.
            fn();
        } else if (k == step::call_later) {
            s_host_calls.push_back(fn);
            qv_post_to_win(m_app->get_win("win_test_host"), k_host_msg, 0, nullptr);
        }
    }
}

bool app_env::script_done() const
{
    // Waits do not count, and a call counts as done once it is posted, even if the host window has
    // not run it yet.
    for (const step& s : m_script)
        if (s.k != step::wait)
            return false;
    return true;
}

void app_env::finish_script()
{
    EXPECT_TRUE(run_script([] { lv_timer_handler(); }, [this] { return script_done(); }));
}

bool app_env::run_script(const std::function<void()>& one_pass, const std::function<bool()>& done)
{
    // each step ends within its own bound (a wait of the script fails after
    // 30 s), so a script that stands still for longer never moves again
    const auto standstill = std::chrono::milliseconds(2 * k_until_min_ms);
    size_t left = m_script.size();
    auto moved = std::chrono::steady_clock::now();
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (m_script.size() != left) {
            left = m_script.size();
            moved = now;
        } else if (now - moved > standstill) {
            return false;
        }
        one_pass();
    }
    return true;
}

bool app_env::passes_until(const std::function<bool()>& cond)
{
    return qv_test::eventually(cond, [this] { m_app->loop_pass(); });
}

void app_env::act(std::function<void()> fn)
{
    m_script.push_back({step::act_now, fn, nullptr, 0, "", 0, {}});
}

void app_env::call(std::function<void()> fn)
{
    m_script.push_back({step::call_later, fn, nullptr, 0, "", 0, {}});
}

void app_env::wait_passes(int n)
{
    m_script.push_back({step::wait, nullptr, nullptr, n, "", 0, {}});
}

void app_env::swipe_at(lv_coord_t x, lv_coord_t y, int dx)
{
    act([this, x, y] {
        m_ptr.point = {x, y};
        m_ptr.pressed = true;
    });
    wait_passes(8);
    for (int i = 1; i <= 10; i++) {
        // Multiplying before dividing makes the last move land exactly on x + dx: from x = 400
        // with dx = -300 the points are 370, 340 and so on down to 100.
        act([this, x, y, dx, i] { m_ptr.point = {static_cast<lv_coord_t>(x + dx * i / 10), y}; });
        wait_passes(7);
    }
    act([this] { m_ptr.pressed = false; });
    wait_passes(14);
}

void app_env::until(std::function<bool()> cond, const std::string& what, int limit)
{
    m_script.push_back({step::until_true, nullptr, cond, limit, what, limit, {}});
}

void app_env::tap_at(lv_coord_t x, lv_coord_t y)
{
    // At the default 5 ms a pass this is 60 / 5 + 2 = 14 passes, or 70 ms, for the press and again
    // after the release, so the toolkit has time to read each state before the next step changes
    // it.
    const int hold = static_cast<int>(60 / pass_ms) + 2;
    act([this, x, y] {
        m_ptr.point = {x, y};
        m_ptr.pressed = true;
    });
    wait_passes(hold);
    act([this] { m_ptr.pressed = false; });
    wait_passes(hold);
}

void app_env::tap(xobj* widget)
{
    ASSERT_NE(widget, nullptr);
    // The centre is worked out now, not when the script gets there, so the widget must already
    // have its final place when the tap is queued.
    tap_at(static_cast<lv_coord_t>(widget->x() + widget->w() / 2),
           static_cast<lv_coord_t>(widget->y() + widget->h() / 2));
}

void app_env::tap_in(const char* popup, const char* button)
{
    xobj* b = widget<xobj>(popup, button);
    ASSERT_NE(b, nullptr) << popup << " has no " << button;
    tap(b);
}

void app_env::shot(const std::string& name)
{
    act([this, name] { lv_test::check_screen(m_disp, QV_POP_REF_DIR, name); });
}

std::vector<std::string> app_env::board_cmds()
{
    // Checked first, since a command still on its way to the board would be missing from the list
    // read below.
    EXPECT_TRUE(link_test::board_took_commands()) << "the board never took the last command";
    std::vector<std::string> out;
    for (const qv_sim::sim_frame& f : board.commands())
        out.push_back(std::to_string(f.cmd1) + "/" + std::to_string(f.cmd2));
    return out;
}

bool app_env::board_sets(const std::function<void(qv_sim::sim_status&)>& change,
                         const std::function<bool(const _MAC_STATE&)>& arrived)
{
    return link_test::board_reports(board, change, arrived);
}

}  // namespace app_test
