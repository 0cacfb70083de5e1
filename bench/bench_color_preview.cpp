// The colours page's preview on a 1,000,000-stitch design of 10 colours:
// the pre-render after the design load, the first blink (swap path), a
// reopening (light refresh), the build at once and a full build of a design
// the caches do not know, in milliseconds; for the
// sliced builds also the number of steps and the longest step, driven as
// the page's timer drives them but without the pause between steps, and
// whether the light refresh's longest step met its budget.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_color_preview.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"

namespace
{

constexpr uint32_t k_stitches = 1000000;
constexpr int k_colours = 10;
// A step ends at its first deadline check past its budget: one chunk later
// at most.
constexpr double k_step_slack_ms = 20.0;

class page : public color_preview
{
protected:
    void start_initmem_timer_if_needed() override {}
    void stop_initmem_timer() override {}
    void preview_overlay_visible(bool) override {}
    void preview_invalidate_work() override {}
    void preview_refresh_now() override {}
};

// Tatami rows over a 300 x 200 mm field, a colour change every tenth.
void make_design()
{
    uint32_t n = 0;
    int x = 0, dir = 1, y = 0;
    for (uint32_t i = 0; i < k_stitches; i++) {
        if (i && i % (k_stitches / k_colours) == 0)
            MEM_FILE_START[n++] = ST_COLOR;
        if ((x + 30 * dir) > 3000 || (x + 30 * dir) < 0) {
            dir = -dir;
            y = y >= 2000 ? 0 : y + 3;
            MEM_FILE_START[n++] = st_move(0, y == 0 ? -100 : 3);
            continue;
        }
        x += 30 * dir;
        MEM_FILE_START[n++] = st_move(30 * dir, 0);
    }
    MEM_FILE_START[n++] = ST_END;
    InitEmbInfo(1, &g_emb_info);
    _EMB_BASE& b = g_emb_info.emb_base;
    b.cur_xplusa = 3000, b.cur_ynegative = 2100;
    b.src_colors = b.cur_colors = k_colours;
    b.memory_totle = n;
    b.filesize = n * 3;
    b.src_stitches = k_stitches;
    g_emb_param.stitchnumber = 9;
    for (int i = 0; i < k_colours; i++) {
        g_emb_info.color[i] = (uint8_t)(i + 1);
        g_emb_param.change_color[i] = (uint16_t)(i * 20);
    }
}

struct sliced {
    double total_ms, longest_ms;
    int steps;
    unsigned budget_ms;  // the step budget the longest step was given
};

const char* judged(const sliced& s)
{
    return s.longest_ms <= s.budget_ms + k_step_slack_ms ? "met" : "missed";
}

sliced drive(page& p)
{
    sliced r = {0, 0, 0, INITMEM_BUDGET_MS};
    const auto t0 = std::chrono::steady_clock::now();
    while (p.m_initmem_job_active || p.m_pending_initmem) {
        if (!p.m_initmem_job_active && !p.initmem_job_begin())
            break;
        const unsigned budget = p.m_initmem_job_fast_track ? INITMEM_FAST_BUDGET_MS : INITMEM_BUDGET_MS;
        const auto s0 = std::chrono::steady_clock::now();
        p.initmem_job_step(ms(), budget);
        const double d = ms_since(s0);
        if (d > r.longest_ms) {
            r.longest_ms = d;
            r.budget_ms = budget;
        }
        r.steps++;
    }
    r.total_ms = ms_since(t0);
    return r;
}

}  // namespace

int main()
{
    if (bench_root().empty())
        return 1;
    make_design();
    page p;
    p.initmem_job_reset();

    auto t0 = std::chrono::steady_clock::now();
    prebuild_color_replay_raw();
    const double pre = ms_since(t0);

    p.m_blink_target_index = 3;
    p.schedule_initmem_refresh("start_color_blink");
    const sliced swap = drive(p);
    p.schedule_initmem_refresh("start_color_blink");
    const sliced light = drive(p);

    t0 = std::chrono::steady_clock::now();
    p.InitMemColorImageBase();
    const double sync = ms_since(t0);

    // a design the caches know nothing of: probe and replay on the fast track
    initmem_invalidate_caches();
    g_emb_info.emb_base.mem_No = 2;
    p.schedule_initmem_refresh("needle_assign_or_replace");
    const sliced full = drive(p);

    printf("colour preview, %u stitches, %d colours\n", k_stitches, k_colours);
    printf("  pre-render after load:   %8.1f ms\n", pre);
    printf("  first blink (swap):      %8.1f ms in %d steps, longest step %.2f ms (budget %u ms, a chunk "
           "more at most: %s)\n",
           swap.total_ms, swap.steps, swap.longest_ms, swap.budget_ms, judged(swap));
    printf("  reopening (light):       %8.1f ms in %d steps, longest step %.2f ms (budget %u ms, a chunk "
           "more at most: %s)\n",
           light.total_ms, light.steps, light.longest_ms, light.budget_ms, judged(light));
    printf("  build at once (cached):  %8.1f ms\n", sync);
    printf("  full build, new design:  %8.1f ms in %d steps, longest step %.2f ms (fast track %u ms: %s)\n",
           full.total_ms, full.steps, full.longest_ms, full.budget_ms, judged(full));
    return 0;
}
