// The board firmware file's checks and the transfer commands against the
// simulated board: the start record, acknowledged chunks, chunk numbers
// that never wrap, and sends that report a missing acknowledgement (link
// lost, link never started) instead of success.
#include <unistd.h>

#include <cstring>

#include "link_fixture.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_dsp_update.h"
#include "sim/qv_sim_firmware.h"
#include "tests/machine/dsp_fixture.h"
#include "uilt/qv_gob.h"

using dsp_test::firmware_file;
using dsp_test::firmware_spec;
using link_test::eventually;
using link_test::log_has;

namespace
{

void put_file(const std::vector<uint8_t>& bytes)
{
    qv_test::write_file(DSP_FILE_PATH, dsp_test::as_text(bytes));
}

}  // namespace

TEST(DspFile, ChecksOfTheFile)
{
    std::vector<uint8_t> good = firmware_file();
    std::vector<uint8_t> long_size = good;
    long_size[13]++;  // the payload size one byte too large
    std::vector<uint8_t> flipped = good;
    flipped[1000] ^= 0x01;
    std::vector<uint8_t> empty_payload = firmware_file([] {
        firmware_spec s;
        s.payload = 0;
        return s;
    }());
    std::vector<uint8_t> header_noise = good;
    for (size_t i : {6u, 7u, 16u, 19u, 21u, 40u, 55u})
        header_noise[i] = 0x5C;  // bytes the panel does not read
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        dsp_load_result result;
        const char* line;
    } cases[] = {
        {"good", good, DSP_LOAD_OK, nullptr},
        {"56 bytes, payload 0", empty_payload, DSP_LOAD_OK, nullptr},
        {"free header bytes", header_noise, DSP_LOAD_OK, nullptr},
        {"size field too large", long_size, DSP_LOAD_LENGTH, "error : check u-disk dsp FW  fail 2!"},
        {"one payload bit", flipped, DSP_LOAD_CHECK, "error : check u-disk dsp FW  fail 3!"},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 55), DSP_LOAD_LENGTH,
         "error : check u-disk dsp FW  fail 2!"},
        {"empty", {}, DSP_LOAD_LENGTH, "error : check u-disk dsp FW  fail 2!"},
    };
    for (const auto& c : cases) {
        put_file(c.bytes);
        _DSP_UPDATE u;
        EXPECT_EQ(dsp_load_file(DSP_FILE_PATH, &u), c.result) << c.what;
        if (c.line) {
            EXPECT_TRUE(log_has(c.line)) << c.what;
        }
        if (c.result != DSP_LOAD_OK) {
            EXPECT_EQ(u.dataaddr, nullptr) << c.what;
            EXPECT_EQ(u.updatasize, 0u) << c.what;
            continue;
        }
        ASSERT_NE(u.dataaddr, nullptr);
        EXPECT_EQ(u.updatasize, c.bytes.size()) << c.what;
        EXPECT_EQ(memcmp(u.dataaddr, c.bytes.data(), c.bytes.size()), 0) << c.what;
        dsp_update_clear(&u);
    }
    // ((8 ^ 14) << 4 | (9 ^ 15)) in 8 bits, the low part not masked first
    put_file(good);
    _DSP_UPDATE t;
    ASSERT_EQ(dsp_load_file(DSP_FILE_PATH, &t), DSP_LOAD_OK);
    EXPECT_EQ(t.tyih, 0x4C);
    dsp_update_clear(&t);
    for (int i = 0; i < 6; i++) {
        std::vector<uint8_t> bad_magic = good;
        bad_magic[i] ^= 0x20;
        put_file(bad_magic);
        _DSP_UPDATE u;
        EXPECT_EQ(dsp_load_file(DSP_FILE_PATH, &u), DSP_LOAD_MAGIC) << "magic byte " << i;
    }
    EXPECT_TRUE(log_has("error : check u-disk dsp FW  fail 1!"));
    unlink(qv_path(DSP_FILE_PATH).c_str());
    _DSP_UPDATE u;
    EXPECT_EQ(dsp_load_file(DSP_FILE_PATH, &u), DSP_LOAD_NO_FILE);
    EXPECT_EQ(dsp_test::k_check_init, DSP_CHECK_INIT);
    EXPECT_EQ(qv_sim::SIM_FW_CHECK_INIT, DSP_CHECK_INIT) << "the board checks what the panel checks";
}

// Beyond 255 chunks the number would wrap to 0: such a file is refused
// before a buffer is taken, and a chunk past 255 is never sent.
TEST(DspFile, ChunkNumbersNeverWrap)
{
    firmware_spec s;
    s.payload = DSP_FILE_MAX - 56 + 1;
    put_file(firmware_file(s));
    _DSP_UPDATE u;
    EXPECT_EQ(dsp_load_file(DSP_FILE_PATH, &u), DSP_LOAD_LENGTH);
    EXPECT_EQ(u.dataaddr, nullptr);
    s.payload = DSP_FILE_MAX - 56;  // exactly 255 chunks
    put_file(firmware_file(s));
    ASSERT_EQ(dsp_load_file(DSP_FILE_PATH, &u), DSP_LOAD_OK);
    EXPECT_EQ(dsp_chunk_count(u.updatasize), 255u);
    u.offset = DSP_FILE_MAX;  // all sent: nothing more goes out
    EXPECT_FALSE(MtUpdataHandle(&u));
    u.updatasize = DSP_FILE_MAX + 1;  // a 256th chunk is refused unsent
    EXPECT_FALSE(MtUpdataHandle(&u));
    EXPECT_EQ(u.offset, DSP_FILE_MAX);
    dsp_update_clear(&u);
}

TEST_F(LinkLive, FirmwareStartRecordAndAcknowledgedChunks)
{
    connect();
    board.set_firmware_restart_ms(0);
    firmware_spec s;
    s.payload = 2100;  // two chunks: 2,000 and 156 bytes
    put_file(firmware_file(s));
    _DSP_UPDATE u;
    ASSERT_EQ(dsp_load_file(DSP_FILE_PATH, &u), DSP_LOAD_OK);
    MtUpdataHandle_init(&u);
    EXPECT_TRUE(MtUpdataHandle(&u));
    EXPECT_TRUE(MtUpdataHandle(&u));
    EXPECT_FALSE(MtUpdataHandle(&u)) << "nothing left";
    std::vector<qv_sim::sim_frame> c = board.commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].cmd1, 6);
    EXPECT_EQ(c[0].cmd2, 0);
    EXPECT_EQ(c[0].data, (link_test::bytes{0x4C, 0, 0x6C, 0x08, 0, 0})) << "type, 0, 2156 little-endian";
    EXPECT_EQ(c[1].cmd2, 1);
    EXPECT_EQ(c[1].data.size(), 2000u);
    EXPECT_EQ(c[2].cmd2, 2);
    EXPECT_EQ(c[2].data.size(), 156u);
    EXPECT_EQ(board.firmware().state, qv_sim::fw_state::done);
    EXPECT_EQ(board.firmware_image(), firmware_file(s));
    dsp_update_clear(&u);
}

TEST_F(LinkLive, AcknowledgedSendReportsWhatTheBoardDid)
{
    connect();
    const uint8_t piece[4] = {1, 2, 3, 4};
    EXPECT_TRUE(SendArrayToBoardCmdAcked(4, 5, piece, 0));
    // refused once, then taken with the next number
    board.refuse_next(1);
    EXPECT_TRUE(SendArrayToBoardCmdAcked(4, 7, piece, 2));
    // the board goes silent: the wait ends with the lost link, not as done
    board.set_silent(true);
    EXPECT_FALSE(SendArrayToBoardCmdAcked(4, 7, piece, 2));
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST);
}

// A run without device identity never starts the link: a command is
// dropped at once with a log line and nothing reaches the board.
TEST_F(LinkLive, IdleLinkDropsCommandsAtOnce)
{
    InitOprationParam(LINK_IDLE);
    board.clear_records();
    const uint8_t v = 1;
    EXPECT_FALSE(SendArrayToBoardCmdAcked(10, 22, &v, 1));
    SendSingleToBoardCmd(4, 100, 0, 0, true);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0) << "nothing left in the slot";
    EXPECT_TRUE(log_has("board link idle, cmd1=0x04 cmd2=0x64 not sent"));
    InitOprationParam(LINK_CONNECTING);
    ASSERT_TRUE(eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }));
    EXPECT_TRUE(board.commands().empty()) << "nothing queued earlier goes out later";
}
