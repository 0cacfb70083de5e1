// Lettering size fitting: the search for the zoom that gives a design the
// wanted height or width, seen through its log lines.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "design/qv_zmkfit.h"
#include "tests/common/test_root.h"
#include "tests/design/zmk_fixture.h"
#include "uilt/log.h"

using namespace zmk_fixture;

namespace
{

const std::string k_dir = "/opt/QV3KA90N/resources/new_zmk/";

std::mutex s_lock;
std::vector<std::string> s_lines;

// Log lines without the [fit] tag are dropped, and the rest are cut to begin at the tag, so the
// tests do not depend on what the logger puts in front.
void observe(log::level, const std::string& text)
{
    if (text.find("[fit]") == std::string::npos)
        return;
    std::lock_guard<std::mutex> g(s_lock);
    s_lines.push_back(text.substr(text.find("[fit]")));
}

class ZmkFit : public ::testing::Test
{
protected:
    // The work memory has to be set up before the font is loaded into it. The observer is attached
    // last, after the list is emptied, so a test starts with no lines left from loading or from
    // the test before.
    void SetUp() override
    {
        setup_memory();
        // 'I' a column 100 x 700 units, 'W' a wider one
        const std::string i =
            satin_glyph({{{}, chain({{0, 300}, {0, 1000}}), chain({{100, 300}, {100, 1000}})}});
        const std::string w =
            satin_glyph({{{}, chain({{0, 300}, {0, 1000}}), chain({{450, 300}, {450, 1000}})}});
        qv_test::write_file(k_dir + "ZMKN_0", font_file(1000, {{'I', i}, {'W', w}}));
        ASSERT_TRUE(load_zmk_file_ex_new(k_dir, 0));
        s_lines.clear();
        log::set_observer(observe);
    }
    // Without this, observe() would go on collecting lines from tests that run later.
    void TearDown() override { log::set_observer(nullptr); }

    // Returns a copy made under the lock, so the caller can walk through it while observe() adds
    // more.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> g(s_lock);
        return s_lines;
    }
    static int width(const _ZMK_EMB& e) { return e.xn + e.xp; }
    static int height(const _ZMK_EMB& e) { return e.yn + e.yp; }
};

// A line shorter than the prefix compares as different, so it needs no length check of its own.
bool has_prefix(const std::vector<std::string>& l, const std::string& p)
{
    for (const std::string& s : l)
        if (s.compare(0, p.size(), p) == 0)
            return true;
    return false;
}

}  // namespace

// The target is the width measured from a plain build at zoom 1, so the first try already fits.
// The log must then be exactly these four lines, with no e1 line from a search. Zoom is logged
// times 10000, so 1.0 reads z=10000.
TEST_F(ZmkFit, ATargetMetAtZoomOneTakesOneBuild)
{
    const _ZMK_PARAM p = request(u"IWI", 0);
    _ZMK_EMB e{};
    const uint32_t plain = BuildFontFlower_new(p, &e, 1.0f);
    const int w = width(e);
    s_lines.clear();
    _ZMK_EMB f{};
    EXPECT_EQ(BuildFontFlower_height_fixed(p, &f, 1, w, 0, 0), plain);
    const std::string n = std::to_string(w);
    const std::vector<std::string> want = {"[fit] in axis=1 target=" + n, "[fit] p1 h=" + n,
                                           "[fit] s1 z=10000 h=" + n,
                                           "[fit] out h=" + n + " size=" + std::to_string(plain)};
    EXPECT_EQ(lines(), want);
}

TEST_F(ZmkFit, TheSearchReachesTheWantedWidth)
{
    const _ZMK_PARAM p = request(u"IWI", 0);
    _ZMK_EMB e{};
    BuildFontFlower_new(p, &e, 1.0f);
    // The targets lie on both sides of the plain width, so the search has to both enlarge and
    // shrink.
    for (int target : {width(e) * 3 / 2, width(e) * 2 / 3, width(e) * 3}) {
        s_lines.clear();
        _ZMK_EMB f{};
        const uint32_t size = BuildFontFlower_height_fixed(p, &f, 1, target, 0, 0);
        ASSERT_GT(size, 0u);
        EXPECT_NEAR(width(f), target, 1) << target;
        // the design area holds the build that was measured last
        EXPECT_EQ(design_bytes(size).substr(size - 4), std::string("\x00\x00\xF3\x1A", 4));
        EXPECT_TRUE(has_prefix(lines(), "[fit] e1 z=")) << target;
        EXPECT_EQ(lines().back(),
                  "[fit] out h=" + std::to_string(width(f)) + " size=" + std::to_string(size));
    }
}

TEST_F(ZmkFit, ATargetOfZeroIsTheRequestedHeight)
{
    _ZMK_PARAM p = request(u"II", 0);
    p.height = 150;
    _ZMK_EMB f{};
    ASSERT_GT(BuildFontFlower_height_fixed(p, &f, 0, 0, 0, 0), 0u);
    EXPECT_EQ(lines().front(), "[fit] in axis=0 target=150");
    EXPECT_NEAR(height(f), 150, 1);
    EXPECT_TRUE(has_prefix(lines(), "[fit] preview "));
}

TEST_F(ZmkFit, ATargetOutOfReachEndsWithTheClampedBuilds)
{
    const _ZMK_PARAM p = request(u"I", 0);
    _ZMK_EMB f{};
    // a sixth of the width at zoom 1 lies below what zoom 0.25 reaches
    _ZMK_EMB e{};
    BuildFontFlower_new(p, &e, 1.0f);
    ASSERT_GT(BuildFontFlower_height_fixed(p, &f, 1, width(e) / 6, 0, 0), 0u);
    // Zoom stops at 0.25, while a sixth would need about 0.17, so the result stays wider than
    // asked.
    EXPECT_GT(width(f), width(e) / 6);
    EXPECT_TRUE(has_prefix(lines(), "[fit] e1 z=2500 "));
    EXPECT_NEAR(zmk_fit_last_zoom(), 0.25f, 0.01f);
    // the first result far larger than the target is kept as built
    s_lines.clear();
    const uint32_t size = BuildFontFlower_height_fixed(p, &f, 1, width(e) / 9, 0, 0);
    // At nine times the target no zoom is tried and the plain width is reported, whereas six times
    // the target still led to a search.
    EXPECT_EQ(lines().size(), 3u);  // in, p1, out
    EXPECT_EQ(lines().back(), "[fit] out h=" + std::to_string(width(e)) + " size=" + std::to_string(size));
}

TEST_F(ZmkFit, SteppingFromTheStartingSizeGoesToTheNextOneAbove)
{
    const _ZMK_PARAM p = request(u"IWI", 0);
    _ZMK_EMB e{};
    BuildFontFlower_new(p, &e, 1.0f);
    const int entry = width(e);
    _ZMK_EMB f{};
    // the operator asks for one unit more, which no zoom may give exactly
    ASSERT_GT(BuildFontFlower_height_fixed(p, &f, 1, entry + 1, 1, entry), 0u);
    // The width may miss entry + 1, but it must not fall back to entry, or a step up would change
    // nothing.
    EXPECT_GT(width(f), entry);
}
