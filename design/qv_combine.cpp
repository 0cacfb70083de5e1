// The design builder: inputs are read block by block through the callback,
// decoded into stitch words, transformed into the staging area (long steps
// split there) and worked from the staging area into the output with the
// satin compensation, five words of look-ahead and up to six of look-behind.
#include "design/qv_combine.h"

#include <cstdlib>
#include <cstring>

#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_satin_repay_core.h"
#include "design/qv_stitch.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

combine_flower_callback CombineFlowerCallBack = nullptr;

namespace
{

constexpr uint32_t k_lookahead = 6;   // unworked words that wait for the next block
constexpr uint32_t k_lookbehind = 6;  // worked words kept in front of them
constexpr int k_repair_min = -3;
constexpr int k_repair_max = 8;
constexpr uint32_t k_path_at = 1000;  // the jump path's points in the staging area
constexpr uint32_t k_block_words = COPY_BLOCK_MAX_WORDS + 2;
constexpr int k_word_max = 127;     // largest component a move word holds
constexpr int k_word_min_y = -126;  // y -127 would make the word read as a code
// most words one decoded word becomes in the staging area: a split of the
// longest step the scales allow (255 %, turned by 45 degrees) into 4 parts
constexpr uint32_t k_stage_per_word = 9;
// most output words one staged move becomes: a move split in two halves
// with a jump code in front
constexpr uint32_t k_out_per_word = 3;

uint16_t* const s_stage = combinefile_memory;
// satin pair flags of the staged words, and a 0 behind the last one
uint8_t s_pairs[COMBINEFILE_MEMORY_WORDS + 1];

// A move word's component byte as a number, and a number of -127..127 as
// that byte.
struct component_tables {
    int8_t value[256];
    uint8_t byte[2 * k_word_max + 1];
    constexpr component_tables() : value(), byte()
    {
        for (int b = 0; b < 256; b++)
            value[b] = (int8_t)(b & 0x80 ? -(b & 0x7F) : (b & 0x7F));
        for (int v = -k_word_max; v <= k_word_max; v++)
            byte[v + k_word_max] = st_component(v);
    }
};
constexpr component_tables s_comp;

inline uint16_t move_word(int x, int y)
{
    return (uint16_t)(s_comp.byte[y + k_word_max] << 8 | s_comp.byte[x + k_word_max]);
}

// The builder's form of an input's transform: the orientation becomes the
// order in which a move word's bytes are read and the signs of the scale
// factors (it is linear, so the steps can be turned before they are added).
struct step_transform {
    bool swap;       // x and y trade places
    int64_t zx, zy;  // scale with the orientation's signs, 12 fraction bits
    int64_t s, c;    // rotation, 12 fraction bits
    bool rotate;

    // The transformed point of the absolute position (ax, ay).
    void apply(int32_t ax, int32_t ay, int32_t* x, int32_t* y) const
    {
        *x = combine_shift_fix(ax * zx);
        *y = combine_shift_fix(ay * zy);
        if (rotate) {
            const int64_t px = *x, py = *y;
            *x = combine_shift_fix(px * c - py * s);
            *y = combine_shift_fix(px * s + py * c);
        }
    }
};

struct orientation {
    bool swap;
    int8_t sx, sy;
};

// clang-format off
const orientation s_orientations[8] = {
    {false,  1,  1},  // 0: (x, y)
    {true,  -1,  1},  // 1: (-y, x)
    {false, -1, -1},  // 2: (-x, -y)
    {true,   1, -1},  // 3: (y, -x)
    {false, -1,  1},  // 4: (-x, y)
    {true,  -1, -1},  // 5: (-y, -x)
    {false,  1, -1},  // 6: (x, -y)
    {true,   1,  1},  // 7: (y, x)
};
// clang-format on

step_transform step_transform_of(const _COMBINE_FLOWER* f)
{
    const combine_transform t = combine_transform_of(f);
    const orientation o = s_orientations[f->dir < 8 ? f->dir : 0];
    return step_transform{o.swap, (int64_t)o.sx * t.zx, (int64_t)o.sy * t.zy, t.s, t.c, t.rotate};
}

struct extents {
    int32_t max_x = 0, min_x = 0, max_y = 0, min_y = 0;

    void add(int32_t x, int32_t y)
    {
        max_x = x > max_x ? x : max_x;
        min_x = x < min_x ? x : min_x;
        max_y = y > max_y ? y : max_y;
        min_y = y < min_y ? y : min_y;
    }
};

struct build {
    _COMBINE_INFO* info;
    uint16_t* begin;
    uint16_t* cur;
    uint16_t* end;
    uint32_t moves = 1;
    uint16_t colors = 1;
    _REPAY repay;
    extents all;

    bool put(uint16_t w)
    {
        if (cur >= end)
            return false;
        *cur++ = w;
        return true;
    }
};

struct input {
    _COMBINE_FLOWER* f;
    step_transform t;
    int repair;
    int32_t ax = 0, ay = 0;  // untransformed absolute position, turned
    int32_t ox = 0, oy = 0;  // compensated position: the input's end point
    extents ext;
    uint16_t carry[2];
    bool carried = false;
    uint32_t staged = 0;  // words in the staging area
    uint32_t done = 0;    // of them worked into the output
    bool end_staged = false;
};

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool request(build& b, _COMBINE_FLOWER* f, FILE_DECODE_HANDLE what)
{
    b.info->fil_handle = what;
    return CombineFlowerCallBack && CombineFlowerCallBack(b.info, f);
}

bool overflow()
{
    log::d("CFTM: pNewFlower overflow at line ~1653");
    return false;
}

// ---- transform stage ---------------------------------------------------------------------------

// The staging cursor, a local of the block's loop. The staging area never
// runs out of room: transform_block makes sure a whole block fits before it
// starts. Each staged move gets its satin pair flags with the move before
// it; after a code word the move before counts as (0, 0), whose pair flags
// show no flip, which no satin test passes.
struct stager {
    uint16_t* w;
    uint8_t* p;
    int last_x, last_y;

    void code(uint16_t c)
    {
        *p++ = 0;
        *w++ = c;
        last_x = last_y = 0;
    }
    void move(int x, int y)
    {
        *p++ = repay_pair_flags_of(last_x, last_y, x, y);
        *w++ = move_word(x, y);
        last_x = x;
        last_y = y;
    }
    // A jump code came last: the next step is a jump.
    bool pending_jump() const { return w > s_stage && w[-1] == ST_JUMP; }
};

// Parts of a long step: k - 1 parts p and the remainder r, all within the
// limit (k is 3 unless the scale makes even thirds too long).
int split_parts(int ax, int ay)
{
    int k = 3;
    while (ax - (k - 1) * (ax / k) > COMBINE_MAX_STEP || ay - (k - 1) * (ay / k) > COMBINE_MAX_STEP)
        k++;
    return k;
}

// A step too long for one move word: jumps of p, then the remainder, which
// takes over the code that preceded the step (or stays a jump). Returns the
// code words staged. Out of line, the block's loop keeps its registers.
__attribute__((noinline)) uint32_t stage_split(stager& st, int sx, int sy)
{
    const int ax = abs(sx), ay = abs(sy), k = split_parts(ax, ay);
    const int gx = sx < 0 ? -1 : 1, gy = sy < 0 ? -1 : 1;
    const int px = gx * (ax / k), py = gy * (ay / k);
    const int rx = gx * (ax - (k - 1) * (ax / k)), ry = gy * (ay - (k - 1) * (ay / k));
    const uint16_t* from = st.w;
    const bool pending_jump = st.pending_jump();
    uint16_t remembered = 0;
    if (!pending_jump) {
        if (st.w > s_stage && st_is_code(st.w[-1])) {
            remembered = st.w[-1];
            st.w[-1] = ST_JUMP;  // a code for a code: its pair flags stay
        } else {
            st.code(ST_JUMP);
        }
    }
    st.move(px, py);
    for (int i = 1; i < k - 1; i++) {
        st.code(ST_JUMP);
        st.move(px, py);
    }
    const uint16_t last = pending_jump ? ST_JUMP : remembered;
    if (last)
        st.code(last);
    st.move(rx, ry);
    return (uint32_t)(st.w - from) - k;
}

// |v| above the limit (one unsigned comparison)
inline bool too_long(int v)
{
    return (unsigned)(v + COMBINE_MAX_STEP) > 2u * COMBINE_MAX_STEP;
}

// The words of a block: each move is added to the absolute position, the
// position transformed, and the step from the last transformed point staged
// (so rounding never accumulates). Codes are rare: the moves and colours
// are counted from them. The state lives in locals for the loop, which is
// made once for each way of reading a move word and with and without a
// rotation.
template <bool swap, bool rotate>
const uint16_t* stage_words(build& b, input& in, stager& out, const uint16_t* words, const uint16_t* end)
{
    stager st = out;
    const step_transform t = in.t;
    int32_t ax = in.ax, ay = in.ay, tx, ty;
    t.apply(ax, ay, &tx, &ty);
    uint32_t codes = 0;
    const uint16_t* const first = st.w;
    for (; words < end; words++) {
        const uint16_t w = words[0];
        if (!st_is_code(w)) {
            ax += s_comp.value[swap ? w >> 8 : w & 0xFF];
            ay += s_comp.value[swap ? w & 0xFF : w >> 8];
            int32_t x = combine_shift_fix(ax * t.zx), y = combine_shift_fix(ay * t.zy);
            if (rotate) {
                const int64_t px = x, py = y;
                x = combine_shift_fix(px * t.c - py * t.s);
                y = combine_shift_fix(px * t.s + py * t.c);
            }
            const int sx = x - tx, sy = y - ty;
            tx = x;
            ty = y;
            if (too_long(sx) || too_long(sy)) {
                stager at = st;  // st itself never leaves the registers
                codes += stage_split(at, sx, sy);
                st = at;
            } else {
                st.move(sx, sy);
            }
            continue;
        }
        st.code(w);
        codes++;
        b.colors = (uint16_t)(b.colors + (w == ST_COLOR));
        if (w == ST_END) {
            in.end_staged = true;
            break;
        }
    }
    b.moves += (uint32_t)(st.w - first) - codes;
    in.ax = ax;
    in.ay = ay;
    out = st;
    return words;
}

bool transform_block(build& b, input& in, const uint16_t* words, uint32_t n)
{
    if (in.staged + (uint64_t)n * k_stage_per_word > COMBINEFILE_MEMORY_WORDS) {
        log::d("CFTM: staging area full (%u words and %u more)", in.staged, n);
        return false;
    }
    if (in.end_staged)
        return true;
    // the move staged last, (0, 0) after a code
    const uint16_t last = in.staged ? s_stage[in.staged - 1] : ST_JUMP;
    const bool move = !st_is_code(last);
    stager st{s_stage + in.staged, s_pairs + in.staged, move ? s_comp.value[last & 0xFF] : 0,
              move ? s_comp.value[last >> 8] : 0};
    const uint16_t* end = words + n;
    if (in.t.swap)
        in.t.rotate ? stage_words<true, true>(b, in, st, words, end)
                    : stage_words<true, false>(b, in, st, words, end);
    else
        in.t.rotate ? stage_words<false, true>(b, in, st, words, end)
                    : stage_words<false, false>(b, in, st, words, end);
    *st.p = 0;
    in.staged = (uint32_t)(st.w - s_stage);
    return true;
}

// ---- repair stage ------------------------------------------------------------------------------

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
        const uint16_t w = s_stage[s.at];
        if (st_is_code(w) || satin_impl::may_open(s_pairs[s.at + 1]))
            break;
        s.moved(s_comp.value[w & 0xFF], s_comp.value[w >> 8]);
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
        *r.cur++ = move_word(x, y);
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
    const repay_view staged{s_stage, in.staged, s_pairs};
    repair_state s = r;
    int rx = repay.recx, ry = repay.recy;
    bool open = true;
    for (; open && s.at < stop; s.at++) {
        const uint16_t w = s_stage[s.at];
        if (st_is_code(w))
            break;
        int x = s_comp.value[w & 0xFF], y = s_comp.value[w >> 8];
        satin_impl::move c;
        if (x == 0 && y == 0) {
            // a zero move keeps the column as it is
        } else if (satin_impl::column_step(staged, s.at, x, y, t, &c)) {
            x += c.x - rx;
            y += c.y - ry;
            rx = c.x;
            ry = c.y;
        } else {
            x -= rx;
            y -= ry;
            rx = ry = 0;
            open = false;
        }
        s.moved(x, y);
        put_move(b, s, x, y);
    }
    repay.recx = (int16_t)rx;
    repay.recy = (int16_t)ry;
    repay.ifstrin = open;
    r = s;
}

// One staged word into the output, checked for room: a code as it is, a
// move through the satin compensation where a column is open or may open.
bool work_word(build& b, const input& in, repair_state& r, _REPAY& repay)
{
    const uint16_t w = s_stage[r.at];
    if (st_is_code(w)) {
        if (r.cur >= b.end)
            return false;
        *r.cur++ = w;
        r.at++;
        return true;
    }
    int16_t xy[2] = {s_comp.value[w & 0xFF], s_comp.value[w >> 8]};
    if (repay.ifstrin || satin_impl::may_open(s_pairs[r.at + 1]))
        satin_impl::repay_move(&repay, xy, repay_view{s_stage, in.staged, s_pairs}, r.at,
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
        const uint16_t w = s_stage[r.at];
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
    memmove(s_stage, s_stage + drop, (in.staged - drop) * sizeof(uint16_t));
    memmove(s_pairs, s_pairs + drop, in.staged - drop + 1);
    in.staged -= drop;
    in.done -= drop;
    return true;
}

// ---- inputs ------------------------------------------------------------------------------------

uint8_t path_component(int v, bool negative)
{
    return (uint8_t)(v | (negative ? 0x80 : 0));
}

// The colour change between two inputs and the jump path (pieces of at most
// 7.0 mm) from the end of the previous one to the start of the next.
bool join_inputs(build& b, const _COMBINE_FLOWER* f, int32_t vx, int32_t vy)
{
    if (!b.put(ST_COLOR) || !b.put(0)) {
        log::d("CFTM: DECODE_READ failed, fil_cur_size=%u file_size=%u", b.info->fil_cur_size, f->file_size);
        return false;
    }
    b.colors++;
    b.moves++;
    int16_t* pts = reinterpret_cast<int16_t*>(combinefile_memory + k_path_at);
    const int cap = (int)(COMBINEFILE_MEMORY_WORDS - k_path_at);
    const int n = abs(vx) > INT16_MAX || abs(vy) > INT16_MAX
                      ? -1
                      : AverLine(0, 0, abs(vx), abs(vy), pts, COMBINE_JUMP_STEP, cap);
    if (n < 0) {
        log::d("CFTM: jump path of (%d, %d) too long", vx, vy);
        return false;
    }
    for (int i = 2; i < n; i += 2) {
        const uint16_t move = (uint16_t)(path_component(pts[i] - pts[i - 2], vx < 0) |
                                         path_component(pts[i + 1] - pts[i - 1], vy < 0) << 8);
        if (!b.put(ST_JUMP) || !b.put(move)) {
            log::d("CFTM: DECODE_READ failed, fil_cur_size=%u file_size=%u", b.info->fil_cur_size,
                   f->file_size);
            return false;
        }
        b.moves++;
    }
    return true;
}

// Decodes the block in sava_buff; a sequin drop at the block's end waits for
// the next block, whose zero jumps may still raise its count.
bool decode_block(build& b, input& in, uint32_t block, bool* ended)
{
    uint16_t words[k_block_words];
    uint16_t* cur = words;
    if (in.carried) {
        words[0] = in.carry[0];
        words[1] = in.carry[1];
        cur += 2;
        in.carried = false;
    }
    const int rc =
        CopyToMemory(in.f->file_type, &cur, words + k_block_words, b.info->sava_buff, block, in.f->file_size);
    if (rc < 0) {
        log::d("CFTM: block %u of file %d not decoded (%d)", block, in.f->file_No, rc);
        return false;
    }
    uint32_t n = (uint32_t)(cur - words);
    *ended = rc == 0;
    if (!*ended && n >= 2 && in.f->file_type != FILE_DSB && st_is_sequin_drop(words[n - 2])) {
        in.carry[0] = words[n - 2];
        in.carry[1] = words[n - 1];
        in.carried = true;
        n -= 2;
    }
    return block == 0 || transform_block(b, in, words, n);
}

// An input that reaches its file size without an end record still ends
// with the end word (and any sequin pair waiting for the next block).
bool end_without_record(build& b, input& in)
{
    log::d("CFTM: file %d ends at its size %u without an end record", in.f->file_No, in.f->file_size);
    if (in.carried && !transform_block(b, in, in.carry, 2))
        return false;
    in.carried = false;
    const uint16_t end = ST_END;
    return transform_block(b, in, &end, 1);
}

bool read_input(build& b, input& in, bool last)
{
    for (uint32_t block = 0;; block++) {
        busy_repaint();
        if (!request(b, in.f, DECODE_READ)) {
            log::d("CFTM: failed at line ~1383");
            return false;
        }
        bool ended = false;
        if (!decode_block(b, in, block, &ended))
            return false;
        if (!ended && b.info->fil_cur_size >= in.f->file_size && !end_without_record(b, in))
            return false;
        if (!repair_stage(b, in))
            return false;
        if (in.end_staged)
            break;
    }
    if (!request(b, in.f, DECODE_COMPLETE)) {
        log::d("CFTM: DECODE_COMPLETE failed");
        return false;
    }
    if (!last)
        b.cur--;  // the next input's colour change takes the end word's place
    return true;
}

uint16_t extent(int32_t v)
{
    return (uint16_t)clamp(v, 0, UINT16_MAX);
}

void fill_summary(build& b, const input& last)
{
    _COMBINE_COMPLETE_INFO& c = b.info->complete_emb_info;
    c.color_times = b.colors;
    c.memory_totle = (uint32_t)(b.cur - b.begin);
    c.stitch_totle = b.moves;
    c.xplusa = extent(b.all.max_x);
    c.xnegative = extent(-b.all.min_x);
    c.yplusa = extent(b.all.max_y);
    c.ynegative = extent(-b.all.min_y);
    c.lastx = (int16_t)clamp(last.ox, INT16_MIN, INT16_MAX);
    c.lasty = (int16_t)clamp(last.oy, INT16_MIN, INT16_MAX);
}

}  // namespace

void InitCombineInfo(_COMBINE_INFO* info, uint16_t* out, uint32_t size_bytes)
{
    memset(info, 0, sizeof(*info));
    info->fil_handle = DECODE_NULL;
    info->sava_data_addr = out;
    info->sava_data_size = size_bytes;
}

int CombineFlowerToMemory(_COMBINE_FLOWER* flowers, _COMBINE_INFO* info, uint16_t count)
{
    build b;
    b.info = info;
    b.begin = b.cur = info->sava_data_addr;
    b.end = info->sava_data_addr + info->sava_data_size / sizeof(uint16_t);
    InitRepayInfo(&b.repay);
    for (uint16_t k = 0; k < count; k++)
        info->bar_progress += flowers[k].file_size;
    const int level = g_emb_param.satincomplevel;
    input prev;
    int32_t prev_sx = 0, prev_sy = 0;
    for (uint16_t k = 0; k < count; k++) {
        _COMBINE_FLOWER* f = &flowers[k];
        if (!request(b, f, DECODE_OPEN)) {
            log::d("CFTM: DECODE_OPEN failed for file %d", k);
            return ERROR_NO_SPACE_IN_MEMORY;
        }
        const int32_t sx = k ? f->xspace : 0, sy = k ? f->yspace : 0;
        if (k > 0) {
            if (!join_inputs(b, f, sx - prev.ox - prev_sx, sy - prev.oy - prev_sy))
                return ERROR_NO_SPACE_IN_MEMORY;
            // a column still open ends with its input: the jump path already
            // starts from the compensated end point
            InitRepayInfo(&b.repay);
        }
        input in;
        in.f = f;
        in.t = step_transform_of(f);
        in.repair = clamp(f->repair + level, k_repair_min, k_repair_max);
        if (!read_input(b, in, k + 1 == count))
            return ERROR_NO_SPACE_IN_MEMORY;
        b.all.add(sx + in.ext.max_x, sy + in.ext.max_y);
        b.all.add(sx + in.ext.min_x, sy + in.ext.min_y);
        prev = in;
        prev_sx = sx;
        prev_sy = sy;
    }
    fill_summary(b, prev);
    if (!request(b, count ? &flowers[count - 1] : nullptr, DECODE_OVER)) {
        log::d("CFTM: DECODE_OVER failed");
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    return ERROR_NOTHING;
}
