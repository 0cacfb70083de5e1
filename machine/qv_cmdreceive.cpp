/*
 * Each frame is switched on its class: a query reply refreshes the machine state and may settle
 * the command in hand, an error report only stores its code, and a class without a case of its own
 * completes the command. The last step, clearing alarm_times, runs for every class, ignored ones
 * included.
 */
#include "machine/qv_cmdreceive.h"

#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "uilt/log.h"

namespace
{

void command_done()
{
    // The length is reset before cmd1 is released as 0, so a thread that acquires that 0 also sees
    // the cleared length.
    g_output_sci.done_count.fetch_add(1, std::memory_order_relaxed);
    g_cmd_send.length = 0;
    g_cmd_send.cmd1.store(0, std::memory_order_release);
    g_output_sci.inhand = 0;
}

void status_reply(const CMD_FORMAT& f)
{
    OUTPUT_SCI& o = g_output_sci;
    uint8_t run = 0;
    g_mac_state.update([&](_MAC_STATE& s) {
        ReceptQryHandle(f.data, f.length, &s);
        run = s.mac_state;
    });
    // The number must match, so a late reply to an earlier command cannot complete the current
    // one; a refusal is taken without that test.
    if (f.cmd2 == QUERY_DONE && o.inhand && f.cmd_No == o.cmd_No)
        command_done();
    else if (f.cmd2 == QUERY_REFUSED && o.inhand)
        o.inhand = 0;  // refused: sent again with the next number
    uint8_t phase = o.cmd_type;
    if ((phase == LINK_CONNECTING || phase == LINK_LOST) && run != MAC_STATE_RUNNING &&
        run != MAC_STATE_MOVING)
        init_opration_param_locked(LINK_ANSWERED);
}

void log_rx(const CMD_FORMAT& f)
{
    log::d("[RX main] Cmd1:0x%02X Cmd2:0x%02X Len:%d", f.cmd1.load(std::memory_order_relaxed), f.cmd2,
           f.length);
    if (f.length == 0 || !f.data)
        return;
    char line[1024];
    frame_data_head(line, sizeof(line), f.data, f.length);
    log::d("-> Data: %s", line);
}

}  // namespace

void ReceiveCmdHandle(const CMD_FORMAT& f)
{
    uint8_t cmd1 = f.cmd1.load(std::memory_order_relaxed);
    switch (cmd1) {
    case CMD1_QUERY: status_reply(f); break;
    case CMD1_ERROR:
        log::d("[RX error] system error code: 0x%02X", f.cmd2);
        g_sys_error = f.cmd2;
        break;
    case CMD1_EMB_DATA:
    case CMD1_DSP_UPDATE: break;
    default:
        log_rx(f);
        if (g_output_sci.inhand)
            command_done();
        break;
    }
    g_output_sci.alarm_times = 0;
}
