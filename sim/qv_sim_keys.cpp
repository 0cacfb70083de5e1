/*
 * A fixed table ties each key name to its bit and to the status word that holds it, and a linear
 * search finds the entry by name.
 */
#include "sim/qv_sim_keys.h"

#include <cstring>

namespace qv_sim
{

// clang-format off
const machine_key k_machine_keys[] = {
    // name     head   bit     what
    {"start",   false, 0x100,  "start key"},
    {"stop",    false, 0x200,  "stop key"},
    {"shaft",   true,  0x01,   "head key: main shaft to 100 degrees"},
    {"trim",    true,  0x02,   "head key: trim"},
    {"speed",   true,  0x04,   "head key: jog speed"},
    {"up",      true,  0x10,   "head key: jog up"},
    {"down",    true,  0x20,   "head key: jog down"},
    {"left",    true,  0x40,   "head key: jog left"},
    {"right",   true,  0x80,   "head key: jog right"},
};
// clang-format on
const int k_machine_key_count = sizeof(k_machine_keys) / sizeof(k_machine_keys[0]);

// Compares the whole name, case included. The name must not be null, as strcmp() reads it; the
// result points into the constant table and is not to be freed.
const machine_key* find_machine_key(const char* name)
{
    for (int i = 0; i < k_machine_key_count; i++)
        if (strcmp(k_machine_keys[i].name, name) == 0)
            return &k_machine_keys[i];
    return nullptr;
}

}  // namespace qv_sim
