// The top-overlay kinds of qv_app::show_top.
//
// Threads: constant data.
#pragma once

#include <cstdint>

enum e_top_type : uint32_t {
    e_trace = 0,  // "top_trace"
};
