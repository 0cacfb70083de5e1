// A design sewn on the panel as the operator does it (the ready key
// confirmed, the start key held until its ring is full, the simulated board
// sewing the sample design): the unsewn part shows while it sews, the design
// stays where it was sewn in the hoop once it has reached its end, and the
// statistics window shows its stitches, counted once, and the board's
// power-on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/qv_track.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main_base.h"
#include "qv_win/win_set_statistic.h"
#include "qv_zpp/qv_app.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/emb_path.h"

namespace
{

constexpr unsigned k_sew_speed = 3000;  // words a second
constexpr int k_restarts = 5;           // a board starved of blocks on a loaded machine is started again

// The work image on the screen.
constexpr int k_img_x = 95, k_img_y = 66, k_img_w = 610, k_img_h = 410;

int spread(uint32_t px)
{
    const int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
    const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    return hi - lo;
}

// A thread colour: strongly coloured, and not the hoop outline's red.
bool thread_pixel(uint32_t px)
{
    return spread(px) > 80 && (px & 0xFFFFFF) != HOOP_OUTLINE_OUTSIDE;
}

// A grey that shows on the white fabric.
bool grey_pixel(uint32_t px)
{
    const int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
    return spread(px) < 48 && r < 0xE0 && g < 0xE0 && b < 0xE0 && (r + g + b) > 3 * 0x60;
}

class SewnDesign : public PanelEnv
{
protected:
    panel_test::options wants() const override
    {
        panel_test::options o;
        o.all_windows = true;
        return o;
    }
    void SetUp() override
    {
        PanelEnv::SetUp();
        board.set_power_clock(true);
        board.set_sew_speed(k_sew_speed);
    }
    std::string current() const { return app->get_cur_win_inf() ? app->get_cur_win_inf()->name : ""; }
    uint8_t state() const { return g_mac_state.get().mac_state; }
    xobj* of(const char* window, const std::string& name) const
    {
        xwin_inf* inf = app->get_win_inf(window);
        return inf ? inf->p_xwin->ByName(name) : nullptr;
    }
    void tap_to(const xobj* key, const std::string& window)
    {
        tap(key);
        ASSERT_TRUE(until([&] { return current() == window; })) << "not shown: " << window;
    }
    std::vector<uint32_t> work_image() { return cut(screen(), k_img_x, k_img_y, k_img_w, k_img_h); }

    // The ready key, its question confirmed.
    void ready()
    {
        tap(work().btn_emb);
        ASSERT_TRUE(until([&] { return state() == MAC_STATE_READY; }));
        pass(5);
    }
    void start()
    {
        win_main_emb_main& w = work();
        hold(w.btn_emb_start, [&w] { return w.g_arc_val == HOLD_FULL; });
        ASSERT_TRUE(until([&] { return state() != MAC_STATE_READY && state() != MAC_STATE_STOP; }));
    }
    // Sews until the board has sewn the stitches (the end: all of them)
    // and the panel shows them.
    void sew_until(uint32_t word)
    {
        start();
        for (int restarts = 0;; restarts++) {
            ASSERT_TRUE(until([&] {
                const _MAC_STATE st = g_mac_state.get();
                return st.cur_stitch >= word || st.mac_state == MAC_STATE_FINISHED ||
                       st.mac_state == MAC_STATE_STOP;
            }));
            const _MAC_STATE st = g_mac_state.get();
            if (st.cur_stitch >= word || st.mac_state == MAC_STATE_FINISHED)
                break;
            ASSERT_LT(restarts, k_restarts) << "the board stopped before the word again and again";
            start();
        }
    }
    void sew_to_the_end()
    {
        sew_until(g_emb_info.emb_base.memory_totle);
        ASSERT_TRUE(until([&] { return state() == MAC_STATE_FINISHED; }));
        ASSERT_TRUE(
            until([&] { return widget<xtxt>("txt_sti_cur")->txt() == widget<xtxt>("txt_sti_tol")->txt(); }));
        pass(10);
    }
    // The statistics window from the main window, through the hub, and the
    // record of the design: its stitches, "" when it has none.
    std::string recorded_stitches()
    {
        tap_to(widget<qvbtn2>("btn_menu"), "win_set");
        tap_to(of("win_set", "btn_enter_statistic"), "win_set_statistic");
        auto* w = dynamic_cast<win_set_statistic*>(app->get_win("win_set_statistic"));
        const std::string path = get_emb_path();
        for (int r = 0; w && r < STATISTIC_ROWS; r++)
            if (w->txt_emb_name[r]->txt() == path)
                return w->txt_emb_stitches[r]->txt();
        return "";
    }
    void back_to_work()
    {
        tap_to(of("win_set_statistic", "btn_return"), "win_set");
        tap_to(widget<qvbtn2>("btn_menu"), "win_main");
        pass(10);
    }
};

}  // namespace

// Sewn once, the design's stitches count once, however often the screen
// draws the sewn design again; the statistics window shows that count and
// the board's power-on time.
TEST_F(SewnDesign, ItsStitchesCountOnceAndTheStatisticsShowThem)
{
    const uint32_t total = g_emb_info.emb_base.cur_stitches;
    ASSERT_GT(total, 1000u);
    const uint32_t before = g_emb_info.emb_count.stitch_count;
    ready();
    sew_to_the_end();
    EXPECT_EQ(g_emb_info.emb_count.stitch_count - before, total);
    EXPECT_EQ(recorded_stitches(), std::to_string(before + total));
    auto* stats = dynamic_cast<win_set_statistic*>(app->get_win("win_set_statistic"));
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(until([&] { return stats->txt_time_totle->txt() != "00:00:00"; }))
        << "the board's power-on time: " << stats->txt_time_totle->txt();
    // the main window shown again draws the sewn design again, twice
    for (int i = 0; i < 2; i++) {
        back_to_work();
        EXPECT_EQ(recorded_stitches(), std::to_string(before + total)) << "shown again " << i + 1;
    }
    EXPECT_EQ(g_emb_info.emb_count.stitch_count - before, total);
}

// While the board sews, the part not yet sewn shows on the white fabric,
// beside the part sewn in its thread colours.
TEST_F(SewnDesign, TheUnsewnPartShowsWhileItSews)
{
    ready();
    sew_until(g_emb_info.emb_base.memory_totle / 3);
    board.set_sew_speed(0);  // the board holds still
    ASSERT_TRUE(until([&] { return g_emb_track.memnums == g_mac_state.get().cur_stitch; }))
        << "the track at the board's stitch";
    pass(10);
    const std::vector<uint32_t> px = work_image();
    ASSERT_FALSE(px.empty());
    int grey = 0, thread = 0;
    for (uint32_t p : px) {
        grey += grey_pixel(p);
        thread += thread_pixel(p);
    }
    EXPECT_GT(thread, 1000) << "the part sewn";
    EXPECT_GT(grey, thread) << "two thirds of the design not sewn yet, in sight";
    board.set_sew_speed(k_sew_speed);
}

// Sewn to its end, the design stays where it was sewn in the hoop (the
// frame stands at its last stitch): the same place as before the start, and
// the hoop's outline does not turn red.
TEST_F(SewnDesign, ItStaysWhereItWasSewnInTheHoop)
{
    ready();
    const std::vector<uint32_t> at_start = work_image();
    ASSERT_FALSE(at_start.empty());
    sew_to_the_end();
    const _MAC_STATE st = g_mac_state.get();
    ASSERT_TRUE(st.abs_frame_x != panel_test::k_frame_x || st.abs_frame_y != 0) << "the frame travelled";
    const std::vector<uint32_t> at_end = work_image();
    int design = 0, differ = 0, red = 0, outline = 0;
    for (size_t i = 0; i < at_end.size(); i++) {
        const bool was = thread_pixel(at_start[i]), is = thread_pixel(at_end[i]);
        design += was;
        differ += was != is;
        red += (at_end[i] & 0xFFFFFF) == HOOP_OUTLINE_OUTSIDE;
        outline += (at_end[i] & 0xFFFFFF) == HOOP_OUTLINE_INSIDE;
    }
    ASSERT_GT(design, 1000) << "the design in the hoop before the start";
    EXPECT_LT(differ, design / 20) << "design pixels in other places after the end";
    EXPECT_EQ(red, 0) << "the hoop's outline turned red";
    EXPECT_GT(outline, 1000) << "the hoop's outline";
}
