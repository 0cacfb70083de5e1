/*
 * Builds a design in memory. jump and color append their code word and then call move, which keeps
 * position, extents and stitch count in step with the words. dst_file encodes from a copy, so the
 * writer's own words stay as they are.
 */
#include "design/qv_stitch_writer.h"

#include <algorithm>

#include "design/qv_stitch.h"

void stitch_writer::move(int dx, int dy)
{
    m_words.push_back(st_move(dx, dy));
    m_x += dx;
    m_y += dy;
    m_info.st++;
    m_info.xp = std::max(m_info.xp, m_x);
    // Extents are distances from the start, 0 or more: reaching x = -30 makes xn at least 30.
    m_info.xn = std::max(m_info.xn, -m_x);
    m_info.yp = std::max(m_info.yp, m_y);
    m_info.yn = std::max(m_info.yn, -m_y);
    m_info.lastx = m_x;
    m_info.lasty = m_y;
}

void stitch_writer::jump(int dx, int dy)
{
    while (dx != 0 || dy != 0) {
        // Each axis is clamped by itself: jump(300, 0) becomes moves of 121, 121 and 58.
        const int sx = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dx));
        const int sy = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dy));
        m_words.push_back(ST_JUMP);
        move(sx, sy);
        dx -= sx;
        dy -= sy;
    }
}

void stitch_writer::color()
{
    m_words.push_back(ST_COLOR);
    move(0, 0);
    m_info.co++;
}

void stitch_writer::end()
{
    m_words.push_back(ST_END);
}

std::string stitch_writer::dst_file() const
{
    std::string file(DST_HEADER_SIZE, ' ');
    SetDstDsbHeader(&m_info, reinterpret_cast<uint8_t*>(&file[0]));
    std::vector<uint16_t> w = m_words;
    std::vector<uint8_t> records(w.size() * 3 + 4);
    uint16_t* start = w.data();
    const long n = DecodeToDstFile(&start, w.data() + w.size(), records.data(), records.size());
    if (n < 0)
        return "";
    file.append(reinterpret_cast<const char*>(records.data()), (size_t)n);
    return file;
}
