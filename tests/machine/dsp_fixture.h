// A board firmware file made as the firmware tool makes it, for the tests of
// the panel's firmware checks and transfer and of the simulated board's
// loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsp_test
{

// The tool's initial value of the check byte (the panel and the simulated
// board each hold it; a test checks that they agree).
constexpr uint8_t k_check_init = 0xA5;

struct firmware_spec {
    uint32_t payload = 4000;
    uint8_t type_src[4] = {0x12, 0x34, 0x56, 0x78};  // bytes 8, 9, 14, 15
    const char* version = "0207";                    // bytes 16-19
};

// Magic, type sources, payload size (big-endian), version characters,
// check byte; the free header bytes hold 0xEE; payload byte i is i * 7 + 3.
inline std::vector<uint8_t> firmware_file(const firmware_spec& s = firmware_spec())
{
    std::vector<uint8_t> f(56 + s.payload, 0xEE);
    const char magic[] = "V.R2M6";
    for (int i = 0; i < 6; i++)
        f[i] = static_cast<uint8_t>(magic[i]);
    f[8] = s.type_src[0];
    f[9] = s.type_src[1];
    f[14] = s.type_src[2];
    f[15] = s.type_src[3];
    for (int i = 0; i < 4; i++)
        f[10 + i] = static_cast<uint8_t>(s.payload >> (24 - 8 * i));
    for (int i = 0; i < 4; i++)
        f[16 + i] = static_cast<uint8_t>(s.version[i]);
    uint8_t check = k_check_init;
    for (uint32_t i = 0; i < s.payload; i++) {
        f[56 + i] = static_cast<uint8_t>(i * 7 + 3);
        check ^= f[56 + i];
    }
    f[20] = check;
    return f;
}

inline std::string as_text(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

}  // namespace dsp_test
