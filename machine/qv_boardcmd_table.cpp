#include "machine/qv_boardcmd_table.h"

#include "machine/qv_boardcmd.h"
#include "uilt/log.h"

// clang-format off
const board_cmd_row g_board_cmd_table[] = {
    // class 2: parameter blocks, the bytes as held in memory
    {2,   0,   66,   true,  "machine parameters"},
    {2,   1,   770,  true,  "embroidery parameters"},
    {2,   2,   40,   true,  "frame parameters of one frame type"},
    {2,   3,   200,  true,  "design base"},
    {2,   4,   8,    true,  "cord parameters"},
    {2,   6,   64,   true,  "sequin parameters"},
    {2,   7,   10,   true,  "presser-foot parameters"},
    {2,   8,   52,   true,  "X motor parameters"},
    {2,   9,   52,   true,  "Y motor parameters"},
    {2,   10,  52,   true,  "main motor parameters"},
    {2,   11,  25,   true,  "bead parameters"},
    {2,   12,  1000, true,  "needle colour table"},
    {2,   13,  720,  true,  "frame-curve parameters"},
    {2,   14,  30,   true,  "laser parameters"},
    {2,   15,  2000, false, "laser colour table: maximum light"},
    {2,   16,  2000, false, "laser colour table: minimum light"},
    {2,   17,  2000, false, "laser colour table: maximum speed"},
    {2,   18,  2000, false, "laser colour table: minimum speed"},
    // class 3: design stitch data
    {3,   0,   1540, true,  "first blocks and check number"},
    {3,   1,   1536, true,  "three blocks around the current stitch"},
    {3,   2,   512,  true,  "next block"},
    {3,   3,   512,  true,  "previous block"},
    // class 4: machine operations
    {4,   0,   0,    true,  "back to the origin"},
    {4,   2,   0,    true,  "back to the offset point"},
    {4,   3,   0,    true,  "take the frame position as offset point"},
    {4,   4,   0,    true,  "back to the stop point"},
    {4,   5,   0,    true,  "trim"},
    {4,   6,   0,    true,  "trace the design outline"},
    {4,   7,   2,    true,  "main shaft to angle"},
    {4,   8,   1,    true,  "change needle"},
    {4,   9,   1,    true,  "select frame type"},
    {4,   10,  1,    true,  "colour-change type"},
    {4,   11,  1,    true,  "work mode"},
    {4,   12,  0,    true,  "next embroidery method"},
    {4,   13,  0,    true,  "toggle jog speed"},
    {4,   14,  1,    true,  "speed step"},
    {4,   15,  1,    true,  "origin"},
    {4,   16,  20,   true,  "quick move forward or back by colour"},
    {4,   17,  20,   true,  "quick move back by stitches"},
    {4,   18,  1,    true,  "outline mode"},
    {4,   19,  20,   true,  "frame to the current stitch"},
    {4,   20,  0,    false, "trimmer not in position confirmed"},
    {4,   21,  0,    false, "hook not in position confirmed"},
    {4,   22,  1,    true,  "light switch"},
    {4,   23,  20,   true,  "end of a continuous quick move"},
    {4,   26,  0,    true,  "X drive alarm cleared"},
    {4,   27,  0,    true,  "Y drive alarm cleared"},
    {4,   28,  0,    true,  "sudden stop pressed"},
    {4,   29,  0,    true,  "sudden stop released"},
    {4,   100, 0,    true,  "clear stitch counter"},
    {4,   101, 0,    true,  "clear trim counter"},
    {4,   102, 0,    true,  "clear power-on time"},
    // class 6: board firmware transfer
    {6,   0,   6,    false, "firmware header"},
    {6,   1,   BOARD_CMD_SIZE_VARIES, true, "firmware piece"},
    // class 8: jog
    {8,   1,   0,    true,  "jog up"},
    {8,   2,   0,    true,  "jog down"},
    {8,   3,   0,    true,  "jog left"},
    {8,   4,   0,    true,  "jog right"},
    {8,   128, 0,    true,  "jog stop"},
    // class 9: run control
    {9,   0,   0,    false, "end of key action"},
    {9,   1,   0,    true,  "run forward"},
    {9,   2,   0,    true,  "stop"},
    {9,   3,   0,    true,  "run backward"},
    // class 10: tests
    {10,  0,   0,    true,  "hook"},
    {10,  1,   0,    true,  "trim"},
    {10,  2,   0,    true,  "push"},
    {10,  3,   0,    true,  "left bead"},
    {10,  4,   0,    true,  "right bead"},
    {10,  5,   0,    true,  "cord"},
    {10,  6,   1,    true,  "X motor"},
    {10,  7,   1,    true,  "Y motor"},
    {10,  8,   1,    true,  "main shaft"},
    {10,  9,   0,    true,  "encoder"},
    {10,  10,  0,    true,  "lock line"},
    {10,  12,  0,    true,  "sequin piece left 1"},
    {10,  13,  0,    true,  "sequin piece left 2"},
    {10,  14,  0,    true,  "sequin piece right 1"},
    {10,  15,  0,    true,  "sequin piece right 2"},
    {10,  16,  0,    true,  "sequin piece A"},
    {10,  17,  0,    true,  "sequin piece B"},
    {10,  18,  0,    true,  "sequin piece C"},
    {10,  19,  0,    true,  "sequin piece D"},
    {10,  20,  0,    true,  "presser foot"},
    {10,  21,  0,    true,  "presser-foot reset"},
    {10,  22,  1,    true,  "needle test mode"},
    {10,  24,  0,    true,  "presser-foot down"},
    {10,  25,  0,    true,  "lock"},
    {10,  26,  0,    true,  "sequin piece E"},
    {10,  27,  0,    true,  "sequin piece F"},
    {10,  28,  0,    true,  "sequin piece G"},
    {10,  29,  0,    true,  "sequin piece H"},
    {10,  30,  0,    true,  "sequin piece I"},
    {10,  31,  0,    true,  "sequin piece J"},
    {10,  32,  0,    true,  "sequin piece K"},
    {10,  33,  0,    true,  "sequin piece L"},
    {10,  34,  0,    true,  "laser on"},
    {10,  35,  0,    true,  "laser off"},
};
// clang-format on

const int g_board_cmd_table_size = sizeof(g_board_cmd_table) / sizeof(g_board_cmd_table[0]);

const board_cmd_row* board_cmd_find(uint8_t cmd1, uint8_t cmd2)
{
    if (cmd1 == CMD1_DSP_UPDATE && cmd2 > 1)
        cmd2 = 1;
    for (int i = 0; i < g_board_cmd_table_size; i++)
        if (g_board_cmd_table[i].cmd1 == cmd1 && g_board_cmd_table[i].cmd2 == cmd2)
            return &g_board_cmd_table[i];
    return nullptr;
}

bool SendParamBlockToBoard(uint8_t sub, const void* block, uint16_t nbyte, bool ifwait)
{
    const board_cmd_row* row = board_cmd_find(CMD1_PARAM, sub);
    if (!row || row->nbyte != nbyte || !block) {
        log::d("SendParamBlockToBoard: block %d of %d bytes refused", sub, nbyte);
        return false;
    }
    SendArrayToBoardCmd(CMD1_PARAM, sub, static_cast<const uint8_t*>(block), nbyte, ifwait);
    return true;
}

bool SendTableCmdToBoard(uint8_t cmd1, uint8_t cmd2, uint32_t value)
{
    const board_cmd_row* row = board_cmd_find(cmd1, cmd2);
    if (!row || row->nbyte > 4) {
        log::d("SendTableCmdToBoard: cmd1=0x%02X cmd2=0x%02X refused", cmd1, cmd2);
        return false;
    }
    SendSingleToBoardCmd(cmd1, cmd2, value, row->nbyte, row->wait);
    return true;
}
