// The main window while the machine sews, in this process: the application
// object started as the program starts it with every window of the window
// list and the toolkit's 1 ms tick, the program's sample design handed over
// to the simulated board sewing at its top speed, and the main loop running
// with the work image and its live track on screen (refreshed as the
// program refreshes it).
//
// Prints the time of one main-loop pass while sewing (its 100 us sleep and
// the screen's refreshes included), and apart the passes that sent the board
// a stitch block, which wait for its transfer at the link's speed as the
// board's protocol asks, and the others: the window's own work, judged
// against the target of a pass under 2 ms at the 99th percentile. Then the
// live-track update for each new stitch a status reply brings. The time of
// a window switch is bench_panel_taps' figure.
//
//   bench_main_window
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_outline_mode.h"
#include "design/qv_track.h"
#include "drivers/qv_fbdev.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_sample_design.h"
#include "sim/qv_sim_board.h"
#include "uilt/emb_path.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const double k_target_pass_p99_ms = 2.0;
const int k_sample_columns = 64;  // a larger sample: about 20,000 stitch words

struct figures {
    std::vector<double> v;
    double at(double q)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
    }
};

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, k_sample_columns) ||
        !set_emb_path(std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME))
        return false;
    if (!qv_panel_standin_setup() || !board.open())
        return false;
    board.update_status([](qv_sim::sim_status& s) {
        s.frame_type = 2;
        s.abs_frame_x = -690;
    });
    board.set_sew_speed(qv_sim::SEW_TOP_SPEED);
    if (!board.start())
        return false;
    if (!bench_start_app())
        return false;
    app->show_win("win_main");
    return g_emb_info.emb_base.mem_No != 0;
}

// The board's part of the start key, as the start message does it.
void start_sewing()
{
    SendSingleToBoardCmd(CMD1_OPERATE, OP_WORK_MODE, 5, 1, true);
    SendEmbColorParamToBoard(g_emb_info.color, true);
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    SendTableCmdToBoard(CMD1_RUN, RUN_FORWARD, 0);
    SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
}

void measure_sewing()
{
    for (int i = 0; i < 200; i++)
        app->loop_pass();
    start_sewing();
    figures pass, quiet, sending, track;
    std::vector<double> words;
    uint32_t last_stitch = 0;
    const clk::time_point t0 = clk::now();
    bool seen_running = false;
    while (ms_since(t0) < 60000) {
        const _MAC_STATE st = g_mac_state.get();
        const bool running = st.mac_state == MAC_STATE_RUNNING;
        seen_running = seen_running || running;
        if (seen_running && !running)
            break;
        if (running && st.cur_stitch != last_stitch) {
            const uint32_t before = Outline_GetActiveTrack()->memnums;
            const clk::time_point t = clk::now();
            Outline_RealtimeDisplayByMode(st.cur_stitch, 5);  // what the main window does once per pass
            track.v.push_back(ms_since(t) * 1000.0);
            words.push_back(Outline_GetActiveTrack()->memnums - before);
            last_stitch = st.cur_stitch;
        }
        const uint8_t cmd_no = g_output_sci.cmd_No;
        const clk::time_point t = clk::now();
        app->loop_pass();
        const double spent = ms_since(t);
        if (!running)
            continue;
        pass.v.push_back(spent);
        (g_output_sci.cmd_No == cmd_no ? quiet : sending).v.push_back(spent);
    }
    const double total_s = ms_since(t0) / 1000.0;
    std::sort(words.begin(), words.end());
    const uint32_t sewn = g_mac_state.get().cur_stitch;
    printf("sewing the sample design (%u words) at the board's top speed of %u words/s: %.1f s, ended in "
           "state %u\n",
           g_emb_info.emb_base.memory_totle, qv_sim::SEW_TOP_SPEED, total_s, g_mac_state.get().mac_state);
    printf("  main-loop pass while sewing (%zu passes, 100 us sleep included): median %.3f ms, 95th %.3f ms, "
           "99th %.3f ms, longest %.3f ms\n",
           pass.v.size(), pass.at(0.5), pass.at(0.95), pass.at(0.99), pass.at(1.0));
    printf("    of them without a board command (the window's own work, %zu): median %.3f ms, 99th %.3f ms "
           "(target 99th under %.1f ms: %s)\n",
           quiet.v.size(), quiet.at(0.5), quiet.at(0.99), k_target_pass_p99_ms,
           quiet.at(0.99) < k_target_pass_p99_ms ? "met" : "missed");
    printf("    with a stitch block sent and waited for (%zu): median %.3f ms, 99th %.3f ms\n",
           sending.v.size(), sending.at(0.5), sending.at(0.99));
    printf("  live-track update per new stitch in a status reply (%zu updates, median %.0f words each): "
           "median %.1f us, 99th %.1f us, longest %.1f us\n",
           track.v.size(), words.empty() ? 0.0 : words[words.size() / 2], track.at(0.5), track.at(0.99),
           track.at(1.0));
    printf("  stitch word reached %u\n", sewn);
}

}  // namespace

int main()
{
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    qv_sim::board board;
    if (!start_app(board)) {
        fprintf(stderr, "bench_main_window: the panel did not come up with its design\n");
        return 1;
    }
    {
        const bench_tick tick;
        measure_sewing();
    }
    app->release_windows();
    app->release_ui();
    app->deinit();
    board.close();
    return 0;
}
