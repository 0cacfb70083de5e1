// The colour preview job: requests, the step driver, the three paths (light
// refresh, swap, full build) and the stages, each worked in chunks between
// deadline checks.
#include <cstring>

#include "design/qv_color_preview.h"
#include "design/qv_color_preview_priv.h"
#include "design/qv_embmemory.h"
#include "uilt/log.h"

using namespace color_preview_detail;

namespace
{

// False when either text is null, so a request without a reason counts as an ordinary one.
bool same_text(const char* a, const char* b)
{
    return a && b && strcmp(a, b) == 0;
}

}  // namespace

void color_preview::reset_stage_counts()
{
    memset(m_stage_chunks, 0, sizeof(m_stage_chunks));
}

// Only notes the request and makes sure the timer runs; the work is done from
// flush_pending_initmem_if_needed. Requests made before then merge into one, and the last reason
// decides whether a light refresh may be tried.
void color_preview::schedule_initmem_refresh(const char* reason)
{
    m_pending_initmem = true;
    m_pending_initmem_blink_light = same_text(reason, "start_color_blink");
    // Hides the overlay while its content is being rebuilt; initmem_job_finish turns it on again.
    if (m_blink_target_index >= 0) {
        m_blink_visible = false;
        preview_overlay_visible(false);
        preview_invalidate_work();
    }
    start_initmem_timer_if_needed();
    // A running job is not cut off here. The step loop sees the flag before its next chunk and
    // begins again with the current settings.
    if (m_initmem_job_active)
        m_initmem_job_restart = true;
}

// Starts a pending job, gives the active one a slice of time when its gap has passed, and stops
// the timer once nothing is left.
void color_preview::flush_pending_initmem_if_needed()
{
    if (m_pending_initmem || m_initmem_job_active)
        start_initmem_timer_if_needed();
    if (!m_initmem_job_active && m_pending_initmem) {
        // False means there was no design and the empty picture has already been committed. The
        // pending flag is read again because initmem_job_begin clears it.
        if (!initmem_job_begin()) {
            if (!m_pending_initmem)
                stop_initmem_timer();
            return;
        }
        // The first step waits for the normal gap even on the fast track, so the cost of beginning
        // and the first chunks do not normally fall in the same call.
        m_initmem_job_first_step_due = true;
        m_last_initmem_step_ms = g_color_preview_clock();
    }
    if (m_initmem_job_active) {
        const uint32_t now = g_color_preview_clock();
        const bool fast = m_initmem_job_fast_track && !m_initmem_job_first_step_due;
        if (fast || ms_elapsed_at(now, m_last_initmem_step_ms) > INITMEM_STEP_GAP_MS) {
            m_initmem_job_first_step_due = false;
            initmem_job_step(now, m_initmem_job_fast_track ? INITMEM_FAST_BUDGET_MS : INITMEM_BUDGET_MS);
            // Read again after the work, so the gap counts from the end of the step and not from
            // its start.
            m_last_initmem_step_ms = g_color_preview_clock();
        }
    }
    if (!m_pending_initmem && !m_initmem_job_active)
        stop_initmem_timer();
}

// Puts every stage's cursor back to its start. It also clears the fast track, so a path that wants
// it must set it afterwards.
void color_preview::clear_progress()
{
    m_initmem_job_replay_ptr = nullptr;
    m_initmem_job_replay_end = nullptr;
    m_initmem_job_emb_col = 0;
    m_initmem_job_emb_pos = {0, 0};
    m_initmem_job_probe_idx = 0;
    m_initmem_job_probe_detected = false;
    m_initmem_job_expand_i = EXPAND_FIRST_ROW;
    m_initmem_job_expand_du32 = EXPAND_FIRST_ROW * CANVAS_W;
    m_initmem_job_light_step = 0;
    m_initmem_job_view_row = 0;
    m_initmem_job_commit_step = 0;
    m_initmem_job_swap_idx = 0;
    m_initmem_job_fast_track = false;
    m_initmem_job_swap_old_idx = -1;
}

void color_preview::initmem_job_reset()
{
    m_initmem_job_active = false;
    m_initmem_job_only_active = false;
    m_initmem_job_restart = false;
    m_initmem_job_stage = INITMEM_IDLE;
    m_initmem_job_use_3d = false;
    m_initmem_job_src_colors = 0;
    m_initmem_job_geom = {};
    clear_progress();
}

// Shows an empty picture at once, without going through the stages. It always returns false so
// that initmem_job_begin can pass the result on.
bool color_preview::begin_empty()
{
    clear_back_raw();
    memset(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, 0, CANVAS_BYTES);
    memset(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, 0, CANVAS_BYTES);
    initmem_invalidate_caches();
    commit_color_back_to_front();
    preview_overlay_visible(false);
    preview_invalidate_work();
    initmem_job_reset();
    return false;
}

// clear_progress nulls the replay pointers, so it has to come before they are set. The palette is
// made ready here because the expansion stage only reads the table.
void color_preview::begin_geometry(const color_preview_geom& g)
{
    clear_progress();
    m_initmem_job_geom = g;
    m_initmem_job_use_3d = false;
    m_initmem_job_only_active = false;
    m_initmem_job_src_colors = design_base().src_colors;
    m_initmem_job_replay_ptr = MEM_FILE_START;
    m_initmem_job_replay_end = MEM_FILE_START + MEM_FILE_START_WORDS;
    ensure_palette_cache(m_initmem_job_src_colors);
}

// Chooses the cheapest path that gives the right maps. If the finished maps are for segment 2 and
// the target is now 4, a swap will do; if they are already for 4 and a blink is starting, a light
// refresh will do; anything else, including no target, is a full build.
bool color_preview::initmem_job_begin()
{
    // Has to be read before the flag is cleared two lines down.
    const bool light = m_pending_initmem_blink_light;
    m_pending_initmem = false;
    m_pending_initmem_blink_light = false;
    m_initmem_job_restart = false;
    const _EMB_BASE& b = design_base();
    color_preview_geom g;
    if (!color_preview_geom_of(b, &g))
        return begin_empty();
    begin_geometry(g);
    const InitMemGeomCache& c = s_initmem_geom;
    const int target = m_blink_target_index;
    // The probe result must belong to this design as well, because both short paths take the line
    // style from it without probing again.
    const bool same = geom_same_design(c, b, g) && s_probe_mem_no == (int16_t)b.mem_No;
    // Flat lines only: the light replay draws with MemLine2 and would lose the shading of a 3D
    // design.
    const bool can_light = light && !s_probe_use_3d && target >= 0 && same && c.blink_idx == target;
    const bool can_swap = target >= 0 && same && c.blink_idx != target;
    if (can_light) {
        m_initmem_job_use_3d = s_probe_use_3d;
        m_initmem_job_only_active = true;
        m_initmem_job_stage = INITMEM_LIGHT_PREPARE;
    } else {
        log::d("[COLOR_DIAG] initmem_job_begin: geom.valid=%d geom.mem_no=%d cur.mem_no=%d geom.filesize=%u "
               "cur.filesize=%u geom.blink=%d cur.blink=%d can_light=%d can_swap=%d",
               c.valid ? 1 : 0, c.mem_no, b.mem_No, c.filesize, b.filesize, c.blink_idx, target, 0,
               can_swap ? 1 : 0);
        if (can_swap) {
            m_initmem_job_use_3d = s_probe_use_3d;
            m_initmem_job_only_active = true;
            m_initmem_job_stage = INITMEM_SWAP;
            m_initmem_job_swap_idx = 0;
            m_initmem_job_swap_old_idx = c.blink_idx;
        } else {
            clear_back_layers_with_grid();
            // With no valid maps at all, the job runs on every call with the fast budget instead
            // of waiting for the gap.
            m_initmem_job_fast_track = !c.valid;
            // A finished probe for this memory number saves the scan, so the stage after it is
            // chosen at once.
            if (s_probe_mem_no == (int16_t)b.mem_No) {
                m_initmem_job_use_3d = s_probe_use_3d;
                initmem_job_select_rebuild_stage_after_probe();
            } else {
                m_initmem_job_stage = INITMEM_PROBE;
            }
        }
    }
    m_initmem_job_active = true;
    return true;
}

// If the key matches, the front maps are copied back and the replay is left out. Otherwise the
// back maps are emptied first, since the replay only adds lines.
void color_preview::initmem_job_select_rebuild_stage_after_probe()
{
    if (geom_matches(s_initmem_geom, design_base(), m_initmem_job_geom, m_initmem_job_src_colors,
                     m_blink_target_index, m_initmem_job_use_3d)) {
        copy_front_raw_to_back();
        m_initmem_job_stage = INITMEM_EXPAND;
        m_initmem_job_expand_i = EXPAND_FIRST_ROW;
        m_initmem_job_expand_du32 = EXPAND_FIRST_ROW * CANVAS_W;
    } else {
        clear_back_raw();
        m_initmem_job_stage = INITMEM_REPLAY;
    }
}

void color_preview::ensure_palette_cache(uint16_t src_colors)
{
    if (!palette_matches(m_set_color_in, m_needle_color_in, src_colors))
        palette_build(m_set_color_in, m_needle_color_in, src_colors);
}

// Reaching the budget exactly already counts as expired.
bool color_preview::deadline(uint32_t start_ms, uint32_t budget_ms) const
{
    return ms_elapsed_at(g_color_preview_clock(), start_ms) >= budget_ms;
}

// Runs chunks until the job ends, the budget is spent or the screen is touched. The first chunk
// runs despite a touch, so the job still moves forward under a resting finger.
void color_preview::initmem_job_step(uint32_t start_ms, uint32_t budget_ms)
{
    // Kept for the whole step: a touch that ends midway still limits the step to one chunk.
    const bool touched_at_start = touched();
    for (bool first = true; m_initmem_job_active; first = false) {
        // Checked before each chunk, so no more work goes into an outdated request. Beginning
        // again returns false when the design has gone, and the job is then already reset.
        if (m_initmem_job_restart && !initmem_job_begin())
            return;
        if (deadline(start_ms, budget_ms) || (!first && (touched_at_start || touched())))
            return;
        run_chunk(start_ms, budget_ms);
    }
}

bool color_preview::touched()
{
    return g_color_preview_touched && g_color_preview_touched();
}

void color_preview::run_chunk(uint32_t start_ms, uint32_t budget_ms)
{
    // Read before the dispatch, because a chunk may move the job to its next stage and the count
    // belongs to the stage that did the work.
    const uint8_t stage = m_initmem_job_stage;
    if (stage < INITMEM_STAGES)
        m_stage_chunks[stage]++;
    switch (stage) {
    case INITMEM_PROBE: chunk_probe(start_ms, budget_ms); break;
    case INITMEM_REPLAY: chunk_replay(start_ms, budget_ms); break;
    case INITMEM_EXPAND: chunk_expand(start_ms, budget_ms); break;
    case INITMEM_LIGHT_PREPARE: chunk_light_prepare(); break;
    case INITMEM_VIEW: chunk_view(start_ms, budget_ms); break;
    case INITMEM_COMMIT: chunk_commit(); break;
    case INITMEM_SWAP: chunk_swap(); break;
    // A stage without a handler, INITMEM_IDLE among them, ends the job instead of looping on it.
    default: initmem_job_reset(); break;
    }
}

// Does the work of probe_3d in pieces. The index is a member, so a scan stopped by the deadline
// goes on at the same entry.
void color_preview::chunk_probe(uint32_t start_ms, uint32_t budget_ms)
{
    const uint32_t end = m_initmem_job_probe_idx + INITMEM_PROBE_ENTRIES;
    while (m_initmem_job_probe_idx < end && m_initmem_job_probe_idx < (uint32_t)COLOR_RAW_USED) {
        if (deadline(start_ms, budget_ms))
            return;
        if (MEM_EMB_IMAGE_BASE[m_initmem_job_probe_idx] > INDEX_COLOR_MASK) {
            m_initmem_job_probe_detected = true;
            break;
        }
        m_initmem_job_probe_idx++;
    }
    // No shade bits so far and entries still left, so the question stays open for the next chunk.
    if (!m_initmem_job_probe_detected && m_initmem_job_probe_idx < (uint32_t)COLOR_RAW_USED)
        return;
    // Stored only once the answer is final; a result from a partial scan would be reused by later
    // jobs for this design.
    s_probe_mem_no = (int16_t)design_base().mem_No;
    s_probe_use_3d = m_initmem_job_probe_detected;
    m_initmem_job_use_3d = m_initmem_job_probe_detected;
    initmem_job_select_rebuild_stage_after_probe();
}

void color_preview::chunk_replay(uint32_t start_ms, uint32_t budget_ms)
{
    // Rebuilds the replay state from the members and writes it back after the loop. The deadline
    // is tested before a word is taken, so no stitch is lost or drawn twice across chunks.
    replay r = {m_initmem_job_replay_ptr, m_initmem_job_replay_end, m_initmem_job_emb_col,
                m_initmem_job_emb_pos};
    bool more = true;
    for (uint32_t n = 0; n < INITMEM_REPLAY_WORDS && more; n++) {
        if (deadline(start_ms, budget_ms))
            break;
        more = replay_word(&r, m_initmem_job_geom, m_blink_target_index, m_initmem_job_src_colors,
                           m_initmem_job_use_3d, m_initmem_job_only_active, MEM_COLOR_REPLAY_BASE_RAW_BACK,
                           MEM_COLOR_REPLAY_ACTIVE_RAW_BACK);
    }
    m_initmem_job_replay_ptr = r.ptr;
    m_initmem_job_emb_col = r.col;
    m_initmem_job_emb_pos = r.pos;
    if (more)
        return;
    // Reached only at the end of the stream. Until then the old key stays in place.
    geom_record(&s_initmem_geom, design_base(), m_initmem_job_geom, m_initmem_job_src_colors,
                m_blink_target_index, m_initmem_job_use_3d);
    m_initmem_job_stage = INITMEM_EXPAND;
    m_initmem_job_expand_i = EXPAND_FIRST_ROW;
    m_initmem_job_expand_du32 = EXPAND_FIRST_ROW * CANVAS_W;
}

// The row index moves on only after its row is done, so a deadline leaves it pointing at the next
// row to paint.
void color_preview::chunk_expand(uint32_t start_ms, uint32_t budget_ms)
{
    for (uint32_t n = 0; n < INITMEM_EXPAND_ROWS && m_initmem_job_expand_i <= EXPAND_LAST_ROW; n++) {
        if (deadline(start_ms, budget_ms))
            return;
        expand_row(m_initmem_job_expand_i, m_initmem_job_src_colors, MEM_COLOR_REPLAY_BASE_RAW_BACK,
                   MEM_COLOR_REPLAY_ACTIVE_RAW_BACK, MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK,
                   MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK);
        m_initmem_job_expand_i++;
        m_initmem_job_expand_du32 += CANVAS_W;
    }
    if (m_initmem_job_expand_i <= EXPAND_LAST_ROW)
        return;
    m_initmem_job_stage = INITMEM_VIEW;
    m_initmem_job_view_row = 0;
}

// Prepares the back buffers for replaying the target alone, in three chunks so that no single one
// carries all the copying. The base layer comes from the front with its grid and stitches, so it
// needs no clearing.
void color_preview::chunk_light_prepare()
{
    switch (m_initmem_job_light_step++) {
    case 0:
        memcpy(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, MEM_COLOR_IMAGE_BASE_LAYER_BASE, CANVAS_BYTES);
        memcpy(MEM_COLOR_REPLAY_BASE_RAW_BACK, MEM_COLOR_REPLAY_BASE_RAW, sizeof(MEM_COLOR_REPLAY_BASE_RAW));
        break;
    case 1:
        // Puts the old target's pixels back into base, which then holds the whole design. The
        // replay that follows wipes the target's lines out of it again and draws them in active.
        for (int i = 0; i < COLOR_RAW_USED; i++)
            if (MEM_COLOR_REPLAY_ACTIVE_RAW[i])
                MEM_COLOR_REPLAY_BASE_RAW_BACK[i] = MEM_COLOR_REPLAY_ACTIVE_RAW[i];
        break;
    default:
        // The active side starts empty because the replay and the expansion both leave untouched
        // pixels as they are.
        memset(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, 0, CANVAS_BYTES);
        memset(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK, 0, sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK));
        m_initmem_job_stage = INITMEM_REPLAY;
        break;
    }
}

// Samples the views row by row from the back layers. The mapping is worked out again for each
// chunk from the job's stored geometry, so all rows use the same one.
void color_preview::chunk_view(uint32_t start_ms, uint32_t budget_ms)
{
    const view_map m = view_map_of(m_initmem_job_geom, true);
    if (m_initmem_job_view_row == 0)
        log::d("[VIEW_SCALE_DIAG] async: s=%.4f(smart-contain) ccx=%.1f ccy=%.1f", m.s, m.ccx, m.ccy);
    for (uint32_t n = 0; n < INITMEM_VIEW_ROWS && m_initmem_job_view_row < COLOR_VIEW_H; n++) {
        view_row(m_initmem_job_view_row++, m, MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK,
                 MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, MEM_COLOR_IMAGE_VIEW_BASE_BACK,
                 MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK);
        // Tested after the row and not before, so each chunk finishes at least one row and the log
        // line above appears once per pass.
        if (deadline(start_ms, budget_ms))
            break;
    }
    if (m_initmem_job_view_row < COLOR_VIEW_H)
        return;
    m_initmem_job_stage = INITMEM_COMMIT;
    m_initmem_job_commit_step = 0;
}

// Does the copying of commit_color_back_to_front, but one pair of buffers per chunk, so a step can
// end between them. The fourth chunk finishes the job, so the overlay is shown only after all the
// copies.
void color_preview::chunk_commit()
{
    switch (m_initmem_job_commit_step++) {
    case 0:
        memcpy(MEM_COLOR_IMAGE_BASE_LAYER_BASE, MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, CANVAS_BYTES);
        memcpy(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE, MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, CANVAS_BYTES);
        break;
    case 1:
        memcpy(MEM_COLOR_REPLAY_BASE_RAW, MEM_COLOR_REPLAY_BASE_RAW_BACK, sizeof(MEM_COLOR_REPLAY_BASE_RAW));
        memcpy(MEM_COLOR_REPLAY_ACTIVE_RAW, MEM_COLOR_REPLAY_ACTIVE_RAW_BACK,
               sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW));
        break;
    case 2:
        memcpy(MEM_COLOR_IMAGE_VIEW_BASE, MEM_COLOR_IMAGE_VIEW_BASE_BACK, COLOR_VIEW_BYTES);
        memcpy(MEM_COLOR_IMAGE_VIEW_ACTIVE, MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK, COLOR_VIEW_BYTES);
        break;
    default: initmem_job_finish(); break;
    }
}

// Changes the blink target without replaying the stitches: entries of the old segment move from
// active to base and those of the new one from base to active, in place in the back maps.
void color_preview::chunk_swap()
{
    const uint16_t src = m_initmem_job_src_colors;
    const int old_t = m_initmem_job_swap_old_idx, new_t = m_blink_target_index;
    const bool map_ok = s_seq_map_valid && s_seq_map_src_colors == src;
    uint16_t* base = MEM_COLOR_REPLAY_BASE_RAW_BACK;
    uint16_t* active = MEM_COLOR_REPLAY_ACTIVE_RAW_BACK;
    const uint32_t end = m_initmem_job_swap_idx + INITMEM_SWAP_ENTRIES;
    for (uint32_t i = m_initmem_job_swap_idx; i < end && i < (uint32_t)COLOR_RAW_USED; i++) {
        if (map_ok) {
            // Blank entries give -1, which is also the value for no target. The tests for old_t
            // and new_t being at least 0 keep the two from matching.
            const int seg = (int)s_seq_map[i] - 1;
            if (seg == old_t && old_t >= 0) {
                // An empty active entry must not overwrite the base entry with 0.
                if (active[i])
                    base[i] = active[i];
                active[i] = 0;
            }
            if (seg == new_t && new_t >= 0 && base[i]) {
                active[i] = base[i];
                base[i] = 0;
            }
            continue;
        }
        // Without a usable map the segment is decoded from whichever entry is set, active first.
        // Number 8 with 5 source colours gives segment 2, stored as 3, and the value goes to
        // active only if 2 is the new target.
        const uint16_t v = active[i] ? active[i] : base[i];
        const uint16_t n = v & INDEX_COLOR_MASK;
        const int seg = (n && src) ? (int)((n - 1) % src) : -1;
        s_seq_map[i] = (uint16_t)(seg + 1);
        if (seg >= 0 && seg == new_t) {
            active[i] = v;
            base[i] = 0;
        } else {
            base[i] = v;
            active[i] = 0;
        }
    }
    m_initmem_job_swap_idx = end;
    if (m_initmem_job_swap_idx < (uint32_t)COLOR_RAW_USED)
        return;
    // The maps changed but the layers still show the old split. Expansion does not erase, so both
    // layers are cleared before it.
    clear_back_layers_with_grid();
    // Updated only after the last entry has moved. Together with the map flag below, it lets the
    // next target change start from this state.
    s_initmem_geom.blink_idx = new_t;
    s_seq_map_valid = true;
    s_seq_map_src_colors = src;
    // The remaining stages run without waiting for the gap, so the new segment appears sooner.
    m_initmem_job_fast_track = true;
    m_initmem_job_stage = INITMEM_EXPAND;
    m_initmem_job_expand_i = EXPAND_FIRST_ROW;
    m_initmem_job_expand_du32 = EXPAND_FIRST_ROW * CANVAS_W;
}

void color_preview::initmem_job_finish()
{
    // Set before show_overlay_for_target, which reads it, so the blink starts with the segment
    // visible.
    if (m_blink_target_index >= 0)
        m_blink_visible = true;
    show_overlay_for_target();
    preview_invalidate_work();
    m_initmem_job_active = false;
    m_initmem_job_fast_track = false;
    m_initmem_job_stage = INITMEM_IDLE;
    // Comes last, so the refresh finds the job inactive and its stage idle.
    preview_refresh_now();
}
