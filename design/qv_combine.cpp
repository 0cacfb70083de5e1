// The design builder: inputs are read block by block through the callback,
// decoded into stitch words, transformed into the staging area (long steps
// split there) and worked from the staging area into the output with the
// satin compensation, five words of look-ahead and up to six of look-behind.
#include "design/qv_combine.h"

#include <cstdlib>
#include <cstring>

#include "design/qv_combine_build.h"
#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

combine_flower_callback CombineFlowerCallBack = nullptr;

using namespace combine_build;

namespace
{

constexpr int k_repair_min = -3;
constexpr int k_repair_max = 8;
constexpr uint32_t k_path_at = 1000;  // the jump path's points in the staging area
constexpr uint32_t k_block_words = COPY_BLOCK_MAX_WORDS + 2;

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool request(build& b, _COMBINE_FLOWER* f, FILE_DECODE_HANDLE what)
{
    b.info->fil_handle = what;
    return CombineFlowerCallBack && CombineFlowerCallBack(b.info, f);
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
        transform_begin(in, f);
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
