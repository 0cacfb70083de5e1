// The hoop canvas and the live sewing track.
#include "design/qv_track.h"

#include <cstring>

#include "design/qv_colorseg.h"
#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "design/qv_work_time.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_palette.h"

// memnums is the word the track stands on; curpoint, color and needles are the sums of the words
// below it. They must change together, which is why track_forward and track_backward step them and
// track_fit clears them all.
_EMB_TRACK g_emb_track;

namespace
{

// The scale rates are pixels per design unit times 2^20; the >> 20 after each product takes the
// factor out again.
constexpr uint32_t FIXED_ONE = 1u << 20;
constexpr int TRACK_FALLBACK_SLOTS = 15;  // needle slots of the fallback colour

// True while the hoop canvas replays the sewn part itself: the replay back
// to the current stitch must not start another rebuild.
bool s_replaying = false;

// The word index below which the design's sewn stitches are counted. A
// stitch the track passes forwards at or above it is counted once, drawn
// live or by a rebuild (the board may have sewn on while the track was not
// shown); going back lowers it, so stitches sewn again count again.
uint32_t s_counted_to = 0;

void count_sewn(uint32_t word)
{
    if (word < s_counted_to)
        return;
    g_emb_info.emb_count.stitch_count++;
    // Once word 9 is counted the mark is 10, so a replay that passes word 9 again adds nothing.
    s_counted_to = word + 1;
}

// The count goes no further than the track: up to its word, the end word
// included once the track stands on it (it was counted on arrival).
void count_no_further_than(const _EMB_TRACK& t)
{
    // Standing on the end word at index 100, the mark may stay at 101; on another word at 100 it
    // is lowered to 100. The index is tested against nwords before the word is read.
    const uint32_t to = t.memnums + (t.memnums < t.nwords && t.dataaddr[t.memnums] == ST_END ? 1 : 0);
    if (to < s_counted_to)
        s_counted_to = to;
}

bool run_state_draws(uint8_t s)
{
    return s != MAC_STATE_PREPARE && s != MAC_STATE_READY;
}

bool is_maker_format(const char* name)
{
    char suffix[5];
    GetFileSuffix(name, suffix);
    return strcmp(suffix, ".QVP") == 0;
}

// A move word with y negated for the screen.
void screen_step(uint16_t word, int* x, int* y)
{
    int16_t xy[2];
    GetXYFromData(word, xy);
    *x = xy[0];
    *y = -xy[1];
}

void extend_rect(RECT* r, POINT a, POINT b)
{
    // One pixel of margin on each side of the segment.
    const int32_t l = (a.x < b.x ? a.x : b.x) - 1, rt = (a.x > b.x ? a.x : b.x) + 1;
    const int32_t t = (a.y < b.y ? a.y : b.y) - 1, bt = (a.y > b.y ? a.y : b.y) + 1;
    r->left = l < r->left ? l : r->left;
    r->right = rt > r->right ? rt : r->right;
    r->top = t < r->top ? t : r->top;
    r->bottom = bt > r->bottom ? bt : r->bottom;
}

// One drawn segment between two design points.
struct segment_pen {
    _EMB_TRACK& t;
    bool thin;
    // -1 equals no 16-bit colour number, so the first call looks the colour up.
    int32_t colour_of = -1;  // the colour number whose thread colour is kept
    uint32_t colour = 0;

    // Saves parsing the colour sequence for every stitch. The pen lives for one display call, so
    // changed needle colours show from the next call on.
    uint32_t thread_colour(uint16_t color)
    {
        if (colour_of != color) {
            colour_of = color;
            colour = track_stitch_color(color);
        }
        return colour;
    }

    void draw(POINT from, POINT to, uint32_t color)
    {
        const POINT a = track_to_canvas(t, from), b = track_to_canvas(t, to);
        extend_rect(&t.rect, a, b);
        if (thin)
            MemLine(a, b, &t.memoryarea, t.memaddr, color);
        else
            Mem3DLine1(a, b, &t.memoryarea, t.memaddr, color);
    }
};

void link_lost_finishes()
{
    if (g_output_sci.cmd_type.load() == LINK_LOST)
        g_mac_state.update([](_MAC_STATE& s) { s.mac_state = MAC_STATE_FINISHED; });
}

// limit counts words, code words included, not stitches. The loop ends one word before nwords
// because each step looks at the word after it.
void track_forward(_EMB_TRACK& t, segment_pen& pen, uint64_t limit)
{
    for (uint64_t handled = 0; handled < limit && t.memnums + 1 < t.nwords;) {
        const uint16_t w = t.dataaddr[t.memnums];
        // True only on the first pass, when the track already stands on the end word and more is
        // asked for; arriving there returns at the bottom of the loop.
        if (w == ST_END) {
            link_lost_finishes();
            return;
        }
        if (w == ST_COLOR) {
            t.color++;
        } else if (!st_is_code(w)) {
            int x, y;
            screen_step(w, &x, &y);
            if (x != 0 || y != 0) {
                const POINT to = {t.curpoint.x + x, t.curpoint.y + y};
                pen.draw(t.curpoint, to, pen.thread_colour(t.color));
                t.curpoint = to;
                emb_work_time_add((int16_t)x, (int16_t)y);
            }
            // Each move word counts, even the (0, 0) one after a colour change, which draws
            // nothing. st_stitches_at counts the same way, so the two must be changed together.
            t.needles++;
            count_sewn(t.memnums);
        }
        t.memnums++;
        handled++;
        // Arriving at the end word counts one stitch more: three moves and the end word make 4.
        if (t.dataaddr[t.memnums] == ST_END) {
            t.needles++;
            count_sewn(t.memnums);
            return;
        }
    }
}

void track_backward(_EMB_TRACK& t, segment_pen& pen, uint64_t limit)
{
    for (uint64_t handled = 0; handled < limit && t.memnums > 0; handled++) {
        // Leaving the end word takes back the extra stitch that track_forward added on arrival.
        if (t.memnums < t.nwords && t.dataaddr[t.memnums] == ST_END)
            t.needles--;
        t.memnums--;
        const uint16_t w = t.dataaddr[t.memnums];
        if (w == ST_COLOR) {
            if (t.color > 0)
                t.color--;
        } else if (!st_is_code(w)) {
            int x, y;
            screen_step(w, &x, &y);
            if (x != 0 || y != 0) {
                // Undoes the step to find where the segment began: at (10, 4), a step of (3, -2)
                // came from (7, 6). The segment is drawn over in the backward colour, not erased.
                const POINT from = {t.curpoint.x - x, t.curpoint.y - y};
                pen.draw(from, t.curpoint, TRACK_BACK_COLOR);
                t.curpoint = from;
                emb_work_time_sub((int16_t)x, (int16_t)y);
            }
            t.needles--;
        }
    }
}

// Silhouette of the track index map over the canvas.
void paint_silhouette()
{
    // Any nonzero cell gets the same colour. The shift by TRACK_OFFSET on both axes is the one
    // track_fit adds, so the silhouette lies under the track.
    for (int r = 0; r < INDEX_MAP_H; r++)
        for (int c = 0; c < INDEX_MAP_W; c++)
            if (MEM_EMB_IMAGE_BASE[r * INDEX_MAP_W + c] != 0)
                MEM_MAIN_IMAGE_BASE[(r + TRACK_OFFSET) * CANVAS_W + c + TRACK_OFFSET] = SILHOUETTE_COLOR;
}

}  // namespace

void track_fit(_EMB_TRACK* t, uint16_t xplusa, uint16_t xnegative, uint16_t yplusa, uint16_t ynegative)
{
    // This clears the data and canvas pointers too, so they must be set again before drawing, as
    // fit_track_to_design does.
    memset(t, 0, sizeof(*t));
    t->xplusa = xplusa;
    t->xnegative = xnegative;
    t->yplusa = yplusa;
    t->ynegative = ynegative;
    t->memoryarea = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    t->rect = TRACK_RECT_EMPTY;
    uint32_t width = (uint32_t)xplusa + xnegative, height = (uint32_t)yplusa + ynegative;
    // Prevents a division by zero; both sides become 1 even when one alone was 0.
    if (width == 0 || height == 0)
        width = height = 1;
    const float sx = (float)TRACK_USABLE_W / (float)width, sy = (float)TRACK_USABLE_H / (float)height;
    // The smaller scale serves both axes, so the design fits and keeps its proportions: 0.5 across
    // and 0.8 down give 0.5 x 2^20 = 524,288 for both.
    t->x_rate = t->y_rate = (uint32_t)((sx < sy ? sx : sy) * (float)FIXED_ONE);
    // Half of the unused width goes to the left, which centres the design: 40 pixels to spare move
    // it by 20.
    t->screenxfloat =
        (int16_t)(((TRACK_USABLE_W - (int64_t)(((uint64_t)width * t->x_rate) >> 20)) >> 1) + TRACK_OFFSET);
    t->screenyfloat =
        (int16_t)(((TRACK_USABLE_H - (int64_t)(((uint64_t)height * t->y_rate) >> 20)) >> 1) + TRACK_OFFSET);
}

POINT track_to_canvas(const _EMB_TRACK& t, POINT p)
{
    // Adding xnegative brings the leftmost point to 0. For y it is yplusa, since screen_step
    // negates y and the highest point lies at -yplusa. The 64-bit product leaves room for the 20
    // fraction bits.
    const int64_t x = (((int64_t)p.x + t.xnegative) * t.x_rate) >> 20;
    const int64_t y = (((int64_t)p.y + t.yplusa) * t.y_rate) >> 20;
    return {(int32_t)(x + t.screenxfloat + 2), (int32_t)(y + t.screenyfloat + 2)};
}

uint32_t track_stitch_color(uint16_t color)
{
    const _EMB_BASE& b = g_emb_info.emb_base;
    const Color_Seg_Meta first = ParseColorSegByte(g_emb_info.color[0]);
    if (first.type == SEG_NORMAL && first.needle_id != 0) {
        const int colors = emb_colors_per_copy(b);
        const int colorcyc = color_seq_used_length(g_emb_info.color, EMB_INFO_COLORS);
        // The first remainder maps a repeat to the first copy, the second wraps a short sequence:
        // with 6 colours per copy and 4 entries used, colour 11 becomes 5, then entry 1.
        const Color_Seg_Meta m = ParseColorSegByte(g_emb_info.color[(color % colors) % colorcyc]);
        if (color_seg_usable_needle(m))
            return Get216Color((uint8_t)g_emb_param.change_color[m.needle_id - 1]);
    }
    // Without a usable entry the colour number picks the needle slot itself: colour 16 takes slot
    // 1.
    return Get216Color((uint8_t)g_emb_param.change_color[color % TRACK_FALLBACK_SLOTS]);
}

namespace
{

void fit_track_to_design()
{
    const _EMB_BASE& b = g_emb_info.emb_base;
    track_fit(&g_emb_track, b.cur_xplusa, b.cur_xnegative, b.cur_yplusa, b.cur_ynegative);
    g_emb_track.dataaddr = MEM_FILE_START;
    g_emb_track.nwords = MEM_FILE_START_WORDS;
    g_emb_track.memaddr = MEM_MAIN_IMAGE_BASE;
}

}  // namespace

void InitTrackParam()
{
    fit_track_to_design();
    // Unlike a rebuild of the canvas, this lets stitches count again from the first word.
    s_counted_to = 0;
}

void InitMemMainImageBase()
{
    memset(MEM_MAIN_IMAGE_BASE, 0, sizeof(MEM_MAIN_IMAGE_BASE));
    DrawGridLine(MEM_MAIN_IMAGE_BASE, CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
    // The replay below adds the time of each drawn stitch again, so the sum has to start from
    // zero.
    emb_work_time_clear();
    if (g_emb_info.emb_base.mem_No != 0) {
        paint_silhouette();
        fit_track_to_design();  // the stitches counted so far stay counted
        const _MAC_STATE ms = g_mac_state.get();
        s_replaying = true;
        // Forward to stop_stitch, then on to cur_stitch. When cur_stitch is the lower one, the
        // second call goes back and leaves the part between them in the backward colour.
        RealtimeDisplayTrack(ms.stop_stitch, TRACK_NO_LIMIT);
        RealtimeDisplayTrack(ms.cur_stitch, TRACK_NO_LIMIT);
        s_replaying = false;
        if (ms.if_special == 0 && run_state_draws(ms.mac_state))  // else nothing was replayed
            count_no_further_than(g_emb_track);
    }
    emb_work_time_adjust();
}

void RealtimeDisplayTrack(uint32_t needles, uint32_t cycles)
{
    const _MAC_STATE ms = g_mac_state.get();
    _EMB_TRACK& t = g_emb_track;
    if (ms.if_special != 0 || g_emb_info.emb_base.mem_No == 0 || !run_state_draws(ms.mac_state) ||
        !t.dataaddr)
        return;
    // While the machine runs, a target behind the track is shown by rebuilding the canvas instead
    // of stepping back.
    if (ms.mac_state == MAC_STATE_RUNNING && needles < t.memnums && !s_replaying) {
        InitMemMainImageBase();
        work_image_redraw();
        return;
    }
    // The rectangle covers the segments of this call alone and stays empty when the track does not
    // move.
    t.rect = TRACK_RECT_EMPTY;
    const uint32_t pinnum = needles > t.memnums ? needles - t.memnums : t.memnums - needles;
    if (pinnum != 0) {
        // Handles at most cycles + 1 words, and no more than the distance: cycles 0 steps one
        // word. The sum is made in 64 bits so that the largest cycles value does not wrap to 0.
        const uint64_t limit = (uint64_t)cycles + 1 < pinnum ? (uint64_t)cycles + 1 : pinnum;
        segment_pen pen{t, is_maker_format(g_emb_info.filename)};
        if (needles > t.memnums) {
            track_forward(t, pen, limit);
        } else {
            track_backward(t, pen, limit);
            if (!s_replaying)
                count_no_further_than(t);
            work_image_redraw();
        }
    }
    emb_work_time_adjust();
}
