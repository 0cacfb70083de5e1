/*
 * Expands one design record into a list of builder inputs, one per repeat or two for a mirrored
 * pair, and has them combined into the main design buffer. work_design_select runs the build first
 * and touches the start and offset points only if it succeeded. work_design_draw_views then reads
 * the same buffer together with the word count and extents the build stored in the record, so it
 * must come after a build. The input list itself lives in the shared MEM_COMBINE_BASE memory.
 */
#include "design/qv_workdesign.h"

#include <cstdlib>
#include <cstring>

#include "design/qv_design_file.h"
#include "design/qv_embdecode.h"
#include "design/qv_embdraw.h"
#include "design/qv_embmemory.h"
#include "design/qv_embtime.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "uilt/log.h"

namespace
{

// clang-format off
// second design of a mirrored pair, by repeat_type 1..3 and orientation 0..7
const uint8_t s_mirror[3][8] = {
    {4, 7, 6, 5, 0, 3, 2, 1},  // left-right
    {6, 5, 4, 7, 2, 1, 0, 3},  // top-bottom
    {2, 3, 0, 1, 6, 7, 4, 5},  // both
};
// clang-format on

constexpr int k_hoop_y_bias = 40;

// Leaves xspace and yspace at zero for the caller to fill. path and name are stored as pointers
// and must stay valid until the build is over.
_COMBINE_FLOWER input_of(const _EMB_BASE& b, const char* path, const char* name, int type, int slot)
{
    _COMBINE_FLOWER f{};
    f.file_No = (uint8_t)slot;
    f.path = path;
    f.name = name;
    f.file_type = (uint8_t)type;
    f.dir = b.direction;
    f.xrate = b.xrate;
    f.yrate = b.yrate;
    f.angle = b.angle;
    f.repair = b.xrepair;
    f.file_size = b.filesize;
    return f;
}

int axis_reach(int repeats, int transition, int plus, int negative)
{
    // Distance from the first copy to the last, plus the extent on the side the copies move
    // towards. Three repeats 1000 apart with extents 400 and 200 reach 2400, or 2200 when the
    // transition is -1000.
    return abs((repeats - 1) * transition) + (transition > 0 ? plus : negative);
}

}  // namespace

uint8_t work_design_mirror_dir(int repeat_type, uint8_t dir)
{
    if (repeat_type < 1 || repeat_type > 3 || dir > 7)
        return dir;
    // Type 1 turns orientation 0 into 4 and 4 back into 0; each row of the table undoes itself in
    // this way.
    return s_mirror[repeat_type - 1][dir];
}

int work_design_file_type(const char* name)
{
    char suffix[5];
    GetFileSuffix(name, suffix);
    if (strcmp(suffix, ".DST") == 0)
        return FILE_DST;
    if (strcmp(suffix, ".DSB") == 0)
        return FILE_DSB;
    if (strcmp(suffix, ".QVP") == 0)
        return FILE_QVP;
    return -1;
}

int work_design_inputs(const _EMB_BASE& b, const char* path, const char* name, int type, _COMBINE_FLOWER* out,
                       int max)
{
    // A mirrored pair takes precedence over the repeat counts, and both of its inputs carry the
    // same plain transitions.
    if (b.repeat_type >= 1 && b.repeat_type <= 3) {
        if (max < 2)
            return 0;
        out[0] = input_of(b, path, name, type, 0);
        out[1] = input_of(b, path, name, type, 1);
        out[1].dir = work_design_mirror_dir(b.repeat_type, b.direction);
        for (int i = 0; i < 2; i++) {
            out[i].xspace = b.xtransition;
            out[i].yspace = b.ytransition;
        }
        return 2;
    }
    // A repeat count of zero means a single copy.
    const int cols = b.xrepeat ? b.xrepeat : 1, rows = b.yrepeat ? b.yrepeat : 1;
    if (cols * rows > max)
        return 0;
    const bool columns_first = b.prority_dir == 1;
    // Output order follows prority_dir: with 2 columns and 3 rows, the value 1 fills column 0 from
    // row 0 to 2 before column 1, and other values go row by row.
    const int outer = columns_first ? cols : rows, inner = columns_first ? rows : cols;
    int n = 0;
    for (int o = 0; o < outer; o++) {
        for (int i = 0; i < inner; i++, n++) {
            const int col = columns_first ? o : i, row = columns_first ? i : o;
            out[n] = input_of(b, path, name, type, n);
            // Offsets are measured from the first copy, so a transition of 500 puts column 2 at
            // 1000.
            out[n].xspace = (int16_t)(b.xtransition * col);
            out[n].yspace = (int16_t)(b.ytransition * row);
        }
    }
    return n;
}

bool work_design_area_ok(const _EMB_BASE& b)
{
    const int cols = b.xrepeat ? b.xrepeat : 1, rows = b.yrepeat ? b.yrepeat : 1;
    return axis_reach(cols, b.xtransition, b.src_xplusa, b.src_xnegative) <= WORK_DESIGN_AREA_LIMIT &&
           axis_reach(rows, b.ytransition, b.src_yplusa, b.src_ynegative) <= WORK_DESIGN_AREA_LIMIT;
}

uint32_t work_design_build(const char* path, const char* name, _EMB_BASE* base)
{
    const int type = work_design_file_type(name);
    if (type < 0) {
        log::d("work design: %s%s is no design file", path, name);
        return ERROR_ILLEGAL_FILE;
    }
    _COMBINE_FLOWER* inputs = reinterpret_cast<_COMBINE_FLOWER*>(MEM_COMBINE_BASE);
    const int max = (int)(MEM_COMBINE_BASE_SIZE / sizeof(_COMBINE_FLOWER));
    const int count = work_design_inputs(*base, path, name, type, inputs, max);
    if (count == 0) {
        log::d("work design: %d x %d repeats are more inputs than %d", base->xrepeat, base->yrepeat, max);
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    // Checked before the builder is set up, so up to this point an error leaves the record and the
    // design buffer as they were.
    if (!work_design_area_ok(*base))
        return ERROR_FILE_AREA_LIMIT;
    _COMBINE_INFO job;
    InitCombineInfo(&job, MEM_FILE_START, MEM_FILE_START_SIZE);
    CombineFlowerCallBack = buildembcallback;
    const int rc = CombineFlowerToMemory(inputs, &job, (uint16_t)count);
    const _COMBINE_COMPLETE_INFO& c = job.complete_emb_info;
    // Copied before the result is looked at, so after a failed build the record describes what the
    // builder reported, not the previous design.
    base->cur_colors = c.color_times;
    base->memory_totle = c.memory_totle;
    base->cur_stitches = c.stitch_totle;
    base->cur_xplusa = c.xplusa;
    base->cur_xnegative = c.xnegative;
    base->cur_yplusa = c.yplusa;
    base->cur_ynegative = c.ynegative;
    return (uint32_t)rc;
}

uint32_t work_design_select(const char* path, const char* name, _EMB_BASE* base)
{
    const uint32_t rc = work_design_build(path, name, base);
    if (rc != 0)
        return rc;
    // One snapshot supplies the frame position and the hoop type, so they belong to the same
    // machine state.
    const _MAC_STATE st = g_mac_state.get();
    // Selecting the design again keeps the start point it was first given.
    if (base->if_start == 0) {
        base->xstart = st.abs_frame_x;
        base->ystart = st.abs_frame_y;
        base->if_start = 1;
    }
    base->xoffset = 0;
    base->yoffset = 0;
    // Also guards the table index; for other frame types the offsets stay at zero, yet if_offset
    // is still set.
    if (st.frame_type < PARAM_FRAME_OTHER) {
        const _EMB_FRAME& hoop = g_frame_param[st.frame_type];
        base->xoffset = hoop.x_center * 10;
        // y_size * 5 is half the hoop's height in tenths: a y_size of 400 with y_center 0 gives
        // 2000 - 40 = 1960.
        base->yoffset = hoop.y_size * 5 + hoop.y_center * 10 - k_hoop_y_bias;
    }
    base->if_offset = 1;
    return 0;
}

void work_design_draw_views(const _EMB_BASE& base)
{
    // Limits the count to what the buffer can hold, so neither the drawing nor the time table
    // reads past its end.
    const uint32_t nwords =
        base.memory_totle < MEM_FILE_START_WORDS ? base.memory_totle : MEM_FILE_START_WORDS;
    emb_draw_index_maps(MEM_FILE_START, nwords,
                        {base.cur_xplusa, base.cur_xnegative, base.cur_yplusa, base.cur_ynegative}, 1);
    EmbTimeFromDesign(&g_emb_time_all, MEM_FILE_START, nwords);
}
