#include "design/qv_outline_mode.h"

#include <cstring>

#include "design/qv_embmemory.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_paramdownload.h"
#include "uilt/log.h"

_OUTLINE_RUNTIME_CTX g_outline_ctx;

namespace
{

const _EMB_INFO& info_of(bool outline)
{
    return outline ? g_outline_ctx.outline_info : g_emb_info;
}

const uint16_t* words_of(bool outline)
{
    return outline ? g_outline_data : MEM_FILE_START;
}

uint32_t stream_words_of(bool outline)
{
    const uint32_t cap = outline ? G_OUTLINE_DATA_WORDS : MEM_FILE_START_WORDS;
    const uint32_t total = info_of(outline).emb_base.memory_totle;
    return total < cap ? total : cap;
}

}  // namespace

void Outline_InitContext()
{
    memset(&g_outline_ctx, 0, sizeof(g_outline_ctx));
    g_outline_ctx.stitch_data = g_outline_data;
}

bool Outline_SetMode(bool on)
{
    g_outline_ctx.enabled = on && g_outline_ctx.valid;
    const uint8_t flag = g_outline_ctx.enabled ? 1 : 0;
    g_mac_state.update([flag](_MAC_STATE& s) { s.if_special = flag; });
    log::d("[OUTLINE_FLOW] set mode: req=%d valid=%d enabled=%d outline_total=%u normal_total=%u", on,
           g_outline_ctx.valid, g_outline_ctx.enabled, g_outline_ctx.outline_info.emb_base.memory_totle,
           g_emb_info.emb_base.memory_totle);
    return g_outline_ctx.enabled;
}

bool Outline_IsEnabled()
{
    return g_outline_ctx.valid && (g_outline_ctx.enabled || g_mac_state.get().if_special != 0);
}

const uint16_t* Outline_GetActiveFileData()
{
    return words_of(Outline_IsEnabled());
}

uint32_t Outline_GetActiveStitchTotal()
{
    return info_of(Outline_IsEnabled()).emb_base.memory_totle;
}

uint32_t Outline_GetActiveStreamWords()
{
    return stream_words_of(Outline_IsEnabled());
}

int Outline_PublishCurrentModeToBoard()
{
    const bool outline = Outline_IsEnabled();
    const _EMB_INFO& info = info_of(outline);
    SendParamBlockToBoard(BLOCK_EMB_BASE, &info.emb_base, sizeof(info.emb_base), true);
    SendEmbColorParamToBoard(info.color, true);
    SendInFrontFile(words_of(outline), stream_words_of(outline), 0);
    return 1;
}
