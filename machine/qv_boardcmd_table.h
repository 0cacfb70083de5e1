// The table of the commands the panel sends to the board: class, sub-command,
// data size and whether senders wait for the acknowledgement. Class 3
// (stitch data) and class 6 (firmware pieces) have sizes of their own.
//
// Threads: the table is constant; the senders below are main-loop only.
#pragma once

#include <cstdint>

#include "machine/qv_board_protocol.h"

// Data size of a row whose size varies (firmware pieces).
constexpr uint16_t BOARD_CMD_SIZE_VARIES = 0xFFFF;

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
