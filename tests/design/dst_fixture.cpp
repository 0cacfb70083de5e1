/*
 * Assembles whole design files in memory. A stitch list goes twice through dst_file: fields_of
 * adds up the moves for the header text, then dst_record codes each stitch into three bytes
 * appended behind it. DSB records are appended as given, behind a header that holds little more
 * than their count. Reading a sidecar goes the other way, from a file on disk into a design
 * record.
 */
#include "tests/design/dst_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/common/test_root.h"

namespace dst_fixture
{

namespace
{

// One set bit of a DST record: axis, weight, byte (0..2) and bit.
struct bit_row {
    char axis;
    int weight;
    int byte;
    int bit;
};

// clang-format off
const bit_row s_bits[] = {
    {'y',   1, 0, 7}, {'y',  -1, 0, 6}, {'y',   9, 0, 5}, {'y',  -9, 0, 4},
    {'x',  -9, 0, 3}, {'x',   9, 0, 2}, {'x',  -1, 0, 1}, {'x',   1, 0, 0},
    {'y',   3, 1, 7}, {'y',  -3, 1, 6}, {'y',  27, 1, 5}, {'y', -27, 1, 4},
    {'x', -27, 1, 3}, {'x',  27, 1, 2}, {'x',  -3, 1, 1}, {'x',   3, 1, 0},
    {'y',  81, 2, 5}, {'y', -81, 2, 4}, {'x', -81, 2, 3}, {'x',  81, 2, 2},
};
// clang-format on

void set_axis(uint8_t* b, char axis, int v)
{
    // 121 is 81 + 27 + 9 + 3 + 1, the longest move one record can hold.
    if (v < -121 || v > 121)
        abort();
    // Balanced ternary, largest weight first: a weight is used when more than half of it remains,
    // and smaller ones take back any overshoot. For 50, 81 leaves -31, -27 leaves -4, 9 is
    // skipped, -3 leaves -1 and -1 leaves 0.
    for (int w : {81, 27, 9, 3, 1}) {
        int d = 0;
        if (v > w / 2)
            d = 1;
        else if (v < -(w / 2))
            d = -1;
        v -= d * w;
        for (const bit_row& r : s_bits) {
            if (d && r.axis == axis && r.weight == d * w)
                b[r.byte] |= (uint8_t)(1 << r.bit);
        }
    }
}

}  // namespace

std::string dst_record(kind k, int x, int y)
{
    // The two low bits of the third byte are set in each record; the kind goes into its top two
    // bits, which the table leaves free.
    uint8_t b[3] = {0, 0, 0x03};
    set_axis(b, 'x', x);
    set_axis(b, 'y', y);
    switch (k) {
    case kind::stitch: break;
    case kind::jump: b[2] |= 0x80; break;
    case kind::color: b[2] |= 0xC0; break;
    case kind::sequin: b[2] |= 0x40; break;
    }
    return std::string((const char*)b, 3);
}

std::string header(const header_fields& h)
{
    char text[200];
    int n = snprintf(text, sizeof(text),
                     "LA:%-16s\rST:%7d\rCO:%3d\r+X:%5d\r-X:%5d\r+Y:%5d\r-Y:%5d\rAX:%c%5d\rAY:%c%5d\r"
                     "MX:+    0\rMY:+    0\rPD:******\r\x1A",
                     "", h.st, h.co, h.xp, h.xn, h.yp, h.yn, h.ax < 0 ? '-' : '+', abs(h.ax),
                     h.ay < 0 ? '-' : '+', abs(h.ay));
    std::string s(text, n);
    s.resize(512, ' ');
    return s;
}

header_fields fields_of(const std::vector<stitch>& stitches)
{
    header_fields h{};
    int x = 0, y = 0;
    for (const stitch& s : stitches) {
        x += s.x;
        y += s.y;
        h.xp = std::max(h.xp, x);
        h.xn = std::max(h.xn, -x);
        h.yp = std::max(h.yp, y);
        h.yn = std::max(h.yn, -y);
        if (s.k == kind::color)
            h.co++;
    }
    // The end record is counted too, even when the options leave it out of the file.
    h.st = (int)stitches.size() + 1;
    h.ax = x;
    h.ay = y;
    if (h.xp == 0 && h.xn == 0 && h.yp == 0 && h.yn == 0)
        h.xp = 1;  // the header check refuses a design without extent
    return h;
}

std::string dst_file(const std::vector<stitch>& stitches, options o)
{
    std::string f = header(fields_of(stitches));
    for (const stitch& s : stitches)
        f += dst_record(s.k, s.x, s.y);
    if (o.end_record)
        f += dst_end_record;
    if (o.trailing_1a)
        f += '\x1A';
    return f;
}

std::string dsb_file(const std::vector<dsb_record>& records, bool end)
{
    header_fields h{};
    h.st = (int)records.size() + 1;
    h.xp = 1;
    std::string f = header(h);
    for (const dsb_record& r : records) {
        f += (char)r.c;
        f += (char)r.dy;
        f += (char)r.dx;
    }
    if (end)
        f += std::string("\xF8\x00\x00", 3);
    return f;
}

_EMB_INFO read_sidecar(const std::string& sys_path)
{
    _EMB_INFO info;
    memset(&info, 0, sizeof(info));
    const std::string raw = qv_test::read_file(sys_path);
    EXPECT_EQ(raw.size(), sizeof(info)) << sys_path;
    // A short file leaves the rest of info zero; the smaller size keeps the copy inside both
    // buffers.
    memcpy(&info, raw.data(), std::min(raw.size(), sizeof(info)));
    return info;
}

}  // namespace dst_fixture
