// The PC link with a 5 MB design (1,666,500 stitches), in this process: the
// server's data thread on the loopback interface and the repository's PC
// client, 1,024 bytes a block with a reply to each.
//
// Prints the upload and download throughput in MB/s, each also as a ratio
// to plain TCP copies of the same bytes over the loopback interface in the
// same run: in the protocol's own lockstep shape (each 1,024-byte block
// behind its 50-byte header, answered by a 50-byte header before the next
// goes; target: the upload at least 0.8 of it) and in one stream; the time
// from asking the data thread to stop to its end with a PC connected
// (target: its connections closed within 100 ms); and, with the application
// object, every window and the toolkit's tick up beside the simulated
// board, the main-loop passes while an upload runs (the network popup
// holding the loop): median, 99th percentile and the longest.
//
// Each transfer and each copy is taken at its best of the rounds (20 unless
// given), run in turns, so that a moment of load on the machine weighs on
// neither side of the ratio alone. The PC is another machine: where there
// are three processors or more, the client runs on one and the panel's side
// (the data thread and its helpers, the copies' receiving end) on two
// others, for the transfers and the copies alike, so that neither side of
// the ratio gains from the two ends sharing a processor.
//
//   bench_pc_link [rounds]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_embdecode.h"
#include "drivers/qv_fbdev.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "network/qv_pc_link.h"
#include "network/qv_work_order.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_sample_design.h"
#include "sim/qv_pc_client.h"
#include "sim/qv_sim_board.h"
#include "uilt/emb_path.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const int k_stitches = 1666500;  // 5,000,016 bytes
const double k_target_stop_ms = 100.0;
const double k_target_upload_ratio = 0.8;  // of the lockstep copy

// A DST file of n stitches in rows of zigzags, a colour change every 20,000.
std::vector<uint8_t> big_design(int n)
{
    std::vector<uint8_t> f(DST_HEADER_SIZE, ' ');
    _FLOWER_INFO info = {};
    info.st = n + 1;
    info.co = static_cast<int16_t>(n / 20000);
    info.xp = 1000;
    info.yp = 1000;
    SetDstDsbHeader(&info, f.data());
    for (int i = 0; i < n; i++) {
        uint8_t b1, b2, b3;
        get_code(i % 200 < 100 ? 20 : -20, (i / 200) % 100 ? 0 : 10, &b1, &b2, &b3);
        b3 |= i && i % 20000 == 0 ? DST_REC_COLOR : DST_REC_STITCH;
        f.insert(f.end(), {b1, b2, b3});
    }
    f.insert(f.end(), {0x00, 0x00, DST_REC_END, DST_FILE_END});
    return f;
}

double mb_per_s(size_t bytes, double ms)
{
    return ms > 0 ? bytes / 1e6 / (ms / 1000.0) : 0;
}

// The same bytes through one plain TCP connection on the loopback interface:
// in one stream, or (lockstep) in the PC link's shape: each block of 1,024
// bytes behind a header of 50, answered by a header of 50 before the next
// goes.
// Where the two ends of a transfer run.
struct placement {
    bool pinned = false;
    cpu_set_t pc, panel, all;
};

placement place_ends()
{
    placement p;
    CPU_ZERO(&p.all);
    if (sched_getaffinity(0, sizeof(p.all), &p.all) != 0 || CPU_COUNT(&p.all) < 3)
        return p;
    CPU_ZERO(&p.pc);
    CPU_ZERO(&p.panel);
    int taken = 0;  // from the last: the first processors take most of the interrupts
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 3; cpu--) {
        if (!CPU_ISSET(cpu, &p.all))
            continue;
        CPU_SET(cpu, taken == 0 ? &p.pc : &p.panel);
        taken++;
    }
    p.pinned = true;
    return p;
}

void run_on(const cpu_set_t& cpus)
{
    pthread_setaffinity_np(pthread_self(), sizeof(cpus), &cpus);
}

std::string cpus_of(const cpu_set_t& cpus)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &cpus))
            text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

double plain_copy_ms(const std::vector<uint8_t>& data, const placement& where, bool lockstep = false)
{
    const int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(ls, 1) != 0 ||
        getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    std::thread sink([ls, &data, &where, lockstep] {
        if (where.pinned)
            run_on(where.panel);
        const int c = accept(ls, nullptr, nullptr);
        const int on = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        std::vector<uint8_t> buf(65536), reply(qv_pc::HEAD, 0);
        const size_t blocks = (data.size() + qv_pc::FILE_BLOCK - 1) / qv_pc::FILE_BLOCK;
        const size_t total = lockstep ? data.size() + blocks * qv_pc::HEAD : data.size();
        size_t got = 0, answered = 0;
        while (got < total) {
            const ssize_t n = recv(c, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
            for (; lockstep && answered < blocks; answered++) {
                const size_t end =
                    std::min(data.size(), (answered + 1) * qv_pc::FILE_BLOCK) + (answered + 1) * qv_pc::HEAD;
                if (got < end)
                    break;
                send(c, reply.data(), reply.size(), 0);
            }
        }
        const uint8_t done = 1;
        send(c, &done, 1, 0);
        close(c);
    });
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const clk::time_point t0 = clk::now();
    double ms = 0;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
        const int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        size_t at = 0;
        bool ok = true;
        std::vector<uint8_t> block(qv_pc::HEAD + qv_pc::FILE_BLOCK, 0);
        while (ok && at < data.size()) {
            size_t chunk = data.size() - at;
            const uint8_t* from = data.data() + at;
            if (lockstep) {
                chunk = std::min<size_t>(qv_pc::FILE_BLOCK, chunk);
                std::copy(from, from + chunk, block.begin() + qv_pc::HEAD);
                from = block.data();
            }
            const size_t bytes = lockstep ? qv_pc::HEAD + chunk : chunk;
            for (size_t sent = 0; ok && sent < bytes;) {
                const ssize_t n = send(s, from + sent, bytes - sent, 0);
                ok = n > 0;
                sent += ok ? static_cast<size_t>(n) : 0;
            }
            at += chunk;
            uint8_t reply[qv_pc::HEAD];
            for (size_t r = 0; ok && lockstep && r < sizeof(reply);) {
                const ssize_t m = recv(s, reply + r, sizeof(reply) - r, 0);
                ok = m > 0;
                r += ok ? static_cast<size_t>(m) : 0;
            }
        }
        uint8_t done;
        if (ok && recv(s, &done, 1, 0) == 1)
            ms = ms_since(t0);
    }
    close(s);
    sink.join();
    close(ls);
    return ms;
}

pc_link_options loopback()
{
    pc_link_options o;
    o.owner = "bench_pc_link";
    o.port = 0;
    o.address = "127.0.0.1";
    o.bind_retries = 0;
    return o;
}

bool wait_listening(const pc_link_thread& t)
{
    for (int i = 0; i < 10000 && !t.listening() && !t.bind_failed(); i++)
        usleep(1000);
    return t.listening();
}

void write_volume_report()
{
    shell::run({"mkdir", "-p", qv_path("/.standin")});
    FILE* f = fopen(qv_path("/.standin/df.out").c_str(), "w");
    if (f) {
        fputs("/dev/ubi2_0             197.5M     20.1M    177.4M  10% /mnt/emb\n", f);
        fclose(f);
    }
}

// ---- throughput -----------------------------------------------------------------------

bool measure_transfers(const std::vector<uint8_t>& design, int rounds)
{
    const placement where = place_ends();
    if (where.pinned)
        run_on(where.panel);  // the data thread and its helpers start from here
    pc_link_thread server;
    const bool started = server.start(loopback());
    if (where.pinned)
        run_on(where.pc);
    if (!started || !wait_listening(server))
        return false;
    double best_up = 1e12, best_down = 1e12, best_plain = 1e12, best_lockstep = 1e12;
    for (int r = 0; r < rounds; r++) {
        qv_pc::client c;
        if (!c.connect("127.0.0.1", server.bound_port()))
            return false;
        clk::time_point t0 = clk::now();
        if (!c.upload("BIG.DST", design))
            return false;
        best_up = std::min(best_up, ms_since(t0));
        std::vector<uint8_t> back;
        t0 = clk::now();
        if (!c.download(1, &back) || back != design)
            return false;
        best_down = std::min(best_down, ms_since(t0));
        best_plain = std::min(best_plain, plain_copy_ms(design, where));
        best_lockstep = std::min(best_lockstep, plain_copy_ms(design, where, true));
    }
    const double plain = mb_per_s(design.size(), best_plain), lock = mb_per_s(design.size(), best_lockstep);
    const double up = mb_per_s(design.size(), best_up), down = mb_per_s(design.size(), best_down);
    const double up_lock = lock > 0 ? up / lock : 0;
    printf(
        "design of %d stitches, %zu bytes, best of %d rounds, with the repository's PC client%s:\n",
        k_stitches, design.size(), rounds,
        where.pinned
            ? (" on CPU " + cpus_of(where.pc) + ", the panel's side on CPUs " + cpus_of(where.panel)).c_str()
            : " (fewer than 3 processors: the ends not placed)");
    printf("  plain TCP copy of the same bytes over the loopback interface in the PC link's lockstep shape "
           "(1,024-byte blocks behind 50-byte headers, each answered by 50 bytes before the next): %.1f ms, "
           "%.2f MB/s\n",
           best_lockstep, lock);
    printf("  plain TCP copy of the same bytes in one stream: %.1f ms, %.1f MB/s\n", best_plain, plain);
    printf("  upload   %.1f ms, %.2f MB/s: %.3f of the lockstep copy (target >= %.1f: %s), %.4f of the "
           "stream\n",
           best_up, up, up_lock, k_target_upload_ratio, up_lock >= k_target_upload_ratio ? "met" : "missed",
           plain > 0 ? up / plain : 0);
    printf("  download %.1f ms, %.2f MB/s: %.3f of the lockstep copy, %.4f of the stream\n", best_down, down,
           lock > 0 ? down / lock : 0, plain > 0 ? down / plain : 0);

    // stopping with a PC connected and an upload open
    qv_pc::client open;
    if (!open.connect("127.0.0.1", server.bound_port()))
        return false;
    qv_pc::packet b1 = qv_pc::client::upload_block("HALF.DST", 5000, 1, design.data(), 1024);
    b1.put16(31, open.next_order());
    qv_pc::packet reply;
    if (!open.send_packet(b1) || !open.recv_packet(&reply))
        return false;
    const clk::time_point t0 = clk::now();
    server.stop();
    const double stop_ms = ms_since(t0);
    printf("  stopping the data thread with a PC connected: %.2f ms, open transfer released: %s (target: "
           "closed within %.0f ms: %s)\n",
           stop_ms, g_WorkOrder.IfOpen.load() == 0 ? "yes" : "no", k_target_stop_ms,
           stop_ms < k_target_stop_ms ? "met" : "missed");
    if (where.pinned)
        run_on(where.all);
    return true;
}

// ---- the main loop during an upload ------------------------------------------------------

std::vector<double> s_gaps;
clk::time_point s_last_tick;
std::atomic<bool> s_uploading{false};

// Runs in every pass of the main loop and of the popup's hold loop.
void pass_tick(lv_timer_t*)
{
    const clk::time_point now = clk::now();
    if (s_uploading)
        s_gaps.push_back(std::chrono::duration<double, std::milli>(now - s_last_tick).count());
    s_last_tick = now;
}

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, 8) ||
        !set_emb_path(std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME))
        return false;
    if (!qv_panel_standin_setup() || !board.open() || !board.start())
        return false;
    if (!bench_start_app())
        return false;
    app->show_win("win_main");
    return true;
}

bool measure_main_loop(const std::vector<uint8_t>& design)
{
    qv_sim::board board;
    if (!start_app(board))
        return false;
    pc_link_thread server;
    if (!server.start(loopback()) || !wait_listening(server))
        return false;
    const bench_tick tick;
    lv_timer_create(pass_tick, 0, nullptr);
    for (int i = 0; i < 50; i++)
        app->loop_pass();
    std::atomic<bool> done{false};
    bool ok = false;
    s_last_tick = clk::now();
    s_uploading = true;
    std::thread pc([&] {
        qv_pc::client c;
        ok = c.connect("127.0.0.1", server.bound_port()) && c.upload("LOOP.DST", design);
        done = true;
    });
    const clk::time_point t0 = clk::now();
    while (!done || g_WorkOrder.IfOpen.load())
        app->loop_pass();
    s_uploading = false;
    const double total = ms_since(t0);
    pc.join();
    std::sort(s_gaps.begin(), s_gaps.end());
    auto at = [](double q) {
        return s_gaps.empty() ? 0.0 : s_gaps[std::min(s_gaps.size() - 1, size_t(q * s_gaps.size()))];
    };
    printf("main loop during an upload of the same design beside the simulated board (%.0f ms, %zu passes, "
           "the network popup holding the loop): median %.3f ms, 99th %.3f ms, longest %.3f ms\n",
           total, s_gaps.size(), at(0.5), at(0.99), at(1.0));
    server.stop();
    app->release_windows();
    app->release_ui();
    app->deinit();
    board.close();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    write_volume_report();
    const std::vector<uint8_t> design = big_design(k_stitches);
    int rc = 0;
    if (!measure_transfers(design, rounds)) {
        fprintf(stderr, "bench_pc_link: a transfer failed\n");
        rc = 1;
    } else if (!measure_main_loop(design)) {
        fprintf(stderr, "bench_pc_link: the panel did not come up or the upload failed\n");
        rc = 1;
    }
    return rc;
}
