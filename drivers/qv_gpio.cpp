/*
 * Reads and drives GPIO lines through register pointers that gpio_init() fills once for all four
 * banks. Until then the pointers are null and s_mapped is false, and the access functions do
 * nothing or report false or 0. Outputs change in two ways: modify() rewrites a whole register
 * from its current value, while qv_gpio_set() sends a one-bit mask through s_set_clear, which
 * gpio_init() points at the routine for the platform. One mutex covers the mapping and both of
 * these, but the sudden-stop check reads its register without it.
 */
#include "drivers/qv_gpio.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

#include "platform/qv_gpio_banks.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

volatile uint32_t* p_group_output_enable[4];
volatile uint32_t* p_group_data_in[4];
volatile uint32_t* p_group_data_out[4];
volatile uint32_t* p_group_clear_data_out[4];
volatile uint32_t* p_group_set_data_out[4];

namespace
{

const uint32_t k_bank_base[4] = {0x44E07000u, 0x4804C000u, 0x481AC000u, 0x481AE000u};
const unsigned k_bank_size = 4096;
const unsigned k_reg_oe = 0x134;
const unsigned k_reg_datain = 0x138;
const unsigned k_reg_dataout = 0x13C;
const unsigned k_reg_clear_dataout = 0x190;
const unsigned k_reg_set_dataout = 0x194;
const uint32_t k_sudden_stop_bit = 1u << QV_GPIO_SUDDEN_STOP_BIT;

std::mutex s_lock_gpio;
bool s_mapped = false;

// A write to a set or clear data-out register: the register itself on the
// panel, the stand-in banks' seam off it.
void write_set_clear_reg(int bank, uint32_t mask, bool set)
{
    gpio_reg_write(set ? p_group_set_data_out[bank] : p_group_clear_data_out[bank], mask);
}
void (*s_set_clear)(int bank, uint32_t mask, bool set) = write_set_clear_reg;

// The panel's register windows.
bool map_dev_mem(uint8_t* banks[4])
{
    int fd = open(qv_path("/dev/mem").c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) {
        log::d("gpio: open /dev/mem failed");
        return false;
    }
    bool ok = true;
    for (int i = 0; i < 4 && ok; i++) {
        // MAP_SHARED is what carries writes through to the device; a private mapping would keep
        // them in this process's own copy.
        void* p = mmap(nullptr, k_bank_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, k_bank_base[i]);
        if (p == MAP_FAILED) {
            log::d("gpio: mmap of bank %d at 0x%08X failed", i, k_bank_base[i]);
            ok = false;
        } else {
            banks[i] = static_cast<uint8_t*>(p);
        }
    }
    // A mapping outlives the descriptor it was made from, so the windows stay usable after this
    // close.
    close(fd);
    return ok;
}

bool map_standin(uint8_t* banks[4])
{
    for (int i = 0; i < 4; i++)
        banks[i] = qv_gpio_standin_bank(i);
    return true;
}

volatile uint32_t* reg_at(uint8_t* bank, unsigned off)
{
    // The offset counts bytes, so it is added to the byte pointer before the cast. Added to a
    // 32-bit pointer, 0x134 would land four times too far.
    return reinterpret_cast<volatile uint32_t*>(bank + off);
}

}  // namespace

bool gpio_init()
{
    std::lock_guard<std::mutex> lk(s_lock_gpio);
    if (s_mapped)
        return true;
    uint8_t* banks[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!(qv_on_panel() ? map_dev_mem(banks) : map_standin(banks)))
        return false;
    for (int i = 0; i < 4; i++) {
        p_group_output_enable[i] = reg_at(banks[i], k_reg_oe);
        p_group_data_in[i] = reg_at(banks[i], k_reg_datain);
        p_group_data_out[i] = reg_at(banks[i], k_reg_dataout);
        p_group_clear_data_out[i] = reg_at(banks[i], k_reg_clear_dataout);
        p_group_set_data_out[i] = reg_at(banks[i], k_reg_set_dataout);
    }
    s_set_clear = qv_on_panel() ? write_set_clear_reg : qv_gpio_standin_set_clear;
    // Set last, under the lock, so qv_gpio_set() and qv_gpio_get() never see the flag without the
    // pointers and s_set_clear in place.
    s_mapped = true;
    return true;
}

// The read and the write stay under one lock, because two callers changing different bits of one
// register could otherwise undo each other's change. With 0x5 in the register, mask 0x2 and on
// give 0x7; mask 0x4 and off give 0x1.
static bool modify(volatile uint32_t* const regs[4], int bank, uint32_t mask, bool on)
{
    if (bank < 0 || bank > 3)
        return false;
    std::lock_guard<std::mutex> lk(s_lock_gpio);
    volatile uint32_t* reg = regs[bank];
    if (!reg)
        return false;
    uint32_t v = gpio_reg_read(reg);
    gpio_reg_write(reg, on ? (v | mask) : (v & ~mask));
    return true;
}

bool gpio_modify_out(int bank, uint32_t mask, bool on)
{
    return modify(p_group_data_out, bank, mask, on);
}

bool gpio_modify_oe(int bank, uint32_t mask, bool set)
{
    return modify(p_group_output_enable, bank, mask, set);
}

void qv_gpio_set(int group, int bit_offset, bool high)
{
    // The range test comes before the shift, since shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined.
    if (group < 0 || group > 3 || bit_offset < 0 || bit_offset >= 32)
        return;
    std::lock_guard<std::mutex> lk(s_lock_gpio);
    if (s_mapped)
        s_set_clear(group, 1u << bit_offset, high);
}

int qv_gpio_get(int group, int bit_offset)
{
    if (group < 0 || group > 3 || bit_offset < 0 || bit_offset >= 32)
        return 0;
    std::lock_guard<std::mutex> lk(s_lock_gpio);
    if (!s_mapped)
        return 0;
    return (gpio_reg_read(p_group_data_in[group]) >> bit_offset) & 1;
}

bool gpio_sudden_stop_pressed()
{
    volatile uint32_t* reg = p_group_data_in[QV_GPIO_SUDDEN_STOP_BANK];
    if (!reg)
        return false;
    // The input is active low: bit 18 is mask 0x40000, and a clear bit there means pressed.
    return (gpio_reg_read(reg) & k_sudden_stop_bit) == 0;
}
