/*
 * Keeps four register banks in static memory and changes their bits atomically. Output changes go
 * on to the touch converter, which answers through qv_gpio_standin_set_input; that only stores the
 * bit and notifies nobody, so the exchange ends there.
 */
#include "platform/qv_gpio_banks.h"

#include <cstring>
#include <mutex>

#include "platform/qv_adc_standin.h"

namespace
{

const int k_banks = 4;
const unsigned k_bank_size = 4096;
const unsigned k_reg_oe = 0x134;
const unsigned k_reg_datain = 0x138;
const unsigned k_reg_dataout = 0x13C;

alignas(4096) uint8_t s_banks[k_banks][k_bank_size];
std::once_flag s_once;

uint32_t* reg(int bank, unsigned off)
{
    return reinterpret_cast<uint32_t*>(s_banks[bank] + off);
}

void set_reg(uint8_t* bank, unsigned off, uint32_t v)
{
    memcpy(bank + off, &v, sizeof(v));
}

void reset_banks()
{
    for (int i = 0; i < k_banks; i++) {
        memset(s_banks[i], 0, k_bank_size);
        set_reg(s_banks[i], k_reg_oe, 0xFFFFFFFFu);
        set_reg(s_banks[i], k_reg_datain, 0xFFFFFFFFu);
    }
}

// Besides checking the range this sets the reset values once, so each public function calls it
// before touching a bank.
bool valid(int bank)
{
    if (bank < 0 || bank >= k_banks)
        return false;
    std::call_once(s_once, reset_banks);
    return true;
}

}  // namespace

uint8_t* qv_gpio_standin_bank(int bank)
{
    return valid(bank) ? s_banks[bank] : nullptr;
}

void qv_gpio_standin_set_clear(int bank, uint32_t mask, bool set)
{
    if (!valid(bank))
        return;
    uint32_t* out = reg(bank, k_reg_dataout);
    uint32_t now = set ? __atomic_or_fetch(out, mask, __ATOMIC_SEQ_CST)
                       : __atomic_and_fetch(out, ~mask, __ATOMIC_SEQ_CST);
    // Passes on the value this change produced; a second read of the register might already hold
    // another thread's change.
    qv_adc_standin_lines(bank, now);
}

void qv_gpio_standin_set_input(int bank, int bit, bool high)
{
    if (!valid(bank) || bit < 0 || bit > 31)
        return;
    uint32_t* in = reg(bank, k_reg_datain);
    if (high)
        __atomic_or_fetch(in, 1u << bit, __ATOMIC_SEQ_CST);
    else
        __atomic_and_fetch(in, ~(1u << bit), __ATOMIC_SEQ_CST);
}
