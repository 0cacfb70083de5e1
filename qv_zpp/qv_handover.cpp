/*
 * Brings a newly connected board up to date: parameters first, then the working design and its
 * outline, the optional return of the frame, and the special states, after which the link phase
 * becomes LINK_READY. connect_dsb_init_load does this once at boot; connect_dsb_init does it from
 * the main loop whenever it finds LINK_ANSWERED, and also counts the passes without an answer.
 * Both watch g_sys_error for a timeout and set LINK_READY only when none is found. Popups and
 * design work go through two tables of function pointers, so either can be replaced.
 */
#include "qv_zpp/qv_handover.h"

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "design/qv_embmemory.h"
#include "design/qv_framemove.h"
#include "design/qv_outline_mode.h"
#include "design/qv_sidecar.h"
#include "design/qv_track.h"
#include "design/qv_workdesign.h"
#include "drivers/qv_gpio.h"
#include "machine/qv_beep.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_paramdownload.h"
#include "machine/qv_statistic.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_pop_standin.h"
#include "uilt/busy_hook.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/qv_factory.h"
#include "uilt/qv_gob.h"

handover_ui g_handover_ui = {
    .popup_current = pop_standin::popup_current,
    .show_busy = pop_standin::show_busy,
    .hide_busy = pop_standin::hide_busy,
    .ask = pop_standin::ask,
    .show_win = pop_standin::show_win,
    .update_screen = pop_standin::update_screen,
};

namespace
{

void rebuild_outline()
{
    Outline_RebuildFromCurrentDesign();
}

// The frame's displacement from the design's start to the current stitch.
bool way_back(uint8_t record[20])
{
    _DSP_YUEKUANG r = {};
    // The displacement is filled into a zeroed structure and copied out as raw bytes. The
    // structure must fit the 20 bytes of the record, which is also the length sent to the board.
    ResetEmbPos(MEM_FILE_START, &r);
    memcpy(record, &r, sizeof(r));
    return true;
}

}  // namespace

handover_design g_handover_design = {
    .rebuild_outline = rebuild_outline,
    .main_image = InitMemMainImageBase,
    .way_back = way_back,
};

namespace
{

constexpr unsigned k_boot_answer_us = 200000;  // the board normally answers within this
constexpr uint16_t k_way_back_bytes = 20;

void boot_sleep(unsigned us)
{
    usleep(us);
}

handover_boot_wait_fn s_boot_wait = boot_sleep;
bool s_draw_emb = false;   // the no-board design load has been done
uint32_t s_cnt = 0;        // passes without the board's answer
bool s_keep_idle = false;  // a run without identity: the link is never started
// Set only when this code put up the animation itself, so that hide_busy does not act on a popup
// that was already there.
bool s_busy_shown = false;

void repaint()
{
    busy_repaint();
}

void show_busy()
{
    // A current popup stays in front: no animation is shown over it, and the flag is left as it
    // was.
    if (g_handover_ui.popup_current())
        return;
    g_handover_ui.show_busy();
    s_busy_shown = true;
    repaint();
}

void hide_busy()
{
    if (s_busy_shown)
        g_handover_ui.hide_busy();
    s_busy_shown = false;
}

void open_speaker(uint16_t times, uint16_t on, uint16_t off)
{
    if (g.b_btn_voice)
        OpenSpeaker(times, on, off);
}

bool timed_out()
{
    return g_sys_error == ERROR_MSG_TIMEOUT;
}

bool design_loaded()
{
    return g_emb_info.emb_base.mem_No != 0;
}

// The working design rebuilt from its file, with the views the main window
// draws from it; 0 or the error code.
uint32_t reload_design()
{
    const uint32_t rc = work_design_select(g_emb_info.filepath, g_emb_info.filename, &g_emb_info.emb_base);
    if (rc == 0)
        work_design_draw_views(g_emb_info.emb_base);
    return rc;
}

// A design that cannot be loaded is dropped from work, and the board told.
void drop_design(uint32_t code)
{
    // The design record is reset before it is sent, so the block that reaches the board is the
    // reset one. Callers test design_loaded() again after this call instead of assuming that a
    // design remains.
    g_sys_error = (uint8_t)code;
    InitEmbInfo(0, &g_emb_info);
    repaint();
    SendParamBlockToBoard(BLOCK_EMB_BASE, &g_emb_info.emb_base, sizeof(g_emb_info.emb_base), true);
    SendTableCmdToBoard(CMD1_OPERATE, OP_WORK_MODE, 0);
    repaint();
}

void after_reload()
{
    if (g_handover_design.rebuild_outline)
        g_handover_design.rebuild_outline();
    Outline_SetMode(false);
}

void main_image()
{
    if (g_handover_design.main_image)
        g_handover_design.main_image();
}

void send_way_back()
{
    uint8_t record[k_way_back_bytes] = {};
    // A null entry or a false result sends nothing to the board; the hand-over carries on without
    // the frame move.
    if (!g_handover_design.way_back || !g_handover_design.way_back(record)) {
        log::d("hand-over: no way back to the design start");
        return;
    }
    SendArrayToBoardCmd(CMD1_OPERATE, OP_FRAME_TO_STITCH, record, k_way_back_bytes, true);
}

void special_state()
{
    SendTableCmdToBoard(CMD1_TEST, TEST_NEEDLE_MODE, 0);
    // Needle mode 0 is sent every time, the outline command only in the special state. The panel's
    // own outline mode is switched off along with it, to keep both sides in step.
    if (g_mac_state.get().if_special) {
        SendTableCmdToBoard(CMD1_OPERATE, OP_OUTLINE_MODE, 0);
        Outline_SetMode(false);
    }
}

// The main window, unless an identity window is due (it stays in front
// until the identity is stored).
void show_main_unless_identity_due()
{
    if (!b_factory_id_show() && !b_factory_show())
        g_handover_ui.show_win("win_main");
}

void finish()
{
    // The animation is taken down before the forced redraw, and the main window is requested only
    // after it.
    hide_busy();
    g_handover_ui.update_screen();
    show_main_unless_identity_due();
    open_speaker(2, 6, 8);
    // the state an operator (or a script playing one) waits for
    log::d("[HANDOVER] done, link phase %u", static_cast<unsigned>(g_output_sci.cmd_type));
}

// ---- statistics at boot ------------------------------------------------------------------------

void new_statistic(const std::string& path)
{
    time_t now = time(nullptr);
    tm t;
    gmtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are stored as 2024 and 1. The time
    // is UTC, not local time.
    Statistic_NewBuild(reinterpret_cast<const uint8_t*>(path.c_str()), (uint16_t)(t.tm_year + 1900),
                       (uint8_t)(t.tm_mon + 1), (uint8_t)t.tm_mday, (uint8_t)t.tm_hour, (uint8_t)t.tm_min);
    write_statistic_to_flash();
}

void boot_statistics(const std::string& path)
{
    Statistic_Init();
    const bool ok = read_statistic_from_flash();
    const int mem_no = g_emb_info.emb_base.mem_No;
    const uint32_t cur = Statistic_GetCur();
    log::d("[STAT] mem_No=%d, read_ok=%d, GetCur=%d, path=%s", mem_no, ok, cur, path.c_str());
    // A new record is built only for a loaded design that has no current one; otherwise the record
    // just read from flash is kept.
    if (mem_no != 0 && cur == 0) {
        log::d("[STAT] NewBuild path=%s", path.c_str());
        new_statistic(path);
    } else {
        log::d("[STAT] skip NewBuild: mem_No=%d(need !=%d), GetCur=%d(need ==0)", mem_no, 0, cur);
    }
}

void boot_statistics_again(const std::string& path)
{
    // Runs after boot_reload, which may have dropped the design, so both conditions are evaluated
    // afresh.
    read_statistic_from_flash();
    if (design_loaded() && Statistic_GetCur() == 0)
        new_statistic(path);
}

// ---- the two hand-overs ------------------------------------------------------------------------

void polled_handover()
{
    Outline_InitContext();
    SendAllParamToBoard(true, nullptr);
    // A timeout during the parameter download skips the design and the special states but still
    // reaches finish(), with the link phase left as it was.
    if (!timed_out()) {
        if (design_loaded()) {
            show_busy();
            const uint32_t rc = reload_design();
            if (rc != 0)
                drop_design(rc);
            hide_busy();
            // Tested again because drop_design may have run just above; the outline and the main
            // picture are built only for a design that survived the reload.
            if (design_loaded()) {
                show_busy();
                after_reload();
                hide_busy();
                main_image();
            }
        }
        Outline_PublishCurrentModeToBoard();
        if (g_emb_param.framerest && g_handover_ui.ask(TEXT_FRAME_RESET_QUESTION))
            send_way_back();
        special_state();
        // A timeout in the later steps leaves without finish(), so neither LINK_READY nor the
        // closing beep is given.
        if (timed_out()) {
            hide_busy();
            return;
        }
        g_output_sci.cmd_type = LINK_READY;
    }
    finish();
}

// The current design's record from its sidecar; a design whose sidecar
// cannot be read is no longer the current one.
std::string boot_design_record()
{
    const std::string path = get_emb_path();
    if (path.empty())
        return path;
    const size_t slash = path.rfind('/');
    // "/mnt/emb/A.DST" splits into "/mnt/emb/" and "A.DST"; a path without a slash gets an empty
    // folder and is used whole as the name.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    memset(&g_emb_info, 0, sizeof(g_emb_info));
    if (read_emb_sidecar(folder.c_str(), name.c_str(), &g_emb_info))
        return path;
    log::d("hand-over: the sidecar of %s cannot be read", path.c_str());
    // The stored path is emptied so that the next start does not try the same unreadable sidecar
    // again.
    set_emb_path("");
    InitEmbInfo(0, &g_emb_info);
    // The board is told only if it has answered; the panel's own record is reset in either case.
    if (g_output_sci.cmd_type == LINK_ANSWERED) {
        SendParamBlockToBoard(BLOCK_EMB_BASE, &g_emb_info.emb_base, sizeof(g_emb_info.emb_base), true);
        SendTableCmdToBoard(CMD1_OPERATE, OP_WORK_MODE, 0);
    }
    return "";
}

void boot_reload()
{
    if (!design_loaded())
        return;
    const uint32_t rc = reload_design();
    if (rc != 0)
        drop_design(rc);
    if (!design_loaded())
        return;
    repaint();
    after_reload();
    main_image();
    repaint();
}

}  // namespace

void handover_set_boot_wait(handover_boot_wait_fn fn)
{
    s_boot_wait = fn ? fn : boot_sleep;
}

void connect_dsb_reset()
{
    s_draw_emb = false;
    s_cnt = 0;
    s_keep_idle = false;
}

void connect_dsb_keep_idle()
{
    s_keep_idle = true;
}

void connect_dsb_init()
{
    if (s_keep_idle)
        return;
    const uint8_t phase = g_output_sci.cmd_type;
    // phase keeps the value read before the link is started, so the pass that starts the link
    // still goes on to be counted below.
    if (phase == LINK_IDLE)
        InitOprationParam(LINK_CONNECTING);
    if (phase == LINK_ANSWERED) {
        polled_handover();
        return;
    }
    // With the limit at 200, the first 199 counted passes return here and the 200th goes on.
    // Setting s_draw_emb then makes this a one-time step until connect_dsb_reset. Passes with a
    // ready link are counted too; they skip the reload but still reach the window switch.
    if (s_draw_emb || ++s_cnt < HANDOVER_NO_BOARD_PASSES)
        return;
    s_draw_emb = true;
    if (phase != LINK_READY && g_emb_info.emb_base.mem_No == 1 && reload_design() == 0) {
        show_busy();
        after_reload();
        hide_busy();
    }
    show_main_unless_identity_due();
    log::d("[HANDOVER] no-board passes counted out, link phase %u", static_cast<unsigned>(phase));
}

void connect_dsb_init_load()
{
    Outline_InitContext();
    InitOprationParam(LINK_CONNECTING);
    s_boot_wait(k_boot_answer_us);
    // Read before the link phase is tested, so the design record is filled in even when no board
    // has answered.
    const std::string path = boot_design_record();
    // Without an answer the boot step ends here, and the hand-over is left to connect_dsb_init in
    // the main loop.
    if (g_output_sci.cmd_type != LINK_ANSWERED)
        return;
    show_busy();
    SendAllParamToBoard(false, repaint);
    boot_statistics(path);
    Outline_PublishCurrentModeToBoard();
    if (!timed_out()) {
        boot_reload();
        boot_statistics_again(path);
        Outline_PublishCurrentModeToBoard();
        if (g_emb_param.framerest && !gpio_sudden_stop_pressed()) {
            // The animation must be gone before the question appears, and it is put back
            // afterwards for the remaining steps. With the sudden-stop input pressed, the question
            // is not asked at all.
            hide_busy();
            if (g_handover_ui.ask(TEXT_FRAME_RESET_QUESTION))
                send_way_back();
            show_busy();
        }
        repaint();
        special_state();
        repaint();
        if (timed_out()) {
            hide_busy();
            g_handover_ui.update_screen();
            return;
        }
        g_output_sci.cmd_type = LINK_READY;
    }
    finish();
}
