#include "machine/qv_boardcmd.h"

#include <unistd.h>

#include <cstring>

#include "drivers/qv_gpio.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_uartlink.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

namespace
{

bool stops_on_sudden_stop(uint8_t cmd1)
{
    return cmd1 == CMD1_OPERATE || cmd1 == CMD1_JOG || cmd1 == CMD1_RUN || cmd1 == CMD1_TEST;
}

}  // namespace

// No time limit of its own: a board that answers the polls but takes long
// to acknowledge keeps the sender here; silence ends it through the
// scheduler's loss rule (phase 4).
void WaitCmdWrOver(bool ifwait)
{
    if (!ifwait)
        return;
    for (;;) {
        uint8_t cmd1 = g_cmd_send.cmd1.load(std::memory_order_acquire);
        if (cmd1 == 0 || !link_thread_running())
            return;
        uint8_t phase = g_output_sci.cmd_type;
        if (phase == LINK_IDLE || phase == LINK_LOST)
            return;
        if (stops_on_sudden_stop(cmd1) && gpio_sudden_stop_pressed())
            return;
        busy_repaint();
        usleep(50);
    }
}

uint8_t* board_cmd_claim_send_buff()
{
    WaitCmdWrOver(true);
    std::lock_guard<std::mutex> lk(g_lock_link);
    g_cmd_send.cmd1.store(0, std::memory_order_release);
    return g_send_buff;
}

namespace
{

// Fills the slot; false when the command was refused or dropped. *done gets
// the acknowledgement count of the moment it was published.
bool queue_command(uint8_t cmd1, uint8_t cmd2, const uint8_t* data, uint16_t nbyte, uint32_t* done)
{
    WaitCmdWrOver(true);
    if (cmd1 == 0 || nbyte > CMD_DATA_MAX || (nbyte > 0 && !data)) {
        log::d("SendArrayToBoardCmd: refused cmd1=0x%02X cmd2=0x%02X len=%d", cmd1, cmd2, nbyte);
        return false;
    }
    if (link_thread_running() && g_output_sci.cmd_type == LINK_IDLE) {
        log::d("SendArrayToBoardCmd: board link idle, cmd1=0x%02X cmd2=0x%02X not sent", cmd1, cmd2);
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(g_lock_link);
        // a wait that ended early may have left a command here
        g_cmd_send.cmd1.store(0, std::memory_order_release);
        g_cmd_send.cmd2 = cmd2;
        g_cmd_send.length = nbyte;
        g_cmd_send.data = g_send_buff;
        if (nbyte > 0 && data != g_send_buff)
            memmove(g_send_buff, data, nbyte);
        *done = g_output_sci.done_count.load(std::memory_order_relaxed);
        g_cmd_send.cmd1.store(cmd1, std::memory_order_release);
    }
    return true;
}

}  // namespace

void SendArrayToBoardCmd(uint8_t cmd1, uint8_t cmd2, const uint8_t* data, uint16_t nbyte, bool ifwait)
{
    uint32_t done = 0;
    if (queue_command(cmd1, cmd2, data, nbyte, &done))
        WaitCmdWrOver(ifwait);
}

// One command in flight at a time: a count that moved while the slot held
// ours is its acknowledgement.
bool SendArrayToBoardCmdAcked(uint8_t cmd1, uint8_t cmd2, const uint8_t* data, uint16_t nbyte)
{
    uint32_t done = 0;
    if (!queue_command(cmd1, cmd2, data, nbyte, &done))
        return false;
    WaitCmdWrOver(true);
    return g_cmd_send.cmd1.load(std::memory_order_acquire) == 0 &&
           g_output_sci.done_count.load(std::memory_order_relaxed) != done;
}

bool SendEmbMethodToBoard(uint8_t wanted)
{
    for (int i = 0; i < 6; i++) {
        if (g_mac_state.get().emb_method == wanted)
            return true;
        uint8_t phase = g_output_sci.cmd_type;
        if (phase == LINK_IDLE || phase == LINK_LOST || !link_thread_running())
            return false;
        SendSingleToBoardCmd(CMD1_OPERATE, OP_NEXT_EMB_METHOD, 0, 0, true);
    }
    if (g_mac_state.get().emb_method == wanted)
        return true;
    log::d("SendEmbMethodToBoard: the board did not take method %d", wanted);
    return false;
}

void SendSingleToBoardCmd(uint8_t cmd1, uint8_t cmd2, uint32_t data, uint16_t nbyte, bool ifwait)
{
    if (nbyte > 4)
        nbyte = 4;
    uint8_t bytes[4];
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<uint8_t>(data >> (8 * i));
    SendArrayToBoardCmd(cmd1, cmd2, bytes, nbyte, ifwait);
}
