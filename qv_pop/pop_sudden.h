// pop_sudden: the emergency-stop popup. The main loop and every blocking
// loop call call_pop_sudden() in each pass; it returns at once unless the
// board reports the emergency stop, and otherwise holds the main thread in
// its own loop: while the stop is pressed the stop picture shows; after the
// release a countdown of SUDDEN_STEPS + 1 steps of SUDDEN_STEP_MS runs (a
// new press starts the wait afresh), then the X and Y closed-loop motor
// blocks go to the board again and the screen is given back. The loop keeps
// the design streaming and the screen alive, and ends when the link is lost.
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class xtxt;
class ximg;
class qvcircle;

class pop_sudden : public pop
{
public:
    static pop_sudden* CreateSlef(void* parent);

    void OnInit() override;
    // The circle's range, at 0 and hidden; the stop picture and the root shown.
    void show_sudden(unsigned range);
    // The countdown at step i: the circle's picture and position, the stop
    // picture hidden.
    void set_pos(int i);

    xtxt* txt_title = nullptr;
    xtxt* txt_msg = nullptr;
    ximg* img_sudden = nullptr;
    qvcircle* qvcircle_1 = nullptr;
};

// The emergency-stop condition while the board link is up (phases 2 and 3):
// the board is told of each change of the sudden-stop input once, 4/28 when
// it went low while the board's stop bit is clear, 4/29 when it went high
// while the bit is set. True while the bit is set.
bool have_sudden();
// Forgets the input level last seen (a new run).
void sudden_reset();

constexpr uint16_t SUDDEN_STOP_BIT = 0x40;  // of the machine state's test_input
constexpr unsigned SUDDEN_STEPS = 50;
constexpr unsigned SUDDEN_STEP_MS = 100;
