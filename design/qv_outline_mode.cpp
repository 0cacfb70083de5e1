// Outline mode: the context, the active design, the outline's pictures and
// its live track.
#include "design/qv_outline_mode.h"

#include <cstring>

#include "design/qv_colorseg.h"
#include "design/qv_embmemory.h"
#include "design/qv_outline.h"
#include "design/qv_stitch.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_palette.h"
#include "machine/qv_paramdownload.h"
#include "uilt/log.h"

// Keeps a second, single-colour design beside the loaded one and decides which of the two is drawn
// and sent. A rebuild fills g_outline_data, measures it, derives a design record and parameters
// from the loaded design's, and then renders the pictures, so each step relies on the one before.
// The active-design getters and the publish function ask Outline_IsEnabled and pick record and
// words through info_of and words_of. Progress drawing resumes from the track's word counter and
// adds to the main canvas, so code that redraws the outline there must also reset the track.
_OUTLINE_RUNTIME_CTX g_outline_ctx;
uint32_t g_outline_preview_image[CANVAS_PIXELS];
bool g_outline_preview_valid = false;

namespace
{

const RECT OUTLINE_RECT_EMPTY = {CANVAS_W, CANVAS_H, 0, 0};

const _EMB_INFO& info_of(bool outline)
{
    return outline ? g_outline_ctx.outline_info : g_emb_info;
}

const uint16_t* words_of(bool outline)
{
    return outline ? g_outline_data : MEM_FILE_START;
}

uint32_t stream_words_of(bool outline)
{
    const uint32_t cap = outline ? G_OUTLINE_DATA_WORDS : MEM_FILE_START_WORDS;
    const uint32_t total = info_of(outline).emb_base.memory_totle;
    return total < cap ? total : cap;
}

// A track over the outline design, fitted to the outline's extents, drawing
// into canvas.
void outline_reset_track(_EMB_TRACK* t, uint32_t* canvas)
{
    const _EMB_BASE& b = g_outline_ctx.outline_info.emb_base;
    track_fit(t, b.cur_xplusa, b.cur_xnegative, b.cur_yplusa, b.cur_ynegative);
    t->dataaddr = g_outline_data;
    t->nwords = G_OUTLINE_DATA_WORDS;
    t->memaddr = canvas;
    t->rect = OUTLINE_RECT_EMPTY;
}

// Words a base map may draw.
uint32_t outline_word_limit()
{
    // Bytes become 16-bit words: 2000 bytes allow 1000 words. A zero or oversized count falls back
    // to the whole buffer, where the end word stops the base map.
    const uint32_t bytes = g_outline_ctx.stitch_bytes;
    return bytes > 0 && bytes <= G_OUTLINE_DATA_SIZE ? bytes / 2 : G_OUTLINE_DATA_WORDS;
}

// One move of the outline from the pen; false for a code or a zero move.
bool outline_step(_EMB_TRACK* t, uint16_t w, POINT* from, POINT* to)
{
    if (st_is_code(w))
        return false;
    int x, y;
    outline_decode_xy_preview(w, &x, &y);
    if (x == 0 && y == 0)
        return false;
    *from = track_to_canvas(*t, t->curpoint);
    // The move is relative, so the start has to be taken before curpoint advances; a rejected word
    // leaves the position as it was.
    t->curpoint.x += x;
    t->curpoint.y += y;
    *to = track_to_canvas(*t, t->curpoint);
    return true;
}

void outline_render_base_map_to(uint32_t* canvas, uint32_t bytes, bool overlay)
{
    if (!canvas || bytes < CANVAS_BYTES)
        return;
    if (overlay && canvas == MEM_MAIN_IMAGE_BASE) {
        InitMemMainImageBase();
    } else {
        memset(canvas, 0, CANVAS_BYTES);
        DrawGridLine(canvas, CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
    }
    // A local track keeps this full redraw from moving the live track's position or touching its
    // changed rectangle.
    _EMB_TRACK t;
    outline_reset_track(&t, canvas);
    const uint32_t limit = outline_word_limit();
    uint32_t segments = 0;
    for (uint32_t k = 0; k < limit && g_outline_data[k] != ST_END; k++) {
        POINT a, b;
        if (!outline_step(&t, g_outline_data[k], &a, &b))
            continue;
        MemLine(a, b, &t.memoryarea, canvas, OUTLINE_BASE_COLOR);
        if (++segments >= OUTLINE_MAX_SEGMENTS) {
            log::d("outline_render_base_map_to warning: too many segments, break. bytes=%u words=%u", bytes,
                   limit);
            break;
        }
    }
}

void outline_render_base_map()
{
    outline_render_base_map_to(MEM_MAIN_IMAGE_BASE, CANVAS_BYTES, true);
}

void outline_render_preview_map()
{
    outline_render_base_map_to(g_outline_preview_image, CANVAS_BYTES, false);
}

uint32_t outline_get_active_draw_color()
{
    // Tried in order: the needle of the current colour segment, the outline's own first colour,
    // then the fixed one. Needle ids start at 1, change_color at 0.
    const Color_Seg_Meta m = ParseColorSegByte(GetColorOfStitch(g_mac_state.get().color_index));
    if (color_seg_usable_needle(m))
        return Get216Color((uint8_t)g_emb_param.change_color[m.needle_id - 1]);
    if (g_outline_ctx.outline_param.change_color[0] != 0)
        return Get216Color((uint8_t)g_outline_ctx.outline_param.change_color[0]);
    return OUTLINE_ACTIVE_COLOR;
}

void extend_changed(RECT* r, POINT a, POINT b)
{
    // Grows the rectangle by each end plus a one-pixel margin: the point (10, 20) alone in an
    // empty rectangle gives 9, 19, 11, 21.
    for (const POINT& p : {a, b}) {
        r->left = p.x - 1 < r->left ? p.x - 1 : r->left;
        r->top = p.y - 1 < r->top ? p.y - 1 : r->top;
        r->right = p.x + 1 > r->right ? p.x + 1 : r->right;
        r->bottom = p.y + 1 > r->bottom ? p.y + 1 : r->bottom;
    }
}

}  // namespace

void Outline_InitContext()
{
    // Zeroing also makes outline_track.dataaddr null, which RealtimeDisplayOutline takes as a
    // track not yet set up.
    memset(&g_outline_ctx, 0, sizeof(g_outline_ctx));
    g_outline_ctx.raw_points = g_outline;
    g_outline_ctx.stitch_data = g_outline_data;
    memset(g_outline_preview_image, 0, sizeof(g_outline_preview_image));
    g_outline_preview_valid = false;
}

uint32_t ParseOutlineData()
{
    for (uint32_t k = 0; k < G_OUTLINE_DATA_WORDS; k++)
        if (g_outline_data[k] == ST_END)
            return k + 1;
    return G_OUTLINE_DATA_WORDS;
}

void CreateOutlineEmbParam()
{
    _EMB_PARAM& p = g_outline_ctx.outline_param;
    p = g_emb_param;
    memset(p.change_color, 0, sizeof(p.change_color));
    // Needle 3 on the first stitch puts the design's change_color[2] in slot 0; without a needle,
    // slot 0 gets back the design's own first entry, which the memset cleared.
    const int needle = GetColorOfStitch(0) & COLOR_BYTE_NEEDLE;
    p.change_color[0] = needle >= 1 ? g_emb_param.change_color[needle - 1] : g_emb_param.change_color[0];
}

void CreateOutLineFlowerInfoFromGlobalData()
{
    _EMB_INFO& o = g_outline_ctx.outline_info;
    o = g_emb_info;
    const uint8_t first = GetColorOfStitch(0);
    memset(o.color, 0, sizeof(o.color));
    o.color[0] = first ? first : 1;
    o.emb_base.cur_colors = o.emb_base.src_colors = 1;
    // Needs stitch_count from ParseOutlineData, end word included. The extents stay those copied
    // from the loaded design, and outline_reset_track fits the track to them.
    o.emb_base.cur_stitches = o.emb_base.src_stitches = o.emb_base.memory_totle = g_outline_ctx.stitch_count;
}

void InitOutlineTrackParam()
{
    outline_reset_track(&g_outline_ctx.outline_track, MEM_MAIN_IMAGE_BASE);
}

bool Outline_RebuildFromCurrentDesign()
{
    const unsigned t0 = ms();
    log::d("[OUTLINE_FLOW] rebuild begin");
    if (g_emb_info.emb_base.mem_No == 0) {
        g_outline_ctx.valid = false;
        log::d("[OUTLINE_FLOW] rebuild abort: no file");
        return false;
    }
    g_outline_ctx.raw_points = g_outline;
    g_outline_ctx.stitch_data = g_outline_data;
    CONVERT(MEM_FILE_START);
    GenerateOutLineData();
    const unsigned t1 = ms();
    g_outline_ctx.stitch_count = ParseOutlineData();
    g_outline_ctx.stitch_bytes = g_outline_ctx.stitch_count * 2;
    CreateOutlineEmbParam();
    CreateOutLineFlowerInfoFromGlobalData();
    g_outline_ctx.valid = g_outline_ctx.stitch_count != 0;
    if (g_outline_ctx.valid)
        outline_render_preview_map();
    g_outline_preview_valid = g_outline_ctx.valid;
    // Reads the valid flag set just above, so a first successful build with the board's flag
    // already on shows the outline at once.
    if (Outline_IsEnabled())
        outline_render_base_map();
    else
        InitMemMainImageBase();
    InitOutlineTrackParam();
    const unsigned t2 = ms();
    log::d("[OUTLINE_FLOW] rebuild end valid=%d stitches=%u bytes=%u cost=%ums (gen=%ums render=%ums)",
           g_outline_ctx.valid, g_outline_ctx.stitch_count, g_outline_ctx.stitch_bytes, t2 - t0, t1 - t0,
           t2 - t1);
    return g_outline_ctx.valid;
}

bool Outline_SetMode(bool on)
{
    // A request without a valid outline ends as off, and the flag is written either way:
    // Outline_IsEnabled accepts either source, so both must be cleared to leave the mode.
    g_outline_ctx.enabled = on && g_outline_ctx.valid;
    const uint8_t flag = g_outline_ctx.enabled ? 1 : 0;
    g_mac_state.update([flag](_MAC_STATE& s) { s.if_special = flag; });
    log::d("[OUTLINE_FLOW] set mode: req=%d valid=%d enabled=%d outline_total=%u normal_total=%u", on,
           g_outline_ctx.valid, g_outline_ctx.enabled, g_outline_ctx.outline_info.emb_base.memory_totle,
           g_emb_info.emb_base.memory_totle);
    if (g_outline_ctx.enabled) {
        outline_render_base_map();
        if (g_outline_ctx.valid)
            outline_render_preview_map();
        InitOutlineTrackParam();
    }
    return g_outline_ctx.enabled;
}

bool Outline_IsEnabled()
{
    return g_outline_ctx.valid && (g_outline_ctx.enabled || g_mac_state.get().if_special != 0);
}

const uint16_t* Outline_GetActiveFileData()
{
    return words_of(Outline_IsEnabled());
}

uint32_t Outline_GetActiveStitchTotal()
{
    return info_of(Outline_IsEnabled()).emb_base.memory_totle;
}

uint32_t Outline_GetActiveStreamWords()
{
    return stream_words_of(Outline_IsEnabled());
}

int Outline_PublishCurrentModeToBoard()
{
    // Read once: the board's flag can change between the sends, and record, colours and blocks
    // must come from the same design.
    const bool outline = Outline_IsEnabled();
    const _EMB_INFO& info = info_of(outline);
    SendParamBlockToBoard(BLOCK_EMB_BASE, &info.emb_base, sizeof(info.emb_base), true);
    SendEmbColorParamToBoard(info.color, true);
    SendInFrontFile(words_of(outline), stream_words_of(outline), 0);
    return 1;
}

_EMB_TRACK* Outline_GetTrack()
{
    return &g_outline_ctx.outline_track;
}

_EMB_TRACK* Outline_GetActiveTrack()
{
    return Outline_IsEnabled() ? &g_outline_ctx.outline_track : &g_emb_track;
}

const uint32_t* Outline_GetPreviewImageData()
{
    return g_outline_preview_image;
}

uint32_t outline_map_stitch_to_preview(uint32_t stitch)
{
    const uint32_t n = g_outline_ctx.stitch_count;
    if (n == 0)
        return 0;
    const uint32_t total = g_emb_info.emb_base.memory_totle;
    // Stitches up to n + 2 are taken as outline word indexes already and only clamped to n; later
    // ones are scaled by length.
    if (total == 0 || stitch <= (uint64_t)n + 2)
        return stitch < n ? stitch : n;
    // With n 500 and total 10000, stitch 4000 gives 4000 * 500 / 10000 = 200. The product is
    // formed in 64 bits because it can exceed 32.
    const uint64_t mapped = (uint64_t)stitch * n / total;
    return mapped < n ? (uint32_t)mapped : n;
}

void RealtimeDisplayOutline(uint32_t target)
{
    if (!g_outline_ctx.valid)
        return;
    _EMB_TRACK& t = g_outline_ctx.outline_track;
    if (!t.dataaddr)
        InitOutlineTrackParam();
    // Drawn lines can't be taken back, so a target behind the track redraws the base map and
    // replays from the reset track.
    if (target < t.memnums) {
        outline_render_base_map();
        InitOutlineTrackParam();
    }
    const uint32_t limit = outline_word_limit();
    while (t.memnums < target && t.memnums < limit) {
        // Codes and zero moves use up a word as well, which keeps memnums an index into
        // g_outline_data and comparable with target.
        const uint16_t w = g_outline_data[t.memnums++];
        t.needles = t.memnums;
        // The end word is counted before the break, so memnums ends equal to stitch_count and
        // later calls stop at the limit.
        if (w == ST_END)
            break;
        POINT a, b;
        if (!outline_step(&t, w, &a, &b))
            continue;
        MemLine(a, b, &t.memoryarea, t.memaddr, outline_get_active_draw_color());
        extend_changed(&t.rect, a, b);
    }
}

void Outline_RealtimeDisplayByMode(uint32_t stitch, uint32_t cycles)
{
    if (Outline_IsEnabled())
        RealtimeDisplayOutline(outline_map_stitch_to_preview(stitch));
    else
        RealtimeDisplayTrack(stitch, cycles);
}
