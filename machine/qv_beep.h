// The beeper: GPIO bank 1 line 20 (high = sounding), switched in patterns
// timed by the board link's ticks.
//
// Threads: BeepInit() once at start-up; OpenSpeaker() and CloseSpeaker()
// from the main loop and the touch thread; Beep_Handle() on the link thread,
// once per tick. The pattern record is replaced and counted under one lock.
#pragma once

#include <cstdint>

struct BEEP {
    uint16_t times;       // beeps still to come after the current one
    uint16_t on_time;     // ticks left sounding
    uint16_t pause_time;  // ticks left pausing
    uint16_t on_buf;      // ticks of each sounding phase
    uint16_t pause_buf;   // ticks of each pause
};

// Maps the GPIO banks when needed and makes bank 1 line 20 an output.
void BeepInit();
void BeepOn();
void BeepOff();
// Starts a pattern (replacing one in progress): it sounds from the next
// tick, onTime ticks on and offTime ticks off, times + 1 beeps (one when
// offTime is 0; an onTime of 0 sounds until CloseSpeaker).
void OpenSpeaker(uint16_t times, uint16_t onTime, uint16_t offTime);
// Silences the line at once and ends the pattern.
void CloseSpeaker();
// One tick of the pattern.
void Beep_Handle();

// A copy of the pattern record.
BEEP beep_regs();
// The patterns started so far (each OpenSpeaker is one).
uint32_t beep_patterns();
