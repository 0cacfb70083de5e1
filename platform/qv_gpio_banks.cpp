#include "platform/qv_gpio_banks.h"

#include <cstring>
#include <mutex>

namespace
{

const int k_banks = 4;
const unsigned k_bank_size = 4096;
const unsigned k_reg_oe = 0x134;
const unsigned k_reg_datain = 0x138;

alignas(4096) uint8_t s_banks[k_banks][k_bank_size];
std::once_flag s_once;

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

}  // namespace

uint8_t* qv_gpio_standin_bank(int bank)
{
    if (bank < 0 || bank >= k_banks)
        return nullptr;
    std::call_once(s_once, reset_banks);
    return s_banks[bank];
}
