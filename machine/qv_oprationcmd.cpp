/*
 * Moves command and reply frames between memory and the serial line, one step per tick. Received
 * bytes go into a ring, and RectCmdThread feeds them through the hunt, header and data layers
 * until a whole frame reaches ReceiveCmdHandle. SendCmdThread picks the command in the slot or a
 * poll, numbers it and writes it to the transmit buffer, which SendTXbufToUart then empties to the
 * line. The inhand flag keeps a command from being sent twice, and alarm_times counts poll periods
 * until the link is declared lost.
 */
#include "machine/qv_oprationcmd.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "machine/qv_cmdreceive.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "uilt/log.h"

CMD_FORMAT g_cmd_read;
CMD_FORMAT g_cmd_send;
uint8_t g_read_buff[CMD_DATA_MAX];
uint8_t g_send_buff[CMD_DATA_MAX];
INPUT_SCI g_input_sci;
OUTPUT_SCI g_output_sci;
std::mutex g_lock_link;

namespace
{

const uint8_t k_poll_period = 10;  // ticks between polls
// alarm_times stops at 10, the first value above this limit; choose_frame acts on it in the
// following tick.
const uint8_t k_alarm_limit = 9;   // expired periods before the link is lost
// A last byte in tick 0 leaves the frame open up to tick 4; a byte that comes in tick 5 finds
// interval at 5 and starts a new hunt.
const uint8_t k_parse_gap = 4;     // silent ticks that end a partial frame

// parser layers
const uint8_t k_layer_hunt = 0;  // looking for '<' 'a'
const uint8_t k_layer_head = 1;
const uint8_t k_layer_data = 2;

// receive ring, 16-bit indexes wrapping at its size
uint8_t UartRXBuf[65536];
// Write index of the ring; NeedRXBytes is the read index, and the ring is empty when the two are
// equal.
uint16_t RXBytes;
uint16_t NeedRXBytes;

// transmit buffer, indexes used modulo its size
uint8_t UartTXBuf[UART_TX_SIZE];
// Read index. The naming is the reverse of the receive ring: here NeedTXBytes is where the next
// byte is written.
uint16_t TXBytes;
uint16_t NeedTXBytes;
uint8_t s_write_buf[UART_TX_SIZE];

void sleep_real(unsigned us)
{
    usleep(us);
}

std::atomic<link_sleep_fn> s_sleep{sleep_real};

long mono_us()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000L + ts.tv_nsec / 1000;
}

void log_tx(const CMD_FORMAT& f)
{
    long t0 = mono_us();
    log::d("[TX send] Cmd1:0x%02X Cmd2:0x%02X Len:%d", f.cmd1.load(std::memory_order_relaxed), f.cmd2,
           f.length);
    if (f.length > 0 && f.data) {
        char line[512];
        frame_data_head(line, sizeof(line), f.data, f.length);
        log::d("-> Data: %s", line);
    }
    if (mono_us() - t0 > 1000)
        log::d("日志打印时间超过1ms");
}

void drop_slot()
{
    g_cmd_send.cmd1.store(0, std::memory_order_release);
}

// A damaged frame releases a command in hand of the same class.
void release_on_damage(uint8_t cmd1)
{
    // The class must match, because a damaged frame of another class, such as a poll reply, says
    // nothing about the command in hand. done_count is not raised, so the drop does not look like
    // an acknowledgement.
    if (g_output_sci.inhand.load() && g_cmd_send.cmd1.load(std::memory_order_acquire) == cmd1) {
        drop_slot();
        g_output_sci.inhand = 0;
    }
}

void frame_complete()
{
    INPUT_SCI& in = g_input_sci;
    // The parser goes back to hunting before the handler runs, so the next byte starts a new frame
    // whether the sum matched or not.
    in.layer = k_layer_hunt;
    in.readnum = 0;
    // Both values are plain 16-bit sums of the data bytes; the header bytes are not part of them.
    if (in.crc == g_cmd_read.crc) {
        ReceiveCmdHandle(g_cmd_read);
        return;
    }
    log::d("[RX CRC ERROR] Cmd1:0x%02X Cmd2:0x%02X Expected:0x%04X Got:0x%04X",
           g_cmd_read.cmd1.load(std::memory_order_relaxed), g_cmd_read.cmd2, g_cmd_read.crc, in.crc);
    release_on_damage(g_cmd_read.cmd1.load(std::memory_order_relaxed));
}

void header_byte(uint8_t b)
{
    INPUT_SCI& in = g_input_sci;
    CMD_FORMAT& f = g_cmd_read;
    // readnum selects the header field, and two-byte fields come low byte first: 0x10 then 0x01 is
    // a length of 272.
    switch (in.readnum++) {
    case 0: f.length = b; break;
    case 1: f.length = static_cast<uint16_t>(f.length | (b << 8)); break;
    case 2: f.crc = b; break;
    case 3: f.crc = static_cast<uint16_t>(f.crc | (b << 8)); break;
    case 4: f.cmd_No = b; break;
    case 5: f.cmd1.store(b, std::memory_order_relaxed); break;
    default:
        f.cmd2 = b;
        in.readnum = 0;
        // Without data the frame ends here; the data layer would take the first byte of the next
        // frame as data.
        if (f.length == 0) {
            in.layer = k_layer_hunt;
            ReceiveCmdHandle(f);
        } else if (f.length > CMD_DATA_MAX) {
            // more than the data buffer holds: a damaged frame, hunt again
            in.layer = k_layer_hunt;
            log::d("[RX LEN ERROR] Cmd1:0x%02X Cmd2:0x%02X Len:%d", f.cmd1.load(std::memory_order_relaxed),
                   f.cmd2, f.length);
            release_on_damage(f.cmd1.load(std::memory_order_relaxed));
        } else {
            in.layer = k_layer_data;
            in.crc = 0;
        }
        break;
    }
}

void hunt_byte(uint8_t b)
{
    INPUT_SCI& in = g_input_sci;
    if (b == FRAME_HEAD0 && in.readnum == 0) {
        in.readnum = 1;
    } else if (b == FRAME_HEAD1 && in.readnum == 1) {
        in.layer = k_layer_head;
        in.readnum = 0;
    } else {
        // A repeated '<' still counts as a possible start, so "<<a" is recognised as a frame head.
        in.readnum = (b == FRAME_HEAD0) ? 1 : 0;
    }
}

void parse_byte(uint8_t b)
{
    INPUT_SCI& in = g_input_sci;
    if (in.layer == k_layer_hunt) {
        hunt_byte(b);
    } else if (in.layer == k_layer_head) {
        header_byte(b);
    } else {
        // header_byte lets no length above CMD_DATA_MAX through, which keeps readnum inside the
        // buffer.
        g_read_buff[in.readnum++] = b;
        in.crc = static_cast<uint16_t>(in.crc + b);
        if (in.readnum >= g_cmd_read.length)
            frame_complete();
    }
}

void make_poll(CMD_FORMAT* f, uint8_t sub)
{
    f->cmd1.store(CMD1_QUERY, std::memory_order_relaxed);
    f->cmd2 = sub;
    f->length = 0;
    f->data = nullptr;
}

// Steps 2 to 5 of the scheduler: fills *f with this tick's frame, if any.
void choose_frame(CMD_FORMAT* f)
{
    OUTPUT_SCI& o = g_output_sci;
    // The phase test makes the loss a single event, since alarm_times stays above the limit
    // afterwards.
    if (o.alarm_times > k_alarm_limit && o.cmd_type != LINK_LOST) {
        drop_slot();
        g_sys_error = ERROR_MSG_TIMEOUT;
        o.cmd_type = LINK_LOST;
        o.inhand = 0;
    }
    // Read after the drop above, so a command already given up is not reported a second time
    // below.
    uint8_t slot = g_cmd_send.cmd1.load(std::memory_order_acquire);
    if (o.cmd_type == LINK_LOST) {
        // While the link is lost a new command is refused at once with the timeout error, and only
        // polls go out.
        if (slot != 0) {
            g_sys_error = ERROR_MSG_TIMEOUT;
            drop_slot();
        }
        if (o.cyc_times == 0)
            make_poll(f, QUERY_LOST);
        return;
    }
    if (o.inhand == 0 && slot != 0) {
        // An update command skips the version gate, so it can still reach a board whose version
        // text does not match.
        if (slot == CMD1_DSP_UPDATE || mac_state_version_ok(g_mac_state.get())) {
            o.inhand = 1;
            *f = g_cmd_send;
            f->data = g_send_buff;
        } else {
            drop_slot();
            o.inhand = 0;
            g_sys_error = ERROR_VERSION_WRONG;
        }
        return;
    }
    // A command already in hand leaves its class in the slot, so the polls sent while it waits are
    // QUERY_PENDING.
    if (o.cyc_times == 0)
        make_poll(f, slot != 0 ? QUERY_PENDING : QUERY_IDLE);
}

}  // namespace

void frame_data_head(char* line, size_t size, const uint8_t* data, uint16_t n)
{
    size_t pos = 0;
    line[0] = 0;
    // Each byte takes three characters plus the terminator, hence the 4. Sixteen bytes fill 48
    // characters; size must be at least 1.
    for (uint16_t i = 0; i < n && i < 16 && pos + 4 < size; i++)
        pos += snprintf(line + pos, size - pos, "%02X ", data[i]);
    if (n > 16 && pos + 4 < size)
        snprintf(line + pos, size - pos, "...");
}

void link_set_sleep(link_sleep_fn fn)
{
    s_sleep.store(fn ? fn : sleep_real);
}

void link_sleep_us(unsigned us)
{
    s_sleep.load()(us);
}

void init_opration_param_locked(uint8_t phase)
{
    OUTPUT_SCI& o = g_output_sci;
    o.cmd_type = phase;
    o.cmd_No = 0;
    o.inhand = 0;
    // Ten ticks pass before the first poll, but a command can go out in the very next tick.
    o.cyc_times = k_poll_period;
    o.alarm_times = 0;
    g_cmd_send.cmd1.store(0, std::memory_order_release);
    g_cmd_send.cmd2 = 0;
    g_cmd_send.length = 0;
    g_cmd_send.crc = 0;
    g_cmd_send.cmd_No = 0;
    g_cmd_send.data = g_send_buff;
    g_cmd_read = CMD_FORMAT();
    g_cmd_read.data = g_read_buff;
    // the frame being received lost its header with g_cmd_read
    g_input_sci.layer = k_layer_hunt;
    g_input_sci.readnum = 0;
}

void InitOprationParam(uint8_t phase)
{
    std::lock_guard<std::mutex> lk(g_lock_link);
    init_opration_param_locked(phase);
}

void RectUartToRXbuf(const uint8_t* buf, int n)
{
    if (NeedRXBytes == RXBytes) {
        NeedRXBytes = 0;
        RXBytes = 0;
    }
    for (int i = 0; i < n; i++)
        UartRXBuf[RXBytes++] = buf[i];
}

void RectCmdThread()
{
    INPUT_SCI& in = g_input_sci;
    g_cmd_read.data = g_read_buff;  // also before the first InitOprationParam
    // Stopping at 255 matters: a wrap to 0 would make a long silence look like none.
    if (in.interval < 255)
        in.interval++;
    while (NeedRXBytes != RXBytes) {
        uint8_t b = UartRXBuf[NeedRXBytes++];
        if (in.interval > k_parse_gap && in.layer != k_layer_hunt) {
            in.layer = k_layer_hunt;
            in.readnum = 0;
        }
        in.interval = 0;
        parse_byte(b);
    }
}

void SendCmdThread()
{
    OUTPUT_SCI& o = g_output_sci;
    if (o.cmd_type == LINK_IDLE)
        return;
    CMD_FORMAT f;
    choose_frame(&f);
    // Counted before cyc_times is reloaded below, as the expired period could not be seen after
    // that.
    if (o.cyc_times == 0 && o.alarm_times <= k_alarm_limit)
        o.alarm_times++;
    uint8_t cmd1 = f.cmd1.load(std::memory_order_relaxed);
    if (cmd1 != 0) {
        if (cmd1 != CMD1_QUERY && cmd1 != CMD1_EMB_DATA && cmd1 != CMD1_DSP_UPDATE)
            log_tx(f);
        // The frame starts at index 0, which relies on SendTXbufToUart having emptied the buffer
        // and set both indexes to 0.
        NeedTXBytes = 0;
        ByCmdSetSendData(&f);
        // f is only a copy, so the number and sum it was given are carried back to the slot.
        if (cmd1 != CMD1_QUERY) {
            g_cmd_send.cmd_No = f.cmd_No;
            g_cmd_send.crc = f.crc;
        }
        o.cyc_times = k_poll_period;
    }
    if (o.cyc_times != 0)
        o.cyc_times--;
}

void ByCmdSetSendData(CMD_FORMAT* f)
{
    if (f->cmd1.load(std::memory_order_relaxed) != CMD1_QUERY)
        g_output_sci.cmd_No = static_cast<uint8_t>(g_output_sci.cmd_No + 1);
    f->cmd_No = g_output_sci.cmd_No;
    WrCmdToUartTxBuf(f);
}

unsigned link_tx_pending()
{
    // The 16-bit difference stays right across a wrap: write index 4 and read index 65,534 give 6.
    return static_cast<uint16_t>(NeedTXBytes - TXBytes);
}

bool WrCmdToUartTxBuf(CMD_FORMAT* f)
{
    unsigned need = FRAME_OVERHEAD + f->length;
    // a frame longer than the buffer never fits: waiting cannot help
    bool fits = need <= UART_TX_SIZE - 1u;
    unsigned room = fits ? UART_TX_SIZE - 1 - need : 0;
    unsigned pending = link_tx_pending();
    for (int tries = 0; fits && pending > room && tries < 30; tries++) {
        link_sleep_us(10000);
        pending = link_tx_pending();
    }
    uint8_t cmd1 = f->cmd1.load(std::memory_order_relaxed);
    if (!fits || pending > room) {
        log::d("[TX overflow] drop cmd1=0x%02X cmd2=0x%02X len=%d pending=%u room=%u", cmd1, f->cmd2,
               f->length, pending, room);
        return false;
    }
    const unsigned mask = UART_TX_SIZE - 1;
    auto put = [&](uint8_t b) { UartTXBuf[NeedTXBytes++ & mask] = b; };
    put(FRAME_HEAD0);
    put(FRAME_HEAD1);
    put(static_cast<uint8_t>(f->length & 0xFF));
    put(static_cast<uint8_t>(f->length >> 8));
    // The sum comes before the data on the wire but is known only after it, so its two bytes are
    // left open and filled in last.
    uint16_t sum_at = NeedTXBytes;
    NeedTXBytes = static_cast<uint16_t>(NeedTXBytes + 2);
    put(f->cmd_No);
    put(cmd1);
    put(f->cmd2);
    uint16_t sum = 0;
    for (uint16_t i = 0; i < f->length; i++) {
        sum = static_cast<uint16_t>(sum + f->data[i]);
        put(f->data[i]);
    }
    UartTXBuf[sum_at & mask] = static_cast<uint8_t>(sum & 0xFF);
    UartTXBuf[(sum_at + 1) & mask] = static_cast<uint8_t>(sum >> 8);
    f->crc = sum;
    return true;
}

static bool write_all(int fd, const uint8_t* p, int n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<int>(w);
    }
    return true;
}

int SendTXbufToUart(int fd)
{
    unsigned pending = link_tx_pending();
    // When more than 8,191 bytes are pending the oldest are skipped and the newest 8,191 kept.
    if (pending > UART_TX_SIZE - 1) {
        TXBytes = static_cast<uint16_t>(NeedTXBytes - (UART_TX_SIZE - 1));
        pending = UART_TX_SIZE - 1;
    }
    // The bytes leave the buffer before they are written, so a failed write drops the rest instead
    // of sending it in a later tick.
    for (unsigned i = 0; i < pending; i++)
        s_write_buf[i] = UartTXBuf[TXBytes++ & (UART_TX_SIZE - 1)];
    if (TXBytes == NeedTXBytes) {
        TXBytes = 0;
        NeedTXBytes = 0;
    }
    int done = 0;
    while (done < static_cast<int>(pending)) {
        int n = static_cast<int>(pending) - done;
        // 200 bytes go out as 64, 64, 64 and 8, with a pause of 700 microseconds after each piece.
        if (n > 64)
            n = 64;
        if (fd < 0 || !write_all(fd, s_write_buf + done, n))
            break;
        done += n;
        link_sleep_us(700);
    }
    return done;
}
