// Stand-in for the four GPIO register banks off the panel: one 4 KiB block
// of plain memory per bank, with the registers at their offsets. Output
// enable starts all ones (every line an input) and data-in all ones (inputs
// idle high, as with the panel's pull-ups), as the banks come out of reset.
//
// Threads: any; the banks live for the whole run.
#pragma once

#include <cstdint>

// Base of stand-in bank 0..3 (4,096 bytes, 4-byte aligned); null otherwise.
uint8_t* qv_gpio_standin_bank(int bank);
