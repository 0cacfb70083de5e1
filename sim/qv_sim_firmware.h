// The simulated board's firmware loader: what the board makes of the
// firmware transfer (class 6). The start record (6, 0) - type byte, 0, the
// file length (u32, little-endian) - opens a load of that length; the
// chunks (6, n) must follow in order, n from 1, each of 2,000 bytes but the
// last; once the last byte is in, the image is checked as the firmware tool
// makes it (the magic "V.R2M6", the payload size at bytes 10-13 big-endian,
// the check byte at byte 20: a running XOR of the payload from
// SIM_FW_CHECK_INIT). A good image carries the board's new version: its
// four build characters at bytes 16-19.
//
// Threads: plain value type; the board holds it under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv_sim
{

// The firmware tool's initial value of the check byte.
constexpr uint8_t SIM_FW_CHECK_INIT = 0xA5;
constexpr uint32_t SIM_FW_HEAD = 56;
constexpr uint32_t SIM_FW_CHUNK = 2000;
constexpr size_t SIM_FW_OFS_VERSION = 16;  // four build characters of the new version

enum class fw_state {
    idle,     // no transfer since the board started
    loading,  // a start record came; chunks are awaited
    done,     // the whole image came and passed its checks
    failed,   // a chunk out of order or of the wrong size, or a bad image
};

struct fw_report {
    fw_state state = fw_state::idle;
    uint8_t type = 0;       // type byte of the start record
    uint32_t length = 0;    // announced file length
    uint32_t received = 0;  // bytes taken so far
    unsigned chunks = 0;    // chunks taken
    std::string error;      // why it failed
    std::string version;    // the four build characters of a good image
};

class firmware_loader
{
public:
    // A start record: a new load (anything before is forgotten).
    void start(const std::vector<uint8_t>& record);
    // Chunk n; false when it does not fit the load (the load then fails).
    bool chunk(uint8_t n, const std::vector<uint8_t>& data);
    const fw_report& report() const { return m_report; }
    const std::vector<uint8_t>& image() const { return m_image; }

    // The check byte of a payload as the firmware tool computes it.
    static uint8_t check_byte(const uint8_t* payload, size_t n);

private:
    void fail(const std::string& why);
    void finish();

    fw_report m_report;
    std::vector<uint8_t> m_image;
};

}  // namespace qv_sim
