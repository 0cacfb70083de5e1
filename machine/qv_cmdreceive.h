// Dispatch of the frames received from the board: status replies into the
// machine state (with the acknowledgement or refusal of the command in
// hand and the connection into phase 2), error reports into g_sys_error,
// and any other class as the completion of the command in hand.
//
// Threads: link thread only, under g_lock_link (called by the parser).
#pragma once

#include "machine/qv_oprationcmd.h"

void ReceiveCmdHandle(const CMD_FORMAT& f);
