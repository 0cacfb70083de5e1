/*
 * Publishes the machine state and parses status replies into it. ReceptQryHandle tests the length
 * first, then the two leading version characters, and only then lets take_fields write, so a
 * refused reply leaves run state and counters alone. InitMacState gives a record that passes
 * mac_state_version_ok before a reply has come; a reply of another version makes that gate fail
 * until a good one arrives.
 */
#include "machine/qv_macstate.h"

#include <cstdio>
#include <cstring>

#include "uilt/le_bytes.h"

mac_state_box g_mac_state;

mac_state_box::mac_state_box()
{
    memset(&m_state, 0, sizeof(m_state));
}

_MAC_STATE mac_state_box::get() const
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_state;
}

void mac_state_box::set(const _MAC_STATE& s)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_state = s;
}

void InitMacState(_MAC_STATE* s)
{
    memset(s, 0, sizeof(*s));
    memcpy(s->version, "V.6.01", 6);
    s->frame_type = 23;
    s->chg_col_type = 0;
    s->move_method = 5;
    s->mac_state = MAC_STATE_PREPARE;
    s->emb_method = 0;
    s->maxes_speed = 80;
    s->sequins_speed = 30;
    s->shengxiu_speed = 30;
    s->zhupian_speed = 30;
}

void InitMacState(mac_state_box* box)
{
    box->update([](_MAC_STATE& s) { InitMacState(&s); });
}

bool mac_state_version_ok(const _MAC_STATE& s)
{
    return memcmp(s.version, "V.6.01", 6) == 0;
}

namespace
{

// The highest byte read is d[75], hence the 76-byte minimum in ReceptQryHandle. finish_times and
// breakline_times are not taken from the reply and keep their values.
void take_fields(const uint8_t* d, _MAC_STATE* s)
{
    s->frame_type = d[6];
    s->chg_col_type = d[7];
    s->move_method = d[8];
    s->emb_method = d[9];
    // The run states end at 6, so a byte of 7 or more is stored as prepare.
    s->mac_state = d[10] > 6 ? static_cast<uint8_t>(MAC_STATE_PREPARE) : d[10];
    s->is_back_stop = d[11];
    s->sequins_state = d[12];
    s->maxes_speed = le16(d + 13);
    s->sequins_speed = le16(d + 15);
    s->shengxiu_speed = le16(d + 17);
    s->color_index = le16(d + 19);
    s->abs_frame_x = static_cast<int32_t>(le32(d + 21));
    s->abs_frame_y = static_cast<int32_t>(le32(d + 25));
    s->cur_stitch = le32(d + 29);
    s->stop_stitch = le32(d + 33);
    s->ifsenddata = le32(d + 37);
    s->cur_needle = d[41];
    s->maxis_speeding = le16(d + 42);
    s->maxis_angle = le16(d + 44);
    s->test_mode = d[46];
    s->test_maxis_speeding = le16(d + 47);
    s->test_maxis_speed = le16(d + 49);
    s->if_special = d[51];
    s->test_input = le16(d + 52);
    s->test_qep_zero = le16(d + 54);
    s->test_qep_line = le16(d + 56);
    s->cut_count = le32(d + 59);
    s->power_time = le32(d + 63);
    s->stitch_count = le32(d + 67);
    s->bline_check = d[71];
    s->zhupian_speed = le16(d + 72);
    s->mac_head_key = le16(d + 74);
    if (s->mac_state == MAC_STATE_RUNNING || s->mac_state == MAC_STATE_MOVING)
        s->maxis_angle = 100;
}

}  // namespace

bool ReceptQryHandle(const uint8_t* data, uint16_t len, _MAC_STATE* s)
{
    if (!data || len < MAC_STATE_REPLY_LEN)
        return false;
    if (data[0] != '6' || data[1] != '1') {
        memset(s->version, '?', 6);
        s->version[6] = 0;
        return false;
    }
    char text[16];
    // Data "61" followed by "0203" gives "V.6.01.0203": 11 characters and the terminator, the 12
    // bytes copied below.
    snprintf(text, sizeof(text), "V.%c.0%c.%c%c%c%c", data[0], data[1], data[2], data[3], data[4], data[5]);
    memcpy(s->version, text, 12);
    take_fields(data, s);
    return true;
}
