// Stand-in for the four GPIO register banks off the panel: one 4 KiB block
// of plain memory per bank, with the registers at their offsets. Output
// enable starts all ones (every line an input) and data-in all ones (inputs
// idle high, as with the panel's pull-ups), as the banks come out of reset.
// The set and clear data-out registers act through qv_gpio_standin_set_clear,
// which also lets the stand-in devices on the lines (the resistive touch
// converter) see the change.
//
// Threads: any; the banks live for the whole run. Registers are read and
// written with single atomic 32-bit accesses.
#pragma once

#include <cstdint>

// Base of stand-in bank 0..3 (4,096 bytes, 4-byte aligned); null otherwise.
uint8_t* qv_gpio_standin_bank(int bank);

// What a write of mask to the bank's SETDATAOUT (set) or CLEARDATAOUT
// register does: those data-out bits change, the others stay.
void qv_gpio_standin_set_clear(int bank, uint32_t mask, bool set);
// Drives an input line: the bit of the bank's data-in register.
void qv_gpio_standin_set_input(int bank, int bit, bool high);
