// The board frame layer: wire frames '<' 'a' len(2) sum(2) No cmd1 cmd2
// data, the receive ring and its parser, the scheduler that sends the one
// pending command or a status poll, the frame numbering and writer, and the
// 8 KiB transmit buffer that goes to the line in 64-byte pieces.
//
// Threads: the link thread (qv_uartlink) runs the tick steps under
// g_lock_link. The receive ring, the parser state, g_cmd_read and the
// transmit buffer are the link thread's alone. The command slot g_cmd_send
// is shared with the main loop: its class byte is published with
// release/acquire ordering (filled first, class stored last, emptied by
// storing class 0) and its other fields and g_send_buff are written only
// under g_lock_link. The fields of g_output_sci are atomic bytes.
// InitOprationParam() may be called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "machine/qv_board_protocol.h"

constexpr uint16_t CMD_DATA_MAX = 2048;  // data buffer of each frame in memory
constexpr uint16_t UART_TX_SIZE = 8192;

// One frame in memory. cmd1 is atomic because of the command slot.
struct CMD_FORMAT {
    std::atomic<uint8_t> cmd1{0};
    uint8_t cmd2 = 0;
    uint16_t length = 0;
    uint16_t crc = 0;
    uint8_t cmd_No = 0;
    uint8_t* data = nullptr;

    CMD_FORMAT() = default;
    CMD_FORMAT(const CMD_FORMAT& o) { *this = o; }
    CMD_FORMAT& operator=(const CMD_FORMAT& o)
    {
        cmd1.store(o.cmd1.load(std::memory_order_relaxed), std::memory_order_relaxed);
        cmd2 = o.cmd2;
        length = o.length;
        crc = o.crc;
        cmd_No = o.cmd_No;
        data = o.data;
        return *this;
    }
};

// Receive parser state.
struct INPUT_SCI {
    uint8_t layer;     // 0 hunting, 1 header, 2 data
    uint16_t readnum;  // position within the layer
    uint16_t crc;      // running sum of the data received
    uint8_t interval;  // ticks since the last byte (stops at 255)
};

// Send state. cmd_type is the link phase.
enum : uint8_t {
    LINK_IDLE = 0,
    LINK_CONNECTING = 1,
    LINK_ANSWERED = 2,
    LINK_READY = 3,
    LINK_LOST = 4,
};

struct OUTPUT_SCI {
    std::atomic<uint8_t> cmd_type{LINK_IDLE};
    std::atomic<uint8_t> cmd_No{0};
    std::atomic<uint8_t> inhand{0};
    std::atomic<uint8_t> cyc_times{0};
    std::atomic<uint8_t> alarm_times{0};
    // Commands the board has acknowledged (wraps); counted before the slot
    // is emptied, so a sender that sees its slot empty also sees the count.
    std::atomic<uint32_t> done_count{0};
};

extern CMD_FORMAT g_cmd_read;
extern CMD_FORMAT g_cmd_send;
extern uint8_t g_read_buff[CMD_DATA_MAX];
extern uint8_t g_send_buff[CMD_DATA_MAX];
extern INPUT_SCI g_input_sci;
extern OUTPUT_SCI g_output_sci;

// Held by the link thread while it parses and schedules, and by every
// writer of the command slot's fields.
extern std::mutex g_lock_link;

// Resets the send state into the given phase and drops any pending command
// (and a frame being received). Takes g_lock_link.
void InitOprationParam(uint8_t phase);
// The same for a caller that already holds g_lock_link (the parser).
void init_opration_param_locked(uint8_t phase);

// Appends bytes read from the line to the receive ring.
void RectUartToRXbuf(const uint8_t* buf, int n);
// Parses every byte waiting in the receive ring; dispatches whole frames.
void RectCmdThread();
// Decides this tick's frame (pending command or poll) and writes it.
void SendCmdThread();
// Numbers a frame (polls keep the last number) and writes it.
void ByCmdSetSendData(CMD_FORMAT* f);
// Puts one frame into the transmit buffer; false when it was dropped.
bool WrCmdToUartTxBuf(CMD_FORMAT* f);
// Writes every pending transmit byte to fd in pieces of at most 64 bytes;
// returns the number of bytes written.
int SendTXbufToUart(int fd);
// Bytes waiting in the transmit buffer.
unsigned link_tx_pending();

// The data of a logged frame: "%02X " for each of the first 16 bytes and
// "..." when there are more.
void frame_data_head(char* line, size_t size, const uint8_t* data, uint16_t n);

// Every pause of the link goes through this; tests may replace it.
typedef void (*link_sleep_fn)(unsigned us);
void link_set_sleep(link_sleep_fn fn);
void link_sleep_us(unsigned us);
