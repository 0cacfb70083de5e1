/*
 * Reads the resistive panel by toggling GPIO lines in software. TP_Read_XY() gets each axis from
 * TP_Read_XOY(), which filters five TP_Read_AD() conversions; zero stands for a failed reading at
 * each of these levels. tp_res_sample() looks at the pen line first and then stores the reading
 * raw or mapped through tp_dev.check. Transactions must not overlap, because they share the clock
 * and the chip select.
 */
#include "drivers/qv_touch_res.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_gpio.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_adjust.h"
#include "drivers/qv_touch_priv.h"
#include "platform/qv_ioremap_seam.h"
#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/shell.h"

namespace
{

const int k_bank = 0;
const int k_clk = 2;
const int k_miso = 3;
const int k_mosi = 4;
const int k_cs = 5;
const int k_pen_bank = 1;
const int k_pen = 9;
const uint8_t k_wake = 0x80;
const int k_samples = 5;
const int k_max_spread = 30;
const int k_first_settle_us = 2000;
const int k_next_settle_us = 100;
const int k_axis_gap_us = 100;
const int k_cs_wait_us = 6;
const int k_max_polls = 16777215;

// The pads of the four lines: control-module offset and value (mode 7, the
// GPIO function), and whether the line is an input.
struct pad {
    uint32_t offset;
    uint32_t value;
    int bit;
    bool input;
};
const pad k_pads[] = {
    {0x950, 0x27, k_clk, false},  // receiver on, pull-down
    {0x954, 0x37, k_miso, true},  // receiver on, pull-up
    {0x958, 0x27, k_mosi, false},
    {0x95C, 0x17, k_cs, false},  // receiver off, pull-up
};

void clk(bool h)
{
    qv_gpio_set(k_bank, k_clk, h);
}
void mosi(bool h)
{
    qv_gpio_set(k_bank, k_mosi, h);
}
void cs(bool h)
{
    qv_gpio_set(k_bank, k_cs, h);
}
int miso()
{
    return qv_gpio_get(k_bank, k_miso);
}
bool pen_down()
{
    return qv_gpio_get(k_pen_bank, k_pen) == 0;
}

void set_pads()
{
    int fd = qv_ioremap_open("/dev/qv_ioremap");
    if (fd < 0) {
        log::d("TP: /dev/qv_ioremap cannot be opened; the pads stay as they are");
        return;
    }
    for (const pad& p : k_pads) {
        if (qv_ioremap_select(fd, p.offset) != 0 || qv_ioremap_write(fd, p.value) != 0)
            log::d("TP: pad 0x%X not set", p.offset);
        gpio_modify_oe(k_bank, 1u << p.bit, p.input);
    }
    close(fd);
    clk(false);
    mosi(false);
    cs(false);
    TP_Delay_Us(k_cs_wait_us);
    TP_Write_Byte(k_wake);
    TP_Delay_Us(k_cs_wait_us);
    cs(true);
    clk(false);
}

// The data line must be set before this call, so that it is steady when the clock rises. The clock
// is left high.
void one_clock()
{
    clk(false);
    TP_Delay_Us(1);
    clk(true);
    TP_Delay_Us(1);
}

}  // namespace

bool qv_gpio_spi_init()
{
    shell::cmd("/sbin/rmmod ctrlmap");
    shell::run({"/sbin/insmod", qv_path("/opt/ctrlmap.ko")});  // no shell reads the path
    set_pads();
    // The register module is needed only while the pads are written, so it is removed again at
    // once.
    shell::cmd("/sbin/rmmod ctrlmap");
    return true;
}

void qv_gpio_spi_deinit() {}

void TP_Delay_Us(int us)
{
    timeval t;
    gettimeofday(&t, nullptr);
    const long start = t.tv_usec;
    for (int polls = 0; polls < k_max_polls; polls++) {
        gettimeofday(&t, nullptr);
        // Only the microsecond part is compared, so a new second is corrected by adding 1000000:
        // from 999990 to 15 is 25. Waits must therefore stay below one second.
        long passed = t.tv_usec - start;
        if (passed < 0)
            passed += 1000000;
        if (passed >= us)
            return;
    }
}

void TP_Write_Byte(uint8_t b)
{
    // The top bit goes first: 0x90 is sent as 1, 0, 0, 1, 0, 0, 0, 0.
    for (int i = 0; i < 8; i++, b = static_cast<uint8_t>(b << 1)) {
        mosi((b & 0x80) != 0);
        one_clock();
    }
}

uint16_t TP_Read_AD(int sample_index, uint8_t command)
{
    clk(false);
    mosi(false);
    cs(false);
    TP_Write_Byte(command);
    TP_Delay_Us(k_cs_wait_us);
    TP_Delay_Us(sample_index == 0 ? k_first_settle_us : k_next_settle_us);
    one_clock();  // the converter's busy clock
    clk(false);
    uint16_t num = 0;
    for (int i = 0; i < 16; i++) {
        clk(false);
        TP_Delay_Us(1);
        clk(true);
        num = static_cast<uint16_t>(num << 1 | miso());
    }
    cs(true);
    // Sixteen bits are clocked in but the value sits in the upper twelve: 0x7D00 becomes 0x7D0,
    // which is 2000.
    return static_cast<uint16_t>(num >> 4);
}

uint16_t TP_Read_XOY(uint8_t command)
{
    uint16_t s[k_samples];
    for (int i = 0; i < k_samples; i++) {
        s[i] = TP_Read_AD(i, command);
        if (s[i] == 0)
            return 0;
    }
    std::sort(s, s + k_samples);
    // Readings 2000, 2003, 2001, 2010 and 2002 spread over 10 and give (2001 + 2002 + 2003) / 3 =
    // 2002; with 2040 in place of 2010 the spread is 40 and the result 0.
    if (s[k_samples - 1] - s[0] > k_max_spread)
        return 0;
    return static_cast<uint16_t>((s[1] + s[2] + s[3]) / 3);
}

bool TP_Read_XY(uint16_t* x, uint16_t* y)
{
    *x = TP_Read_XOY(CMD_RDX);
    // y is read even when x failed, so both outputs are written. The settling waits and this gap
    // alone add up to 4.9 ms for a full reading.
    TP_Delay_Us(k_axis_gap_us);
    *y = TP_Read_XOY(CMD_RDY);
    return *x != 0 && *y != 0;
}

// One resistive sample: while the pen is down a good reading is stored (raw
// during a calibration, calibrated otherwise and only for a screen turned a
// quarter turn); a failed one leaves the state; a lifted pen releases.
bool tp_res_sample()
{
    if (!pen_down()) {
        tp_set_pressed(false);
        return false;
    }
    uint16_t rx = 0, ry = 0;
    if (!TP_Read_XY(&rx, &ry))
        return false;
    // Checked before the rotation, so a calibration gets its raw readings at any screen
    // orientation.
    if (g_b_adjust.load()) {
        tp_store(rx, ry, true);
        return true;
    }
    if (g_disp_drv != QV_DISP_ROT_90 && g_disp_drv != QV_DISP_ROT_270) {
        tp_set_pressed(true);
        return false;
    }
    const float* c = tp_dev.check;
    tp_store(tp_coord(c[0] * rx + c[1] * ry + c[2], QV_SCREEN_W - 1),
             tp_coord(c[3] * rx + c[4] * ry + c[5], QV_SCREEN_H - 1), true);
    return true;
}
