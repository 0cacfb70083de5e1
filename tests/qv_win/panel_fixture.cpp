#include "tests/qv_win/panel_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "drivers/qv_db_id.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_gpio.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_thread.h"
#include "lv_ctl/xfind.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_fb_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_touch_standin.h"
#include "qv_main/qv_startup.h"
#include "qv_pop/pop.h"
#include "qv_pop/pop_auto_hide.h"
#include "qv_pop/pop_msgbox.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/qv_sample_design.h"
#include "sim/qv_panel_frame.h"
#include "tests/common/test_root.h"
#include "tests/machine/link_fixture.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const char* const k_backlight = "/sys/class/backlight/pwm-backlight/brightness";
const int k_click_settle_ms = 60;
const int k_click_settle_passes = 5;
const int k_state_wait_ms = 30000;
// How long a touch record may take to reach the toolkit on a loaded
// machine, and how often it is written before the test fails.
const int k_touch_wait_ms = 10000;
const int k_touch_attempts = 3;
// How long a hold may take to fill on a loaded machine.
const int k_hold_wait_ms = 30000;
// Passes of a popup's blocking loop before the fixture answers it.
const int k_popup_answer_passes = 5;

// The popups the main window and the main loop open.
const char* const k_popups[] = {"pop_bar",   "pop_gif",    "pop_msgbox", "pop_number", "pop_auto_hide",
                                "pop_break", "pop_sudden", "pop_net",    "pop_qr_code"};

// The id of a text of the database, -1 when it is none of them.
int text_id_of(const DB_ID* p)
{
    for (const auto& e : g_map_db_id)
        if (e.second == p)
            return static_cast<int>(e.first);
    return -1;
}

// "pop <kind> [<text id>]" or "text <kind> <text>" of the popup just opened.
std::string popup_line(const std::string& name)
{
    const unsigned kind = pop::s_type;
    DB_ID* id = nullptr;
    const char* str = nullptr;
    if (name == "pop_msgbox") {
        id = pop_msgbox::s_db_id;
        str = pop_msgbox::s_p_str;
    } else if (name == "pop_auto_hide") {
        id = pop_auto_hide::s_db_id;
        str = pop_auto_hide::s_p_str;
    }
    if (id)
        return "pop " + std::to_string(kind) + " " + std::to_string(text_id_of(id));
    if (str)
        return "text " + std::to_string(kind) + " " + str;
    return "pop " + std::to_string(kind);
}

}  // namespace

namespace panel_test
{

std::string command_text(const qv_sim::sim_frame& f)
{
    std::string s = std::to_string(f.cmd1) + "/" + std::to_string(f.cmd2);
    if (f.data.empty() || f.data.size() > 4)
        return s;
    uint32_t v = 0;
    for (size_t i = 0; i < f.data.size(); i++)
        v |= static_cast<uint32_t>(f.data[i]) << (8 * i);
    return s + " " + std::to_string(v);
}

}  // namespace panel_test

// ---- what the tests look at ------------------------------------------------------------

const void* PanelEnv::work_image_pixels() const
{
    const ximg* img = widget<ximg>("img_work");
    const auto* d = img ? static_cast<const lv_img_dsc_t*>(img->get_dsc()) : nullptr;
    return d ? d->data : nullptr;
}

// The mask lies at (26, 542), 774 x 134, over the status column.
lv_obj_t* PanelEnv::status_mask() const
{
    lv_obj_t* root = main() ? main()->p_xwin->lv_obj() : nullptr;
    for (uint32_t i = 0; root && i < lv_obj_get_child_cnt(root); i++) {
        lv_obj_t* o = lv_obj_get_child(root, (int32_t)i);
        if (lv_obj_get_x(o) == 26 && lv_obj_get_y(o) == 542 && lv_obj_get_width(o) == 774 &&
            lv_obj_get_height(o) == 134)
            return o;
    }
    return nullptr;
}

std::vector<uint32_t> PanelEnv::screen() const
{
    lv_refr_now(nullptr);
    qv_sim::panel_frame f;
    std::vector<uint32_t> px;
    if (f.open())
        f.portrait(g_disp_drv == QV_DISP_ROT_270 ? 270 : 90, &px);
    return px;
}

std::vector<uint32_t> PanelEnv::cut(const std::vector<uint32_t>& screen, int x, int y, int w, int h)
{
    std::vector<uint32_t> out;
    if (screen.size() != static_cast<size_t>(qv_sim::PANEL_W) * qv_sim::PANEL_H)
        return out;
    for (int r = y; r < y + h; r++)
        for (int c = x; c < x + w; c++)
            out.push_back(screen[static_cast<size_t>(r) * qv_sim::PANEL_W + c]);
    return out;
}

void PanelEnv::redraw_all()
{
    lv_obj_invalidate(lv_scr_act());
    lv_refr_now(nullptr);
    pass(2);
}

// ---- start and end ------------------------------------------------------------------

void PanelEnv::SetUp()
{
    const panel_test::options o = wants();
    xfind_clear_misses();  // the lookups of this test's windows only
    lay_out();
    if (o.design) {
        ASSERT_TRUE(
            make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, HEADLESS_SAMPLE_COLUMNS));
        ASSERT_TRUE(set_emb_path(std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME));
    }
    ASSERT_TRUE(board.open());
    board.update_status([](qv_sim::sim_status& s) {
        s.frame_type = panel_test::k_hoop;
        s.abs_frame_x = panel_test::k_frame_x;
        s.abs_frame_y = 0;
    });
    ASSERT_TRUE(board.start());
    start_ui(o);
    ASSERT_TRUE(until([] {
        return g_output_sci.cmd_type == LINK_READY && app->get_cur_win_inf() &&
               app->get_cur_win_inf()->name == "win_main";
    }));
    ASSERT_NE(main(), nullptr);
    settle();
    clear_popups();
    board.clear_records();
}

void PanelEnv::lay_out()
{
    const std::string root = qv_test::root();
    ASSERT_EQ(shell::run({"cp", "-a", std::string(k_stage) + "/.", root}), 0);
    qv_test::write_file("/mnt/factory/qv_factory.dat", "ABjy01");
    qv_test::write_file("/mnt/factory/qv_factory_id.dat", std::string("\x99\xbc\x07\x00", 4));
    qv_test::make_dirs("/mnt/emb");
    startup_folders_in_process("/opt/QV3KA90N/QV3KA90N");
    ASSERT_TRUE(qv_panel_standin_setup());
    ASSERT_TRUE(gpio_init());
    gpio_reg_write(p_group_data_in[1], 0xFFFFFFFFu);
    BeepInit();
}

void PanelEnv::start_ui(const panel_test::options& o)
{
    InitMacState(&g_mac_state);
    g_sys_error = 0;
    qv_msg_clear();
    connect_dsb_reset();
    qv_fbdev_init();
    qv_tp_type();
    ASSERT_TRUE(qv_tp_init());
    app = new qv_app();
    app->init();
    app->bind_ui_hooks();
    app->load_xwin_ex(g.dir_app + "win_main/win_main.xml", "win_main");
    ASSERT_NE(g_p_win_main, nullptr);
    if (o.all_windows)
        app->load_ui(g.dir_app + "app.xml");
    else
        load_popups();
    m_pop_timer = lv_timer_create(on_popup_timer, 0, this);
    m_tick_run = true;
    m_tick = std::thread([this] {
        while (m_tick_run) {
            usleep(1000);
            lv_tick_inc(1);
        }
    });
    ASSERT_TRUE(qv_touch_thread_start());
    m_touch_fd = qv_evdev_open_writer("/dev/input/event1");
    ASSERT_GE(m_touch_fd, 0);
    // the board answers the boot hand-over however loaded the machine (the
    // program would otherwise hand over in the main loop a little later)
    handover_set_boot_wait([](unsigned) {
        const auto end = clk::now() + std::chrono::milliseconds(k_state_wait_ms);
        while (g_output_sci.cmd_type.load() != LINK_ANSWERED && clk::now() < end)
            usleep(200);
    });
    connect_dsb_init_load();
    handover_set_boot_wait(nullptr);
}

void PanelEnv::load_popups()
{
    for (const char* n : k_popups)
        app->load_xwin_ex(g.dir_app + n + "/" + n + ".xml", n);
}

void PanelEnv::TearDown()
{
    qv_touch_thread_stop();
    m_tick_run = false;
    if (m_tick.joinable())
        m_tick.join();
    if (m_touch_fd >= 0)
        close(m_touch_fd);
    if (m_pop_timer)
        lv_timer_del(m_pop_timer);
    m_pop_timer = nullptr;
    if (app) {
        app->release_windows();
        app->release_ui();
        xtxt::release_styles();
        app->deinit();
        delete app;
        app = nullptr;
        lv_deinit();
        ximg::forget_shared();
        xtxt::s_lang_id = -1;
    }
    board.close();
    qv_msg_clear();
    g_sys_error = 0;
    // The next test finds the root and the records as the first one did: no
    // design, sidecar, laser colour, parameter or statistics file of this
    // test, and no parameter document kept in memory.
    param_fixture::forget_all();
    for (const char* dir : {"/mnt/emb", "/mnt/factory"})
        qv_remove_tree(qv_path(dir));
    unlink(qv_path("/opt/qv_emb_path.txt").c_str());
    g_emb_info = _EMB_INFO{};
    InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    InitMacState(&g_mac_state);
    CloseSpeaker();
}

// ---- the main loop -------------------------------------------------------------------

void PanelEnv::pass(int n)
{
    for (int i = 0; i < n; i++)
        app->loop_pass();
}

void PanelEnv::settle()
{
    pass(static_cast<int>(HANDOVER_NO_BOARD_PASSES) + 1);
}

void PanelEnv::run_ms(int ms)
{
    const auto end = clk::now() + std::chrono::milliseconds(ms);
    while (clk::now() < end)
        app->loop_pass();
}

bool PanelEnv::until(const std::function<bool()>& cond, int timeout_ms)
{
    // a bound only for a state that never comes: on a loaded machine the
    // board and the threads may take long, and a passing wait ends at once
    if (timeout_ms < k_state_wait_ms)
        timeout_ms = k_state_wait_ms;
    const auto end = clk::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
        if (clk::now() > end)
            return false;
        app->loop_pass();
    }
    return true;
}

// ---- the board ---------------------------------------------------------------------------

void PanelEnv::report(const std::function<void(qv_sim::sim_status&)>& change,
                      const std::function<bool(const _MAC_STATE&)>& arrived)
{
    board.update_status(change);
    ASSERT_TRUE(until([&] { return arrived(g_mac_state.get()); }));
    pass(3);
}

void PanelEnv::report_state(uint8_t state)
{
    report([state](qv_sim::sim_status& s) { s.mac_state = state; },
           [state](const _MAC_STATE& st) { return st.mac_state == state; });
}

size_t PanelEnv::board_mark()
{
    return board.commands().size();
}

std::vector<std::string> PanelEnv::commands_since(size_t mark)
{
    EXPECT_TRUE(link_test::board_took_commands()) << "the board never took the last command";
    std::vector<std::string> out;
    const std::vector<qv_sim::sim_frame> c = board.commands();
    for (size_t i = mark; i < c.size(); i++)
        out.push_back(panel_test::command_text(c[i]));
    return out;
}

// ---- the finger ----------------------------------------------------------------------------

void PanelEnv::touch(int x, int y, bool down)
{
    m_x = x;
    m_y = y;
    // A window shown just now asked the touch thread to drop what is
    // pending: a record written before it did so would go with the rest.
    ASSERT_TRUE(qv_test::eventually([] { return !qv_tp_drain_pending(); }, [] { usleep(200); }));
    ASSERT_TRUE(qv_touch_standin_send(m_touch_fd, x, y, down));
}

// The toolkit's pointer has taken the finger's last record: pressed at the
// point (within the read's 3-pixel jitter filter), or released.
bool PanelEnv::pointer_took(bool down) const
{
    const lv_indev_t* in = g_lv_indev_tp;
    if (!in)
        return true;
    if (in->proc.state != (down ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED))
        return false;
    const lv_point_t p = in->proc.pointer.act_point;
    return !down || (abs(p.x - m_x) <= 3 && abs(p.y - m_y) <= 3);
}

// The record written, then passes until the toolkit has taken it; written
// again, as a finger would press again, when a window shown meanwhile
// dropped it with the pending touches.
void PanelEnv::finger(int x, int y, bool down)
{
    for (int attempt = 0; attempt < k_touch_attempts; attempt++) {
        touch(x, y, down);
        if (until([&] { return pointer_took(down); }, k_touch_wait_ms))
            break;
    }
    ASSERT_TRUE(pointer_took(down)) << (down ? "the press" : "the release") << " at " << x << "," << y
                                    << " never reached the toolkit";
    pass(2);
}

void PanelEnv::press(int x, int y)
{
    finger(x, y, true);
}

void PanelEnv::release()
{
    finger(m_x, m_y, false);
}

void PanelEnv::settle_click()
{
    pass(k_click_settle_passes);
    run_ms(k_click_settle_ms);
}

void PanelEnv::tap(int x, int y, int hold_ms)
{
    press(x, y);
    run_ms(hold_ms);
    release();
    settle_click();
}

void PanelEnv::tap(const xobj* w, int hold_ms)
{
    ASSERT_NE(w, nullptr);
    tap(w->x() + w->w() / 2, w->y() + w->h() / 2, hold_ms);
}

namespace
{

// The pointer device read as pressed at (x, y), or null.
lv_indev_t* pointer_pressed_at(int x, int y)
{
    for (lv_indev_t* i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i)) {
        lv_point_t p;
        lv_indev_get_point(i, &p);
        if (lv_indev_get_type(i) == LV_INDEV_TYPE_POINTER && i->proc.state == LV_INDEV_STATE_PRESSED &&
            p.x == x && p.y == y)
            return i;
    }
    return nullptr;
}

}  // namespace

void PanelEnv::press_read(int x, int y)
{
    touch(x, y, true);
    ASSERT_TRUE(until([this, x, y] { return (m_finger = pointer_pressed_at(x, y)) != nullptr; }, 10000))
        << x << "," << y;
}

void PanelEnv::release_read()
{
    touch(m_x, m_y, false);
    lv_indev_t* finger = m_finger;
    ASSERT_TRUE(until([finger] { return !finger || finger->proc.state == LV_INDEV_STATE_RELEASED; }, 10000));
    m_finger = nullptr;
}

void PanelEnv::swipe(int x0, int y0, int x1, int y1)
{
    // a flick: the finger read where it lands, then far from it at the next reading
    press_read(x0, y0);
    press_read(x1, y1);
    release_read();
    run_ms(k_click_settle_ms);
}

void PanelEnv::hold(const xobj* w, const std::function<bool()>& full)
{
    ASSERT_NE(w, nullptr);
    press(w->x() + w->w() / 2, w->y() + w->h() / 2);
    EXPECT_TRUE(until(full, k_hold_wait_ms)) << "the hold of " << w->name() << " never became full";
    release();
    settle_click();
}

// ---- what the tests look at ----------------------------------------------------------------

int PanelEnv::backlight_level_written() const
{
    const std::string text = qv_test::read_file(k_backlight);
    const size_t end = text.find_last_not_of("\n");
    if (end == std::string::npos)
        return -1;
    const size_t start = text.find_last_of('\n', end);
    return atoi(text.substr(start == std::string::npos ? 0 : start + 1).c_str());
}

std::vector<uint32_t> PanelEnv::screen_area(int x, int y, int w, int h)
{
    lv_refr_now(lv_disp_get_default());
    std::vector<uint32_t> px;
    if (!plcd_cur)
        return px;
    // the page holds the portrait screen a quarter turned (drivers/qv_fbdev.cpp)
    const bool clockwise = g_disp_drv == QV_DISP_ROT_270;
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) {
            const size_t row = static_cast<size_t>(clockwise ? i : QV_SCREEN_W - 1 - i);
            const size_t col = static_cast<size_t>(clockwise ? QV_FB_XRES - 1 - j : j);
            px.push_back(plcd_cur[row * QV_FB_XRES + col]);
        }
    }
    return px;
}

std::vector<uint32_t> PanelEnv::screen_area(const xobj* w)
{
    return w ? screen_area(w->x(), w->y(), w->w(), w->h()) : std::vector<uint32_t>();
}

void PanelEnv::clear_popups()
{
    m_pops.clear();
    m_answer = true;
}

// ---- the popups ------------------------------------------------------------------------------

void PanelEnv::on_popup_timer(lv_timer_t* t)
{
    static_cast<PanelEnv*>(t->user_data)->watch_popups();
}

void PanelEnv::watch_popups()
{
    if (!app->has_blocking_pop()) {
        m_pop_open = nullptr;
        return;
    }
    xwin_inf* top = app->m_pop_stack.back();
    if (top != m_pop_open) {
        m_pops.push_back(popup_line(top->name));
        m_pop_open = top;
        m_pop_passes = 0;
        return;
    }
    if (top->name == "pop_auto_hide")
        return;  // a toast closes itself; it is noted once
    if (++m_pop_passes < k_popup_answer_passes)
        return;
    m_pop_open = nullptr;
    if (m_pop_script && m_pop_script(top))
        return;
    top->p_call->OnClicked(nullptr, m_answer ? POP_CLOSE_YES : POP_CLOSE_NO);
}
