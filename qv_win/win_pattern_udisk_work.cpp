// The design browser's select for work: the stored design chosen in the
// internal memory becomes the working design, built with the settings of
// its sidecar, placed in the machine's hoop, counted, recorded and sent
// to the board; the main window's work page follows either way. And the
// hand-over of the selection to the split and combine pages.
//
// Threads: main-loop thread only (the board commands wait on it).
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_combine_job.h"
#include "design/qv_devide.h"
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
    // without its sidecar a design is not loaded: the record would still
    // name the design loaded before
    if (!file_exist(current_folder().c_str(), (std::string(name) + ".inf").c_str()) ||
        !readembinfo(current_folder().c_str(), name, &g_emb_info)) {
        log::d("select for work: %s%s has no sidecar", current_folder().c_str(), name);
        g_sys_error = ERROR_ILLEGAL_FILE;
        PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_main_, 0, nullptr);
        if (app)
            app->hide_pop(e_gif);
        return;
    }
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

// ---- split and combine ------------------------------------------------------------------------

uint32_t win_pattern_udisk::selfilefordevide(const char* file_path, const char* file_name, uint32_t file_size)
{
    return (uint32_t)devidebuildflowerhandle(file_path, file_name, file_size);
}

// The filled selection slots in slot order, two to four of them, from the
// folder shown.
int win_pattern_udisk::selfileforcombine()
{
    m_combine_info.file_rdnums = 0;
    std::vector<int> slots;
    for (int s = 0; s < PATTERN_SEL_SLOTS; s++)
        if (m_file_state[s])
            slots.push_back(s);
    m_combine_info.file_totle = (uint16_t)slots.size();
    if (slots.size() < 2 || slots.size() > COMBINE_MAX_DESIGNS)
        return -2;
    const std::string folder = current_folder();
    for (size_t i = 0; i < slots.size(); i++) {
        const FILINFO& f = m_sel_fil_name[slots[i]];
        combine_edit_name((uint8_t)i, folder.c_str(), reinterpret_cast<const char*>(f.fname), f.fsize);
    }
    return 0;
}

void win_pattern_udisk::on_split()
{
    if (!app)
        return;
    const bool none = m_sel_state ? m_mul_num == 0 : m_xlist.selitem == k_list_no_item || !m_file_state[0];
    if (none) {
        app->show_pop(e_tip, TEXT_PATTERN_NOTHING_SELECTED);
        return;
    }
    if (m_sel_state && m_mul_num > 1) {
        app->show_pop(e_tip, TEXT_PATTERN_SPLIT_ONE);
        return;
    }
    int slot = 0;
    while (slot < PATTERN_SEL_SLOTS - 1 && !m_file_state[slot])
        slot++;
    memset(&s_devide_info, 0, sizeof(s_devide_info));
    std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO());
    const char* name = reinterpret_cast<const char*>(m_sel_fil_name[slot].fname);
    if (!readembinfo(current_folder().c_str(), name, rec.get())) {
        log::d("split: %s%s has no sidecar", current_folder().c_str(), name);
        g_sys_error = ERROR_ILLEGAL_FILE;
        return;
    }
    g_sys_error = (uint8_t)selfilefordevide(rec->filepath, rec->filename, rec->emb_base.filesize);
    if (g_sys_error == 0)
        PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_devide_, 0, nullptr);
}

void win_pattern_udisk::on_combine()
{
    if (selfileforcombine() != 0) {
        if (app)
            app->show_pop(e_tip, TEXT_PATTERN_COMBINE_COUNT);
        return;
    }
    PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_combine_, 0, nullptr);
}
