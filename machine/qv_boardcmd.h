// The board command API: one command at a time through the slot g_cmd_send,
// optionally waited for until the board has acknowledged it.
//
// Threads: main-loop thread only (windows, popups, the application shell
// and the design and parameter code they call). The wait busy-loops on the
// caller's thread, keeping the busy animation alive.
#pragma once

#include <cstdint>

// Queues a command with nbyte bytes copied from data (at most 2,048; data
// may be g_send_buff itself, filled after board_cmd_claim_send_buff()).
// While the link thread runs in phase 0 (the link never started, as after a
// start without device identity) nothing is queued: the command is dropped
// with a log line, since no acknowledgement can come.
void SendArrayToBoardCmd(uint8_t cmd1, uint8_t cmd2, const uint8_t* data, uint16_t nbyte, bool ifwait);
// The same, always waited for; true only when the board acknowledged this
// command (false when it was dropped, the link was lost or is idle, or the
// wait ended otherwise).
bool SendArrayToBoardCmdAcked(uint8_t cmd1, uint8_t cmd2, const uint8_t* data, uint16_t nbyte);
// Queues a command whose data is the low nbyte (at most 4) bytes of data,
// least significant first.
void SendSingleToBoardCmd(uint8_t cmd1, uint8_t cmd2, uint32_t data, uint16_t nbyte, bool ifwait);
// With ifwait: waits until the slot is empty, or the link is lost or idle or
// has no thread, or the sudden stop is pressed while an operation, jog, run
// or test command is pending. It has no time limit of its own.
void WaitCmdWrOver(bool ifwait);

// Sends (4, 12), one acknowledged command at a time, until the board
// reports the wanted embroidery method (0 normal, 1 quick move, 2 outline
// trace run). False when the link is lost or down, or when the method has
// not come after two rounds of the three.
bool SendEmbMethodToBoard(uint8_t wanted);

// Waits for the previous command, empties the slot and returns its data
// buffer, which the caller may then fill before sending from it.
uint8_t* board_cmd_claim_send_buff();
