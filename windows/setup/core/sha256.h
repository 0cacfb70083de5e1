// SHA-256 (FIPS 180-4), fed in pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace setup
{

class sha256
{
public:
    sha256();
    void update(const void* data, size_t size);
    // The digest of everything fed; the object is spent afterwards.
    std::array<uint8_t, 32> finish();
    // The digest in lowercase hexadecimal.
    std::string finish_hex();

private:
    void block(const uint8_t* p);
    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_used = 0;
    uint64_t m_bytes = 0;
};

}  // namespace setup
