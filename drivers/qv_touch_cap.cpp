/*
 * Asks the touch controller for its coordinate ranges over I2C and later turns its kernel events
 * into screen points. tp_cap_probe() must succeed first, because tp_cap_sample() scales with the
 * resolutions that take_ranges() derives. The probe closes the bus before it returns, while the
 * event descriptor fd_tp stays open between samples until qv_tp_deinit(). Sampling and draining
 * read from the same descriptor, so a drained event can no longer become a point.
 */
#include "drivers/qv_touch_cap.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_priv.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_i2c_seam.h"
#include "uilt/log.h"

int fd_tp = -1;

namespace
{

const char* const k_bus = "/dev/i2c-1";
const char* const k_event_node = "/dev/input/event1";
const uint8_t k_ctp_addr = 0x82;  // 7-bit address 0x41
const uint8_t k_ctp_reg_ranges = 0x20;
const int k_reply_len = 16;
const unsigned k_probe_wait_us = 10 * 1000;
const int k_i2c_max = 100;
const uint16_t k_ev_abs = 3;
const uint16_t k_touch_code = 24;
const uint32_t k_pressed_bit = 0x80000000u;
const int k_drain_round = 1000;

int s_i2c = -1;

int transfer(uint8_t device_addr, uint16_t flags, uint8_t* buf, int n)
{
    i2c_msg msg;
    msg.addr = device_addr / 2;
    msg.flags = flags;
    msg.len = static_cast<uint16_t>(n);
    msg.buf = buf;
    // A closed bus is caught before the call, and errno says nothing about it, so EBADF is logged
    // instead.
    if (s_i2c < 0 || qv_i2c_transfer(s_i2c, &msg, 1) != 0) {
        log::d("ioctl，errno=%s", strerror(s_i2c < 0 ? EBADF : errno));
        return 1;
    }
    return 0;
}

// The controller's ranges from its reply; false when either is 0 (no
// capacitive panel can report a touch with them).
bool take_ranges(const uint8_t* r)
{
    // The low byte comes first: 0x00, 0x04 reads as 1024, which gives an X_Resolution of 800 /
    // 1024 = 0.78125.
    tp_dev.x_max_pos = static_cast<uint16_t>(r[0] | r[1] << 8);
    tp_dev.y_max_pos = static_cast<uint16_t>(r[2] | r[3] << 8);
    log::dx("rbuf=", r, k_reply_len);
    if (tp_dev.x_max_pos == 0 || tp_dev.y_max_pos == 0) {
        log::d("TP: controller reports a zero range (x_max=%d,y_max=%d); no capacitive panel",
               tp_dev.x_max_pos, tp_dev.y_max_pos);
        return false;
    }
    tp_dev.X_Resolution = static_cast<float>(QV_SCREEN_W / static_cast<double>(tp_dev.x_max_pos));
    tp_dev.Y_Resolution = static_cast<float>(QV_SCREEN_H / static_cast<double>(tp_dev.y_max_pos));
    log::d("x_max=%d,y_max=%d,x_r=%f,y_r=%f", tp_dev.x_max_pos, tp_dev.y_max_pos, tp_dev.X_Resolution,
           tp_dev.Y_Resolution);
    return true;
}

}  // namespace

// ---- the bus ----------------------------------------------------------------

bool i2c0_open()
{
    if (s_i2c < 0)
        s_i2c = qv_i2c_open(k_bus);
    return s_i2c >= 0;
}

void i2c0_close()
{
    if (s_i2c >= 0)
        close(s_i2c);
    s_i2c = -1;
}

int _i2c_write(uint8_t device_addr, uint8_t reg, const uint8_t* buff, int n)
{
    if (n < 0 || n + 1 > k_i2c_max)
        return 1;
    uint8_t out[k_i2c_max];
    out[0] = reg;
    // The probe passes a null buffer with n = 0, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (n > 0)
        memcpy(out + 1, buff, static_cast<size_t>(n));
    return transfer(device_addr, 0, out, n + 1);
}

int _i2c_read_ctp(uint8_t device_addr, uint8_t* buff, int n)
{
    return transfer(device_addr, I2C_M_RD, buff, n);
}

bool tp_cap_probe()
{
    if (!i2c0_open())
        return false;
    // The result of the write is not checked: the read that follows decides, and its reply counts
    // only with two non-zero ranges.
    _i2c_write(k_ctp_addr, k_ctp_reg_ranges, nullptr, 0);
    usleep(k_probe_wait_us);
    uint8_t reply[k_reply_len] = {0};
    bool found = _i2c_read_ctp(k_ctp_addr, reply, k_reply_len) == 0 && take_ranges(reply);
    i2c0_close();
    return found;
}

// ---- the event node -----------------------------------------------------------

bool qv_tp_init()
{
    if (fd_tp < 0)
        fd_tp = qv_evdev_open(k_event_node);
    if (fd_tp < 0)
        log::d("TP open faill,%s", k_event_node);
    else
        log::d("TP open %s ,ok", k_event_node);
    return fd_tp >= 0;
}

void qv_tp_deinit()
{
    if (fd_tp >= 0)
        close(fd_tp);
    fd_tp = -1;
}

// One event: a touch record (type 3, code 24) sets the point; its
// companion record is dropped when it is there. Any other record is taken
// and ignored. Never waits for a record that has not come.
bool tp_cap_sample()
{
    qv_input_record ev;
    if (fd_tp < 0 || !qv_evdev_readable(fd_tp, 1) || qv_evdev_read(fd_tp, &ev) != 1)
        return false;
    if (ev.type != k_ev_abs || ev.code != k_touch_code)
        return false;
    qv_input_record companion;
    qv_evdev_read(fd_tp, &companion);
    // Bit 31 is the pressed flag, bits 16 to 30 are the raw x and the low half is the raw y. The
    // axes swap: raw y gives screen x, and raw x, mirrored, gives screen y. With both ranges 1024,
    // the value 0x81000200 is a press at raw (256,512) and becomes (400,960).
    const uint32_t v = static_cast<uint32_t>(ev.value);
    const int raw_y = static_cast<int>(v & 0xFFFF);
    const int raw_x = static_cast<int>((v >> 16) & 0x7FFF);
    const float sx = tp_dev.X_Resolution * raw_y;
    const float sy = tp_dev.Y_Resolution * (tp_dev.x_max_pos - raw_x);
    tp_store(tp_coord(sx, QV_SCREEN_W - 1), tp_coord(sy, QV_SCREEN_H - 1), (v & k_pressed_bit) != 0);
    return true;
}

void tp_cap_drain()
{
    if (fd_tp < 0)
        return;
    // A round that stops short of 1000 has met a read without a record and ends the loop; 2500
    // waiting records take rounds of 1000, 1000 and 500.
    for (int got = k_drain_round; got == k_drain_round;) {
        qv_input_record ev;
        for (got = 0; got < k_drain_round && qv_evdev_read(fd_tp, &ev) == 1; got++) {
        }
    }
}
