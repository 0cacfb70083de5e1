/*
 * Sends the parameter blocks by walking one constant table from top to bottom, so the order of its
 * rows is the order of transmission. SendAllParamToBoard hands each row to send_step, which sends
 * the memory the row points at or, for a row without a pointer, picks the source at that moment.
 * The global copies are read when their row is reached, so they must be filled before the walk
 * begins.
 */
#include "machine/qv_paramdownload.h"

#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "uilt/log.h"

bool g_light_state = false;
void (*g_p_send_laser_color_param)() = nullptr;

namespace
{

constexpr uint8_t k_bead_right_mode = 2;  // the left head's first byte: the right head works

}  // namespace

// clang-format off
const download_step g_param_download[] = {
    {DL_BLOCK,         BLOCK_MAC,        &g_mac_param,          sizeof(g_mac_param),          true },
    {DL_BLOCK,         BLOCK_EMB,        &g_emb_param,          sizeof(g_emb_param),          false},
    {DL_BLOCK,         BLOCK_FOOT,       &g_foot_param,         sizeof(g_foot_param),         false},
    {DL_BLOCK,         BLOCK_SEQUIN,     &g_msequ_param,        sizeof(g_msequ_param),        true },
    {DL_BEAD,          BLOCK_BEAD,       nullptr,               sizeof(_BEAD_PARAM),          false},
    {DL_BLOCK,         BLOCK_CORD,       &g_cord_param,         sizeof(g_cord_param),         false},
    {DL_BLOCK,         BLOCK_LASER,      &g_laser_param,        sizeof(g_laser_param),        false},
    {DL_LASER_COLORS,  0,                      nullptr,               0,                            false},
    {DL_BLOCK,         BLOCK_FRAME_CURVE,      &g_curve_param,        sizeof(g_curve_param),        true },
    {DL_FRAME,         BLOCK_FRAME,      nullptr,               sizeof(_EMB_FRAME),           false},
    {DL_BLOCK,         BLOCK_EMB_BASE,   &g_emb_info.emb_base,  sizeof(g_emb_info.emb_base),  false},
    {DL_NEEDLE_COLORS, BLOCK_NEEDLE_COLOURS,     nullptr,               0,                            true },
    {DL_BLOCK,         BLOCK_X_MOTOR,    &g_x_cloop_param,      sizeof(g_x_cloop_param),      false},
    {DL_BLOCK,         BLOCK_Y_MOTOR,    &g_y_cloop_param,      sizeof(g_y_cloop_param),      false},
    {DL_BLOCK,         BLOCK_MAIN_MOTOR, &g_main_motor_param,   sizeof(g_main_motor_param),   true },
    {DL_LIGHT,         OP_LIGHT,               nullptr,               1,                            false},
};
// clang-format on

const int g_param_download_size = sizeof(g_param_download) / sizeof(g_param_download[0]);

namespace
{

// Returns a pointer into g_frame_param, not a copy. A frame type at or above FRAME_TYPE_COUNT
// would index past the hoop records, so it is logged and replaced by PARAM_FRAME_OTHER.
const _EMB_FRAME* current_hoop()
{
    uint8_t t = g_mac_state.get().frame_type;
    if (t >= FRAME_TYPE_COUNT) {
        log::d("parameter download: frame type %u unknown, sending the record of %u", t, PARAM_FRAME_OTHER);
        t = PARAM_FRAME_OTHER;
    }
    return &g_frame_param[t];
}

void send_step(const download_step& s, bool polled)
{
    switch (s.kind) {
    case DL_BLOCK: SendParamBlockToBoard(s.sub, s.block, s.size, true); break;
    case DL_BEAD: {
        // The mode byte is always read from the left head's block. With the byte at 2, a polled
        // call sends the right block and a boot call the left one; both go out under the same
        // sub-code and size.
        const bool right = polled && g_bead_param.useneedle == k_bead_right_mode;
        SendParamBlockToBoard(s.sub, right ? &g_bead_param_right : &g_bead_param, s.size, true);
        break;
    }
    case DL_FRAME: SendParamBlockToBoard(s.sub, current_hoop(), s.size, true); break;
    case DL_LASER_COLORS:
        // While no sender is installed this row sends nothing and the walk goes on with the next
        // one.
        if (g_p_send_laser_color_param)
            g_p_send_laser_color_param();
        break;
    case DL_NEEDLE_COLORS: SendEmbColorParamToBoard(g_emb_info.color, true); break;
    case DL_LIGHT: SendSingleToBoardCmd(CMD1_OPERATE, s.sub, g_light_state ? 1 : 0, s.size, true); break;
    }
}

}  // namespace

void SendAllParamToBoard(bool polled, void (*hook)())
{
    for (int i = 0; i < g_param_download_size; i++) {
        send_step(g_param_download[i], polled);
        // The hook runs once the marked row's send has returned, whatever polled is. Five rows
        // carry the mark, so a full walk calls it five times.
        if (hook && g_param_download[i].boot_hook)
            hook();
    }
}
