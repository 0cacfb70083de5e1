// Lettering layout: a request into a whole design, with a small font made
// by code (glyphs whose geometry is known).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "design/qv_zmklayout.h"
#include "tests/common/test_root.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

// SetUp writes two made fonts here before each test, satin as ZMKN_0 and outline as ZMKN_3; the
// digit is the kind given to the loader and to request(). The tests turn a text into a design with
// build(), then check its file bytes, the summary in emb, or the decoded words, which runs() cuts
// into letters.
const std::string k_dir = "/opt/QV3KA90N/resources/new_zmk/";

// 'I' a column 100 units wide from y 300 down to the reference line 1000,
// 'V' two slanted columns, 'O' (outline font) a square.
std::string satin_font()
{
    const std::string i = satin_glyph({{{}, chain({{0, 300}, {0, 1000}}), chain({{100, 300}, {100, 1000}})}});
    const std::string v =
        satin_glyph({{{}, chain({{0, 300}, {150, 1000}}), chain({{100, 300}, {250, 1000}})},
                     {{}, chain({{150, 1000}, {300, 300}}), chain({{250, 1000}, {400, 300}})}});
    return font_file(1000, {{'I', i}, {'V', v}});
}

std::string outline_font()
{
    // The first corner comes again at the end, which closes the square.
    return font_file(
        1000, {{'O', outline_glyph({corners({{0, 300}, {500, 300}, {500, 1000}, {0, 1000}, {0, 300}})})}});
}

struct built {
    uint32_t size = 0;
    _ZMK_EMB emb{};
    std::string file;
    std::vector<uint16_t> words;
};

// Copies the finished design into the result, so that two builds can be held side by side and
// compared. When BuildFontFlower_new gives 0, file and words stay empty.
built build(const _ZMK_PARAM& p, float zoom = 1.0f)
{
    built b;
    b.size = BuildFontFlower_new(p, &b.emb, zoom);
    if (b.size == 0)
        return b;
    b.file = design_bytes(b.size);
    b.words.resize(b.size);
    const long n = read_design_image(FILE_DST, (const uint8_t*)b.file.data(), b.size, b.words.data(), b.size);
    // A negative count from the reader leaves no words at all, so a design that can't be read
    // shows up as having no runs.
    b.words.resize(n < 0 ? 0 : n);
    return b;
}

struct pos {
    int x, y;
    bool operator==(const pos& o) const { return x == o.x && y == o.y; }
};

// Needle positions of the stitches, grouped into the runs between jumps
// (the characters of a design whose glyphs have no long moves).
std::vector<std::vector<pos>> runs(const std::vector<uint16_t>& w)
{
    std::vector<std::vector<pos>> r;
    int x = 0, y = 0;
    // Starts as true so that the first stitch opens a run even when no jump comes before it.
    bool jumped = true;
    for (size_t i = 0; i < w.size() && w[i] != ST_END; i++) {
        const bool jump = w[i] == ST_JUMP;
        // A code word is followed by the word with its move, so the index steps on to that one.
        // The jump flag has to be taken before this.
        if (st_is_code(w[i]))
            i++;
        int16_t xy[2];
        GetXYFromData(w[i], xy);
        x += xy[0], y += xy[1];
        // Jumps still add to x and y, which keeps later positions right, but their own points are
        // not recorded. Several jumps in a row open only one new run, at the next stitch.
        if (jump) {
            jumped = true;
            continue;
        }
        if (jumped)
            r.push_back({});
        jumped = false;
        r.back().push_back({x, y});
    }
    return r;
}

std::vector<pos> relative(const std::vector<pos>& run, pos o)
{
    std::vector<pos> out;
    for (const pos& p : run)
        out.push_back({p.x - o.x, p.y - o.y});
    return out;
}

// The run must hold at least one point. Those from runs() do, since a run is added only when a
// stitch is about to go into it.
int min_x(const std::vector<pos>& run)
{
    int m = run[0].x;
    for (const pos& p : run)
        m = std::min(m, p.x);
    return m;
}

int max_x(const std::vector<pos>& run)
{
    int m = run[0].x;
    for (const pos& p : run)
        m = std::max(m, p.x);
    return m;
}

class ZmkLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup_memory();
        qv_test::write_file(k_dir + "ZMKN_0", satin_font());
        qv_test::write_file(k_dir + "ZMKN_3", outline_font());
        // Only kind 0 is loaded here. A test that uses the outline font has to load kind 3 itself.
        ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 0));
    }
};

}  // namespace

TEST_F(ZmkLayout, LeadingAndTrailingSpacesChangeNothing)
{
    const built a = build(request(u"IV", 0));
    const built b = build(request(u"   IV  ", 0));
    ASSERT_GT(a.size, 0u);
    EXPECT_EQ(a.file, b.file);
}

TEST_F(ZmkLayout, ASpaceMovesTheNextCharacterByHalfTheHeight)
{
    for (int height : {200, 350}) {
        _ZMK_PARAM p = request(u"II", 0), q = request(u"I I", 0);
        p.height = q.height = (uint16_t)height;
        const built a = build(p), b = build(q);
        const auto ra = runs(a.words), rb = runs(b.words);
        ASSERT_EQ(ra.size(), 2u);
        ASSERT_EQ(rb.size(), 2u);
        EXPECT_EQ(relative(ra[0], ra[0][0]), relative(rb[0], rb[0][0]));
        // Both designs are measured from the first stitch of their first letter, because centring
        // shifts a wider design as a whole. Height 200 must move the second letter by 100, height
        // 350 by 175.
        std::vector<pos> moved = relative(ra[1], ra[0][0]);
        for (pos& m : moved)
            m.x += height / 2;
        EXPECT_EQ(relative(rb[1], rb[0][0]), moved) << height;
    }
}

TEST_F(ZmkLayout, ACharacterTheFontLacksIsLeftOutLikeASpace)
{
    const built spaced = build(request(u"I I", 0));
    const built missing = build(request(u"I#I", 0));
    ASSERT_GT(missing.size, 0u);
    // The whole files are compared, header included, so the character left out must take exactly
    // the room of a space.
    EXPECT_EQ(missing.file, spaced.file);
    EXPECT_TRUE(qv_test::log_has("no character 0x0023"));
    EXPECT_EQ(build(request(u"###", 0)).size, 0u);  // nothing the font has
}

TEST_F(ZmkLayout, CharactersSitAGapApart)
{
    for (int gap : {0, 30, 250}) {
        _ZMK_PARAM p = request(u"IIV", 0);
        p.gap = (uint16_t)gap;
        const auto r = runs(build(p).words);
        ASSERT_EQ(r.size(), 3u);
        // Measured from the right edge of one letter to the left edge of the next, with one unit
        // allowed for rounding. For V the edges are those of its full slanted width.
        for (int k = 0; k < 2; k++)
            EXPECT_NEAR(min_x(r[k + 1]) - max_x(r[k]), gap, 1) << gap << " " << k;
    }
}

TEST_F(ZmkLayout, TheDesignIsCentredOnItsStartAndEndsWithTheEndWord)
{
    for (const char16_t* text : {u"I", u"IV", u"VIV I", u"IIIIIIIIIIIIIIIIIIII"}) {
        const built b = build(request(text, 0));
        ASSERT_GT(b.size, 0u);
        // Centred means that the design reaches as far to the right of its start as to the left;
        // two units of difference are allowed.
        EXPECT_LE(std::abs(b.emb.xp - b.emb.xn), 2) << (int)b.size;
        EXPECT_LE(std::abs(b.emb.yp - b.emb.yn), 2);
        // 512 + 3 x records + 4, the only end record last
        const size_t records = (b.size - 516) / 3;
        // The division above drops a remainder, so this fails unless the bytes between header and
        // end are whole 3-byte records.
        EXPECT_EQ(b.size, 512 + 3 * records + 4);
        // The length is given because the text begins with zero bytes and would otherwise come out
        // empty.
        EXPECT_EQ(b.file.substr(b.size - 4), std::string("\x00\x00\xF3\x1A", 4));
        // The end record's third byte is 0xF3, so no earlier record may have all four top bits
        // set.
        for (size_t i = 0; i < records; i++)
            ASSERT_NE((uint8_t)b.file[512 + 3 * i + 2] & 0xF0, 0xF0) << i;
        _FLOWER_INFO info;
        ASSERT_EQ(JudgeDstDsbHead((const uint8_t*)b.file.data(), &info), 1);
        EXPECT_EQ(info.st, b.emb.st);
        EXPECT_EQ(info.xp, b.emb.xp);
        EXPECT_EQ(b.words.back(), ST_END);
    }
}

TEST_F(ZmkLayout, EveryStepFitsARecordAndJumpsStayWithin7Mm)
{
    _ZMK_PARAM p = request(u"I          V", 0);  // a 100 mm jump between them
    p.height = 1000;
    p.gap = 1000;
    const built b = build(p);
    ASSERT_GT(b.size, 0u);
    int jumps = 0;
    for (size_t i = 0; i < b.words.size() && b.words[i] != ST_END; i++) {
        const bool jump = b.words[i] == ST_JUMP;
        if (st_is_code(b.words[i]))
            i++;
        int16_t xy[2];
        GetXYFromData(b.words[i], xy);
        // One unit is 0.1 mm, so 71 is 7 mm and one unit more. Moves that are not jumps may go up
        // to ST_MAX_STEP.
        ASSERT_LE(std::abs(xy[0]), jump ? 71 : ST_MAX_STEP) << i;
        ASSERT_LE(std::abs(xy[1]), jump ? 71 : ST_MAX_STEP) << i;
        jumps += jump;
    }
    // The whole-number division gives 28, so at least 29 jumps are needed to pass.
    EXPECT_GT(jumps, 2000 / 71);
}

TEST_F(ZmkLayout, ColourModeChangesColourAfterEveryCharacter)
{
    for (int color : {0, 1}) {
        _ZMK_PARAM p = request(u"IVI", 0);
        p.color = (uint8_t)color;
        const built b = build(p);
        int changes = 0;
        for (uint16_t w : b.words)
            changes += w == ST_COLOR;
        // Changes stand between letters and none follows the last: three letters give two changes
        // and three colours. The header holds that number right-aligned in three characters.
        EXPECT_EQ(changes, color ? 2 : 0);
        EXPECT_EQ(b.emb.co, color ? 3 : 1);
        EXPECT_EQ(b.file.substr(34, 3), color ? "  3" : "  1");
    }
}

TEST_F(ZmkLayout, ASlantMovesPointsByTheirHeightAboveTheReferenceLine)
{
    // clang-format off
    const struct { int angle; int above, on, below; } rows[] = {
        {45,  200, 100, 200},  // 100 units above moves by exactly 100; below the line the same way
        {-45, 0,   100, 0},
        {10,  117, 100, 117},
        {0,   100, 100, 100},
    };
    // clang-format on
    for (const auto& r : rows) {
        // Made again for each row, because ShapeAt changes the record in place. The three heights
        // checked are 100 units above the reference line, on it and 100 below.
        std::string rec = outline_glyph({{{100, 900}, {100, 1000}, {100, 1100}, {100, 900}}});
        ShapeAt(ZMK_STROKE_OUTLINE, (uint8_t*)&rec[0], r.angle, 1000);
        int16_t w[16] = {};
        memcpy(w, rec.data(), std::min(sizeof(w), rec.size()));
        // Points lie three words apart, with x at words 4, 7 and 10. At 10 degrees the shift is
        // 100 x tan 10 = 17.6, cut to 17, so 100 becomes 117.
        EXPECT_EQ(w[4], r.above) << r.angle;
        EXPECT_EQ(w[7], r.on) << r.angle;
        EXPECT_EQ(w[10], r.below) << r.angle;
        EXPECT_EQ(w[5], 900);  // y stays
    }
    // a satin glyph: lead path and both rails
    std::string rec = satin_glyph({{{{0, 900}}, {{0, 900}}, {{0, 900}}}});
    ShapeAt(ZMK_STROKE_SATIN, (uint8_t*)&rec[0], 45, 1000);
    int16_t w[16] = {};
    memcpy(w, rec.data(), std::min(sizeof(w), rec.size()));
    EXPECT_EQ(w[4], 100);
    EXPECT_EQ(w[8], 100);
    EXPECT_EQ(w[11], 100);
}

TEST_F(ZmkLayout, ASlantedTextKeepsItsGapsAsIfUpright)
{
    _ZMK_PARAM p = request(u"II", 0);
    p.angle = 30;
    p.gap = 50;
    const auto r = runs(build(p).words);
    ASSERT_EQ(r.size(), 2u);
    // the second starts the plain width after the first's left edge plus the gap
    const int plain =
        max_x(runs(build(request(u"I", 0)).words)[0]) - min_x(runs(build(request(u"I", 0)).words)[0]);
    // Left edges are compared because the slant widens each letter's box, so the space between
    // boxes is no longer the gap. Both letters lean alike, which leaves the upright width plus 50
    // between them.
    EXPECT_NEAR(min_x(r[1]) - min_x(r[0]), plain + 50, 2);
}

TEST_F(ZmkLayout, AGlyphOver32KibFailsTheBuild)
{
    // A point takes three 16-bit words, so 5500 points need 33000 bytes, just over the limit of
    // 32768. The font still loads; only the build fails.
    std::vector<P> many;
    for (int i = 0; i < 5500; i++)
        many.push_back({i % 1000, i % 700 + 300});
    const std::string huge = outline_glyph({many});
    ASSERT_GT(huge.size(), 32768u);
    qv_test::write_file(k_dir + "ZMKN_3", font_file(1000, {{'O', huge}}));
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 3));
    EXPECT_EQ(build(request(u"O", 3)).size, 0u);
    EXPECT_TRUE(qv_test::log_has("glyph of 0x004F is " + std::to_string(huge.size()) + " bytes long"));
}

TEST_F(ZmkLayout, OutlineLettersEndTowardsTheNextOne)
{
    ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 3));
    const built one = build(request(u"O", 3));
    const built two = build(request(u"OO", 3));
    const auto r1 = runs(one.words), r2 = runs(two.words);
    ASSERT_EQ(r1.size(), 1u);
    ASSERT_EQ(r2.size(), 2u);
    // the first O of two goes on round its square towards the next one's start
    EXPECT_GT(r2[0].size(), r1[0].size());
    // The last letter has no next one to turn to, so it must be sewn just like a single O.
    EXPECT_EQ(relative(r2[1], r2[1][0]), relative(r1[0], r1[0][0]));
}
