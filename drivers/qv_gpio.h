// The GPIO register banks 0..3: pointers to each bank's output-enable,
// data-in, data-out, clear-data-out and set-data-out register. On the panel
// the banks' 4 KiB windows are mapped from "/dev/mem"; off it they are the
// plain memory banks of platform/qv_gpio_banks.h, whose set and clear
// registers act through that file's seam. gpio_init() makes that choice,
// once.
//
// Threads: gpio_init() at start-up (it is idempotent and safe from any
// thread). Registers are read and written with single 32-bit accesses;
// read-modify-write of a data-out register goes through gpio_modify_out(),
// and qv_gpio_set()/qv_gpio_get() run, under the GPIO register lock.
#pragma once

#include <cstdint>

extern volatile uint32_t* p_group_output_enable[4];
extern volatile uint32_t* p_group_data_in[4];
extern volatile uint32_t* p_group_data_out[4];
extern volatile uint32_t* p_group_clear_data_out[4];
extern volatile uint32_t* p_group_set_data_out[4];

// Bank 1 line 18: the sudden-stop input, read by the board link, the
// emergency-stop check and the start-of-work hand-over. High while the board
// is ready to move (this is the line also called the board-ready input),
// low while the machine's sudden stop is pressed.
const int QV_GPIO_SUDDEN_STOP_BANK = 1;
const int QV_GPIO_SUDDEN_STOP_BIT = 18;

// Maps the four banks; true when they are mapped (now or before).
bool gpio_init();
inline bool qv_init_gpio()
{
    return gpio_init();
}

// Drives an output line: 1 << bit_offset to the bank's set-data-out
// register when high, else to its clear-data-out register. Nothing for a
// bit of 32 or more, a bank outside 0..3 or unmapped banks.
void qv_gpio_set(int group, int bit_offset, bool high);
// An input line: the bank's data-in bit, 0 or 1 (0 when unmapped).
int qv_gpio_get(int group, int bit_offset);

inline uint32_t gpio_reg_read(volatile uint32_t* reg)
{
    return __atomic_load_n(reg, __ATOMIC_RELAXED);
}

inline void gpio_reg_write(volatile uint32_t* reg, uint32_t value)
{
    __atomic_store_n(reg, value, __ATOMIC_RELAXED);
}

// Sets (on) or clears (off) the bits of mask in a bank's data-out register,
// leaving every other bit as it is. False when the bank is not mapped.
bool gpio_modify_out(int bank, uint32_t mask, bool on);
// The same for the output-enable register (a cleared bit is an output).
bool gpio_modify_oe(int bank, uint32_t mask, bool set);

// The sudden-stop input, bank 1 line 18: true while it reads low (pressed).
// An unmapped bank reads as released.
bool gpio_sudden_stop_pressed();
