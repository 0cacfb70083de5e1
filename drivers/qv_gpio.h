// The GPIO register banks 0..3: pointers to each bank's output-enable,
// data-in and data-out register. On the panel the banks' 4 KiB windows are
// mapped from "/dev/mem"; off it they are the plain memory banks of
// platform/qv_gpio_banks.h. gpio_init() makes that choice, once.
//
// Threads: gpio_init() at start-up (it is idempotent and safe from any
// thread). Registers are read and written with single 32-bit accesses;
// read-modify-write of a data-out register goes through gpio_modify_out(),
// under the GPIO register lock.
#pragma once

#include <cstdint>

extern volatile uint32_t* p_group_output_enable[4];
extern volatile uint32_t* p_group_data_in[4];
extern volatile uint32_t* p_group_data_out[4];

// Maps the four banks; true when they are mapped (now or before).
bool gpio_init();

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
