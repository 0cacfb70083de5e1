// bench_headless_run: the headless road end to end in one process: the
// simulated board on its pseudo-terminal, the link thread, the boot
// hand-over and the main-loop passes streaming the sample design while the
// board sews it at its top speed. Prints the stitch words sewn a second and
// how long block requests waited: on the panel, link ticks from the pass
// that first saw a request to the acknowledgement of its block (the block
// goes out in the next tick and is acknowledged in the one after: 2 is no
// wait past one tick); on the board, milliseconds from posting a request to
// receiving the block (the request is seen only with a status reply).
//
//   bench_headless_run [columns per colour, default 64] [words a second, default the top speed]
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_outline_mode.h"
#include "drivers/qv_gpio.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_root.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_sample_design.h"
#include "sim/qv_sim_board.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"

namespace
{

typedef std::chrono::steady_clock clk;

struct waits {
    unsigned answered = 0;
    uint32_t max_ticks = 0;
    unsigned late = 0;  // acknowledged later than the tick after the one that sent it
};

// One main-loop pass's streaming step, timed when it answers a request.
void stream_pass(waits& w, uint32_t& seen_request, uint32_t& seen_tick)
{
    const uint32_t r = g_mac_state.get().ifsenddata;
    if (r != 0 && r != seen_request) {
        seen_request = r;
        seen_tick = link_tick_count();
    }
    uint32_t block;
    uint8_t sub;
    const bool answerable = r != 0 && emb_request_block(r, &block, &sub) &&
                            (uint64_t)block * EMB_BLOCK_WORDS < Outline_GetActiveStreamWords();
    SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    if (!answerable || g_output_sci.cmd_type != LINK_READY)
        return;
    const uint32_t ticks = link_tick_count() - seen_tick;
    w.answered++;
    w.max_ticks = std::max(w.max_ticks, ticks);
    w.late += ticks > 2;
    seen_request = 0;
}

void press_start()
{
    SendEmbColorParamToBoard(g_emb_info.color, true);
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    SendTableCmdToBoard(CMD1_RUN, RUN_FORWARD, 0);
    SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
}

}  // namespace

int main(int argc, char** argv)
{
    const int columns = argc > 1 ? atoi(argv[1]) : 64;
    const unsigned speed = argc > 2 ? (unsigned)atoi(argv[2]) : qv_sim::SEW_TOP_SPEED;
    const std::string root = bench_root();
    if (root.empty())
        return 2;

    qv_sim::board board;
    board.set_sew_speed(speed);
    if (!board.open() || !board.start() || !make_sample_design("/mnt/emb/", "BENCH.DST", columns)) {
        fprintf(stderr, "bench_headless_run: cannot set up the board or the design\n");
        return 1;
    }
    set_emb_path("/mnt/emb/BENCH.DST");
    InitMacState(&g_mac_state);
    gpio_init();
    uart_init();
    clk::time_point t0 = clk::now();
    connect_dsb_init_load();
    if (g_output_sci.cmd_type != LINK_READY) {
        fprintf(stderr, "bench_headless_run: no hand-over\n");
        return 1;
    }
    const double handover_ms = ms_since(t0);
    press_start();
    t0 = clk::now();
    waits w;
    uint32_t seen_request = 0, seen_tick = 0;
    while (!board.sew_finished() && ms_since(t0) < 600000) {
        usleep(100);
        connect_dsb_init();
        stream_pass(w, seen_request, seen_tick);
    }
    const double secs = ms_since(t0) / 1000.0;
    const qv_sim::sew_report r = board.sew_result();
    const uint32_t words = g_emb_info.emb_base.memory_totle;
    printf("design: %u words (%d satin columns a colour); hand-over %.0f ms\n", words, columns, handover_ms);
    printf("board at %u words/s (its top speed is %u): sewn %u words in %.2f s = %.0f stitches/s%s\n", speed,
           qv_sim::SEW_TOP_SPEED, r.words_sewn, secs, r.words_sewn / secs,
           r.finished ? "" : " (not finished)");
    printf("panel: %u requests answered, slowest %u ticks from seen to acknowledged, %u later than the tick "
           "after sending (target: no request waits past one link tick: %s)\n",
           w.answered, w.max_ticks, w.late, w.late == 0 ? "met" : "missed");
    printf("board: %u requests, longest %.1f ms from posting to block; %u stalls, %.0f ms stalled; "
           "%u mismatching blocks; stream %s\n",
           r.requests, r.max_request_wait_ms, r.stalls, r.stall_ms, r.mismatches,
           board.sew_stream().size() == words ? "complete" : "INCOMPLETE");
    uart_deinit();
    board.close();
    return r.finished ? 0 : 1;
}
