// The machine state: the record the board's status replies fill, and the
// parse of the 76-byte status reply into it.
//
// Threads: the board link writes g_mac_state from every status reply; the
// main loop (and the PC data thread) read it at any time and the main loop
// also writes a few fields (run state, outline flag, counters). Every access
// goes through the box: get() copies the whole record, set() and update()
// replace it whole, all under the box's own lock, so that no reader sees a
// field half-written or a mix of two replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

struct _MAC_STATE {
    uint8_t frame_type;
    uint8_t chg_col_type;
    uint8_t move_method;
    uint8_t emb_method;
    uint8_t mac_state;
    uint8_t is_back_stop;
    uint8_t sequins_state;
    uint8_t cur_needle;
    uint8_t test_mode;
    uint8_t if_special;
    uint8_t bline_check;
    char version[32];
    uint16_t maxes_speed;
    uint16_t sequins_speed;
    uint16_t shengxiu_speed;
    uint16_t zhupian_speed;
    uint16_t color_index;
    uint16_t maxis_speeding;
    uint16_t maxis_angle;
    uint16_t test_maxis_speeding;
    uint16_t test_maxis_speed;
    uint16_t test_input;
    uint16_t test_qep_zero;
    uint16_t test_qep_line;
    int32_t abs_frame_x;
    int32_t abs_frame_y;
    uint32_t cur_stitch;
    uint32_t stop_stitch;
    uint32_t ifsenddata;
    uint32_t finish_times;
    uint32_t breakline_times;
    uint32_t stitch_count;
    uint32_t cut_count;
    uint32_t power_time;
    uint16_t mac_head_key;
};
static_assert(sizeof(_MAC_STATE) == 112, "_MAC_STATE size");
static_assert(offsetof(_MAC_STATE, version) == 11, "_MAC_STATE version");
static_assert(offsetof(_MAC_STATE, maxes_speed) == 44, "_MAC_STATE maxes_speed");
static_assert(offsetof(_MAC_STATE, abs_frame_x) == 68, "_MAC_STATE abs_frame_x");
static_assert(offsetof(_MAC_STATE, cur_stitch) == 76, "_MAC_STATE cur_stitch");
static_assert(offsetof(_MAC_STATE, mac_head_key) == 108, "_MAC_STATE mac_head_key");

// Run states (mac_state).
enum : uint8_t {
    MAC_STATE_PREPARE = 0,
    MAC_STATE_RUNNING = 1,
    MAC_STATE_STOP = 2,
    MAC_STATE_BREAK_LINE = 3,
    MAC_STATE_FINISHED = 4,
    MAC_STATE_READY = 5,
    MAC_STATE_MOVING = 6,
};

// Data bytes of a status reply.
constexpr uint16_t MAC_STATE_REPLY_LEN = 76;

class mac_state_box
{
public:
    mac_state_box();
    mac_state_box(const mac_state_box&) = delete;
    mac_state_box& operator=(const mac_state_box&) = delete;

    _MAC_STATE get() const;
    void set(const _MAC_STATE& s);
    // Read-modify-write of the whole record under the lock; fn must be short
    // and must not touch the box again.
    template <class F>
    void update(F fn)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        fn(m_state);
    }

private:
    mutable std::mutex m_lock;
    _MAC_STATE m_state;
};

extern mac_state_box g_mac_state;

// The state before the board has answered (version "V.6.01", so that
// commands pass the version gate; frame type 23; jog speed 5; speeds).
void InitMacState(_MAC_STATE* s);
// The same for the published record (start-up: InitMacState(&g_mac_state)).
void InitMacState(mac_state_box* box);

// Parses status reply data into *s. A reply of the right version ('6', '1')
// fills every field and the version text "V.6.01.xxxx"; another version
// sets the version to "??????" and changes nothing else. A reply shorter
// than 76 bytes is not taken at all. True when the fields were taken.
bool ReceptQryHandle(const uint8_t* data, uint16_t len, _MAC_STATE* s);

// True when the version text passes the protocol gate ("V.6.01").
bool mac_state_version_ok(const _MAC_STATE& s);
