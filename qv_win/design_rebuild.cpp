/*
 * Builds the working design in g_emb_info again after its settings changed, then brings the
 * outline, the sidecar, the board and the window into line with it. Both entry points put the new
 * settings into emb_base before the build, which takes that record, and treat a non-zero return as
 * failure. An edit can fall back on the settings stored in the sidecar; a hoop change has no such
 * second try and unloads the design.
 */
#include "qv_win/design_rebuild.h"

#include <cstring>

#include "design/qv_design_load.h"
#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "design/qv_track.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embparam.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "uilt/log.h"

namespace
{

constexpr uint8_t k_dir_half_turn = 2;

void call(void (*fn)())
{
    if (fn)
        fn();
}

uint32_t build_current()
{
    return selfileforwork(g_emb_info.filepath, g_emb_info.filename, &g_emb_info.emb_base);
}

void send_base()
{
    SendParamBlockToBoard(BLOCK_EMB_BASE, &g_emb_info.emb_base, sizeof(g_emb_info.emb_base), true);
}

// The outline of the new stitches (the outline design and its records).
void rebuild_outline()
{
    if (g_emb_info.emb_base.mem_No != 0)
        Outline_RebuildFromCurrentDesign();
}

}  // namespace

void design_unload(const design_rebuild_ui& ui)
{
    InitEmbInfo(0, &g_emb_info);
    memset(MEM_EMB_MOVE_BASE, 0, sizeof(MEM_EMB_MOVE_BASE));
    // Sent after the reset, because the board is to get the emptied record.
    send_base();
    call(ui.refresh_frame);
}

bool design_edit_apply(const _EMB_BASE& edited, const design_rebuild_ui& ui)
{
    g_emb_info.emb_base = edited;
    const uint32_t rc = build_current();
    // Stored before the fallback, whose own result goes only to the log, so the popup tells why
    // the edited settings failed.
    g_sys_error = (uint8_t)rc;
    if (rc != 0) {
        // Copies, because readembinfo refills the very record that holds the path and the name.
        const std::string path = g_emb_info.filepath, name = g_emb_info.filename;
        log::d("design edit: the design cannot be built with the new settings (%u)", rc);
        if (!readembinfo(path.c_str(), name.c_str(), &g_emb_info))
            InitEmbInfo(1, &g_emb_info);
        const uint32_t again = build_current();
        if (again != 0) {
            log::d("design edit: the previous settings cannot be built either (%u)", again);
            design_unload(ui);
            call(ui.main_reset);
            return false;
        }
    }
    // Also reached after a successful fallback: everything below then shows, saves and sends the
    // previous settings.
    rebuild_outline();
    show_pattern_total_sti();
    get_allsti_time();
    if (ui.update_total_time)
        ui.update_total_time(g_pattern_all_time);
    // on screen before the sidecar's sync and the board's waits
    call(ui.refresh_frame);
    InitMemMainImageBase();
    call(ui.show);
    writeembinfo(g_emb_info.filepath, g_emb_info.filename, &g_emb_info);
    send_base();
    SendEmbColorParamToBoard(g_emb_info.color, true);
    SendInFrontFile(MEM_FILE_START, MEM_FILE_START_WORDS, 0);
    call(ui.beep);
    // rc still holds the first build's result, so a successful fallback returns false too.
    return rc == 0;
}

bool design_rebuild_for_hoop(const design_rebuild_ui& ui)
{
    const uint8_t kind = g_mac_state.get().frame_type;
    _EMB_BASE& b = g_emb_info.emb_base;
    b.angle = 0;
    // The range test comes first because kind indexes the table; an unknown hoop gets the upright
    // direction.
    b.direction = (kind < FRAME_TYPE_COUNT && g_frame_param[kind].frametype == 0) ? k_dir_half_turn : 0;
    const uint32_t rc = build_current();
    g_sys_error = (uint8_t)rc;
    if (rc != 0) {
        log::d("frame page: the design cannot be built for hoop %u (%u)", kind, rc);
        design_unload(ui);
        return false;
    }
    rebuild_outline();
    writeembinfo(g_emb_info.filepath, g_emb_info.filename, &g_emb_info);
    send_base();
    SendInFrontFile(MEM_FILE_START, MEM_FILE_START_WORDS, 0);
    call(ui.refresh_frame);
    return true;
}
