// Design thumbnails drawn from design files a chunk at a time: the summary
// pass, the fit into the picture, the colour of each colour block, designs
// that cannot be drawn, and two records sharing one stream.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "design/qv_render.h"
#include "design/qv_usb_thumb.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;

namespace
{

const char* const k_dir = "/mnt/udisk/";
const uint16_t k_w = 125, k_h = 153;

// A record ready to draw the file stored under name.
struct thumb {
    std::vector<uint32_t> px = std::vector<uint32_t>((size_t)k_w * k_h, 0);
    Usb_Load load{};
    usb_thumb_file file;

    thumb(const std::string& name, const std::string& bytes)
    {
        qv_test::write_file(k_dir + name, bytes);
        FILINFO f{};
        f.fsize = (uint32_t)bytes.size();
        snprintf(reinterpret_cast<char*>(f.fname), sizeof(f.fname), "%s", name.c_str());
        initusbload(reinterpret_cast<const uint8_t*>(k_dir), &f, &load, px.data(), k_w, k_h);
    }
    ~thumb() { usb_thumb_close(&file); }
    // Steps until finished; the number of steps.
    int draw()
    {
        int steps = 0;
        while (!usb_load_finished(&load) && steps < 100000) {
            drawusbbreviary(&file, &load);
            steps++;
        }
        return steps;
    }
    uint32_t at(int x, int y) const { return px[(size_t)y * k_w + x]; }
    bool empty() const
    {
        for (uint32_t p : px)
            if (p)
                return false;
        return true;
    }
};

// n moves of (dx, dy), as stitches (|d| at most 121).
void run(std::vector<stitch>* s, kind k, int dx, int dy, int n)
{
    for (int i = 0; i < n; i++)
        s->push_back({k, dx, dy});
}

// A w x h design (0.1 mm) whose start lies in its middle.
std::vector<stitch> box(int w, int h)
{
    std::vector<stitch> s;
    run(&s, kind::jump, -50, 0, w / 100);
    run(&s, kind::stitch, 100, 0, w / 100);
    run(&s, kind::jump, 0, -50, h / 100);
    run(&s, kind::stitch, 0, 100, h / 100);
    return s;
}

// The fit of a design's extents into the picture, as the thumbnail defines it.
struct fit {
    uint32_t rate;
    float sx, sy;
};
fit fit_of(int64_t width, int64_t height)
{
    const int64_t dx = (width < 1 ? 1 : width) + 5, dy = (height < 1 ? 1 : height) + 5;
    const float by_h = (float)k_h / (float)dy, by_w = (float)k_w / (float)dx;
    const uint32_t rate = (uint32_t)((by_h <= by_w ? by_h : by_w) * 1048576.0f);
    return {rate, (float)((k_w - (int32_t)((dx * rate) >> 20)) >> 1),
            (float)((k_h - (int32_t)((dy * rate) >> 20)) >> 1)};
}

}  // namespace

TEST(UsbThumb, SummaryAndFitFollowTheRecords)
{
    struct {
        const char* name;
        std::vector<stitch> s;
        int xn, xp, yn, yp;
    } cases[] = {
        {"WIDE.DST", box(1000, 500), 500, 500, 250, 250},
        // a straight line up: no width, fitted as one of 0.1 mm (the least y
        // is taken from the first record, the start not counted)
        {"LINE.DST", std::vector<stitch>(5, {kind::stitch, 0, 100}), 0, 0, 100, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thumb t(c.name, dst_file(c.s));
        t.draw();
        const Flower_Info& f = t.load.flw_info;
        EXPECT_EQ(f.xn, c.xn);
        EXPECT_EQ(f.xp, c.xp);
        EXPECT_EQ(f.yn, c.yn);
        EXPECT_EQ(f.yp, c.yp);
        EXPECT_EQ(f.st, (int)c.s.size() + 1) << "records counted from 1";
        EXPECT_EQ(f.co, 1);
        const fit want = fit_of(c.xn + c.xp, c.yn + c.yp);
        EXPECT_EQ(t.load.usb_image.rate, want.rate);
        EXPECT_EQ(t.load.usb_image.sx_float, want.sx);
        EXPECT_EQ(t.load.usb_image.sy_float, want.sy);
        EXPECT_FALSE(t.empty());
    }
    // the wide design: the width decides and the drawing is centred vertically
    const fit wide = fit_of(1000, 500);
    EXPECT_LT(wide.rate, (uint32_t)(153.0f / 505.0f * 1048576.0f));
    EXPECT_EQ(wide.sx, 0.0f);
    EXPECT_GT(wide.sy, 40.0f);
}

TEST(UsbThumb, EachColourBlockTakesItsNeedleColour)
{
    // 18 blocks: a row to the right, back down-left to the next row, a colour change
    std::vector<stitch> s;
    const int blocks = 18;
    for (int k = 0; k < blocks; k++) {
        s.push_back({kind::stitch, 60, 0});
        s.push_back({kind::jump, -60, -20});
        if (k + 1 < blocks)
            s.push_back({kind::color, 0, 0});
    }
    for (int k = 0; k < 16; k++)
        g_emb_param.change_color[k] = (uint16_t)(10 + 11 * k);
    thumb t("COLOURS.DST", dst_file(s));
    t.draw();
    EXPECT_EQ(t.load.flw_info.co, blocks);
    const Usb_Image& img = t.load.usb_image;
    const Flower_Info& f = t.load.flw_info;
    for (int k = 0; k < blocks; k++) {
        SCOPED_TRACE(k);
        // the middle of block k's row; the pen's y grows downwards
        const int x = (int)((float)(((int64_t)img.rate * (30 + f.xn + 2)) >> 20) + img.sx_float);
        const int y = (int)((float)(((int64_t)img.rate * (20 * k + f.yp + 2)) >> 20) + img.sy_float);
        EXPECT_EQ(t.at(x, y), Get216Color((uint8_t)g_emb_param.change_color[k % 16]));
    }
    for (int k = 0; k < 16; k++)
        g_emb_param.change_color[k] = 0;
}

// A large design whose moves are a fraction of a pixel, with colour changes
// that stay on one pixel and a path along the picture's edges, draws the
// picture of one line a move, each from the pen's pixel to the next in the
// colour of its block.
TEST(UsbThumb, ManySmallMovesDrawTheLinesOfEveryMove)
{
    std::vector<stitch> s;
    const int rows = 40;
    for (int r = 0; r < rows; r++) {
        run(&s, kind::stitch, r % 2 ? -7 : 7, (r % 3) - 1, 600);  // ~0.2 pixel a move
        s.push_back({kind::color, 0, 0});
        s.push_back({kind::color, 0, 0});  // two changes on one pixel
        run(&s, kind::stitch, 1, 0, 3);
        s.push_back({kind::jump, 0, 90});
    }
    for (int k = 0; k < 16; k++)
        g_emb_param.change_color[k] = (uint16_t)(20 + 13 * k);
    thumb t("SMALL.DST", dst_file(s));
    t.draw();
    const Usb_Image& img = t.load.usb_image;
    const Flower_Info& f = t.load.flw_info;
    std::vector<uint32_t> want((size_t)k_w * k_h, 0);
    auto pen = [&](int64_t x, int64_t y) {
        return POINT{(int32_t)((float)(((int64_t)img.rate * (x + f.xn + 2)) >> 20) + img.sx_float),
                     (int32_t)((float)(((int64_t)img.rate * (y + f.yp + 2)) >> 20) + img.sy_float)};
    };
    int64_t x = 0, y = 0;
    unsigned colours = 0;
    for (const stitch& m : s) {
        if (m.k == kind::color)
            colours++;
        if (m.x == 0 && m.y == 0)
            continue;
        const POINT from = pen(x, y);
        x += m.x;
        y -= m.y;
        MemLine(from, pen(x, y), &img.scr_rect, want.data(),
                Get216Color((uint8_t)g_emb_param.change_color[colours % 16]));
    }
    EXPECT_EQ(t.px, want);
    for (int k = 0; k < 16; k++)
        g_emb_param.change_color[k] = 0;
}

TEST(UsbThumb, WhatCannotBeDrawnEndsWithAnEmptyPicture)
{
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"HEAD.DST", header({0, 0, 0, 0, 0, 0, 0, 0})},  // a header alone
        {"SHORT.DST", std::string(100, ' ')},            // not even a header
        {"PICTURE.PNG", dst_file(box(400, 400))},        // no design name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thumb t(c.name, c.bytes);
        t.draw();
        EXPECT_TRUE(usb_load_finished(&t.load));
        EXPECT_TRUE(t.empty());
        EXPECT_EQ(t.load.flw_info.st, 0);
        EXPECT_EQ(t.load.flw_info.co, 0);
    }
    // a file that went away: finished, empty
    thumb gone("GONE.DST", dst_file(box(400, 400)));
    remove((qv_test::root() + k_dir + "GONE.DST").c_str());
    gone.draw();
    EXPECT_TRUE(usb_load_finished(&gone.load));
    EXPECT_TRUE(gone.empty());
}

TEST(UsbThumb, CountsOfDsbRecords)
{
    // control byte: 0x80 + sign bits, low nibble 0 or 1 a stitch, 7 or 8 a jump, others a colour
    const std::vector<dsb_record> r = {
        {0x80, 10, 10}, {0xA1, 0, 20}, {0x87, 5, 5}, {0x8C, 0, 0}, {0xC0, 30, 0}};
    thumb t("SIMPLE.DSB", dsb_file(r));
    t.draw();
    EXPECT_EQ(t.load.flw_info.st, 6);
    EXPECT_EQ(t.load.flw_info.co, 2) << "one colour record";
    EXPECT_FALSE(t.empty());
}

TEST(UsbThumb, RecordsTakingTurnsOnOneStreamDrawAsAlone)
{
    std::vector<stitch> zig;
    for (int i = 0; i < 3000; i++)
        zig.push_back({kind::stitch, i % 2 ? 40 : -40, i % 3 ? 30 : -45});
    const std::string a = dst_file(zig), b = dst_file(box(2000, 3000));
    thumb alone_a("A.DST", a), alone_b("B.DST", b);
    alone_a.draw();
    alone_b.draw();

    thumb ta("A.DST", a), tb("B.DST", b);
    usb_thumb_file shared;
    int steps = 0;
    while ((!usb_load_finished(&ta.load) || !usb_load_finished(&tb.load)) && steps++ < 100000) {
        drawusbbreviary(&shared, &ta.load);
        drawusbbreviary(&shared, &tb.load);
    }
    usb_thumb_close(&shared);
    EXPECT_EQ(ta.px, alone_a.px);
    EXPECT_EQ(tb.px, alone_b.px);
    EXPECT_EQ(ta.load.flw_info.st, alone_a.load.flw_info.st);
    // the summary pass alone gives the same summary
    thumb whole("A.DST", a);
    ASSERT_TRUE(afreshusbload(&whole.file, &whole.load));
    EXPECT_EQ(whole.load.flw_info.xn, alone_a.load.flw_info.xn);
    EXPECT_EQ(whole.load.flw_info.yp, alone_a.load.flw_info.yp);
    EXPECT_EQ(whole.load.flw_info.st, alone_a.load.flw_info.st);
}
