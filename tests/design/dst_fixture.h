// Builds DST, DSB and maker-format design files byte by byte from a list of
// stitches, so the tests need no design file from elsewhere. The record
// coding here is written from the format's bit table, apart from the code
// under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/qv_embinfo.h"

namespace dst_fixture
{

enum class kind { stitch, jump, color, sequin };

struct stitch {
    kind k;
    int x;
    int y;
};

// The 3 bytes of one DST record; |x|, |y| at most 121.
std::string dst_record(kind k, int x, int y);
const std::string dst_end_record = std::string("\x00\x00\xF3", 3);

struct header_fields {
    int st;
    int co;
    int xp, xn, yp, yn;
    int ax, ay;
};

// A 512-byte header as the published layout has it, blanks elsewhere.
std::string header(const header_fields& h);

// Header fields that describe the stitches (extents of the running position).
header_fields fields_of(const std::vector<stitch>& stitches);

struct options {
    bool end_record = true;
    bool trailing_1a = true;
};

// Header, one record per stitch, the end record, 0x1A (a maker-format file
// has the same bytes).
std::string dst_file(const std::vector<stitch>& stitches, options o = {});

struct dsb_record {
    uint8_t c, dy, dx;
};

// Header, the records as given, and (when end) the end control byte 0xF8.
std::string dsb_file(const std::vector<dsb_record>& records, bool end = true);

// The file offset of DST record i (record 0 at 512).
inline size_t record_offset(size_t i)
{
    return 512 + 3 * i;
}

// The design record of a sidecar file; a file not of the record's size
// fails the test, and what it holds is read as far as it goes.
_EMB_INFO read_sidecar(const std::string& sys_path);

}  // namespace dst_fixture
