// The design's index maps.
#include "design/qv_embdraw.h"

#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_stitch.h"
#include "design/qv_track.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"

namespace
{

constexpr int MOVE_MAP_W = 596;
constexpr int MOVE_MAP_H = 396;
constexpr uint32_t MAX_COLOUR_ENTRY = INDEX_COLOR_MASK;  // colour numbers wrap below it

// A map: its scale and the pixel of the design's left and top edge.
struct map_fit {
    uint32_t rate;
    int32_t left, top;
    uint16_t* buf;
};

POINT map_point(const map_fit& m, const emb_extent& e, int32_t x, int32_t y)
{
    return {(int32_t)((((int64_t)x + e.xnegative) * m.rate) >> 20) + m.left,
            (int32_t)((((int64_t)y + e.yplusa) * m.rate) >> 20) + m.top};
}

uint32_t fixed_scale(float s)
{
    return (uint32_t)(s * (float)(1u << 20));
}

// The hoop-preview map: the larger of hoop and design on each axis.
map_fit move_map(const emb_extent& e)
{
    const _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type % FRAME_TYPE_COUNT];
    const int w = (int)e.xplusa + e.xnegative, h = (int)e.yplusa + e.ynegative;
    int sw = hoop.x_size * 10 > w ? hoop.x_size * 10 : w;
    int sh = hoop.y_size * 10 > h ? hoop.y_size * 10 : h;
    sw = sw > 0 ? sw : 1;
    sh = sh > 0 ? sh : 1;
    const float sx = (float)MOVE_MAP_W / (float)sw, sy = (float)MOVE_MAP_H / (float)sh;
    return {fixed_scale(sx < sy ? sx : sy), 1, 1, MEM_EMB_MOVE_BASE};
}

// The track map: the scale and centring of the live track, less its
// canvas offset.
map_fit track_map(const emb_extent& e)
{
    _EMB_TRACK t;
    track_fit(&t, e.xplusa, e.xnegative, e.yplusa, e.ynegative);
    return {t.x_rate, t.screenxfloat + 2 - TRACK_OFFSET, t.screenyfloat + 2 - TRACK_OFFSET,
            MEM_EMB_IMAGE_BASE};
}

}  // namespace

void emb_draw_index_maps(const uint16_t* words, uint32_t nwords, const emb_extent& ext, int if3D)
{
    memset(MEM_EMB_IMAGE_BASE, 0, sizeof(MEM_EMB_IMAGE_BASE));
    memset(MEM_EMB_MOVE_BASE, 0, sizeof(MEM_EMB_MOVE_BASE));
    const map_fit maps[2] = {track_map(ext), move_map(ext)};
    const RECT area = {0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1};
    int32_t x = 0, y = 0;  // y downwards
    uint16_t entry = 1;    // colour number + 1, wrapping below the colour bits' limit
    POINT pen[2] = {map_point(maps[0], ext, 0, 0), map_point(maps[1], ext, 0, 0)};
    for (uint32_t i = 0; words && i < nwords && words[i] != ST_END; i++) {
        const uint16_t w = words[i];
        if (w == ST_COLOR)
            entry = (uint16_t)(entry % MAX_COLOUR_ENTRY + 1);
        if (st_is_code(w))
            continue;
        int16_t xy[2];
        GetXYFromData(w, xy);
        if (xy[0] == 0 && xy[1] == 0)
            continue;
        x += xy[0];
        y -= xy[1];
        for (int k = 0; k < 2; k++) {
            const POINT b = map_point(maps[k], ext, x, y);
            if (if3D == 1)
                Mem3DLine2(pen[k], b, &area, maps[k].buf, entry);
            else
                MemLine2(pen[k], b, &area, maps[k].buf, entry);
            pen[k] = b;
        }
    }
}

void buildembdrawmemory(const _COMBINE_INFO* combine_info, int if3D)
{
    if (!combine_info)
        return;
    const _COMBINE_COMPLETE_INFO& c = combine_info->complete_emb_info;
    const uint32_t nwords = c.memory_totle < MEM_FILE_START_WORDS ? c.memory_totle : MEM_FILE_START_WORDS;
    emb_draw_index_maps(MEM_FILE_START, nwords, {c.xplusa, c.xnegative, c.yplusa, c.ynegative}, if3D);
}
