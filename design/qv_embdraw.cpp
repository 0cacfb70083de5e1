// The design's index maps.
#include "design/qv_embdraw.h"

#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_index_under.h"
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
constexpr int PATH_LINES = 256;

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

// The pen walking the design: the word it stands before, its position
// (y downwards) and the colour entry of the lines there.
struct pen {
    uint32_t word;
    int32_t x, y;
    uint16_t entry;  // colour number + 1, wrapping below the colour bits' limit
};

// Where the pen stands after the design: at its end word or after nwords.
pen design_end(const uint16_t* words, uint32_t nwords)
{
    pen p = {0, 0, 0, 1};
    for (; words && p.word < nwords && words[p.word] != ST_END; p.word++) {
        int16_t xy[2];
        if (words[p.word] == ST_COLOR)
            p.entry = (uint16_t)(p.entry % MAX_COLOUR_ENTRY + 1);
        if (st_move_of(words[p.word], xy)) {
            p.x += xy[0];
            p.y -= xy[1];
        }
    }
    return p;
}

// The lines of both maps from the last to the first, PATH_LINES at a time,
// each path filled from its end and drawn beneath the lines after it.
struct map_paths {
    const map_fit* maps;
    const RECT* area;
    index_cover* covers;
    bool shaded;
    POINT path[2][PATH_LINES + 1];
    uint16_t entries[PATH_LINES];
    int first = PATH_LINES;

    map_paths(const map_fit* m, const RECT* a, index_cover* c, bool s)
        : maps(m), area(a), covers(c), shaded(s)
    {
    }
    void draw()
    {
        for (int k = 0; k < 2; k++) {
            index_path_under(path[k] + first, entries + first, PATH_LINES - first + 1, area, maps[k].buf,
                             shaded, &covers[k]);
            path[k][PATH_LINES] = path[k][first];
        }
        first = PATH_LINES;
    }
};

}  // namespace

void emb_draw_index_maps(const uint16_t* words, uint32_t nwords, const emb_extent& ext, int if3D)
{
    memset(MEM_EMB_IMAGE_BASE, 0, sizeof(MEM_EMB_IMAGE_BASE));
    memset(MEM_EMB_MOVE_BASE, 0, sizeof(MEM_EMB_MOVE_BASE));
    const map_fit maps[2] = {track_map(ext), move_map(ext)};
    const RECT area = {0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1};
    static index_cover covers[2];
    map_paths paths(maps, &area, covers, if3D == 1);
    for (int k = 0; k < 2; k++)
        index_cover_init(&covers[k], maps[k].buf, &area);
    const pen end = design_end(words, nwords);
    int32_t x = end.x, y = end.y;
    uint16_t entry = end.entry;
    for (int k = 0; k < 2; k++)
        paths.path[k][PATH_LINES] = map_point(maps[k], ext, x, y);
    for (uint32_t i = end.word; i-- > 0;) {
        // back over word i: a line ends here when it moved the pen
        const uint16_t w = words[i];
        if (w == ST_COLOR)
            entry = (uint16_t)(entry == 1 ? MAX_COLOUR_ENTRY : entry - 1);
        int16_t xy[2];
        if (!st_move_of(w, xy))
            continue;
        x -= xy[0];
        y += xy[1];
        const int f = --paths.first;
        paths.entries[f] = entry;
        paths.path[0][f] = map_point(maps[0], ext, x, y);
        paths.path[1][f] = map_point(maps[1], ext, x, y);
        if (f == 0)
            paths.draw();
    }
    paths.draw();
}

void buildembdrawmemory(const _COMBINE_INFO* combine_info, int if3D)
{
    if (!combine_info)
        return;
    const _COMBINE_COMPLETE_INFO& c = combine_info->complete_emb_info;
    const uint32_t nwords = c.memory_totle < MEM_FILE_START_WORDS ? c.memory_totle : MEM_FILE_START_WORDS;
    emb_draw_index_maps(MEM_FILE_START, nwords, {c.xplusa, c.xnegative, c.yplusa, c.ynegative}, if3D);
}
