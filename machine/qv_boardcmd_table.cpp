/*
 * Holds the table of board commands and two senders that check a request against it before passing
 * it on. Both look the command up with board_cmd_find(): SendParamBlockToBoard() uses the row to
 * verify a block's size, while SendTableCmdToBoard() takes both the size and the waiting from it.
 * Accepted commands go on to the slot code in qv_boardcmd, so its rules about waiting and the
 * calling thread hold here too. The table's size is computed from the array, so the search covers
 * a new row without further changes.
 */
#include "machine/qv_boardcmd_table.h"

#include "machine/qv_boardcmd.h"
#include "uilt/log.h"

// Each row: class, sub-command, data bytes, waited for, what it does.
// clang-format off
const board_cmd_row g_board_cmd_table[] = {
    // class 2: parameter blocks, the bytes as held in memory
    {CMD1_PARAM,      BLOCK_MAC,                66,   true,  "machine parameters"},
    {CMD1_PARAM,      BLOCK_EMB,                770,  true,  "embroidery parameters"},
    {CMD1_PARAM,      BLOCK_FRAME,              40,   true,  "frame parameters of one frame type"},
    {CMD1_PARAM,      BLOCK_EMB_BASE,           200,  true,  "design base"},
    {CMD1_PARAM,      BLOCK_CORD,               8,    true,  "cord parameters"},
    {CMD1_PARAM,      BLOCK_SEQUIN,             64,   true,  "sequin parameters"},
    {CMD1_PARAM,      BLOCK_FOOT,               10,   true,  "presser-foot parameters"},
    {CMD1_PARAM,      BLOCK_X_MOTOR,            52,   true,  "X motor parameters"},
    {CMD1_PARAM,      BLOCK_Y_MOTOR,            52,   true,  "Y motor parameters"},
    {CMD1_PARAM,      BLOCK_MAIN_MOTOR,         52,   true,  "main motor parameters"},
    {CMD1_PARAM,      BLOCK_BEAD,               25,   true,  "bead parameters"},
    {CMD1_PARAM,      BLOCK_NEEDLE_COLOURS,     1000, true,  "needle colour table"},
    {CMD1_PARAM,      BLOCK_FRAME_CURVE,        720,  true,  "frame-curve parameters"},
    {CMD1_PARAM,      BLOCK_LASER,              30,   true,  "laser parameters"},
    {CMD1_PARAM,      BLOCK_LASER_LIGHT_MAX,    2000, false, "laser colour table: maximum light"},
    {CMD1_PARAM,      BLOCK_LASER_LIGHT_MIN,    2000, false, "laser colour table: minimum light"},
    {CMD1_PARAM,      BLOCK_LASER_SPEED_MAX,    2000, false, "laser colour table: maximum speed"},
    {CMD1_PARAM,      BLOCK_LASER_SPEED_MIN,    2000, false, "laser colour table: minimum speed"},
    // class 3: design stitch data
    {CMD1_EMB_DATA,   EMB_DATA_FRONT,           1540, true,  "first blocks and check number"},
    {CMD1_EMB_DATA,   EMB_DATA_START_UP,        1536, true,  "three blocks around the current stitch"},
    {CMD1_EMB_DATA,   EMB_DATA_NEXT,            512,  true,  "next block"},
    {CMD1_EMB_DATA,   EMB_DATA_PREVIOUS,        512,  true,  "previous block"},
    // class 4: machine operations
    {CMD1_OPERATE,    OP_TO_ORIGIN,             0,    true,  "back to the origin"},
    {CMD1_OPERATE,    OP_TO_OFFSET_POINT,       0,    true,  "back to the offset point"},
    {CMD1_OPERATE,    OP_SET_OFFSET_POINT,      0,    true,  "take the frame position as offset point"},
    {CMD1_OPERATE,    OP_TO_STOP_POINT,         0,    true,  "back to the stop point"},
    {CMD1_OPERATE,    OP_TRIM,                  0,    true,  "trim"},
    {CMD1_OPERATE,    OP_TRACE_OUTLINE,         0,    true,  "trace the design outline"},
    {CMD1_OPERATE,    OP_SHAFT_TO_ANGLE,        2,    true,  "main shaft to angle"},
    {CMD1_OPERATE,    OP_CHANGE_NEEDLE,         1,    true,  "change needle"},
    {CMD1_OPERATE,    OP_FRAME_TYPE,            1,    true,  "select frame type"},
    {CMD1_OPERATE,    OP_COLOUR_CHANGE_TYPE,    1,    true,  "colour-change type"},
    {CMD1_OPERATE,    OP_WORK_MODE,             1,    true,  "work mode"},
    {CMD1_OPERATE,    OP_NEXT_EMB_METHOD,       0,    true,  "next embroidery method"},
    {CMD1_OPERATE,    OP_JOG_SPEED,             0,    true,  "toggle jog speed"},
    {CMD1_OPERATE,    OP_SPEED_STEP,            1,    true,  "speed step"},
    {CMD1_OPERATE,    OP_ORIGIN,                1,    true,  "origin"},
    {CMD1_OPERATE,    OP_QUICK_MOVE,            20,   true,  "quick move forward or back by colour"},
    {CMD1_OPERATE,    OP_QUICK_MOVE_BACK,       20,   true,  "quick move back by stitches"},
    {CMD1_OPERATE,    OP_OUTLINE_MODE,          1,    true,  "outline mode"},
    {CMD1_OPERATE,    OP_FRAME_TO_STITCH,       20,   true,  "frame to the current stitch"},
    {CMD1_OPERATE,    OP_TRIMMER_CONFIRMED,     0,    false, "trimmer not in position confirmed"},
    {CMD1_OPERATE,    OP_HOOK_CONFIRMED,        0,    false, "hook not in position confirmed"},
    {CMD1_OPERATE,    OP_LIGHT,                 1,    true,  "light switch"},
    {CMD1_OPERATE,    OP_QUICK_MOVE_END,        20,   true,  "end of a continuous quick move"},
    {CMD1_OPERATE,    OP_X_ALARM_CLEARED,       0,    true,  "X drive alarm cleared"},
    {CMD1_OPERATE,    OP_Y_ALARM_CLEARED,       0,    true,  "Y drive alarm cleared"},
    {CMD1_OPERATE,    OP_SUDDEN_STOP_PRESSED,   0,    true,  "sudden stop pressed"},
    {CMD1_OPERATE,    OP_SUDDEN_STOP_RELEASED,  0,    true,  "sudden stop released"},
    {CMD1_OPERATE,    OP_CLEAR_STITCHES,        0,    true,  "clear stitch counter"},
    {CMD1_OPERATE,    OP_CLEAR_TRIMS,           0,    true,  "clear trim counter"},
    {CMD1_OPERATE,    OP_CLEAR_POWER_TIME,      0,    true,  "clear power-on time"},
    // class 6: board firmware transfer
    {CMD1_DSP_UPDATE, DSP_UPDATE_HEAD,          6,    false, "firmware header"},
    {CMD1_DSP_UPDATE, DSP_UPDATE_FIRST_PIECE,   BOARD_CMD_SIZE_VARIES, true, "firmware piece"},
    // class 8: jog
    {CMD1_JOG,        JOG_UP,                   0,    true,  "jog up"},
    {CMD1_JOG,        JOG_DOWN,                 0,    true,  "jog down"},
    {CMD1_JOG,        JOG_LEFT,                 0,    true,  "jog left"},
    {CMD1_JOG,        JOG_RIGHT,                0,    true,  "jog right"},
    {CMD1_JOG,        JOG_STOP,                 0,    true,  "jog stop"},
    // class 9: run control
    {CMD1_RUN,        RUN_KEY_END,              0,    false, "end of key action"},
    {CMD1_RUN,        RUN_FORWARD,              0,    true,  "run forward"},
    {CMD1_RUN,        RUN_STOP,                 0,    true,  "stop"},
    {CMD1_RUN,        RUN_BACKWARD,             0,    true,  "run backward"},
    // class 10: tests
    {CMD1_TEST,       TEST_HOOK,                0,    true,  "hook"},
    {CMD1_TEST,       TEST_TRIM,                0,    true,  "trim"},
    {CMD1_TEST,       TEST_PUSH,                0,    true,  "push"},
    {CMD1_TEST,       TEST_BEAD_LEFT,           0,    true,  "left bead"},
    {CMD1_TEST,       TEST_BEAD_RIGHT,          0,    true,  "right bead"},
    {CMD1_TEST,       TEST_CORD,                0,    true,  "cord"},
    {CMD1_TEST,       TEST_X_MOTOR,             1,    true,  "X motor"},
    {CMD1_TEST,       TEST_Y_MOTOR,             1,    true,  "Y motor"},
    {CMD1_TEST,       TEST_MAIN_SHAFT,          1,    true,  "main shaft"},
    {CMD1_TEST,       TEST_ENCODER,             0,    true,  "encoder"},
    {CMD1_TEST,       TEST_LOCK_LINE,           0,    true,  "lock line"},
    {CMD1_TEST,       TEST_SEQUIN_LEFT_1,       0,    true,  "sequin piece left 1"},
    {CMD1_TEST,       TEST_SEQUIN_LEFT_2,       0,    true,  "sequin piece left 2"},
    {CMD1_TEST,       TEST_SEQUIN_RIGHT_1,      0,    true,  "sequin piece right 1"},
    {CMD1_TEST,       TEST_SEQUIN_RIGHT_2,      0,    true,  "sequin piece right 2"},
    {CMD1_TEST,       TEST_SEQUIN_A,            0,    true,  "sequin piece A"},
    {CMD1_TEST,       TEST_SEQUIN_B,            0,    true,  "sequin piece B"},
    {CMD1_TEST,       TEST_SEQUIN_C,            0,    true,  "sequin piece C"},
    {CMD1_TEST,       TEST_SEQUIN_D,            0,    true,  "sequin piece D"},
    {CMD1_TEST,       TEST_FOOT,                0,    true,  "presser foot"},
    {CMD1_TEST,       TEST_FOOT_RESET,          0,    true,  "presser-foot reset"},
    {CMD1_TEST,       TEST_NEEDLE_MODE,         1,    true,  "needle test mode"},
    {CMD1_TEST,       TEST_FOOT_DOWN,           0,    true,  "presser-foot down"},
    {CMD1_TEST,       TEST_LOCK,                0,    true,  "lock"},
    {CMD1_TEST,       TEST_SEQUIN_E,            0,    true,  "sequin piece E"},
    {CMD1_TEST,       TEST_SEQUIN_F,            0,    true,  "sequin piece F"},
    {CMD1_TEST,       TEST_SEQUIN_G,            0,    true,  "sequin piece G"},
    {CMD1_TEST,       TEST_SEQUIN_H,            0,    true,  "sequin piece H"},
    {CMD1_TEST,       TEST_SEQUIN_I,            0,    true,  "sequin piece I"},
    {CMD1_TEST,       TEST_SEQUIN_J,            0,    true,  "sequin piece J"},
    {CMD1_TEST,       TEST_SEQUIN_K,            0,    true,  "sequin piece K"},
    {CMD1_TEST,       TEST_SEQUIN_L,            0,    true,  "sequin piece L"},
    {CMD1_TEST,       TEST_LASER_ON,            0,    true,  "laser on"},
    {CMD1_TEST,       TEST_LASER_OFF,           0,    true,  "laser off"},
};
// clang-format on

const int g_board_cmd_table_size = sizeof(g_board_cmd_table) / sizeof(g_board_cmd_table[0]);

// Returns a pointer into the constant table, which the caller must not free. The search runs from
// the first row, so if a pair were entered twice the earlier row would win.
const board_cmd_row* board_cmd_find(uint8_t cmd1, uint8_t cmd2)
{
    // Firmware pieces are numbered by their sub-command but share one row: piece 57 is looked up
    // as (6, 1), while sub-command 0, the header, keeps its own row. Only the local copy of cmd2
    // changes, so a caller must send its own number and not the cmd2 of the returned row.
    if (cmd1 == CMD1_DSP_UPDATE && cmd2 > DSP_UPDATE_FIRST_PIECE)
        cmd2 = DSP_UPDATE_FIRST_PIECE;
    for (int i = 0; i < g_board_cmd_table_size; i++)
        if (g_board_cmd_table[i].cmd1 == cmd1 && g_board_cmd_table[i].cmd2 == cmd2)
            return &g_board_cmd_table[i];
    // No row exists for this pair, as for (4, 1), so callers must test the result before using it.
    return nullptr;
}

// Sends a whole parameter block of class 2. The bytes go out as they lie in memory, so the block's
// layout is also the layout of the message, and moving a field changes what the board receives
// even when the size stays the same.
bool SendParamBlockToBoard(uint8_t sub, const void* block, uint16_t nbyte, bool ifwait)
{
    const board_cmd_row* row = board_cmd_find(CMD1_PARAM, sub);
    // The size must match exactly: BLOCK_MAC passes with 66 bytes and is refused with 68, for
    // instance when padding has made a struct grow. Sub-command 5 has no row and is refused too.
    // The row is tested first because the size test reads through it.
    if (!row || row->nbyte != nbyte || !block) {
        log::d("SendParamBlockToBoard: block %d of %d bytes refused", sub, nbyte);
        return false;
    }
    // The wait is the caller's choice here; the row's own flag is not consulted. Even with ifwait
    // false the call first waits on the command already in the slot. The bytes are copied into the
    // send buffer, so the caller may change or release the block once this returns.
    SendArrayToBoardCmd(CMD1_PARAM, sub, static_cast<const uint8_t*>(block), nbyte, ifwait);
    // True means the block passed the checks and was handed on, not that the board has it: the
    // sender drops a command while the link is idle, and a wait can end without an
    // acknowledgement.
    return true;
}

// Sends a command whose data fits in one number, so callers need to know neither its size nor
// whether to wait. For a row without data, such as OP_TRIM, value is ignored.
bool SendTableCmdToBoard(uint8_t cmd1, uint8_t cmd2, uint32_t value)
{
    const board_cmd_row* row = board_cmd_find(cmd1, cmd2);
    // Four bytes is all that value can carry, so OP_QUICK_MOVE with 20 and DSP_UPDATE_HEAD with 6
    // are refused.
    if (!row || row->nbyte > 4) {
        log::d("SendTableCmdToBoard: cmd1=0x%02X cmd2=0x%02X refused", cmd1, cmd2);
        return false;
    }
    // OP_SHAFT_TO_ANGLE has 2 bytes, so 300 (0x012C) goes out as 2C 01; a one-byte command such as
    // OP_LIGHT would keep only 2C, that is 44, of the same value. The row's flag decides the wait:
    // OP_TRIM waits, while OP_TRIMMER_CONFIRMED returns once it is queued.
    SendSingleToBoardCmd(cmd1, cmd2, value, row->nbyte, row->wait);
    return true;
}
