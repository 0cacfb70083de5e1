// The design browser's select for work: the stored design chosen in the
// internal memory becomes the working design, built with the settings of
// its sidecar, placed in the machine's hoop, counted, recorded and sent
// to the board; the main window's work page follows either way.
//
// Threads: main-loop thread only (the board commands wait on it).
#include <cstring>
#include <ctime>
#include <string>

#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_statistic.h"
#include "machine/qv_syserror.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"

namespace
{

constexpr uint8_t k_dir_half_turn = 2;  // a hoop of kind code 0 takes the design turned

void record_statistic(const std::string& path)
{
    const time_t now = time(nullptr);
    tm t;
    gmtime_r(&now, &t);
    Statistic_NewBuild(reinterpret_cast<const uint8_t*>(path.c_str()), (uint16_t)(t.tm_year + 1900),
                       (uint8_t)(t.tm_mon + 1), (uint8_t)t.tm_mday, (uint8_t)t.tm_hour, (uint8_t)t.tm_min);
    write_statistic_to_flash();
}

}  // namespace

void win_pattern_udisk::select_for_work()
{
    if (m_xlist.selitem == k_list_no_item || m_file_state[0] == 0)
        return;
    if (app)
        app->show_pop(e_gif);
    const char* name = reinterpret_cast<const char*>(m_sel_fil_name[0].fname);
    readembinfo(current_folder().c_str(), name, &g_emb_info);
    _EMB_BASE& base = g_emb_info.emb_base;
    base.angle = 0;
    const uint8_t hoop = g_mac_state.get().frame_type;
    base.direction = hoop < FRAME_TYPE_COUNT && g_frame_param[hoop].frametype == 0 ? k_dir_half_turn : 0;
    g_sys_error = (uint8_t)selfileforwork(g_emb_info.filepath, g_emb_info.filename, &base);
    if (g_sys_error != 0) {
        base.mem_No = 0;
        memset(MEM_EMB_MOVE_BASE, 0, sizeof(MEM_EMB_MOVE_BASE));
    } else {
        Outline_RebuildFromCurrentDesign();
        Outline_SetMode(false);
        memset(&g_emb_info.emb_count, 0, sizeof(g_emb_info.emb_count));
        writeembinfo(g_emb_info.filepath, g_emb_info.filename, &g_emb_info);
        const std::string path = std::string(g_emb_info.filepath) + g_emb_info.filename;
        record_statistic(path);
        Outline_PublishCurrentModeToBoard();
        log::d("dir=%s,fn=%s", g_emb_info.filepath, g_emb_info.filename);
        set_emb_path(path);
    }
    PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_main_, 0, nullptr);
    if (app) {
        app->hide_pop(e_gif);
        app->open_speaker(2, 6, 8);
    }
}
