// The resistive touch panel: a 12-bit converter on four software-driven SPI
// lines of GPIO bank 0 (clock 2, converter out 3, converter in 4, chip
// select 5, active low) and its pen line, bank 1 line 9 (low while
// touched). The lines' pads are set up through the control-module register
// device "/dev/qv_ioremap" when it exists (platform/qv_ioremap_seam.h).
//
// Threads: a reading is one bit-banged transaction and belongs to the
// thread that samples (qv_touch.h); qv_gpio_spi_init() at start-up.
#pragma once

#include <cstdint>

const uint8_t CMD_RDX = 0x90;  // the raw x reading
const uint8_t CMD_RDY = 0xD0;  // the raw y reading

// Loads the register module, sets the four pads and directions and wakes
// the converter; always true (without the device the pads stay as they are).
bool qv_gpio_spi_init();
void qv_gpio_spi_deinit();

// Busy-waits at least us microseconds on the wall clock.
void TP_Delay_Us(int us);
void TP_Write_Byte(uint8_t b);
// One conversion (sample_index 0 waits 2 ms to settle, the others 100 us).
uint16_t TP_Read_AD(int sample_index, uint8_t command);
// Five conversions: 0 when any is 0 or they spread over more than 30, else
// the integer mean of the middle three.
uint16_t TP_Read_XOY(uint8_t command);
// Both readings; false when either is 0.
bool TP_Read_XY(uint16_t* x, uint16_t* y);
