// The Wi-Fi scan: main_scan runs the wireless library's event-stream
// parsing over the stream the scan's stand-in builds from a scenario (cells
// with their names, levels, qualities and locks), and sort_and_filter turns
// the raw table into the list the operator sees.
#include <gtest/gtest.h>
#include <linux/wireless.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/wifi/iwlist.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace
{

// strncpy adds no terminator to a name of SSID_TEXT_MAX or more characters, so the end of such a
// name rests on the zeroed record.
_ssid_n rec(const char* name, uint8_t level, uint8_t qual, char lock = 0)
{
    _ssid_n r = {};
    strncpy(r.ssid, name, SSID_TEXT_MAX);
    r.level = level;
    r.qual = qual;
    r.lock = lock;
    return r;
}

// The names and levels of the sorted records, "name/level/qual".
std::vector<std::string> sorted(const std::vector<_ssid_n>& in)
{
    // The spare entry gives out.data() real storage even when in is empty.
    std::vector<_ssid_n> out(in.size() + 1);
    // The count comes back as a char. Going through unsigned char keeps a count above 127 from
    // turning negative where char is signed.
    const int n = static_cast<unsigned char>(
        sort_and_filter(in.data(), static_cast<char>(in.size()), out.data(), static_cast<char>(20)));
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back(std::string(out[i].ssid) + "/" + std::to_string(out[i].level) + "/" +
                        std::to_string(out[i].qual));
    return names;
}

class WifiScan : public ::testing::Test
{
protected:
    void SetUp() override { qv_remove_tree(qv_path("/.standin")); }
    void TearDown() override { qv_remove_tree(qv_path("/.standin")); }
    // The suffix wlan0 is the interface that scan() passes and triggered() looks for; the three
    // must stay the same.
    static void scenario(const std::string& text) { qv_test::write_file("/.standin/scan.wlan0", text); }
    static int scan(_ssid_n* table, int max = 20) { return main_scan("wlan0", "scan", 0, table, max); }
    // Compares the whole recorded line, so a trigger on another interface does not count.
    static bool triggered()
    {
        for (const std::string& l : qv_test::standin_calls())
            if (l == "SIOCSIWSCAN wlan0")
                return true;
        return false;
    }
};

}  // namespace

TEST(WifiSort, StrongestFirstOneRecordPerNameHiddenDropped)
{
    struct row {
        const char* what;
        std::vector<_ssid_n> in;
        std::vector<std::string> out;
    };
    // Between twins the level alone decides: X at 49 with quality 90 loses to X at 50 with quality
    // 10, and at equal levels the later quality of 20 does not win either. Quality and name only
    // order different networks, as with D and C, both 70/60.
    const row rows[] = {
        {"level, then quality, then the name descending",
         {rec("B", 40, 10), rec("A", 70, 50), rec("D", 70, 60), rec("C", 70, 60)},
         {"D/70/60", "C/70/60", "A/70/50", "B/40/10"}},
        {"the same name at the same level: the first one stays",
         {rec("X", 50, 10), rec("X", 50, 20)},
         {"X/50/10"}},
        {"a stronger twin replaces it", {rec("X", 50, 10), rec("X", 51, 5)}, {"X/51/5"}},
        {"a weaker twin does not", {rec("X", 50, 10), rec("X", 49, 90)}, {"X/50/10"}},
        {"hidden cells and unfilled entries never show",
         {rec("", 90, 90), rec("N", 10, 10), rec("", 0, 0)},
         {"N/10/10"}},
        // the replaced record takes its new place in the order
        {"a replaced record moves with its level",
         {rec("A", 30, 1), rec("B", 50, 1), rec("C", 40, 1), rec("A", 70, 1)},
         {"A/70/1", "B/50/1", "C/40/1"}},
    };
    for (const row& r : rows)
        EXPECT_EQ(sorted(r.in), r.out) << r.what;
}

TEST_F(WifiScan, EachCellFillsItsEntryWithNameLevelQualityAndLock)
{
    // A cell line gives level, quality, lock and then the name, which runs to the end of the line
    // and may hold spaces. A hidden line has the three numbers and no name.
    scenario("we 22\ncell 78 70 1 Workshop\ncell 30 20 0 Guest net\nhidden 90 80 1\n");
    _ssid_n t[20] = {};
    ASSERT_EQ(scan(t), 3);
    EXPECT_STREQ(t[0].ssid, "Workshop");
    EXPECT_EQ(t[0].level, 78);
    EXPECT_EQ(t[0].qual, 70);
    EXPECT_EQ(t[0].lock, 1);
    EXPECT_STREQ(t[1].ssid, "Guest net");
    EXPECT_EQ(t[1].lock, 0);
    EXPECT_STREQ(t[2].ssid, "") << "a hidden name stays empty";
    EXPECT_EQ(t[2].level, 90);
    EXPECT_TRUE(triggered());
    // The hidden cell has the highest level, 90, and would lead the list if empty names were not
    // dropped.
    EXPECT_EQ(sorted(std::vector<_ssid_n>(t, t + 3)),
              (std::vector<std::string>{"Workshop/78/70", "Guest net/30/20"}));
}

TEST_F(WifiScan, ANameOf32BytesOutsidePrintableAsciiKeepsItsFirst64EscapedCharacters)
{
    // Each round appends four characters, a backslash and xc3, not the byte itself; the scenario
    // carries the name in escaped form.
    std::string line = "cell 50 50 1 ";
    for (int i = 0; i < 32; i++)
        line += "\\xc3";
    scenario(line + "\n");
    _ssid_n t[20] = {};
    ASSERT_EQ(scan(t), 1);
    std::string expected;
    // Each byte outside printable ASCII takes four characters in the table, so 32 bytes would need
    // 128. The entry keeps 64, which is 16 whole escapes, written with upper-case digits.
    for (int i = 0; i < 16; i++)
        expected += "\\xC3";
    EXPECT_EQ(std::string(t[0].ssid), expected);
    EXPECT_EQ(strlen(t[0].ssid), 64u);
}

TEST_F(WifiScan, MoreCellsThanTheTableHoldsAndAStreamBeyondTheFirstBuffer)
{
    // 60 cells need more than the first 4096 bytes: the buffer grows
    std::string s;
    // The cell's index is also its level, so entry 19 with level 19 shows that cells are stored in
    // stream order and the surplus is cut from the end.
    for (int i = 0; i < 60; i++)
        s += "cell " + std::to_string(i) + " 10 0 Network_with_a_long_name_" + std::to_string(i) + "\n";
    scenario(s);
    // One entry more than the limit passed to scan(): t[20] must still be zero afterwards.
    _ssid_n t[21] = {};
    ASSERT_EQ(scan(t, 20), 20);
    EXPECT_STREQ(t[19].ssid, "Network_with_a_long_name_19");
    EXPECT_EQ(t[19].level, 19);
    EXPECT_STREQ(t[20].ssid, "") << "nothing is written beyond the table";
}

TEST_F(WifiScan, ResultsAreReadOnceTheDriverStopsAnsweringTryAgain)
{
    // A scan that took the first busy answer as final would return 0 here instead of 1.
    scenario("busy 3\ncell 60 40 1 Late\n");
    _ssid_n t[20] = {};
    EXPECT_EQ(scan(t), 1);
    EXPECT_STREQ(t[0].ssid, "Late");
}

TEST_F(WifiScan, AnInterfaceThatCannotScanGivesNothing)
{
    struct row {
        const char* what;
        const char* scenario;  // null: no wireless interface
        bool trigger;
        int count;
    };
    // A trigger counts as made even when it fails. EOPNOTSUPP ends the scan with nothing although
    // a cell is there, while EPERM goes on to read the results and gives 1.
    const row rows[] = {
        {"extensions version 13: no scan is triggered", "we 13\ncell 50 50 1 Old\n", false, 0},
        {"no wireless interface", nullptr, false, 0},
        {"a scan request that fails", "trigger EOPNOTSUPP\ncell 50 50 1 Any\n", true, 0},
        {"no network in range", "we 22\n", true, 0},
        {"not permitted to trigger: the results held are read", "trigger EPERM\ncell 50 50 1 Held\n", true,
         1},
    };
    for (const row& r : rows) {
        // Called by hand because the fixture runs it once per test, not per row. Without it the
        // row with no scenario would still find the file of the row before.
        SetUp();
        if (r.scenario)
            scenario(r.scenario);
        _ssid_n t[20] = {};
        EXPECT_EQ(scan(t), r.count) << r.what;
        EXPECT_EQ(triggered(), r.trigger) << r.what;
    }
}

namespace
{

// Events as a driver delivers them: length, command, payload.
std::string event(uint16_t cmd, const std::string& payload, int len = -1)
{
    // The length counts the four header bytes, so a 16-byte payload gives 20. A len of 0 or more
    // replaces it and may disagree with the bytes that follow.
    const uint16_t l = static_cast<uint16_t>(len < 0 ? 4 + payload.size() : len);
    std::string s(reinterpret_cast<const char*>(&l), 2);
    s.append(reinterpret_cast<const char*>(&cmd), 2);
    return s + payload;
}

// Copies the value in the machine's own byte order, as event() does for its header.
std::string u16(uint16_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// A cell with its address, name and quality (extensions version 19 on).
std::string cell(const std::string& name)
{
    std::string ap(16, '\0');
    ap[0] = 1;
    // The address event comes first because it opens the cell that the name and quality then fill.
    // The name is preceded by its length and a flags word. The quality bytes need the explicit
    // length 4: they contain a zero, which would otherwise end the string after two.
    return event(SIOCGIWAP, ap) + event(SIOCGIWESSID, u16(name.size()) + u16(1) + name) +
           event(IWEVQUAL, std::string("\x28\xc8\x00\x0f", 4));
}

}  // namespace

// Damaged streams end the scan's results where the damage starts; the cells
// before it are kept, and nothing is read or written outside the buffers.
TEST(WifiScanStream, DamageEndsTheResultsAndKeepsTheCellsBeforeIt)
{
    const std::string old_point = std::string(8, '\0') + u16(0) + u16(1) + u16(4) + std::string(10, 'x');
    // In the first case a sound cell is followed by an event that claims 512 bytes while only 8
    // remain. In the second the address event has 4 payload bytes where cell() sends 16. Each
    // stream still yields one cell.
    const struct {
        const char* what;
        int we;
        std::string stream;
        int cells;
    } cases[] = {
        {"an event longer than the stream", 22, cell("Line") + event(SIOCGIWESSID, "abcd", 512), 1},
        {"events shorter than their kind", 22,
         cell("Line") + event(SIOCSIWAP, std::string(4, '\x28')) + event(0x8B, std::string(10, '\x51')), 1},
        {"an old driver's point event", 16,
         event(SIOCGIWAP, std::string(16, '\0')) + event(SIOCGIWESSID, old_point), 1},
    };
    for (const auto& c : cases) {
        // Holds exactly the stream's bytes with nothing after them, so a read past the end leaves
        // the allocation.
        std::vector<char> buf(c.stream.begin(), c.stream.end());
        _ssid_n table[4] = {};
        EXPECT_EQ(store_scan_results(buf.data(), static_cast<int>(buf.size()), c.we, table, 4), c.cells)
            << c.what;
        // The version 16 stream has no cell named Line, so only its count is checked.
        if (c.we == 22) {
            EXPECT_STREQ(table[0].ssid, "Line") << c.what;
        }
    }
}
