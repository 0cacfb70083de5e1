/*
 * Runs a complete sewing job without a screen, playing both main loop and operator. It first makes
 * sure a design is current, then performs the boot hand-over, then repeats short passes: polled
 * hand-over, error report, operator decision, design streaming, progress line. The job structure
 * carries the operator's memory between passes, such as when start was pressed and how long the
 * machine has stood. The run ends when the board reports the design finished, when the restarts
 * are used up, or when the time limit passes.
 */
#include "qv_zpp/qv_headless_job.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "design/qv_outline_mode.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_sample_design.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"

const char* const HEADLESS_SAMPLE_FOLDER = "/mnt/emb/";
const char* const HEADLESS_SAMPLE_NAME = "QVSAMPLE.DST";

namespace
{

typedef std::chrono::steady_clock clk;

constexpr unsigned k_pass_us = 100;     // one main-loop pass sleeps this long
constexpr int k_start_taken_ms = 1000;  // the board shows a start within this

// clang-format off
const char* const s_state_names[] = {
    /* 0 */ "prepare", /* 1 */ "running", /* 2 */ "stopped", /* 3 */ "thread break",
    /* 4 */ "finished", /* 5 */ "ready", /* 6 */ "moving",
};
const char* const s_phase_names[] = {
    /* 0 */ "idle", /* 1 */ "connecting", /* 2 */ "answered", /* 3 */ "ready", /* 4 */ "lost",
};
// clang-format on

const char* state_name(uint8_t s)
{
    // A value beyond the table gives "?" instead of a read past its end, so a state or phase added
    // elsewhere still prints.
    return s < sizeof(s_state_names) / sizeof(s_state_names[0]) ? s_state_names[s] : "?";
}

const char* phase_name(uint8_t p)
{
    return p < sizeof(s_phase_names) / sizeof(s_phase_names[0]) ? s_phase_names[p] : "?";
}

double ms_since(clk::time_point t)
{
    return std::chrono::duration<double, std::milli>(clk::now() - t).count();
}

struct job {
    // Held by reference, so the caller's options must outlive the job.
    const headless_job_options& o;
    clk::time_point t0 = clk::now();
    clk::time_point started_at{};
    bool started = false;       // start pressed at least once
    bool running_seen = false;  // the board ran since the last start
    clk::time_point start_sent{};
    bool stopped = false;  // the machine stands mid-way, the operator waits
    clk::time_point stopped_since{};
    unsigned restarts = 0;
    // 0xFF has no entry in the name tables; it stands for "nothing reported yet", so the first
    // ordinary state or phase counts as a change and is printed at once.
    uint8_t last_state = 0xFF;
    uint8_t last_phase = 0xFF;
    clk::time_point last_progress{};

    explicit job(const headless_job_options& opts) : o(opts) {}
};

// The stitches sewn up to the board's word, as the work page counts them.
uint32_t sewn_stitches(const _MAC_STATE& st)
{
    return st_stitches_at(Outline_GetActiveFileData(), Outline_GetActiveStreamWords(), st.cur_stitch);
}

// The design to sew: the current one, or the sample made now.
bool ensure_design(FILE* out)
{
    const std::string path = get_emb_path();
    if (!path.empty()) {
        const size_t slash = path.rfind('/');
        static _EMB_INFO probe;
        // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the folder is empty and
        // the name is the whole path. The probe only shows that the sidecar can be read; its
        // contents are not used, and being static it takes no stack. When reading fails, the
        // sample design takes over.
        if (read_emb_sidecar(path.substr(0, slash + 1).c_str(), path.substr(slash + 1).c_str(), &probe))
            return true;
    }
    if (!make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, HEADLESS_SAMPLE_COLUMNS)) {
        fprintf(out, "[job] cannot write the sample design\n");
        return false;
    }
    set_emb_path(std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME);
    fprintf(out, "[job] sample design written: %s%s\n", HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME);
    return true;
}

// The board's part of the start key: colours, the blocks around the
// current stitch, run forwards.
void press_start(job& j)
{
    // An active outline is sewn with its own colours, so they must come from the same source as
    // the stitches sent next.
    const uint8_t* colors = Outline_IsEnabled() ? g_outline_ctx.outline_info.color : g_emb_info.color;
    SendEmbColorParamToBoard(colors, true);
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    SendTableCmdToBoard(CMD1_RUN, RUN_FORWARD, 0);
    SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
    // Only the first start sets this time, so the duration in the final report includes every stop
    // and restart.
    if (!j.started)
        j.started_at = clk::now();
    j.started = true;
    // Cleared on each start, so that operator_step again waits for the board to show this start
    // before it judges a standstill.
    j.running_seen = false;
    j.stopped = false;
    j.start_sent = clk::now();
}

void report_error(FILE* out)
{
    // Reading and clearing in one atomic step prints each code once and loses none that is set in
    // between. timed_out() in the hand-over only reads the code, so an old timeout left standing
    // could be taken for a new one.
    const uint8_t code = g_sys_error.exchange(0);
    if (code)
        fprintf(out, "[job] system error %u %s\n", code, sys_error_name(code));
}

// What the operator does in this pass; false when the job gives up.
bool operator_step(job& j, const _MAC_STATE& st)
{
    // Until the hand-over is complete and a design is loaded, the operator just waits; this does
    // not count as a stop.
    if (g_output_sci.cmd_type != LINK_READY || g_emb_info.emb_base.mem_No == 0)
        return true;
    const uint8_t s = st.mac_state;
    if (s == MAC_STATE_RUNNING || s == MAC_STATE_MOVING) {
        j.running_seen = true;
        j.stopped = false;
        return true;
    }
    if (s == MAC_STATE_FINISHED && j.started)
        return true;
    if (!j.started) {
        press_start(j);
        return true;
    }
    // The board may still report its old state right after a start, so a standstill is believed
    // only once it has been seen running or 1000 ms have passed.
    if (!j.running_seen && ms_since(j.start_sent) < k_start_taken_ms)
        return true;
    // The first pass of a standstill only notes the time. With the default of 300 ms, start is
    // pressed again in the first later pass that finds the pause over.
    if (!j.stopped) {
        j.stopped = true;
        j.stopped_since = clk::now();
        fprintf(j.o.out, "[job] the machine stands at stitch %u (%s); the operator starts it again\n",
                sewn_stitches(st), state_name(s));
        return true;
    }
    if (ms_since(j.stopped_since) < j.o.restart_after_ms)
        return true;
    // With a limit of 20, restarts 1 to 20 are carried out; the next attempt makes the count 21
    // and ends the job, and the message subtracts that one again.
    if (++j.restarts > j.o.max_restarts) {
        fprintf(j.o.out, "[job] gave up after %u restarts\n", j.restarts - 1);
        return false;
    }
    press_start(j);
    return true;
}

void progress(job& j, const _MAC_STATE& st)
{
    const uint8_t phase = g_output_sci.cmd_type;
    if (phase != j.last_phase)
        fprintf(j.o.out, "[job] link %s\n", phase_name(phase));
    const bool changed = st.mac_state != j.last_state || phase != j.last_phase;
    j.last_phase = phase;
    j.last_state = st.mac_state;
    // A change of state or link phase is printed at once; otherwise a line appears only after
    // progress_ms, which keeps the very short passes from flooding the output.
    if (!changed && ms_since(j.last_progress) < j.o.progress_ms)
        return;
    j.last_progress = clk::now();
    const _EMB_BASE& b = g_emb_info.emb_base;
    fprintf(j.o.out, "[job] stitch %u/%u  colour %u/%u  %s\n", sewn_stitches(st), b.cur_stitches,
            st.color_index + 1u, b.cur_colors, state_name(st.mac_state));
    fflush(j.o.out);
}

void report_end(const job& j, const _MAC_STATE& st)
{
    const double s = ms_since(j.started_at) / 1000.0;
    const _EMB_BASE& b = g_emb_info.emb_base;
    const uint32_t sewn = sewn_stitches(st);
    fprintf(j.o.out,
            "[job] finished: the board sewed %u of %u stitches to the end in %.1f s (%.0f stitches/s), "
            "%u restarts; design %u words, %u colours, hash %08x\n",
            sewn, b.cur_stitches, s, s > 0 ? sewn / s : 0.0, j.restarts, b.memory_totle, b.cur_colors,
            headless_design_hash());
    fflush(j.o.out);
}

}  // namespace

uint32_t headless_design_hash()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Outline_GetActiveFileData());
    // Stream words are two bytes each and are hashed in memory order. The arithmetic wraps at 32
    // bits by design, and an empty stream returns the starting value.
    const uint32_t n = Outline_GetActiveStreamWords() * 2;
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

int headless_job_run(const headless_job_options& o)
{
    if (!ensure_design(o.out))
        return 1;
    fprintf(o.out, "[job] boot hand-over\n");
    connect_dsb_init_load();
    // The job's clock starts here, so the time limit does not include the boot hand-over.
    job j(o);
    for (;;) {
        usleep(k_pass_us);
        connect_dsb_init();
        report_error(o.out);
        // One snapshot serves the whole pass, so the operator's decision, the progress line and
        // the end test all see the same machine state.
        const _MAC_STATE st = g_mac_state.get();
        if (!operator_step(j, st))
            return 1;
        SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
        progress(j, st);
        if (j.started && st.mac_state == MAC_STATE_FINISHED) {
            report_end(j, st);
            return 0;
        }
        // Tested after the finish, so a design completed in the last pass still counts as a
        // success.
        if (ms_since(j.t0) > o.limit_seconds * 1000.0) {
            fprintf(o.out, "[job] gave up after %u s at stitch %u (%s)\n", o.limit_seconds, sewn_stitches(st),
                    state_name(st.mac_state));
            return 1;
        }
    }
}
