/*
 * Sends the needle colours as one parameter block.
 */
#include "machine/qv_colortable.h"

#include <cstring>

#include "machine/qv_boardcmd_table.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramdownload.h"

void SendEmbColorParamToBoard(const uint8_t* colors, bool need_ack)
{
    if (!colors)
        return;
    // The laser bytes are replaced in a copy, so the caller's sequence stays intact; colors must
    // supply all 1,000 bytes.
    uint8_t table[EMB_COLOR_TABLE_SIZE];
    memcpy(table, colors, sizeof(table));
    if (g_laser_param.laserneedle == 0)
        for (uint8_t& c : table)
            if (c == COLOR_SEG_LASER)
                c = 1;
    SendParamBlockToBoard(BLOCK_NEEDLE_COLOURS, table, sizeof(table), need_ack);
}
