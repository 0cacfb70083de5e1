// The simulated board's firmware loader: a start record, the chunks in
// order, the image checked as the firmware tool makes it; and the scenario
// lines that make the board refuse a chunk or drop the link at one.
#include <gtest/gtest.h>

#include "sim/qv_sim_board.h"
#include "sim/qv_sim_firmware.h"
#include "sim/qv_sim_scenario.h"
#include "tests/machine/dsp_fixture.h"

using qv_sim::firmware_loader;
using qv_sim::fw_state;

namespace
{

// The record is the type byte 0x4C, a zero byte and the announced length, low byte first: 4056 is
// 0x0FD8 and goes out as D8 0F 00 00.
std::vector<uint8_t> start_record(uint32_t length)
{
    return {0x4C,
            0,
            static_cast<uint8_t>(length),
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 24)};
}

// Feeds the file in 2,000-byte chunks numbered from 1; the loader's state.
fw_state load(firmware_loader& l, const std::vector<uint8_t>& file, uint32_t announced)
{
    l.start(start_record(announced));
    // A file of 4056 bytes goes out as chunks 1, 2 and 3 of 2000, 2000 and 56 bytes. The result of
    // each chunk is ignored, so a load that has failed is fed to its end and the state read
    // afterwards must still say so.
    for (size_t at = 0, n = 1; at < file.size(); at += 2000, n++) {
        const size_t end = std::min(file.size(), at + 2000);
        l.chunk(static_cast<uint8_t>(n), std::vector<uint8_t>(file.begin() + at, file.begin() + end));
    }
    return l.report().state;
}

}  // namespace

TEST(SimFirmware, LoadsAGoodImageAndRefusesBadOnes)
{
    dsp_test::firmware_spec s;
    // The file comes out at 4056 bytes, 56 more than the payload. The announced lengths in the
    // table are this size and one byte to either side.
    s.payload = 4000;
    s.version = "0312";
    const std::vector<uint8_t> good = dsp_test::firmware_file(s);
    std::vector<uint8_t> flipped = good;
    // One bit changes in the second chunk while the size and the first byte stay as they were, so
    // only the check over the image can refuse this file.
    flipped[3000] ^= 0x80;
    std::vector<uint8_t> no_magic = good;
    no_magic[0] = 'W';
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t announced;
        fw_state state;
    } cases[] = {
        {"good", good, 4056, fw_state::done},
        {"check byte", flipped, 4056, fw_state::failed},
        {"magic", no_magic, 4056, fw_state::failed},
        {"announced longer", good, 4057, fw_state::failed},
        {"announced shorter", good, 4055, fw_state::failed},
    };
    for (const auto& c : cases) {
        firmware_loader l;
        EXPECT_EQ(load(l, c.file, c.announced), c.state) << c.what;
    }
    firmware_loader l;
    ASSERT_EQ(load(l, good, 4056), fw_state::done);
    EXPECT_EQ(l.report().version, "0312");
    EXPECT_EQ(l.report().chunks, 3u);
    EXPECT_EQ(l.report().received, 4056u);
    EXPECT_EQ(l.report().type, 0x4C);
    EXPECT_EQ(l.image(), good);
}

TEST(SimFirmware, ChunksOutOfOrderOrOfTheWrongSizeFailTheLoad)
{
    const std::vector<uint8_t> chunk(2000, 1);
    firmware_loader l;
    EXPECT_FALSE(l.chunk(1, chunk)) << "no start record";
    l.start(start_record(4056));
    // A chunk out of turn fails the whole load, not just that chunk; the new start record below
    // sets the loader back to expecting chunk 1.
    EXPECT_FALSE(l.chunk(2, chunk)) << "chunk 1 was due";
    EXPECT_EQ(l.report().state, fw_state::failed);
    l.start(start_record(4056));
    EXPECT_TRUE(l.chunk(1, chunk));
    EXPECT_FALSE(l.chunk(2, std::vector<uint8_t>(1999, 1))) << "a short middle chunk";
    l.start(start_record(10));
    EXPECT_EQ(l.report().state, fw_state::failed) << "shorter than the header";
}

TEST(SimFirmware, ScenarioLinesForTheTransfer)
{
    // One board takes all the rows, as only the result of each line is compared. Chunk numbers 0
    // and 256 are refused: chunks count from 1 and their number travels in one byte.
    qv_sim::board b;
    const struct {
        const char* line;
        qv_sim::scenario_result result;
    } rows[] = {
        {"fwrefuse 2 1", qv_sim::scenario_result::ok},  {"fwdrop 3", qv_sim::scenario_result::ok},
        {"fwrefuse 0 1", qv_sim::scenario_result::bad}, {"fwrefuse 256 1", qv_sim::scenario_result::bad},
        {"fwrefuse 2", qv_sim::scenario_result::bad},   {"fwdrop 0", qv_sim::scenario_result::bad},
        {"fwdrop x", qv_sim::scenario_result::bad},
    };
    for (const auto& r : rows)
        EXPECT_EQ(qv_sim::scenario_run(b, r.line), r.result) << r.line;
}
