// Writing a design by code: stitch words appended one step at a time with
// the running position, the header summary kept as they go, and the DST
// file image of the result. The program's sample design and the benchmarks
// make their designs with it.
//
// Threads: a writer belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"

class stitch_writer
{
public:
    // A stitch (components at most ST_MAX_STEP).
    void move(int dx, int dy);
    // A jump of any length, in pieces no longer than the largest step.
    void jump(int dx, int dy);
    // A colour change (with a zero move).
    void color();
    // The end word; nothing may follow.
    void end();

    int x() const { return m_x; }
    int y() const { return m_y; }
    const std::vector<uint16_t>& words() const { return m_words; }
    // The summary: moves, colour changes, extents, end point.
    const _FLOWER_INFO& info() const { return m_info; }
    // Header and DST records of the words written (end() first); empty when
    // they cannot be encoded.
    std::string dst_file() const;

private:
    std::vector<uint16_t> m_words;
    int m_x = 0, m_y = 0;
    _FLOWER_INFO m_info{};
};
