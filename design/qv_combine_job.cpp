/*
 * Builds the designs of a combine page one by one for display, and joins them into a single stored
 * design. The slots live in m_combine_info: combine_edit_name fills one, maincombineembhandle
 * turns the slots into word streams and drawings, and combine_build_display_canvas makes the shown
 * picture from a drawing. savacombinefile takes the distances between the designs from draw_pos,
 * which maincombineembhandle sets, so the build comes before the save. Both run
 * CombineFlowerToMemory with combineembcallback and share the flower records at MEM_COMBINE_BASE
 * and the word buffer MEM_FILE_DEVIDE_COMBINE.
 */
#include "design/qv_combine_job.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "design/qv_design_file.h"
#include "design/qv_devide_image.h"
#include "design/qv_emb_store.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_stitch.h"
#include "design/qv_workdesign.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

_COMBINE_FILE_INFO m_combine_info;

namespace
{

// the maker's format draws its colour blocks in these four palette numbers
const uint8_t k_maker_colors[4] = {211, 187, 35, 7};
constexpr int k_area_w = 596, k_area_h = 396;  // pixels of the page's work area

// These strings own the text that the slots' path and name pointers refer to.
std::string s_paths[COMBINE_MAX_DESIGNS], s_names[COMBINE_MAX_DESIGNS];

// Has to run after every assignment to a slot's strings, since an assignment may move their
// characters and leave the old pointers dangling.
void point_at_copies(int slot)
{
    m_combine_info.combine_base[slot].path = s_paths[slot].c_str();
    m_combine_info.combine_base[slot].name = s_names[slot].c_str();
}

// The kind by the name's suffix; a name of another kind is read as DST.
uint16_t type_of(const char* name)
{
    const int t = work_design_file_type(name);
    return (uint16_t)(t < 0 ? (int)FILE_DST : t);
}

// pixels per 0.1 mm of the page's work area
double area_scale(combine_area a)
{
    // The smaller ratio wins so that the area fits both ways: 298 by 99 gives 0.2 across and 0.4
    // down, so 0.2 is used.
    return std::min((double)k_area_w / (a.xarea * 10.0), (double)k_area_h / (a.yarea * 10.0));
}

_FLOWER_INFO summary_of(const _COMBINE_COMPLETE_INFO& c)
{
    _FLOWER_INFO fi{};
    fi.st = (int32_t)c.stitch_totle;
    fi.co = (int16_t)c.color_times;
    fi.xp = c.xplusa, fi.xn = c.xnegative, fi.yp = c.yplusa, fi.yn = c.ynegative;
    fi.lastx = c.lastx, fi.lasty = c.lasty;
    return fi;
}

}  // namespace

_COMBINE_FLOWER combine_flower_of(const _COMBINE_FILE_BASE& base, const combine_orient& orient, uint8_t slot)
{
    _COMBINE_FLOWER f{};
    f.file_No = slot;
    f.path = base.path;
    f.name = base.name;
    f.file_type = (uint8_t)base.file_type;
    f.file_size = base.file_size;
    // Whole quarter turns go into dir and the rest into angle. A mirrored design at 120 degrees
    // gets dir 1 + 4 = 5 and angle 30, so only the 30 degrees need the sine and cosine rotation.
    f.dir = (uint8_t)(orient.angle / 90 % 4 + (orient.mirror ? 4 : 0));
    f.angle = orient.angle % 90;
    f.xrate = (uint8_t)(orient.xrate & 0xFF);
    f.yrate = (uint8_t)(orient.yrate & 0xFF);
    return f;
}

void combine_edit_name(uint8_t slot, const char* path, const char* name, uint32_t size)
{
    if (slot >= COMBINE_MAX_DESIGNS)
        return;
    _COMBINE_FILE_BASE& b = m_combine_info.combine_base[slot];
    // Clearing the slot also drops the stream, summary and drawing address of the design it held
    // before.
    memset(&b, 0, sizeof(b));
    s_paths[slot] = path ? path : "";
    s_names[slot] = name ? name : "";
    // The pointers must be set first, because type_of reads the name through b.name.
    point_at_copies(slot);
    b.file_type = type_of(b.name);
    b.file_size = size;
}

void combine_remove_design(uint8_t slot)
{
    _COMBINE_FILE_INFO& job = m_combine_info;
    if (slot >= job.file_totle || slot >= COMBINE_MAX_DESIGNS)
        return;
    for (int i = slot; i + 1 < job.file_totle; i++) {
        job.combine_base[i] = job.combine_base[i + 1];
        s_paths[i] = s_paths[i + 1];
        s_names[i] = s_names[i + 1];
        // The copied entry still points at the strings of slot i + 1, so it is turned to its own.
        // Its image_addr is kept and goes on naming the canvas the design was drawn in.
        point_at_copies(i);
    }
    job.file_totle--;
    memset(&job.combine_base[job.file_totle], 0, sizeof(job.combine_base[0]));
}

bool combineembcallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower)
{
    if (info->fil_handle == DECODE_OPEN || info->fil_handle == DECODE_READ ||
        info->fil_handle == DECODE_COMPLETE)
        return design_file_request(info, flower, "combineembcallback");
    // The builder's closing DECODE_OVER request ends up here. It needs no file work, but must
    // return true or the finished build would count as failed.
    info->fil_handle = DECODE_NULL;
    return true;
}

int maincombineembhandle(const combine_orient* orient, const int* gap_x, const int* gap_y, combine_area area)
{
    _COMBINE_FILE_INFO& job = m_combine_info;
    static _COMBINE_INFO info;
    uint32_t next = 0;
    for (uint16_t i = 0; i < job.file_totle && i < COMBINE_MAX_DESIGNS; i++) {
        _COMBINE_FILE_BASE& b = job.combine_base[i];
        _COMBINE_FLOWER* f = reinterpret_cast<_COMBINE_FLOWER*>(MEM_COMBINE_BASE);
        *f = combine_flower_of(b, orient[i], (uint8_t)i);
        job.file_rdnums = i;
        // The streams lie back to back and data_addr counts words, not bytes: after a first stream
        // of 1200 words the second starts at 1200, and the room left shrinks by as much.
        b.data_addr = next;
        InitCombineInfo(&info, MEM_FILE_DEVIDE_COMBINE + next, (MEM_FILE_DEVIDE_COMBINE_WORDS - next) * 2);
        CombineFlowerCallBack = combineembcallback;
        const int rc = CombineFlowerToMemory(f, &info, 1);
        if (rc != ERROR_NOTHING)
            return rc;
        b.data_size = info.complete_emb_info.memory_totle;
        next += b.data_size;
        b.flw_info = summary_of(info.complete_emb_info);
        b.image_addr = MEM_COMBINE_IMAGE_BASE[COMBINE_DRAW_CANVAS + i];
        b.image_size = CANVAS_BYTES;
        // The drawing reads data_addr, data_size, flw_info and image_addr, so all four are set
        // before it.
        combineembdrawmemory(&b, area);
        // combineembdrawmemory has just set draw_pos to the bare start point, so the gaps can only
        // be added after it.
        b.draw_pos = POINT{gap_x[i] + combine_start_x(b.flw_info), gap_y[i] + combine_start_y(b.flw_info)};
    }
    return ERROR_NOTHING;
}

void combineembdrawmemory(_COMBINE_FILE_BASE* b, combine_area area)
{
    memset(b->image_addr, 0, CANVAS_BYTES);
    const _FLOWER_INFO& fi = b->flw_info;
    const double ms = area_scale(area);
    // the drawing never leaves its canvas, whatever the design's size
    const int wide = std::min((int)((fi.xn + fi.xp) * ms) + 1, CANVAS_W);
    // The cap is one less than the canvas height because the clip's bottom edge is high itself,
    // while its right edge is wide - 1.
    const int high = std::min((int)((fi.yn + fi.yp) * ms) + 1, CANVAS_H - 1);
    b->image_wide = (uint16_t)wide;
    b->image_height = (uint16_t)high;
    const RECT clip{0, 0, wide - 1, high};
    b->draw_pos = POINT{combine_start_x(fi), combine_start_y(fi)};
    // The scale shrinks a little to leave a border of one pixel: 500 units at 0.4 give wide 201,
    // and the far end lands on 0.396 * 500 + 1 = 199, inside the right edge 200.
    const double fx = ms * (wide - 2) / wide, fy = ms * (high - 2) / high;
    auto map = [&](int64_t x, int64_t y) {
        return POINT{(int32_t)((x + fi.xn) * fx + 1), (int32_t)((fi.yp + y) * fy + 1)};
    };
    const uint16_t* w = MEM_FILE_DEVIDE_COMBINE + b->data_addr;
    int64_t x = 0, y = 0;
    uint32_t color = 0;
    for (uint32_t i = 0; i < b->data_size && w[i] != ST_END; i++) {
        busy_repaint();
        if (w[i] == ST_COLOR)
            color++;
        int16_t xy[2];
        if (!st_move_of(w[i], xy))
            continue;
        // Stitch words count y upwards and the canvas downwards, hence the minus; the topmost
        // point, y = -yp, lands on row 1.
        const POINT from = map(x, y), to = map(x + xy[0], y - xy[1]);
        if (b->file_type == FILE_QVP)
            MemLine(from, to, &clip, b->image_addr, Get216Color(k_maker_colors[color % 4]));
        else
            Mem3DLine1(from, to, &clip, b->image_addr,
                       Get216Color(DEVIDE_COLOR_CYCLE[color % DEVIDE_COLOR_CYCLE_LEN]));
        x += xy[0];
        y -= xy[1];
    }
}

int savacombinefile(const combine_orient* orient)
{
    _COMBINE_FILE_INFO& job = m_combine_info;
    const uint16_t count = std::min<uint16_t>(job.file_totle, COMBINE_MAX_DESIGNS);
    _COMBINE_FLOWER* f = reinterpret_cast<_COMBINE_FLOWER*>(MEM_COMBINE_BASE);
    const POINT first = job.combine_base[0].draw_pos;
    for (uint16_t i = 0; i < count; i++) {
        f[i] = combine_flower_of(job.combine_base[i], orient[i], (uint8_t)i);
        f[i].xspace = i ? (int16_t)(job.combine_base[i].draw_pos.x - first.x) : 0;
        f[i].yspace = i ? (int16_t)(job.combine_base[i].draw_pos.y - first.y) : 0;
    }
    job.file_rdnums = 0;
    static _COMBINE_INFO info;
    // The joined stream overwrites the separate ones, so the slots' data_addr and data_size
    // describe nothing usable until maincombineembhandle has run again.
    InitCombineInfo(&info, MEM_FILE_DEVIDE_COMBINE, MEM_FILE_DEVIDE_COMBINE_SIZE);
    CombineFlowerCallBack = combineembcallback;
    const int rc = CombineFlowerToMemory(f, &info, count);
    if (rc != ERROR_NOTHING)
        return rc;
    // A number is looked for only once the build has succeeded; 0 means that none is free.
    const int n = emb_store_free_number(COMBINE_NAME_PATTERN, {});
    if (n == 0) {
        log::d("combine: every number is in use, nothing saved");
        return ERROR_NO_SPACE_IN_MEMORY;
    }
    durable_group group;
    const uint16_t* words = MEM_FILE_DEVIDE_COMBINE;
    int out =
        emb_store_add(group, emb_store_name(COMBINE_NAME_PATTERN, n), summary_of(info.complete_emb_info),
                      words, words + info.complete_emb_info.memory_totle);
    // The commit runs only after a successful add, and a failed commit is reported as missing
    // space.
    if (out == ERROR_NOTHING && !group.commit())
        out = ERROR_NO_SPACE_IN_MEMORY;
    return out;
}

void combine_build_display_canvas(uint8_t slot, bool selected)
{
    if (slot >= COMBINE_MAX_DESIGNS)
        return;
    const uint32_t* drawing = m_combine_info.combine_base[slot].image_addr;
    uint32_t* shown = MEM_COMBINE_IMAGE_BASE[slot];
    // The slot's own address comes first, as after a removal it may name another slot's canvas;
    // the fixed one serves a slot that has no drawing address yet.
    if (!drawing)
        drawing = MEM_COMBINE_IMAGE_BASE[COMBINE_DRAW_CANVAS + slot];
    if (selected) {
        memcpy(shown, drawing, CANVAS_BYTES);
        return;
    }
    for (int i = 0; i < CANVAS_PIXELS; i++)
        if (drawing[i] != 0)
            shown[i] = 0xFFFFFFFF;
}
