// The design builder's repair stage: the staged words go into the output,
// each move through the satin compensation where a column is open or may
// open, with five staged words of look-ahead and up to six of look-behind.
//
// Threads: as qv_combine_build.h.
#include <cstdlib>
#include <cstring>

#include "design/qv_combine_build.h"
#include "design/qv_satin_repay_core.h"
#include "design/qv_stitch.h"
#include "uilt/log.h"

namespace combine_build
{

namespace
{

bool overflow()
{
    log::d("CFTM: pNewFlower overflow at line ~1653");
    return false;
}

bool fits_word(int x, int y)
{
    return abs(x) <= k_word_max && y <= k_word_max && y >= k_word_min_y;
}

// The repair stage's position: the next staged word, the output cursor,
// the compensated position and the extents of the input.
struct repair_state {
    uint32_t at;
    uint16_t* cur;
    int32_t ox, oy;
    extents ext;

    void moved(int x, int y)
    {
        ox += x;
        oy += y;
        ext.add(ox, oy);
    }
};

// Copies the moves that go out as staged, from `at` up to stop: no satin
// column is open and none may open at them. Stops at the first other word.
// Out of line, with the state in registers.
__attribute__((noinline)) void copy_moves(repair_state& r, uint32_t stop)
{
    repair_state s = r;
    for (; s.at < stop; s.at++) {
        const uint16_t w = g_stage[s.at];
        if (st_is_code(w) || satin_impl::may_open(g_pairs[s.at + 1]))
            break;
        s.moved(st_value(w), st_value(w >> 8));
        *s.cur++ = w;
    }
    r = s;
}

// The compensation vectors of the last repair met; kept between builds.
satin_impl::repay_table s_repay_table;

const satin_impl::repay_table& repay_table_of(int repair)
{
    satin_impl::repay_table& t = s_repay_table;
    if (!t.filled || t.repair != repair)
        t.fill(repair);
    return t;
}

// A compensated move too long for one word goes out in two halves, split as
// the transform splits: the first half a jump, the code that was written
// just before the move on the second. The new output cursor, or null when
// the halves do not fit.
__attribute__((noinline)) uint16_t* put_halves(build& b, uint16_t* cur, int x, int y)
{
    const int hx = x / 2, hy = y / 2;
    const uint16_t code = cur > b.begin && st_is_code(cur[-1]) ? cur[-1] : 0;
    const uint16_t words[3] = {code ? st_move(hx, hy) : ST_JUMP, code ? code : st_move(hx, hy),
                               st_move(x - hx, y - hy)};
    b.moves++;
    if (code)
        cur[-1] = ST_JUMP;
    for (uint16_t w : words) {
        if (cur >= b.end)
            return nullptr;
        *cur++ = w;
    }
    return cur;
}

// A compensated move into the output: one word, or two halves.
__attribute__((always_inline)) inline bool put_move(build& b, repair_state& r, int x, int y)
{
    if (fits_word(x, y)) {
        if (r.cur >= b.end)
            return false;
        *r.cur++ = st_move_word(x, y);
        return true;
    }
    uint16_t* const cur = put_halves(b, r.cur, x, y);
    if (!cur)
        return false;
    r.cur = cur;
    return true;
}

// Works the moves of an open satin column from `at` up to stop, the output
// having room for all of them; stops at the first code word, or after the
// move that leaves the column. Out of line, with the state in registers.
__attribute__((noinline)) void work_column(build& b, const input& in, repair_state& r, _REPAY& repay,
                                           uint32_t stop)
{
    const satin_impl::repay_table& t = repay_table_of(in.repair);
    const repay_view staged{g_stage, in.staged, g_pairs};
    repair_state s = r;
    _REPAY rp = repay;
    while (rp.ifstrin && s.at < stop) {
        const uint16_t w = g_stage[s.at];
        if (st_is_code(w))
            break;
        int16_t xy[2] = {(int16_t)st_value(w), (int16_t)st_value(w >> 8)};
        satin_impl::repay_move(&rp, xy, staged, s.at, t);
        s.moved(xy[0], xy[1]);
        put_move(b, s, xy[0], xy[1]);  // fits: room was made
        s.at++;
    }
    repay = rp;
    r = s;
}

// One staged word into the output, checked for room: a code as it is, a
// move through the satin compensation where a column is open or may open.
bool work_word(build& b, const input& in, repair_state& r, _REPAY& repay)
{
    const uint16_t w = g_stage[r.at];
    if (st_is_code(w)) {
        if (r.cur >= b.end)
            return false;
        *r.cur++ = w;
        r.at++;
        return true;
    }
    int16_t xy[2] = {(int16_t)st_value(w), (int16_t)st_value(w >> 8)};
    if (repay.ifstrin || satin_impl::may_open(g_pairs[r.at + 1]))
        satin_impl::repay_move(&repay, xy, repay_view{g_stage, in.staged, g_pairs}, r.at,
                               repay_table_of(in.repair));
    r.moved(xy[0], xy[1]);
    if (!put_move(b, r, xy[0], xy[1]))
        return false;
    r.at++;
    return true;
}

// Works the staged words from `done` up to limit (or the end word) into the
// output: runs of moves for which the output has room, and the words
// between them (codes, the move that opens a column, moves near the end of
// the output) one by one.
bool work_words(build& b, input& in, uint32_t limit)
{
    // locals that no call can touch, so that they stay in registers
    repair_state r{in.done, b.cur, in.ox, in.oy, in.ext};
    _REPAY repay = b.repay;
    bool ok = true;
    while (r.at < limit) {
        const uint64_t room = (uint64_t)(b.end - r.cur);
        repair_state run = r;
        if (!repay.ifstrin) {
            copy_moves(run, room < limit - r.at ? r.at + (uint32_t)room : limit);
        } else {
            _REPAY column = repay;
            const uint64_t moves = room / k_out_per_word;
            work_column(b, in, run, column, moves < limit - r.at ? r.at + (uint32_t)moves : limit);
            repay = column;
        }
        r = run;
        if (r.at >= limit)
            break;
        const uint16_t w = g_stage[r.at];
        if (!(ok = work_word(b, in, r, repay)) || w == ST_END)
            break;
    }
    b.repay = repay;
    b.cur = r.cur;
    in.ox = r.ox;
    in.oy = r.oy;
    in.ext = r.ext;
    in.done = r.at;
    return ok || overflow();
}

}  // namespace

// Works the staged words while more than the look-ahead remain (all of them
// once the end word is staged), then moves the window.
bool repair_stage(build& b, input& in)
{
    const uint32_t limit = in.end_staged                       ? in.staged
                           : in.staged - in.done > k_lookahead ? in.staged - k_lookahead
                                                               : in.done;
    if (!work_words(b, in, limit))
        return false;
    if (in.end_staged)
        return true;
    if (b.cur >= b.end && in.staged > in.done) {
        log::d("CFTM: pNewFlower overflow at line ~1637, pNew=%p all=%p", (void*)b.cur, (void*)b.end);
        return false;
    }
    const uint32_t drop = in.done > k_lookbehind ? in.done - k_lookbehind : 0;
    memmove(g_stage, g_stage + drop, (in.staged - drop) * sizeof(uint16_t));
    memmove(g_pairs, g_pairs + drop, in.staged - drop + 1);
    in.staged -= drop;
    in.done -= drop;
    return true;
}

}  // namespace combine_build
