/*
 * Splits a design by decoding it once into MEM_FILE_DEVIDE_COMBINE and walking those words again
 * for each drawing and each save. The decoder's callback stores the totals in s_devide_info and
 * the length in s_words, then draws the whole design into the first map. devide_keep_whole_design
 * has to copy that map before a split point is drawn over it, because InitMemDevideImageBase finds
 * the other part by comparing the two maps. Saving measures both parts in one walk and commits
 * them as one group.
 */
#include "design/qv_devide.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "design/qv_design_file.h"
#include "design/qv_devide_image.h"
#include "design/qv_emb_store.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_stitch.h"
#include "design/qv_view_buffers.h"
#include "design/qv_workdesign.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

_DEVIDE_FILE_INFO s_devide_info;

namespace
{

constexpr uint32_t k_walk_limit_words = 33423360 / 2;  // half the work buffer
constexpr int k_map_w = INDEX_MAP_W, k_map_h = INDEX_MAP_H;
constexpr int k_fit_w = 594, k_fit_h = 394, k_map_margin = 2;
constexpr int k_canvas_offset = 6;  // map entry (c, r) lies under canvas pixel (c + 6, r + 6)
constexpr uint16_t k_other_part = 0x1000;
const RECT k_map_rect = {0, 0, k_map_w - 1, k_map_h - 1};

std::string s_path, s_name;
uint32_t s_words = 0;  // words of the decoded design, its end word included

uint32_t walk_end()
{
    // Until a decode has finished s_words is 0, so each walk ends at once.
    return std::min({s_words, k_walk_limit_words, MEM_FILE_DEVIDE_COMBINE_WORDS});
}

// One move word's step: x from the low byte, y from the high byte, each
// sign and magnitude.
void step_of(uint16_t w, int* dx, int* dy)
{
    int16_t xy[2];
    GetXYFromData(w, xy);
    *dx = xy[0];
    *dy = xy[1];
}

// index counts moves from 0: with a split point of 3, mode 0 draws moves 0 to 2 and mode 1 draws
// from move 3 on.
bool drawn(const _DEVIDE_FILE_INFO* info, int64_t index)
{
    if (info->devide_stitches == 0)
        return true;
    return info->devide_mode == 0 ? index < info->devide_stitches : index >= info->devide_stitches;
}

// Walks the decoded words: f(kind, dx, dy) for every move word, kind the
// code word before it (0 for a plain stitch), with the busy hook each word.
template <class F>
void walk_moves(F f)
{
    const uint32_t n = walk_end();
    uint16_t code = 0;
    for (uint32_t i = 0; i < n; i++) {
        busy_repaint();
        const uint16_t w = MEM_FILE_DEVIDE_COMBINE[i];
        if (w == ST_END)
            return;
        if (st_is_code(w)) {
            // The code is held for one move only; a second code word before that move replaces the
            // first.
            code = w;
            continue;
        }
        int dx, dy;
        step_of(w, &dx, &dy);
        // i is the index of the move word itself, not of its code word; returning false ends the
        // walk.
        if (!f(i, code, dx, dy))
            return;
        code = 0;
    }
}

}  // namespace

uint32_t devide_words()
{
    return s_words;
}

bool devide_point_inside(const _DEVIDE_FILE_INFO& info)
{
    // st counts the moves plus one: a point at st - 1 leaves the second part empty
    return info.devide_stitches > 0 && info.devide_stitches < info.flw_info.st - 1;
}

int devidebuildflowerhandle(const char* path, const char* name, uint32_t size)
{
    memset(&s_devide_info, 0, sizeof(s_devide_info));
    // The flower record takes only pointers, so path and name are kept in strings that outlive
    // this call.
    s_path = path ? path : "";
    s_name = name ? name : "";
    s_words = 0;
    _COMBINE_FLOWER* f = reinterpret_cast<_COMBINE_FLOWER*>(MEM_COMBINE_BASE);
    memset(f, 0, sizeof(*f));
    f->path = s_path.c_str();
    f->name = s_name.c_str();
    const int type = work_design_file_type(s_name.c_str());
    f->file_type = (uint8_t)(type < 0 ? (int)FILE_DST : type);
    f->file_size = size;
    f->xrate = f->yrate = 100;
    static _COMBINE_INFO info;
    InitCombineInfo(&info, MEM_FILE_DEVIDE_COMBINE, MEM_FILE_DEVIDE_COMBINE_SIZE);
    CombineFlowerCallBack = devidecallback;
    return CombineFlowerToMemory(f, &info, 1);
}

bool devidecallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower)
{
    if (info->fil_handle != DECODE_OVER)
        return design_file_request(info, flower, "devidecallback");
    const _COMBINE_COMPLETE_INFO& c = info->complete_emb_info;
    _FLOWER_INFO& fi = s_devide_info.flw_info;
    fi.co = (int16_t)c.color_times;
    fi.st = (int32_t)c.stitch_totle;
    fi.xn = c.xnegative, fi.xp = c.xplusa, fi.yn = c.ynegative, fi.yp = c.yplusa;
    fi.lastx = c.lastx, fi.lasty = c.lasty;
    // Set before drawing, since the walk reads no further than this count.
    s_words = c.memory_totle;
    devideembdrawmemory(&s_devide_info);
    info->fil_handle = DECODE_NULL;
    return true;
}

void devideembdrawmemory(const _DEVIDE_FILE_INFO* info)
{
    memset(MEM_DEVIDE_COMBINE_BASE1, 0, sizeof(MEM_DEVIDE_COMBINE_BASE1));
    const _FLOWER_INFO& fi = info->flw_info;
    const int64_t W = std::max(1, fi.xn + fi.xp), H = std::max(1, fi.yn + fi.yp);
    // Scale with 20 fractional bits, the smaller of the two ratios so that both sides fit. A 1188
    // x 400 design gives 0.5, stored as 524288: it is drawn 594 x 200, with left 2 and top 99.
    const int64_t rate = (int64_t)(std::min((double)k_fit_w / W, (double)k_fit_h / H) * (1 << 20));
    const int64_t left = (k_fit_w - ((W * rate) >> 20)) / 2 + k_map_margin;
    const int64_t top = (k_fit_h - ((H * rate) >> 20)) / 2 + k_map_margin;
    // y already grows downwards here, so adding yp puts the highest point at 0 before scaling.
    auto map = [&](int64_t x, int64_t y) {
        return POINT{(int32_t)((((x + fi.xn) * rate) >> 20) + left),
                     (int32_t)((((y + fi.yp) * rate) >> 20) + top)};
    };
    int64_t x = 0, y = 0, index = 0;
    uint16_t color = 0;
    walk_moves([&](uint32_t, uint16_t code, int dx, int dy) {
        // Colours are counted in the undrawn part too, so a block keeps its colour wherever the
        // split point lies.
        if (code == ST_COLOR)
            color++;
        const int sy = -dy;  // y grows downwards on the screen
        // Entries hold colour + 1 because 0 means an empty pixel. Moves of zero length draw
        // nothing but still advance index, which must match the count in devide_stitches.
        if ((dx != 0 || dy != 0) && drawn(info, index))
            Mem3DLine2(map(x, y), map(x + dx, y + sy), &k_map_rect, MEM_DEVIDE_COMBINE_BASE1,
                       (uint16_t)(color + 1));
        x += dx;
        y += sy;
        index++;
        return true;
    });
}

void devide_keep_whole_design()
{
    memcpy(MEM_DEVIDE_COMBINE_BASE2, MEM_DEVIDE_COMBINE_BASE1, sizeof(MEM_DEVIDE_COMBINE_BASE2));
}

void devide_combine_backdrop()
{
    std::fill(std::begin(MEM_DEVIDE_COMBINE_IMAGE_BASE), std::end(MEM_DEVIDE_COMBINE_IMAGE_BASE),
              DEVIDE_BACKDROP);
    DrawGridLine(MEM_DEVIDE_COMBINE_IMAGE_BASE, CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
}

void InitMemDevideImageBase(const _DEVIDE_FILE_INFO* info)
{
    uint16_t* part = MEM_DEVIDE_COMBINE_BASE1;
    const uint16_t* whole = MEM_DEVIDE_COMBINE_BASE2;
    // Where the two parts cross, the highlighted one keeps the pixel: only entries empty in its
    // own map are marked.
    for (int i = 0; i < k_map_w * k_map_h; i++)
        if (whole[i] != 0 && part[i] == 0)
            part[i] = k_other_part;
    uint32_t* canvas = MEM_DEVIDE_COMBINE_IMAGE_BASE;
    devide_combine_backdrop();
    // Point 0 in mode 1 makes the whole design the second part, so it is shown in colour.
    const bool coloured = info->devide_stitches != 0 || info->devide_mode != 0;
    for (int r = 0; r < k_map_h; r++)
        for (int c = 0; c < k_map_w; c++) {
            const uint16_t e = part[r * k_map_w + c];
            if (e == 0)
                continue;
            uint32_t& px = canvas[(r + k_canvas_offset) * CANVAS_W + c + k_canvas_offset];
            if (e == k_other_part || !coloured) {
                px = 0xFFFFFFFF;
                continue;
            }
            // The seventeenth block is stored as 17 and gives (17 - 1) % 15 = 1, the second colour
            // of the cycle.
            const int n = ((e & INDEX_COLOR_MASK) - 1) % DEVIDE_COLOR_CYCLE_LEN;
            px = shaded_colour(Get216Color(DEVIDE_COLOR_CYCLE[n]), (uint8_t)(e >> INDEX_SHADE_SHIFT));
        }
}

namespace
{

// The summary of a part as its words are walked: moves, colour blocks,
// extents from the part's start point (which they include), end point.
struct part_summary {
    _FLOWER_INFO fi{};
    int32_t x = 0, y = 0;
    int32_t min_x = 0, min_y = 0;

    explicit part_summary(int32_t first_st) { fi.co = 1, fi.st = first_st; }
    void color() { fi.co++; }
    void move(int dx, int dy)
    {
        x += dx, y += dy;
        fi.st++;
        fi.xp = std::max(fi.xp, x), fi.yp = std::max(fi.yp, y);
        min_x = std::min(min_x, x), min_y = std::min(min_y, y);
    }
    _FLOWER_INFO done()
    {
        fi.xn = -min_x, fi.yn = -min_y;
        fi.lastx = x, fi.lasty = y;
        return fi;
    }
};

// Walks the design once: both parts' summaries, and the word index where
// the second part begins.
uint32_t summarise_parts(_DEVIDE_FILE_INFO* info)
{
    // Both counts end one above the number of moves, but p1 starts at 0 so that it can be compared
    // with the split point first. Ten moves split at 4 give st 5 and 7.
    part_summary p1(0), p2(1);
    uint32_t split_at = 0;
    walk_moves([&](uint32_t i, uint16_t code, int dx, int dy) {
        part_summary& p = split_at == 0 ? p1 : p2;
        if (code == ST_COLOR)
            p.color();
        p.move(dx, dy);
        if (split_at == 0 && p1.fi.st == info->devide_stitches) {
            p1.fi.st++;  // room for the end record
            // The next word may be a code word, so the second part keeps the code of its first
            // move.
            split_at = i + 1;
        }
        return true;
    });
    info->flw_info1 = p1.done();
    info->flw_info2 = p2.done();
    return split_at;
}

}  // namespace

int builddevideembtoflash(_DEVIDE_FILE_INFO* info)
{
    if (!devide_point_inside(*info)) {
        log::d("devide: split point %d is not inside the design of %d stitches, nothing saved",
               info->devide_stitches, info->flw_info.st);
        return ERROR_NOTHING;
    }
    const uint32_t split_at = summarise_parts(info);
    // Neither file is in place until the commit, so n1 is passed as taken; with 1 and 3 in use the
    // parts get 2 and 4.
    const int n1 = emb_store_free_number(DEVIDE_NAME_PATTERN, {});
    const int n2 = n1 ? emb_store_free_number(DEVIDE_NAME_PATTERN, {n1}) : 0;
    if (split_at == 0 || n2 == 0) {
        log::d("devide: no two free numbers for the parts (first %d)", n1);
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    const uint16_t* words = MEM_FILE_DEVIDE_COMBINE;
    durable_group group;
    // The first part's words carry no end word, so the store adds the end record. Both parts are
    // built in the same output image, hence one after the other.
    int rc = emb_store_add(group, emb_store_name(DEVIDE_NAME_PATTERN, n1), info->flw_info1, words,
                           words + split_at);
    if (rc == ERROR_NOTHING)
        rc = emb_store_add(group, emb_store_name(DEVIDE_NAME_PATTERN, n2), info->flw_info2, words + split_at,
                           words + walk_end());
    if (rc == ERROR_NOTHING && !group.commit())
        rc = ERROR_NO_SPACE_IN_MEMORY;
    if (rc != ERROR_NOTHING)
        log::d("devide: the split at %d was not saved", info->devide_stitches);
    return rc;
}
