/*
 * Makes a stored design the work design and keeps its stitch info and laser colours together on
 * disk. Selecting fills the work memory first; the index maps, colour preview and sewing time are
 * then derived from it. The global laser colour table goes with g_emb_info alone, so records of
 * other designs leave it untouched.
 */
#include "design/qv_design_load.h"

#include "design/qv_color_preview.h"
#include "design/qv_design_file.h"
#include "design/qv_embdecode.h"
#include "design/qv_embdraw.h"
#include "design/qv_embmemory.h"
#include "design/qv_embtime.h"
#include "design/qv_sidecar.h"
#include "design/qv_workdesign.h"
#include "machine/qv_laser_color.h"
#include "uilt/log.h"

uint32_t g_pattern_all_time = 0;

bool readembinfo(const char* path, const char* fname, _EMB_INFO* info)
{
    if (!read_emb_sidecar(path, fname, info))
        return false;
    // A laser file that cannot be read does not fail the load: the table falls back to defaults,
    // so no colours of the previous design remain.
    if (info == &g_emb_info && !ReadLaserColorInfoFile(path, fname, g_laser_color_info, LASER_COLOR_ITEMS))
        InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    return true;
}

bool writeembinfo(const char* path, const char* fname, _EMB_INFO* info)
{
    if (!write_emb_sidecar(path, fname, info)) {
        log::d("writeembinfo: write inf failed, file=%s%s", path, fname);
        return false;
    }
    // Once the sidecar is written the result is true, even if the laser file fails, which is only
    // logged.
    if (info == &g_emb_info) {
        if (!WriteLaserColorInfoFile(path, fname, g_laser_color_info, LASER_COLOR_ITEMS, true))
            log::d("writeembinfo: write lci failed, file=%s%s", path, fname);
        return true;
    }
    write_default_laser_file(path, fname);
    return true;
}

bool write_default_laser_file(const char* path, const char* fname)
{
    static _LASER_COLOR_INFO s_defaults[LASER_COLOR_ITEMS];
    InitLaserColorInfoDefault(s_defaults, LASER_COLOR_ITEMS);
    if (WriteLaserColorInfoFile(path, fname, s_defaults, LASER_COLOR_ITEMS, true))
        return true;
    log::d("writeembinfo: write default lci failed, file=%s%s", path, fname);
    return false;
}

uint32_t selfileforwork(const char* path, const char* fname, _EMB_BASE* base)
{
    const uint32_t rc = work_design_select(path, fname, base);
    if (rc != 0)
        return rc;
    // The word count is capped at the size of the work memory, so the index maps are not built
    // from words beyond it.
    const uint32_t nwords =
        base->memory_totle < MEM_FILE_START_WORDS ? base->memory_totle : MEM_FILE_START_WORDS;
    const int if3D = work_design_file_type(fname) == FILE_QVP ? 0 : 1;
    emb_draw_index_maps(MEM_FILE_START, nwords,
                        {base->cur_xplusa, base->cur_xnegative, base->cur_yplusa, base->cur_ynegative}, if3D);
    prebuild_color_replay_raw();
    // Fills the time buckets that get_allsti_time sums, so it has to run before it.
    show_pattern_total_sti();
    get_allsti_time();
    return 0;
}

void show_pattern_total_sti()
{
    const uint32_t n = g_emb_info.emb_base.memory_totle;
    EmbTimeFromDesign(&g_emb_time_all, MEM_FILE_START, n < MEM_FILE_START_WORDS ? n : MEM_FILE_START_WORDS);
    EmbTimeClearBuckets(&g_emb_time_work);
}

float get_allsti_time()
{
    const float t = EmbTimeBucketsSec(&g_emb_time_all);
    // Rounds to the nearest whole second, 12.5 giving 13, while the caller gets the unrounded
    // time.
    g_pattern_all_time = (uint32_t)(t + 0.5f);
    return t;
}
