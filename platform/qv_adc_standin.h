// The resistive touch panel's converter off the panel: a 12-bit converter on
// four GPIO lines of bank 0 (clock line 2, data out of the converter line 3,
// data into it line 4, chip select line 5, active low), with the pen line on
// bank 1 line 9 (low while touched). It watches the lines as the panel
// program drives them: eight clocked command bits (most significant first,
// taken on the rising edge), one busy clock, then sixteen clocks that shift
// the sample out (most significant first, valid after each rising edge; the
// 12-bit sample in the top bits). Samples come from this seam: queued
// sequences per command first (0x90 the x reading, 0xD0 the y reading), then
// the level held by qv_adc_standin_touch, 0 while nothing touches.
//
// Threads: any; the line watcher runs on the thread that drives the lines.
#pragma once

#include <cstdint>
#include <vector>

// A finger at raw reading (rx, ry): the pen line goes low.
void qv_adc_standin_touch(uint16_t rx, uint16_t ry);
// The finger lifts: the pen line goes high, the held readings are 0.
void qv_adc_standin_release();
// Samples handed out, one per conversion of that command, before the held one.
void qv_adc_standin_queue(uint8_t command, const std::vector<uint16_t>& samples);
// Forgets queued samples and lifts the finger.
void qv_adc_standin_reset();
// Conversions performed so far, per command.
unsigned qv_adc_standin_conversions(uint8_t command);

// Called by the stand-in banks after a data-out change of a bank.
void qv_adc_standin_lines(int bank, uint32_t data_out);
