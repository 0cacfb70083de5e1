// The machine's own keys as the board reports them in its status replies:
// the start and stop keys are bits of the input word, the head keys bits of
// the head-key word. Shared by the scenario line "key NAME 0|1" and the
// panel viewer.
//
// Threads: constant data.
#pragma once

#include <cstdint>

namespace qv_sim
{

struct machine_key {
    const char* name;
    bool head;  // a bit of mac_head_key, else of test_input
    uint16_t bit;
    const char* what;
};

// Every key, in the order the help texts list them.
extern const machine_key k_machine_keys[];
extern const int k_machine_key_count;

// The key of that name, or null.
const machine_key* find_machine_key(const char* name);

}  // namespace qv_sim
