/*
 * Lays the machine state out as the reply's data, at fixed offsets and low byte first. The fields
 * are written byte by byte because many sit at odd offsets, where a copy of the struct would not
 * match.
 */
#include "sim/qv_sim_status.h"

namespace qv_sim
{

namespace
{

// The put helpers do not check bounds: d must already have its full length.
void put8(std::vector<uint8_t>& d, int at, uint8_t v)
{
    d[at] = v;
}

void put16(std::vector<uint8_t>& d, int at, uint16_t v)
{
    d[at] = static_cast<uint8_t>(v);
    d[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& d, int at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> sim_status::encode() const
{
    // The zero fill matters: no field covers byte 58, which goes out as 0.
    std::vector<uint8_t> d(STATUS_REPLY_LEN, 0);
    for (int i = 0; i < 6; i++)
        d[i] = static_cast<uint8_t>(version[i]);
    put8(d, 6, frame_type);
    put8(d, 7, chg_col_type);
    put8(d, 8, move_method);
    put8(d, 9, emb_method);
    put8(d, 10, mac_state);
    put8(d, 11, is_back_stop);
    put8(d, 12, sequins_state);
    put16(d, 13, maxes_speed);
    put16(d, 15, sequins_speed);
    put16(d, 17, shengxiu_speed);
    put16(d, 19, color_index);
    // The cast keeps the two's complement bits, so -2 is sent as FE FF FF FF.
    put32(d, 21, static_cast<uint32_t>(abs_frame_x));
    put32(d, 25, static_cast<uint32_t>(abs_frame_y));
    put32(d, 29, cur_stitch);
    put32(d, 33, stop_stitch);
    put32(d, 37, ifsenddata);
    put8(d, 41, cur_needle);
    put16(d, 42, maxis_speeding);
    put16(d, 44, maxis_angle);
    put8(d, 46, test_mode);
    put16(d, 47, test_maxis_speeding);
    put16(d, 49, test_maxis_speed);
    put8(d, 51, if_special);
    put16(d, 52, test_input);
    put16(d, 54, test_qep_zero);
    put16(d, 56, test_qep_line);
    put32(d, 59, cut_count);
    put32(d, 63, power_time);
    put32(d, 67, stitch_count);
    put8(d, 71, bline_check);
    put16(d, 72, zhupian_speed);
    // Takes bytes 74 and 75, the last two of the 76.
    put16(d, 74, mac_head_key);
    return d;
}

}  // namespace qv_sim
