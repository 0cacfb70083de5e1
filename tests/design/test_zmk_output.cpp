// Lettering output: splitting long moves, jump paths, character images,
// the summary walk and the header.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_zmkoutput.h"
#include "tests/design/dst_fixture.h"
#include "tests/design/zmk_fixture.h"

namespace
{

// One entry of a split list: kind 0 is a stitch and 1 a jump, with x and y relative to the entry
// before. Kind -1 is added by split() to mark a refused list.
struct move {
    int kind, x, y;
};

// Runs TransUtterlyToRelativly on a list of absolute points, which it turns into relative moves in
// place. The list has room for cap entries, so cap must not be smaller than the number of points
// given.
std::vector<move> split(std::vector<std::pair<float, float>> abs_points, int cap = 100)
{
    std::vector<DST_DSB_UTTERLY> l(cap);
    for (size_t i = 0; i < abs_points.size(); i++)
        l[i] = DST_DSB_UTTERLY{0, abs_points[i].first, abs_points[i].second};
    const int n = TransUtterlyToRelativly(l.data(), (int)abs_points.size(), cap);
    std::vector<move> m;
    for (int i = 0; i < n; i++)
        m.push_back({l[i].func_type, (int)l[i].ux, (int)l[i].uy});
    // A move of 2500 needs 36 entries: the start, 34 jumps of 70 and a last stitch of 120. With a
    // cap of 10 the result is negative and this marker is all that split() returns.
    if (n < 0)
        m.push_back({-1, 0, 0});
    return m;
}

}  // namespace

TEST(ZmkOutput, MovesLongerThan12MmAreSplitBy7MmJumps)
{
    // clang-format off
    const struct { const char* what; float x, y; std::vector<move> want; } rows[] = {
        {"25 mm",     250, 0,   {{0, 0, 0}, {1, 70, 0}, {1, 70, 0}, {0, 110, 0}}},
        {"12 mm",     120, 0,   {{0, 0, 0}, {0, 120, 0}}},
        {"12.1 mm",   121, 0,   {{0, 0, 0}, {1, 70, 0}, {0, 51, 0}}},
        {"upwards",   -10, -250, {{0, 0, 0}, {1, -3, -70}, {1, -3, -70}, {0, -4, -110}}},
        {"rounded",   10.5f, -10.5f, {{0, 0, 0}, {0, 11, -11}}},
    };
    // clang-format on
    for (const auto& r : rows) {
        // The start at 0, 0 becomes the first entry with no move. For 250 two jumps of 70 leave
        // 110, which is within 120 and is sewn as one stitch; 121 is just over and becomes 70 and
        // 51. Halves round away from zero, 10.5 to 11 and -10.5 to -11.
        const std::vector<move> m = split({{0, 0}, {r.x, r.y}});
        ASSERT_EQ(m.size(), r.want.size()) << r.what;
        for (size_t i = 0; i < m.size(); i++) {
            EXPECT_EQ(m[i].kind, r.want[i].kind) << r.what << " " << i;
            EXPECT_EQ(m[i].x, r.want[i].x) << r.what << " " << i;
            EXPECT_EQ(m[i].y, r.want[i].y) << r.what << " " << i;
        }
    }
    // a split that does not fit the list is refused, not written past its end
    EXPECT_EQ(split({{0, 0}, {2500, 0}}, 10).back().kind, -1);
}

TEST(ZmkOutput, JumpPathsAreCutIntoEqualPieces)
{
    // clang-format off
    const struct { POINT a, b; std::vector<int32_t> want; } rows[] = {
        {{0, 0}, {200, 0}, {0, 0, 67, 0, 133, 0, 200, 0}},    // 20 mm: 3 pieces
        {{0, 0}, {70, 0},  {0, 0, 70, 0}},                    // 7 mm exactly: one
        {{5, 5}, {5, 5},   {5, 5, 5, 5}},
        {{0, 0}, {105, 0}, {0, 0, 53, 0, 105, 0}},            // 10.5 mm: 2 of 5.25
        {{0, 0}, {0, -140}, {0, 0, 0, -46, 0, -92, 0, -140}},  // 14 mm: pieces of 7 mm get one more
    };
    // clang-format on
    for (const auto& r : rows) {
        // The last argument counts points, and each takes two numbers, so 32 points fill these 64.
        // The result counts numbers, not points: 200 in three pieces gives four points and 8.
        int32_t buf[64];
        const int n = ZmkAverLine(r.a, r.b, buf, 70, 32);
        EXPECT_EQ(std::vector<int32_t>(buf, buf + n), r.want) << r.b.x << "," << r.b.y;
    }
    int32_t buf[8];
    // At most 70 a piece, 10000 needs 143 pieces, far more than the 4 points there is room for.
    EXPECT_EQ(ZmkAverLine(POINT{0, 0}, POINT{10000, 0}, buf, 70, 4), 0);  // does not fit
}

TEST(ZmkOutput, WalkingInSectionsGivesTheSameSummaryAsWalkingWhole)
{
    using namespace dst_fixture;
    std::vector<stitch> s;
    // Steps run from -121 to 121 on both axes, the full range of a DST record.
    for (int i = 0; i < 1400; i++)
        s.push_back({i % 17 == 3 ? kind::jump : kind::stitch, (i * 37) % 243 - 121, (i * 53) % 243 - 121});
    // Sections hold 1536 / 3 = 512 records, so the changes at 511 and 512 are the last record of
    // one section and the first of the next.
    for (int i : {100, 511, 512, 1200})
        s[i] = {kind::color, 0, 0};
    s[600] = {kind::sequin, 0, 0};
    for (int i = 601; i < 640; i++)
        s[i] = {kind::jump, i == 601 ? 5 : 0, 0};  // one drop and 38 in place
    s[640] = {kind::sequin, 0, 0};
    const std::string file = dst_file(s);
    const uint8_t* rec = (const uint8_t*)file.data() + 512;
    const size_t bytes = file.size() - 512;

    _ZMK_EMB whole{}, parts{};
    // The call without data starts a new walk. It must come before each one, or the sections would
    // carry on from the walk over the whole file.
    GetZmkFlowerInfo(nullptr, 0, &whole);
    EXPECT_EQ(GetZmkFlowerInfo(rec, (uint16_t)bytes, &whole), 1);
    GetZmkFlowerInfo(nullptr, 0, &parts);
    int ended = 0;
    // The result turns to 1 at the end record, which stops the loop; until then the summary in
    // parts keeps growing from section to section.
    for (size_t off = 0; off < bytes && !ended; off += 1536)
        ended = GetZmkFlowerInfo(rec + off, (uint16_t)std::min<size_t>(1536, bytes - off), &parts);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(memcmp(&whole, &parts, offsetof(_ZMK_EMB, file_buff)), 0);
    // Four colour changes make five colours.
    EXPECT_EQ(whole.co, 5);
    // the drops in place after the first of each run of up to 15 are not counted: 14 + 14 + 8
    const header_fields f = fields_of(s);
    EXPECT_EQ(whole.xp, f.xp);
    EXPECT_EQ(whole.xn, f.xn);
    EXPECT_EQ(whole.yp, f.yp);
    EXPECT_EQ(whole.yn, f.yn);
    EXPECT_EQ(whole.lastx, f.ax);
    EXPECT_EQ(whole.lasty, f.ay);
    // The 39 drops fall into runs of 15, 15 and 9, and only the first of each run counts, so 36 of
    // the 1400 records go, and one is added: 1365.
    EXPECT_EQ(whole.st, 1 + 1400 - 36);
}

TEST(ZmkOutput, TheHeaderIsReadBackByTheDesignReader)
{
    _ZMK_EMB e{};
    e.st = 1234, e.co = 3, e.xp = 450, e.xn = 460, e.yp = 120, e.yn = 130, e.lastx = -35, e.lasty = 7;
    std::vector<uint8_t> head(512, ' ');
    SetZmkHeader(head.data(), &e);
    // The sign has its own place at 77 and the digits are right-aligned up to 82, so -35 leaves
    // spaces between. The sign of lasty follows at 87 in the same way.
    EXPECT_EQ(head[77], '-');
    EXPECT_EQ(head[80], ' ');
    EXPECT_EQ(head[81], '3');
    EXPECT_EQ(head[82], '5');
    EXPECT_EQ(head[87], '+');
    EXPECT_EQ(head[124], 0x1A);
    EXPECT_EQ(head[125], ' ');
    _FLOWER_INFO info;
    ASSERT_EQ(JudgeDstDsbHead(head.data(), &info), 1);
    EXPECT_EQ(info.st, 1234);
    EXPECT_EQ(info.co, 3);
    EXPECT_EQ(info.xp, 450);
    EXPECT_EQ(info.yn, 130);
}

TEST(ZmkOutput, AnEmptyGlyphGivesACharacterImageWithoutACount)
{
    zmk_fixture::setup_memory();
    const std::string rec = zmk_fixture::satin_glyph({});
    MAC_MEM_INFO op{};
    op.orig = 1000, op.high = 30, op.density = 0.5f;
    op.font = (const uint8_t*)rec.data();
    op.ft_len = (int32_t)rec.size();
    std::vector<uint8_t> image(600, ' ');
    POINT f, e;
    RECT box;
    SPOINTS orig{};
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = -1;
    const int size =
        trans_sti_to_dst(&op, image.data(), &f, &e, &count, &box, 2, &orig, 1, SPOINTS{255, 0, 0});
    // 512 bytes of header and the 4 end bytes, with no records between them.
    EXPECT_EQ(size, 516);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::string((const char*)&image[23], 7), "       ");
    EXPECT_EQ(std::string((const char*)&image[512], 4), std::string("\x00\x00\xF3\x1A", 4));
}
