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

uint16_t* const s_stage = combinefile_memory;
uint8_t s_pairs[COMBINEFILE_MEMORY_WORDS];  // satin pair flags of the staged words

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
    uint16_t last_code = 0;  // the code word just written, owner of the next move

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
    combine_transform t;
    int repair;
    int32_t ax = 0, ay = 0;  // untransformed absolute position
    int32_t tx = 0, ty = 0;  // last transformed point
    int32_t ox = 0, oy = 0;  // compensated position: the input's end point
    extents ext;
    bool pending_jump = false;
    uint16_t carry[2];
    bool carried = false;
    bool last_move = false;  // the last staged word was a move, (last_x, last_y)
    int last_x = 0, last_y = 0;
    uint32_t staged = 0;  // words in the staging area
    uint32_t done = 0;    // of them worked into the output
    bool end_staged = false;
    uint32_t new_moves = 0;  // moves and colours staged, not yet counted in the build
    uint16_t new_colors = 0;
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

// The staging area never runs out of room: transform_block makes sure a
// whole block fits before it starts. Each staged word gets its satin pair
// flags with the word before it.
inline void stage_code(input& in, uint16_t w)
{
    s_pairs[in.staged] = 0;
    s_stage[in.staged++] = w;
    in.last_move = false;
}

inline void stage_move(input& in, int x, int y)
{
    s_pairs[in.staged] = in.last_move ? repay_pair_flags_of(in.last_x, in.last_y, x, y) : 0;
    s_stage[in.staged++] = st_move(x, y);
    in.last_move = true;
    in.last_x = x;
    in.last_y = y;
}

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
// takes over the code that preceded the step (or stays a jump).
void stage_split(input& in, int sx, int sy)
{
    const int ax = abs(sx), ay = abs(sy), k = split_parts(ax, ay);
    const int gx = sx < 0 ? -1 : 1, gy = sy < 0 ? -1 : 1;
    const int px = gx * (ax / k), py = gy * (ay / k);
    const int rx = gx * (ax - (k - 1) * (ax / k)), ry = gy * (ay - (k - 1) * (ay / k));
    uint16_t remembered = 0;
    if (!in.pending_jump) {
        if (in.staged > 0 && st_is_code(s_stage[in.staged - 1])) {
            remembered = s_stage[in.staged - 1];
            s_stage[in.staged - 1] = ST_JUMP;  // a code for a code: its pair flags stay
        } else {
            stage_code(in, ST_JUMP);
        }
    }
    stage_move(in, px, py);
    for (int i = 1; i < k - 1; i++) {
        stage_code(in, ST_JUMP);
        stage_move(in, px, py);
    }
    const uint16_t last = in.pending_jump ? ST_JUMP : remembered;
    if (last)
        stage_code(in, last);
    stage_move(in, rx, ry);
    in.new_moves += k;
    in.pending_jump = false;
}

inline void transform_move(input& in, uint16_t w)
{
    const int mx = w & 0x7F, my = (w >> 8) & 0x7F;
    in.ax += w & 0x80 ? -mx : mx;
    in.ay += w & 0x8000 ? -my : my;
    int32_t x = in.ax, y = in.ay;
    combine_transform_apply(in.t, &x, &y);
    const int sx = x - in.tx, sy = y - in.ty;
    in.tx = x;
    in.ty = y;
    // |sx| or |sy| above the limit (one unsigned comparison each)
    if ((unsigned)(sx + COMBINE_MAX_STEP) > 2u * COMBINE_MAX_STEP ||
        (unsigned)(sy + COMBINE_MAX_STEP) > 2u * COMBINE_MAX_STEP) {
        stage_split(in, sx, sy);
        return;
    }
    in.new_moves++;
    in.pending_jump = false;
    stage_move(in, sx, sy);
}

bool transform_block(build& b, input& io, const uint16_t* words, uint32_t n)
{
    if (io.staged + (uint64_t)n * k_stage_per_word > COMBINEFILE_MEMORY_WORDS) {
        log::d("CFTM: staging area full (%u words and %u more)", io.staged, n);
        return false;
    }
    // a copy of the state that no store into the staging area can touch,
    // so that it stays in registers
    input in = io;
    for (uint32_t i = 0; i < n && !in.end_staged; i++) {
        const uint16_t w = words[i];
        if (!st_is_code(w)) {
            transform_move(in, w);
            continue;
        }
        if (w == ST_END)
            in.end_staged = true;
        else if (w == ST_COLOR)
            in.new_colors++;
        in.pending_jump = w == ST_JUMP;
        stage_code(in, w);
    }
    b.moves += in.new_moves;
    b.colors = (uint16_t)(b.colors + in.new_colors);
    in.new_moves = 0;
    in.new_colors = 0;
    io = in;
    return true;
}

// ---- repair stage ------------------------------------------------------------------------------

bool fits_word(int x, int y)
{
    return abs(x) <= k_word_max && y <= k_word_max && y >= k_word_min_y;
}

// A compensated move too long for one word goes out in two halves, split as
// the transform splits: the first half a jump, the code it had on the second.
bool write_move(build& b, int x, int y)
{
    if (fits_word(x, y))
        return b.put(st_move(x, y));
    const int hx = x / 2, hy = y / 2;
    const uint16_t code = b.last_code;  // written just before this move
    b.moves++;
    if (code == 0)
        return b.put(ST_JUMP) && b.put(st_move(hx, hy)) && b.put(st_move(x - hx, y - hy));
    b.cur[-1] = ST_JUMP;
    return b.put(st_move(hx, hy)) && b.put(code) && b.put(st_move(x - hx, y - hy));
}

inline bool work_word(build& b, input& in, _REPAY& repay, const repay_view& staged)
{
    const uint16_t w = s_stage[in.done];
    if (st_is_code(w)) {
        if (!b.put(w))
            return overflow();
        b.last_code = w;
        in.done++;
        return true;
    }
    int16_t xy[2];
    GetXYFromData(w, xy);
    const bool satin = repay.ifstrin || satin_impl::may_open(staged, in.done);
    if (satin)
        satin_impl::repay_move(&repay, xy, staged, in.done, in.repair);
    in.ox += xy[0];
    in.oy += xy[1];
    in.ext.add(in.ox, in.oy);
    if (!(satin ? write_move(b, xy[0], xy[1]) : b.put(w)))  // an untouched move goes out as staged
        return overflow();
    b.last_code = 0;
    in.done++;
    return true;
}

// Works the staged words while more than the look-ahead remain (all of them
// once the end word is staged), then moves the window.
bool work_words(build& b, input& in)
{
    // copies of the state that the satin call cannot touch, so that they stay in registers
    build bl = b;
    input il = in;
    _REPAY repay = b.repay;
    const repay_view staged{s_stage, il.staged, s_pairs};
    bool ok = true;
    while (il.done < il.staged && (il.end_staged || il.staged - il.done > k_lookahead)) {
        if (!(ok = work_word(bl, il, repay, staged)) || s_stage[il.done - 1] == ST_END)
            break;
    }
    bl.repay = repay;
    b = bl;
    in = il;
    return ok;
}

bool repair_stage(build& b, input& in)
{
    if (!work_words(b, in))
        return false;
    if (in.end_staged)
        return true;
    if (b.cur >= b.end && in.staged > in.done) {
        log::d("CFTM: pNewFlower overflow at line ~1637, pNew=%p all=%p", (void*)b.cur, (void*)b.end);
        return false;
    }
    const uint32_t drop = in.done > k_lookbehind ? in.done - k_lookbehind : 0;
    memmove(s_stage, s_stage + drop, (in.staged - drop) * sizeof(uint16_t));
    memmove(s_pairs, s_pairs + drop, in.staged - drop);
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
        in.t = combine_transform_of(f);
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
