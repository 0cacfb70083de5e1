// What the board receives in a hand-over: the commands as (class,
// sub-command, data size), the parameter download in the board's order and
// the active design's first data.
#pragma once

#include <initializer_list>
#include <ostream>
#include <vector>

#include "sim/qv_sim_board.h"

namespace handover_test
{

struct cmd {
    uint8_t cmd1, cmd2;
    size_t len;
    bool operator==(const cmd& o) const { return cmd1 == o.cmd1 && cmd2 == o.cmd2 && len == o.len; }
};

inline std::ostream& operator<<(std::ostream& os, const cmd& c)
{
    return os << "(" << (int)c.cmd1 << "," << (int)c.cmd2 << " " << c.len << ")";
}

// The parameter download in the board's order, then the light.
const std::vector<cmd> k_download = {
    {2, 0, 66}, {2, 1, 770}, {2, 7, 10},    {2, 6, 64}, {2, 11, 25}, {2, 4, 8},   {2, 14, 30}, {2, 13, 720},
    {2, 2, 40}, {2, 3, 200}, {2, 12, 1000}, {2, 8, 52}, {2, 9, 52},  {2, 10, 52}, {4, 22, 1},
};
// The active design's first data.
const std::vector<cmd> k_publish = {{2, 3, 200}, {2, 12, 1000}, {3, 0, 1540}};

inline std::vector<cmd> cmds_of(const std::vector<qv_sim::sim_frame>& f)
{
    std::vector<cmd> c;
    for (const qv_sim::sim_frame& x : f)
        c.push_back({x.cmd1, x.cmd2, x.data.size()});
    return c;
}

inline std::vector<cmd> join(std::initializer_list<std::vector<cmd>> parts)
{
    std::vector<cmd> out;
    for (const std::vector<cmd>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace handover_test
