// The table of the commands the panel sends to the board: class, sub-command,
// data size and whether senders wait for the acknowledgement. Class 3
// (stitch data) and class 6 (firmware pieces) have sizes of their own.
//
// Threads: the table is constant; the senders below are main-loop only.
#pragma once

#include <cstdint>

enum e_board_cmd1 : uint8_t {
    CMD1_QUERY = 1,       // status poll and reply
    CMD1_PARAM = 2,       // parameter blocks
    CMD1_EMB_DATA = 3,    // design stitch data
    CMD1_OPERATE = 4,     // machine operations
    CMD1_DSP_UPDATE = 6,  // board firmware transfer
    CMD1_ERROR = 7,       // error report (received)
    CMD1_JOG = 8,         // jog
    CMD1_RUN = 9,         // run control
    CMD1_TEST = 10,       // device tests
};

// Data size of a row whose size varies (firmware pieces).
const uint16_t BOARD_CMD_SIZE_VARIES = 0xFFFF;

struct board_cmd_row {
    uint8_t cmd1;
    uint8_t cmd2;
    uint16_t nbyte;
    bool wait;
    const char* what;
};

extern const board_cmd_row g_board_cmd_table[];
extern const int g_board_cmd_table_size;

// The row of a command; class 6 pieces (sub-command 1..255) share one row.
// Null for a command the panel does not send.
const board_cmd_row* board_cmd_find(uint8_t cmd1, uint8_t cmd2);

// Sends a class-2 parameter block; false (nothing sent) when the
// sub-command is not a block or nbyte is not the block's size.
bool SendParamBlockToBoard(uint8_t sub, const void* block, uint16_t nbyte, bool ifwait);
// Sends a command of at most 4 data bytes with the table's size and wait;
// false (nothing sent) for a command not in the table or with more data.
bool SendTableCmdToBoard(uint8_t cmd1, uint8_t cmd2, uint32_t value);
