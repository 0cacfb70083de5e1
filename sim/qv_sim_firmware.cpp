/*
 * Collects a firmware image piece by piece and judges it once it is whole. A start record opens a
 * load, each chunk must be exactly the one due next, and the last byte sets off the checks of
 * magic, size field and check byte. A mismatch at any step puts the load into the failed state
 * with a reason, and only a new start record leads out of it.
 */
#include "sim/qv_sim_firmware.h"

#include <cstring>

namespace qv_sim
{

namespace
{

const char k_magic[6] = {'V', '.', 'R', '2', 'M', '6'};
const size_t k_ofs_size = 10;
const size_t k_ofs_check = 20;
const size_t k_record = 6;

uint32_t big_endian(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

// The payload 01 02 gives A5 ^ 01 = A4, then A4 ^ 02 = A6.
uint8_t firmware_loader::check_byte(const uint8_t* payload, size_t n)
{
    uint8_t c = SIM_FW_CHECK_INIT;
    for (size_t i = 0; i < n; i++)
        c ^= payload[i];
    return c;
}

void firmware_loader::start(const std::vector<uint8_t>& record)
{
    m_report = fw_report();
    m_image.clear();
    if (record.size() != k_record) {
        fail("start record of " + std::to_string(record.size()) + " bytes");
        return;
    }
    m_report.state = fw_state::loading;
    m_report.type = record[0];
    m_report.length = static_cast<uint32_t>(record[2]) | static_cast<uint32_t>(record[3]) << 8 |
                      static_cast<uint32_t>(record[4]) << 16 | static_cast<uint32_t>(record[5]) << 24;
    // finish() reads the head and subtracts its size from the image size, so a shorter file must
    // never get that far.
    if (m_report.length < SIM_FW_HEAD)
        fail("announced length " + std::to_string(m_report.length));
}

bool firmware_loader::chunk(uint8_t n, const std::vector<uint8_t>& data)
{
    if (m_report.state != fw_state::loading) {
        // A load that has already failed keeps its first reason.
        if (m_report.state != fw_state::failed)
            fail("chunk " + std::to_string(n) + " without a start record");
        return false;
    }
    // With 4,500 bytes announced and 4,000 taken, chunk 3 of 500 bytes is due.
    const uint32_t want_n = m_report.received / SIM_FW_CHUNK + 1;
    const uint32_t left = m_report.length - m_report.received;
    const uint32_t want_size = left < SIM_FW_CHUNK ? left : SIM_FW_CHUNK;
    if (n != want_n || data.size() != want_size) {
        fail("chunk " + std::to_string(n) + " of " + std::to_string(data.size()) + " bytes where chunk " +
             std::to_string(want_n) + " of " + std::to_string(want_size) + " was due");
        return false;
    }
    m_image.insert(m_image.end(), data.begin(), data.end());
    m_report.received += want_size;
    m_report.chunks++;
    if (m_report.received == m_report.length)
        finish();
    // Also true when finish() has just rejected the image: the chunk itself was taken, and the
    // verdict stands only in the report.
    return true;
}

void firmware_loader::fail(const std::string& why)
{
    m_report.state = fw_state::failed;
    m_report.error = why;
}

void firmware_loader::finish()
{
    const uint8_t* p = m_image.data();
    if (memcmp(p, k_magic, sizeof(k_magic)) != 0)
        return fail("no magic");
    // Added in 64 bits, so that a size field near the 32-bit maximum cannot wrap round and match.
    if (static_cast<uint64_t>(big_endian(p + k_ofs_size)) + SIM_FW_HEAD != m_image.size())
        return fail("payload size field does not match the length");
    if (check_byte(p + SIM_FW_HEAD, m_image.size() - SIM_FW_HEAD) != p[k_ofs_check])
        return fail("check byte");
    m_report.version.assign(reinterpret_cast<const char*>(p + SIM_FW_OFS_VERSION), 4);
    m_report.state = fw_state::done;
}

}  // namespace qv_sim
