// The simulated board's machine state and its 76-byte status reply.
//
// Threads: plain value type.
#pragma once

#include <cstdint>
#include <vector>

namespace qv_sim
{

// Must cover the highest offset encode() writes; a field added at the end needs this raised too.
const int STATUS_REPLY_LEN = 76;

struct sim_status {
    // Six characters without a closing zero, so not usable as a C string.
    char version[6] = {'6', '1', '0', '1', '0', '0'};  // shown as "V.6.01.0100"
    uint8_t frame_type = 23;
    uint8_t chg_col_type = 0;
    uint8_t move_method = 5;
    uint8_t emb_method = 0;
    uint8_t mac_state = 0;
    uint8_t is_back_stop = 0;
    uint8_t sequins_state = 0;
    // In tens of turns a minute: 80 is 800 turns. It caps the shaft speed shown in maxis_speeding.
    uint16_t maxes_speed = 80;
    uint16_t sequins_speed = 30;
    uint16_t shengxiu_speed = 30;
    uint16_t color_index = 0;
    int32_t abs_frame_x = 0;
    int32_t abs_frame_y = 0;
    // Index of the next word to sew forwards. It counts code words too, so it runs ahead of the
    // moves counted in stitch_count.
    uint32_t cur_stitch = 0;
    uint32_t stop_stitch = 0;
    // The open block request, 0 for none; bit 31 marks one for a previous block.
    uint32_t ifsenddata = 0;
    uint8_t cur_needle = 1;
    uint16_t maxis_speeding = 0;
    uint16_t maxis_angle = 100;
    uint8_t test_mode = 0;
    uint16_t test_maxis_speeding = 0;
    uint16_t test_maxis_speed = 300;
    uint8_t if_special = 0;
    uint16_t test_input = 0;
    uint16_t test_qep_zero = 0;
    uint16_t test_qep_line = 0;
    uint32_t cut_count = 0;
    uint32_t power_time = 0;
    uint32_t stitch_count = 0;
    uint8_t bline_check = 0;
    uint16_t zhupian_speed = 30;
    uint16_t mac_head_key = 0;

    // The reply data (76 bytes).
    std::vector<uint8_t> encode() const;
};

}  // namespace qv_sim
