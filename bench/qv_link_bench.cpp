// qv_link_bench: the board link against the simulated board, whose replies
// are paced at the line's 921,600 baud. Prints the command round trip (a
// waited (4, 7) command) and the sustained rate of 512-byte design blocks
// answered while the board asks for the next block in every status reply,
// next to the rate of status polls the board asks at.
//
//   qv_link_bench [round trips, default 200] [streaming seconds, default 5]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_root.h"
#include "drivers/qv_gpio.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"
#include "uilt/log.h"

namespace
{

typedef std::chrono::steady_clock clk;

bool wait_phase(uint8_t phase, int timeout_ms)
{
    clk::time_point t0 = clk::now();
    while (g_output_sci.cmd_type != phase) {
        if (ms_since(t0) > timeout_ms)
            return false;
        usleep(1000);
    }
    return true;
}

void round_trips(int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; i++) {
        clk::time_point t0 = clk::now();
        SendSingleToBoardCmd(4, 7, 100, 2, true);
        t.push_back(ms_since(t0));
    }
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double v : t)
        sum += v;
    printf("command round trip (4,7), %d commands: min %.2f ms, median %.2f ms, mean %.2f ms, max %.2f ms\n",
           n, t.front(), t[t.size() / 2], sum / n, t.back());
}

// Status polls per second of an idle link.
double idle_poll_rate(qv_sim::board& b, double seconds)
{
    unsigned p0 = b.polls();
    clk::time_point t0 = clk::now();
    usleep(static_cast<useconds_t>(seconds * 1e6));
    double rate = (b.polls() - p0) / (ms_since(t0) / 1000.0);
    printf("idle status polls: %.1f /s (one every %.0f ms)\n", rate, rate > 0 ? 1000.0 / rate : 0.0);
    return rate;
}

void streaming(qv_sim::board& b, int seconds, double poll_rate)
{
    qv_sim::sim_status s = b.status();
    s.mac_state = 1;
    s.ifsenddata = 256;
    b.set_status(s);
    b.set_stream(true);
    static uint8_t block[512];
    size_t blocks0 = b.payloads().size();
    unsigned sent = 0;
    clk::time_point t0 = clk::now();
    double worst = 0;
    // the main loop: one block per pass while the board asks for one
    while (ms_since(t0) < seconds * 1000.0) {
        if (g_mac_state.get().ifsenddata != 0) {
            clk::time_point b0 = clk::now();
            SendArrayToBoardCmd(3, 2, block, sizeof(block), true);
            worst = std::max(worst, ms_since(b0));
            sent++;
        }
        usleep(100);
    }
    double secs = ms_since(t0) / 1000.0;
    size_t got = b.payloads().size() - blocks0;
    double block_rate = got / secs;
    printf("design blocks: %zu of %u received in %.2f s: %.1f blocks/s (%.1f KiB/s of stitch data), "
           "slowest block %.2f ms\n",
           got, sent, secs, block_rate, block_rate * 512 / 1024, worst);
    printf("blocks per idle poll period: %.2f\n", poll_rate > 0 ? block_rate / poll_rate : 0.0);
    printf("target: a block for every status poll's request (%.1f blocks/s against %.1f polls/s): %s\n",
           block_rate, poll_rate, block_rate >= poll_rate ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 200;
    int seconds = argc > 2 ? atoi(argv[2]) : 5;
    if (bench_root().empty())
        return 2;

    qv_sim::board b;
    b.set_line_rate(921600);
    if (!b.open() || !b.start()) {
        fprintf(stderr, "qv_link_bench: cannot start the simulated board\n");
        return 1;
    }
    InitMacState(&g_mac_state);
    gpio_init();
    uart_init();
    InitOprationParam(LINK_CONNECTING);
    if (!wait_phase(LINK_ANSWERED, 5000)) {
        fprintf(stderr, "qv_link_bench: the board did not answer\n");
        return 1;
    }
    g_output_sci.cmd_type = LINK_READY;
    printf("link at 921600 baud against the simulated board (10 ms tick, 64-byte pieces)\n");
    double poll_rate = idle_poll_rate(b, 1.5);
    round_trips(n);
    streaming(b, seconds, poll_rate);
    uart_deinit();
    b.close();
    return 0;
}
