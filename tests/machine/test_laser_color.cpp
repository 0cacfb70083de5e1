// The laser colour file (layouts, check value, damaged and foreign files,
// durable replacement), the 216-colour palette, and the laser tables sent
// to the simulated board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embparam.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_palette.h"
#include "uilt/busy_hook.h"

using link_test::bytes;

namespace
{

const char* k_dir = "/mnt/emb/";
const std::string k_file = "/mnt/emb/ROSE.DST.lci";

void put16(std::string& s, uint16_t v)
{
    s.push_back((char)(v & 0xFF));
    s.push_back((char)(v >> 8));
}

// The casts to uint8_t come before the widening: where char is signed, a byte such as 0xCD would
// otherwise spread its sign bits over the high byte.
uint16_t le16(const std::string& s, size_t at)
{
    return (uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
}

// A laser colour file made by hand: header, the item bytes, and a check
// value (crc_delta changes it).
std::string lci(uint16_t item_size, const std::string& items, bool with_crc, uint32_t crc_delta = 0)
{
    // The header takes 16 bytes: four of magic, four 16-bit values, two single bytes and a last
    // 16-bit value. The item count is derived from the length of the item bytes, so items should
    // be a whole multiple of item_size.
    std::string f = "LCI1";
    put16(f, 2);
    put16(f, 16);
    put16(f, item_size);
    put16(f, (uint16_t)(items.size() / item_size));
    f.push_back(1);
    f.push_back(with_crc ? 3 : 0);
    put16(f, with_crc ? 4 : 0);
    f += items;
    if (with_crc) {
        // The check value covers the item bytes only, not the header, and is appended low byte
        // first.
        const uint32_t crc =
            laser_crc32_update(0, reinterpret_cast<const uint8_t*>(items.data()), items.size()) + crc_delta;
        for (int i = 0; i < 4; i++)
            f.push_back((char)(crc >> (8 * i)));
    }
    return f;
}

// Word k of item i is i * 4 + k, so a value tells where it came from: the last word of item 999 is
// 3999.
std::string items8(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 4; k++)
            put16(s, (uint16_t)(i * 4 + k));
    return s;
}

class LaserColorFile : public testing::Test
{
protected:
    _LASER_COLOR_INFO items[LASER_COLOR_ITEMS];

    void SetUp() override
    {
        qv_test::make_dirs(k_dir);
        // The 0x77 fill tells items that were set to their defaults from items that were never
        // touched.
        memset(items, 0x77, sizeof(items));
    }
    bool read() { return ReadLaserColorInfoFile(k_dir, "ROSE.DST", items, LASER_COLOR_ITEMS); }
    // The default of an item is zero in all four fields; from skips the items that a test expects
    // to be filled.
    bool all_default(int from = 0)
    {
        for (int i = from; i < LASER_COLOR_ITEMS; i++)
            if (items[i].lasermaxlight || items[i].laserminlight || items[i].lasermaxspeed ||
                items[i].laserminspeed)
                return false;
        return true;
    }
};

}  // namespace

TEST_F(LaserColorFile, WrittenWithCheckValueAndReadBack)
{
    _LASER_COLOR_INFO src[3] = {{10, 5, 300, 100}, {1, 2, 3, 4}, {0xFFFF, 0, 0xABCD, 7}};
    ASSERT_TRUE(WriteLaserColorInfoFile(k_dir, "ROSE.DST", src, 3, true));
    const std::string f = qv_test::read_file(k_file);
    // The writer fills the table up to 1000 items although only three are given: 16 + 1000 * 8 + 4
    // = 8020 bytes.
    ASSERT_EQ(f.size(), 8020u);
    EXPECT_EQ(f.substr(0, 4), "LCI1");
    EXPECT_EQ(le16(f, 4), 2);      // version
    EXPECT_EQ(le16(f, 6), 16);     // header size
    EXPECT_EQ(le16(f, 8), 8);      // item size
    EXPECT_EQ(le16(f, 10), 1000);  // items
    EXPECT_EQ((uint8_t)f[12], 1);
    EXPECT_EQ((uint8_t)f[13], 3);
    EXPECT_EQ(le16(f, 14), 4);
    // The third word of the third item, lasermaxspeed, at offset 36.
    EXPECT_EQ(le16(f, 16 + 8 * 2 + 4), 0xABCD);
    // No content under the temporary name: it must be gone once the write has succeeded.
    EXPECT_EQ(qv_test::read_file(k_file + ".tmp"), "");
    ASSERT_TRUE(read());
    EXPECT_EQ(memcmp(items, src, sizeof(src)), 0);
    EXPECT_TRUE(all_default(3));

    // without the check value the file is shorter and reads the same
    ASSERT_TRUE(WriteLaserColorInfoFile(k_dir, "ROSE.DST", src, 3, false));
    EXPECT_EQ(qv_test::read_file(k_file).size(), 8016u);
    ASSERT_TRUE(read());
    EXPECT_EQ(memcmp(items, src, sizeof(src)), 0);
}

TEST_F(LaserColorFile, OtherItemLayoutsAndCounts)
{
    // six-byte items: one-byte light values
    const std::string six =
        std::string("\x0A\x05\x2C\x01\x64\x00", 6) + std::string("\x01\x02\x03\x00\x04\x00", 6);
    // The explicit lengths of 6 are needed because the strings contain zero bytes. In the first
    // item 0x2C 0x01 is 0x012C, a maximum speed of 300.
    qv_test::write_file(k_file, lci(6, six, true));
    ASSERT_TRUE(read());
    EXPECT_EQ(items[0].lasermaxlight, 10);
    EXPECT_EQ(items[0].laserminlight, 5);
    EXPECT_EQ(items[0].lasermaxspeed, 300);
    EXPECT_EQ(items[0].laserminspeed, 100);
    EXPECT_EQ(items[1].lasermaxspeed, 3);
    EXPECT_TRUE(all_default(2));

    // 1,200 items: the table takes 1,000, the check value covers all
    qv_test::write_file(k_file, lci(8, items8(1200), true));
    ASSERT_TRUE(read());
    // The reader has to run through the 200 items it does not store as well, or the check value
    // over all 1,200 would not match.
    EXPECT_EQ(items[999].laserminspeed, 999 * 4 + 3);
    EXPECT_FALSE(qv_test::log_has("crc mismatch"));

    // items shorter than 6 bytes are read but keep their defaults
    qv_test::write_file(k_file, lci(4, std::string(8, '\x11'), false));
    ASSERT_TRUE(read());
    EXPECT_TRUE(all_default());
}

TEST_F(LaserColorFile, DamagedForeignAndMissingFilesGiveDefaults)
{
    struct row {
        const char* what;
        std::string file;
    };
    std::string bad_magic = lci(8, items8(10), true);
    bad_magic[3] = '2';
    std::string truncated = lci(8, items8(10), true);
    // The file has 16 + 80 + 4 = 100 bytes. Cutting ten removes the check value and six bytes of
    // the last item.
    truncated.resize(truncated.size() - 10);
    std::string no_crc_bytes = lci(8, items8(10), false);
    no_crc_bytes[13] = 3;  // claims a check value
    no_crc_bytes[14] = 4;
    const row rows[] = {
        {"wrong check value", lci(8, items8(10), true, 1)},
        {"foreign magic", bad_magic},
        {"shorter than it says", truncated},
        {"check value announced but missing", no_crc_bytes},
        {"header only", std::string("LCI1", 4)},
        {"empty", ""},
    };
    for (const row& r : rows) {
        qv_test::write_file(k_file, r.file);
        // The fill is renewed for each row, so defaults from the row before cannot pass for new
        // ones.
        memset(items, 0x77, sizeof(items));
        // Damage is not reported as a failure: the call returns true and the caller gets a table
        // of defaults, the same as for a file that does not exist.
        EXPECT_TRUE(read()) << r.what;
        EXPECT_TRUE(all_default()) << r.what;
    }
    EXPECT_TRUE(qv_test::log_has("ReadLaserColorInfoFile: crc mismatch, file="));

    unlink(qv_path(k_file).c_str());
    memset(items, 0x77, sizeof(items));
    EXPECT_TRUE(read());
    EXPECT_TRUE(all_default());

    // False is kept for arguments that cannot be used: a null folder, room for no items, or a name
    // that leads out of the folder.
    EXPECT_FALSE(ReadLaserColorInfoFile(nullptr, "ROSE.DST", items, LASER_COLOR_ITEMS));
    EXPECT_TRUE(qv_test::log_has("ReadLaserColorInfoFile: invalid path/fname"));
    EXPECT_FALSE(ReadLaserColorInfoFile(k_dir, "ROSE.DST", items, 0));
    EXPECT_FALSE(ReadLaserColorInfoFile(k_dir, "../../etc/x", items, LASER_COLOR_ITEMS));
}

TEST_F(LaserColorFile, FailedWritesLeaveNothingBehind)
{
    _LASER_COLOR_INFO one = {1, 2, 3, 4};
    EXPECT_FALSE(WriteLaserColorInfoFile("/mnt/none/", "ROSE.DST", &one, 1, true));
    EXPECT_EQ(qv_test::read_file("/mnt/none/ROSE.DST.lci.tmp"), "");
    EXPECT_FALSE(WriteLaserColorInfoFile(k_dir, "ROSE.DST", nullptr, 1, true));
    EXPECT_FALSE(WriteLaserColorInfoFile(k_dir, "ROSE.DST", &one, 0, true));
    // the longest path that fits the 384-byte buffer, in a deep folder
    const std::string deep = std::string(k_dir) + std::string(200, 'D') + "/" + std::string(100, 'E') + "/";
    qv_test::make_dirs(deep);
    // The folder is 9 + 201 + 101 = 311 characters, so the name gets 383 - 311 - 4 = 68. The path
    // is then 383 characters and its terminator fills the 384th byte. One more letter must be
    // refused, not cut short.
    const std::string name(383 - deep.size() - strlen(".lci"), 'B');
    char built[LASER_COLOR_PATH_SIZE];
    ASSERT_TRUE(build_laser_color_file_path(deep.c_str(), name.c_str(), ".lci", built, sizeof(built)));
    EXPECT_EQ(strlen(built), 383u);
    EXPECT_TRUE(WriteLaserColorInfoFile(deep.c_str(), name.c_str(), &one, 1, true));
    EXPECT_FALSE(WriteLaserColorInfoFile(deep.c_str(), (name + "C").c_str(), &one, 1, true));
    EXPECT_FALSE(
        build_laser_color_file_path(deep.c_str(), (name + "C").c_str(), ".lci", built, sizeof(built)));
    // On refusal the buffer holds an empty string, not part of a path.
    EXPECT_EQ(built[0], 0);
}

TEST(LaserColorCheck, Crc32OfTheStandardCheckString)
{
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(laser_crc32_update(0, text, 9), 0xCBF43926u);
    // The result of one call is the start value of the next, so data can be checked in pieces as
    // it is read.
    EXPECT_EQ(laser_crc32_update(laser_crc32_update(0, text, 4), text + 4, 5), 0xCBF43926u);  // carried over
}

TEST(Palette, SixCubedColours)
{
    struct row {
        uint8_t n;
        uint32_t argb;
    };
    // The index is a three-digit number in base 6, red first, each digit times 0x33: 43 = 36 + 6 +
    // 1 gives 0x333333. Indexes from 216 start over, so 252 gives the colour of 36. Alpha is 0xFF
    // throughout.
    const row rows[] = {{0, 0xFF000000},   {1, 0xFF000033},   {6, 0xFF003300},   {36, 0xFF330000},
                        {215, 0xFFFFFFFF}, {216, 0xFF000000}, {252, 0xFF330000}, {43, 0xFF333333}};
    for (const row& r : rows)
        EXPECT_EQ(Get216Color(r.n), r.argb) << (int)r.n;
}

namespace
{

// These records are globals because the hooks are plain function pointers, and a lambda that
// captures cannot be turned into one.
std::vector<uint32_t> s_slept;
std::vector<std::string> s_ui;
int s_repaints = 0;

// Pauses are recorded and not slept, which saves the test 2.6 seconds.
void fake_sleep(uint32_t us)
{
    s_slept.push_back(us);
}

}  // namespace

// The four laser tables reach the board in order, with their pauses, the
// colour list's blinking paused and the busy popup shown meanwhile.
TEST_F(LinkLive, LaserTablesGoToTheBoard)
{
    connect();
    // Each table gets its own number pattern, so a swapped table or a shifted entry shows in the
    // spot checks below.
    for (int i = 0; i < LASER_COLOR_ITEMS; i++)
        g_laser_color_info[i] = {(uint16_t)(1000 + i), (uint16_t)i, (uint16_t)(3000 + i), (uint16_t)(i * 2)};
    void (*real_sleep)(uint32_t) = g_p_sleep_us;
    g_p_sleep_us = fake_sleep;
    g_p_pop_gif_repaint = [] { s_repaints++; };
    g_laser_send_ui = {[] { s_ui.push_back("blink pause"); }, [] { s_ui.push_back("blink resume"); },
                       [] { s_ui.push_back("busy show"); }, [] { s_ui.push_back("busy hide"); }};
    SendLaserColorParam();
    // The hooks are cleared right after the call, before the first assertion that could leave the
    // test early.
    g_laser_send_ui = {nullptr, nullptr, nullptr, nullptr};
    g_p_pop_gif_repaint = nullptr;
    ASSERT_TRUE(board.wait_commands(4, 30000));
    const std::vector<qv_sim::sim_frame> p = board.payloads();
    ASSERT_EQ(p.size(), 4u);
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(p[t].cmd1, 2);
        // Sub-commands 15 to 18, one for each table, carry 1000 words of two bytes.
        EXPECT_EQ(p[t].cmd2, 15 + t);
        ASSERT_EQ(p[t].data.size(), 2000u);
    }
    auto value = [&](int t, int i) { return (uint16_t)(p[t].data[2 * i] | p[t].data[2 * i + 1] << 8); };
    EXPECT_EQ(value(0, 7), 1007);
    EXPECT_EQ(value(1, 999), 999);
    EXPECT_EQ(value(2, 0), 3000);
    EXPECT_EQ(value(3, 500), 1000);
    uint64_t total = 0;
    for (uint32_t us : s_slept) {
        // A pause is cut into slices of at most 10000 microseconds so that the busy popup can be
        // repainted in between; the sum must still be the full 2.6 seconds.
        EXPECT_LE(us, 10000u);
        total += us;
    }
    EXPECT_EQ(total, 2600000u);
    EXPECT_GE(s_repaints, (int)s_slept.size());  // after every slice, and while waiting
    // The calls are nested: blinking stops before the popup appears and starts again only after it
    // is hidden.
    EXPECT_EQ(s_ui, (std::vector<std::string>{"blink pause", "busy show", "busy hide", "blink resume"}));
    g_p_sleep_us = real_sleep;
}

// The needle colour table: laser segments go out as needle 1 while no
// needle is set for the laser.
TEST_F(LinkLive, NeedleTableTurnsLaserSegmentsIntoNeedleOne)
{
    connect();
    uint8_t colors[1000] = {0xF7, 0x02, 0xF7, 0x83};
    struct row {
        uint16_t laserneedle;
        bytes head;
    };
    // With laserneedle 0 the two 0xF7 entries go out as 0x01; with 3 they stay 0xF7. The entries
    // 0x02 and 0x83 pass unchanged in both cases.
    const row rows[] = {{0, {0x01, 0x02, 0x01, 0x83}}, {3, {0xF7, 0x02, 0xF7, 0x83}}};
    for (const row& r : rows) {
        // Clearing the record lets each row expect exactly one payload.
        board.clear_records();
        g_laser_param.laserneedle = r.laserneedle;
        SendEmbColorParamToBoard(colors, true);
        const std::vector<qv_sim::sim_frame> p = board.payloads();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].cmd1, 2);
        EXPECT_EQ(p[0].cmd2, 12);
        ASSERT_EQ(p[0].data.size(), 1000u);
        EXPECT_EQ(bytes(p[0].data.begin(), p[0].data.begin() + 4), r.head) << r.laserneedle;
        EXPECT_EQ(colors[0], 0xF7);  // the design's own sequence is left alone
    }
    // The parameter is global, so it is set back to 0 for the tests that follow.
    g_laser_param.laserneedle = 0;
}
