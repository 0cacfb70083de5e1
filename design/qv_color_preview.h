// The colour preview of the colours page: the loaded design drawn in the
// colours the operator is assigning, with one colour-sequence segment (the
// blink target) kept apart so that it can blink over the rest.
//
// Three steps, each into back buffers: the stitch words are replayed into
// two raw maps (16-bit colour numbers with the shade tier in bits 12..15,
// 598 x 398 used: the target's lines in the active map, all others in the
// base map), the raw maps are expanded through the segment palette into two
// ARGB layers of 610 x 410 (the map's (x, y) at (x + 6, y + 6)), and the
// layers are scaled to contain the design in two views of 800 x 650. The
// commit stage copies every back buffer to its front twin; the main window
// shows only the front views (the base view in the work image, the active
// view in the overlay), so no half-built picture is ever seen.
//
// A full build takes far longer than a frame, so it runs as a job sliced
// into steps of a few milliseconds; caches let later changes skip stages:
// another blink target only swaps map entries, a new colour on the same
// target only re-splits that segment.
//
// Threads: main-loop thread only (the job's timer runs inside the toolkit's
// timer handler on that thread).
#pragma once

#include <cstdint>

#include "design/qv_render.h"
#include "design/qv_view_buffers.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_rect.h"

constexpr uint32_t COLOR_VIEW_BYTES = COLOR_VIEW_PIXELS * 4;  // 2,080,000
constexpr int COLOR_RAW_USED = INDEX_MAP_W * INDEX_MAP_H;     // 238,004 entries of a raw map
constexpr int COLOR_LAYER_OFFSET = 6;                         // raw (x, y) lies at layer (x + 6, y + 6)
constexpr uint32_t COLOR_VIEW_EMPTY = 0xFFF0F0F0;             // the base view's background
constexpr int COLOR_SEGMENTS = 1000;                          // segments with a colour of their own
constexpr int COLOR_SHADE_TIERS = 16;

// Front buffers (shown) and their back twins (built).
extern uint16_t MEM_COLOR_REPLAY_BASE_RAW[CANVAS_PIXELS];
extern uint16_t MEM_COLOR_REPLAY_ACTIVE_RAW[CANVAS_PIXELS];
extern uint16_t MEM_COLOR_REPLAY_BASE_RAW_BACK[CANVAS_PIXELS];
extern uint16_t MEM_COLOR_REPLAY_ACTIVE_RAW_BACK[CANVAS_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_BASE_LAYER_BASE[CANVAS_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE[CANVAS_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK[CANVAS_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK[CANVAS_PIXELS];
// (the front views are in qv_view_buffers.h)
extern uint32_t MEM_COLOR_IMAGE_VIEW_BASE_BACK[COLOR_VIEW_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK[COLOR_VIEW_PIXELS];

// Timing of the job.
constexpr uint32_t INITMEM_TICK_MS = 8;           // the driving timer's period
constexpr uint32_t INITMEM_BUDGET_MS = 4;         // one step
constexpr uint32_t INITMEM_FAST_BUDGET_MS = 500;  // one step on the fast track
constexpr uint32_t INITMEM_STEP_GAP_MS = 15;      // a step follows the last one after more than this
// Chunks of the stages.
constexpr uint32_t INITMEM_REPLAY_WORDS = 2048;
constexpr uint32_t INITMEM_EXPAND_ROWS = 16;
constexpr uint32_t INITMEM_PROBE_ENTRIES = 32768;
constexpr uint32_t INITMEM_SWAP_ENTRIES = 16384;
constexpr uint32_t INITMEM_VIEW_ROWS = 20;

// The stages of the job.
enum : uint8_t {
    INITMEM_IDLE = 0,
    INITMEM_PROBE = 1,
    INITMEM_REPLAY = 2,
    INITMEM_EXPAND = 3,
    INITMEM_LIGHT_PREPARE = 4,
    INITMEM_VIEW = 5,
    INITMEM_COMMIT = 6,
    INITMEM_SWAP = 7,
    INITMEM_STAGES = 8,
};

// The design, size, blink target and line style the back raw maps were last
// built for.
struct InitMemGeomCache {
    bool valid;
    int16_t mem_no;
    uint32_t filesize;
    uint32_t src_stitches;
    uint16_t src_colors;
    int32_t emb_wide;
    int32_t emb_height;
    int blink_idx;
    bool use_3d;
};

// What the segment colours were computed from.
struct InitMemPaletteCache {
    bool valid;
    uint8_t set_color[COLOR_SEGMENTS];
    uint16_t needle_color[128];
    uint16_t stitchnumber;
    uint16_t src_colors;
};

// The caches shared by every build (for the tests and the diagnostics).
const InitMemGeomCache& initmem_geom_cache();
const InitMemPaletteCache& initmem_palette_cache();
// ARGB of segment s at shade tier t.
uint32_t initmem_segment_colour(int s, int tier);
// The design last probed for shading (-2 none yet) and the result.
int16_t initmem_probe_mem_no();
bool initmem_probe_use_3d();

// The clock the job measures its steps with (ms() by default; tests set
// their own).
extern unsigned (*g_color_preview_clock)();
// True while the screen is touched (none by default): a step that begins or
// goes on while it is ends after its first chunk, so a tap does not wait
// for a fast-track step.
extern bool (*g_color_preview_touched)();

// Front layers zeroed, both base views (front and back) the empty
// background, both active views zeroed.
void clear_color_view_front_buffers();
// Every page of the colours page's buffers written with what it holds: the
// system maps them now, not at the page's first showing.
void map_color_view_buffers();
// The back views rebuilt from the back layers for the loaded design, then
// every back buffer copied to its front twin.
void commit_color_back_to_front();
// The geometry and palette caches and the segment map marked invalid.
void initmem_invalidate_caches();
// After a design is built into memory: the whole design replayed into the
// back base map without a target, ready to be split by the first blink.
void prebuild_color_replay_raw();

// The fit of the loaded design into the raw map: scale in 12.20 fixed
// point, centring offset.
struct color_preview_geom {
    RECT area;
    uint32_t xsrate;
    uint32_t ysrate;
    POINT s_float;
    int32_t emb_wide;
    int32_t emb_height;
    int32_t xnegative;
    int32_t yplusa;
};
// False (nothing usable) without a design, colours or size.
bool color_preview_geom_of(const _EMB_BASE& b, color_preview_geom* g);
// A pen position in design units (y grows downwards) on the raw map.
POINT color_preview_map_point(const color_preview_geom& g, int32_t px, int32_t py);

// The colour preview job. The colours page derives from it and supplies the
// timer and the screen; its copies of the colour sequence and the needle
// colours are the inputs.
class color_preview
{
public:
    color_preview() = default;
    virtual ~color_preview() = default;
    color_preview(const color_preview&) = delete;
    color_preview& operator=(const color_preview&) = delete;

    // Requests a rebuild; a running job begins again at its next step.
    void schedule_initmem_refresh(const char* reason);
    // Driven by the timer and the page's paint pass: begins, steps and
    // stops the job.
    void flush_pending_initmem_if_needed();
    // Job idle, every job field cleared.
    void initmem_job_reset();
    // Chooses the path (light refresh, swap or full build); false, with the
    // empty result committed, when there is nothing to draw.
    bool initmem_job_begin();
    // Works chunk after chunk until the job ends or budget_ms have passed
    // since start_ms (both of the job's clock, taken across its wrap).
    void initmem_job_step(uint32_t start_ms, uint32_t budget_ms);
    void initmem_job_finish();
    void initmem_job_select_rebuild_stage_after_probe();
    // Segment colours from the inputs unless they are the cached ones.
    void ensure_palette_cache(uint16_t src_colors);
    // The whole build at once (the laser key before its popup).
    void InitMemColorImageBase();

    // ---- inputs ----------------------------------------------------------
    const uint8_t* m_set_color_in = nullptr;      // the edited colour sequence (1,000 bytes)
    const uint16_t* m_needle_color_in = nullptr;  // the edited needle colours (128)
    int m_blink_target_index = -1;                // the blinking segment, -1 none
    bool m_blink_visible = true;

    // ---- job state -------------------------------------------------------
    bool m_pending_initmem = false;
    bool m_pending_initmem_blink_light = false;
    bool m_initmem_job_active = false;
    bool m_initmem_job_only_active = false;
    bool m_initmem_job_restart = false;
    uint8_t m_initmem_job_stage = INITMEM_IDLE;
    bool m_initmem_job_use_3d = false;
    uint16_t m_initmem_job_src_colors = 0;
    const uint16_t* m_initmem_job_replay_ptr = nullptr;
    const uint16_t* m_initmem_job_replay_end = nullptr;
    int32_t m_initmem_job_emb_col = 0;  // colour changes passed
    POINT m_initmem_job_emb_pos = {0, 0};
    color_preview_geom m_initmem_job_geom = {};
    uint32_t m_initmem_job_probe_idx = 0;
    bool m_initmem_job_probe_detected = false;
    uint16_t m_initmem_job_expand_i = COLOR_LAYER_OFFSET;
    uint32_t m_initmem_job_expand_du32 = COLOR_LAYER_OFFSET * CANVAS_W;
    uint8_t m_initmem_job_light_step = 0;
    uint16_t m_initmem_job_view_row = 0;
    uint8_t m_initmem_job_commit_step = 0;
    uint32_t m_initmem_job_swap_idx = 0;
    bool m_initmem_job_fast_track = false;
    int m_initmem_job_swap_old_idx = -1;
    uint32_t m_last_initmem_step_ms = 0;
    // a job begun waits one step gap before its first step, on the fast
    // track too, so that what started it is drawn first
    bool m_initmem_job_first_step_due = false;

    // Chunks run per stage since the last reset_stage_counts (diagnostics).
    uint32_t m_stage_chunks[INITMEM_STAGES] = {};
    void reset_stage_counts();

protected:
    // What the job asks of the page.
    virtual void start_initmem_timer_if_needed() = 0;
    virtual void stop_initmem_timer() = 0;
    // The active overlay over the work image shown or hidden.
    virtual void preview_overlay_visible(bool visible) = 0;
    virtual void preview_invalidate_work() = 0;
    // The screen drawn now.
    virtual void preview_refresh_now() = 0;

private:
    void clear_progress();
    void begin_geometry(const color_preview_geom& g);
    bool begin_empty();
    void run_chunk(uint32_t start_ms, uint32_t budget_ms);
    bool deadline(uint32_t start_ms, uint32_t budget_ms) const;
    static bool touched();
    void chunk_probe(uint32_t start_ms, uint32_t budget_ms);
    void chunk_replay(uint32_t start_ms, uint32_t budget_ms);
    void chunk_expand(uint32_t start_ms, uint32_t budget_ms);
    void chunk_light_prepare();
    void chunk_view(uint32_t start_ms, uint32_t budget_ms);
    void chunk_commit();
    void chunk_swap();
    void show_overlay_for_target();
};
