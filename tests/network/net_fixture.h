// What the PC link tests share: a connection that records the replies the
// dispatcher sends, requests built by the repository's own PC client (its
// wire code is written apart from the panel's), and a design folder under
// the test root with a design volume of a chosen free space.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "network/qv_net_protocol.h"
#include "sim/qv_pc_client.h"

namespace net_test
{

// A connection whose replies are kept, decoded.
struct recording_link : net_link {
    std::vector<qv_pc::packet> replies;
    int SendBuf(const uint8_t* data, size_t len, int) override;
};

// A request of that type and order number, no payload.
qv_pc::packet request(uint16_t type, uint16_t order);
// Its bytes on the wire (block size set from the payload).
std::vector<uint8_t> wire(qv_pc::packet p);
// Hands the request to the dispatcher; the number of replies it sent (0 or 1).
size_t handle(recording_link& l, const qv_pc::packet& p);
// One upload block (from 1) of a file named name (8.3) of total bytes,
// with order number order; the reply type, or -1 for none.
int upload_block(recording_link& l, const std::string& name, const std::string& file, uint32_t block_no,
                 uint16_t order);
// The whole file block by block from order on; the last reply type (-1 none).
int upload(recording_link& l, const std::string& name, const std::string& file, uint16_t* order);

// The design volume's report with that much free space (MiB), read afresh
// by the next status or upload.
void set_free_mb(unsigned free_mb, unsigned total_mb = 500);
// The report changed behind the PC link's back: it keeps its last reading
// until that is a second old or a design is stored.
void write_free_mb(unsigned free_mb, unsigned total_mb = 500);
// The names in the design folder, sorted.
std::vector<std::string> design_folder();
// A file of n bytes whose bytes tell their offsets apart.
std::string numbered_bytes(size_t n);

// The application messages the upload posts.
extern std::vector<uint32_t> g_messages;

// A design folder with 100 MiB free, the hooks recording; everything put
// back after each test.
class net_env : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace net_test
