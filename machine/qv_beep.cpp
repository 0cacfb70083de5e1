/*
 * Plays beep patterns by counting ticks down in one shared record. OpenSpeaker() only loads the
 * record; the line is switched by later Beep_Handle() calls, which alternate between the sounding
 * and the pausing count until both are 0. One mutex covers the record, so a tick never sees a
 * half-written pattern.
 */
#include "machine/qv_beep.h"

#include <mutex>

#include "drivers/qv_gpio.h"

namespace
{

const int k_beep_bank = 1;
const uint32_t k_beep_bit = 1u << 20;

std::mutex s_lock_beep;
BEEP g_Beep_Regs;
uint32_t s_patterns = 0;

}  // namespace

void BeepInit()
{
    if (gpio_init())
        gpio_modify_oe(k_beep_bank, k_beep_bit, false);
}

void BeepOn()
{
    gpio_modify_out(k_beep_bank, k_beep_bit, true);
}

void BeepOff()
{
    gpio_modify_out(k_beep_bank, k_beep_bit, false);
}

void OpenSpeaker(uint16_t times, uint16_t onTime, uint16_t offTime)
{
    std::lock_guard<std::mutex> lk(s_lock_beep);
    g_Beep_Regs.on_time = 0;
    g_Beep_Regs.on_buf = onTime;
    g_Beep_Regs.pause_time = 1;
    g_Beep_Regs.pause_buf = offTime;
    g_Beep_Regs.times = times;
    s_patterns++;
}

void CloseSpeaker()
{
    std::lock_guard<std::mutex> lk(s_lock_beep);
    g_Beep_Regs.on_time = 0;
    g_Beep_Regs.pause_time = 0;
    g_Beep_Regs.times = 0;
    BeepOff();
}

void Beep_Handle()
{
    std::lock_guard<std::mutex> lk(s_lock_beep);
    BEEP& b = g_Beep_Regs;
    // With times 1, onTime 3 and offTime 2 the line goes on at tick 1, off at 4, on at 6 and off
    // at 9.
    if (b.on_time != 0) {
        if (--b.on_time == 0) {
            BeepOff();
            if (b.times != 0) {
                b.times--;
                b.pause_time = b.pause_buf;
            }
        }
    } else if (b.pause_time != 0) {
        if (--b.pause_time == 0) {
            BeepOn();
            b.on_time = b.on_buf;
        }
    }
}

BEEP beep_regs()
{
    std::lock_guard<std::mutex> lk(s_lock_beep);
    return g_Beep_Regs;
}

uint32_t beep_patterns()
{
    std::lock_guard<std::mutex> lk(s_lock_beep);
    return s_patterns;
}
