// Canvases: the fit rule on real PNG, JPEG and BMP files, the thumbnail
// and frame slots and their bounds, pictures viewed without touching the
// operator's file, BMP writing and header repair, and thick lines.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lv_ctl/xbmp.h"
#include "lv_ctl/xcanvas.h"
#include "platform/qv_root.h"
#include "tests/common/picture_fixture.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

const std::string k_pics = "/opt/pictures/";

// A file of the resource kit's staged program folder.
std::string kit_file(const std::string& rel)
{
    std::ifstream in(QV_STAGE_PROGRAM "/" + rel, std::ios::binary);
    EXPECT_TRUE(in) << rel;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Canvas : public layout_env
{
protected:
    xcanvas* load_canvas()
    {
        xwin* root = load_body(
            R"(<xcont name="box" rect="0,100,800,600"><xcanvas name="c" rect="0,0,10,10"/></xcont>)");
        return root ? static_cast<xcanvas*>(root->ByName("c")) : nullptr;
    }
    static std::string put(const std::string& name, const std::string& bytes)
    {
        qv_test::write_file(k_pics + name, bytes);
        return k_pics + name;
    }
    static uint32_t canvas_px(const xcanvas* c, uint32_t x, uint32_t y)
    {
        return reinterpret_cast<const uint32_t*>(c->data())[(size_t)y * c->w() + x];
    }
};

TEST(CanvasFit, ShrinkKeepOrEnlarge)
{
    struct {
        uint32_t w, h, ui_w, ui_h;
        uint32_t out_w, out_h;
        uint16_t zoom;
    } cases[] = {
        {1220, 820, 610, 410, 610, 410, 128},  // larger: shrinks by the smaller factor
        {305, 410, 610, 410, 305, 410, 256},   // one side equal, the other smaller: kept
        {610, 300, 610, 410, 610, 300, 256},
        {300, 200, 610, 410, 610, 406, 520},  // smaller on both: enlarged by 610 / 300
        {610, 410, 610, 410, 610, 410, 256},  // exact
        {1, 1, 610, 410, 410, 410, 65535},    // a zoom beyond 16 bits is held at the top
    };
    for (const auto& c : cases) {
        xcanvas::fit_t f = xcanvas::fit(c.w, c.h, c.ui_w, c.ui_h);
        EXPECT_EQ(f.w, c.out_w) << c.w << "x" << c.h;
        EXPECT_EQ(f.h, c.out_h) << c.w << "x" << c.h;
        EXPECT_EQ(f.zoom, c.zoom) << c.w << "x" << c.h;
    }
}

TEST_F(Canvas, ScaledLoadsOfEachFormat)
{
    xcanvas* c = load_canvas();
    ASSERT_TRUE(c);
    struct {
        std::string file;
        uint32_t w, h;
        int grey;  // the fixture's colour
    } cases[] = {
        {put("big.png", picture_fixture::png(1220, 820)), 610, 410, 0x80},
        {put("tall.jpg", picture_fixture::jpeg(305, 410)), 305, 410, 0x40},
        {put("small.BMP", picture_fixture::bmp(300, 200)), 610, 406, 0x20},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(c->load_img(k.file, 610, 410, true)) << k.file;
        EXPECT_EQ(c->w(), k.w) << k.file;
        EXPECT_EQ(c->h(), k.h) << k.file;
        EXPECT_EQ(c->bytes(), k.w * k.h * 4);
        // centred in its parent
        EXPECT_EQ(c->x(), (800 - (int)k.w) / 2) << k.file;
        EXPECT_EQ(c->y(), 100 + (600 - (int)k.h) / 2) << k.file;
        uint32_t mid = canvas_px(c, k.w / 2, k.h / 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((int)(mid >> shift & 0xFF), k.grey, 3) << k.file;
    }
    EXPECT_FALSE(c->load_img(put("notes.txt", "text"), 610, 410, true));
    EXPECT_EQ(c->w(), 610u);  // an unaccepted name leaves the picture
    EXPECT_FALSE(c->load_img(put("broken.png", "\x89PNG\r\n\x1a\n broken"), 610, 410, true));
    EXPECT_EQ(c->w(), 0u);  // a file that does not decode leaves the canvas empty
    EXPECT_EQ(c->data(), nullptr);
}

TEST_F(Canvas, SlotsAndTheirBounds)
{
    xcanvas* c = load_canvas();
    ASSERT_TRUE(c);
    std::string png = put("thumb.png", picture_fixture::png(120, 150));
    ASSERT_TRUE(c->load_img(png, 125, 153, true, 3));
    EXPECT_EQ(c->w(), 125u);
    EXPECT_EQ(c->h(), 153u);
    EXPECT_EQ(canvas_px(c, 1, 0), 0xFFFFFFFFu);  // white around the unscaled picture
    EXPECT_EQ(canvas_px(c, 2, 1) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(canvas_px(c, 121, 150) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(canvas_px(c, 122, 151), 0xFFFFFFFFu);
    // a larger one shrinks to fit, whole and centred: 250 x 100 by half to
    // 125 x 50, from row 51, its frame at its edges
    ASSERT_TRUE(c->load_img(put("wide.png", picture_fixture::framed_png(250, 100, 0xFF0000, 0x0000FF, 4)),
                            125, 153, false, 4));
    EXPECT_EQ(c->w(), 125u);
    EXPECT_EQ(c->h(), 153u);
    EXPECT_EQ(canvas_px(c, 62, 50), 0xFFFFFFFFu);
    EXPECT_EQ(canvas_px(c, 62, 51) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas_px(c, 0, 76) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas_px(c, 62, 76) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(canvas_px(c, 124, 76) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas_px(c, 62, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas_px(c, 62, 101), 0xFFFFFFFFu);

    EXPECT_FALSE(c->load_img(png, 125, 153, true, 9));
    EXPECT_FALSE(c->zoom_frame_img(png, 100, 100, true, 12));
    EXPECT_FALSE(c->load_frame_img(put("hoop.bmp", picture_fixture::bmp(50, 50)), true, false, 12));
    EXPECT_EQ(c->w(), 125u);                            // refused ids leave the picture
    EXPECT_FALSE(c->load_img(png, 200, 200, true, 0));  // a target larger than its slot

    EXPECT_TRUE(c->zoom_frame_img(put("frame.jpeg", picture_fixture::jpeg(264, 264)), 132, 132, true, 11));
    EXPECT_EQ(c->w(), 132u);

    // frame pictures at their own size: the kit's hoop fits its slot, a larger one is refused
    EXPECT_TRUE(
        c->load_frame_img(put("hoop_round.bmp", kit_file("share/bmp/hoop_round.bmp")), true, true, 0));
    EXPECT_FALSE(c->load_frame_img(put("too_big.bmp", picture_fixture::bmp(200, 200)), true, false, 1));
    EXPECT_EQ(log_count("does not fit its slot"), 1);
    EXPECT_FALSE(c->load_frame_img(put("frame.png", picture_fixture::png(20, 20)), true, false, 1));
}

TEST_F(Canvas, ViewingLeavesTheOperatorsFileAsItIs)
{
    xcanvas* c = load_canvas();
    ASSERT_TRUE(c);
    std::string bytes = picture_fixture::bmp(40, 30);
    ASSERT_EQ(bmp_rd32(reinterpret_cast<const uint8_t*>(bytes.data()) + k_bmp_size_field), 0u);
    for (const char* name : {"Photo.Bmp", "SCAN.bmp"}) {
        std::string path = put(name, bytes);
        ASSERT_TRUE(c->load_img(path, 610, 410, true)) << name;
        EXPECT_EQ(qv_test::read_file(path), bytes) << name;  // not renamed, header not rewritten
    }
    EXPECT_EQ(qv_test::read_file(k_pics + "Photo.bmp"), "");
}

TEST_F(Canvas, SavedAsBmpBottomRowFirst)
{
    xcanvas* c = load_canvas();
    ASSERT_TRUE(c);
    uint32_t px[4] = {0xFFFF0000u, 0xFF00FF00u,   // top: red, green
                      0xFF0000FFu, 0x00000000u};  // bottom: blue, transparent
    c->set_raw_buffer(px, 2, 2, LV_IMG_CF_TRUE_COLOR_ALPHA);
    ASSERT_TRUE(c->save_to_bmp("/opt/out.bmp"));
    std::string f = qv_test::read_file("/opt/out.bmp");
    ASSERT_EQ(f.size(), 70u);
    auto u = reinterpret_cast<const uint8_t*>(f.data());
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(bmp_rd32(u + 2), 70u);
    EXPECT_EQ(bmp_rd32(u + 10), 54u);
    EXPECT_EQ(bmp_rd32(u + 18), 2u);
    EXPECT_EQ(bmp_rd32(u + 22), 2u);  // positive: rows bottom-up
    EXPECT_EQ(u[28], 32);
    const uint32_t want[4] = {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(bmp_rd32(u + 54 + 4 * i), want[i]) << i;

    // a full disk: the picture saved before stays whole
    uint32_t big[64 * 64] = {};
    c->set_raw_buffer(big, 64, 64, LV_IMG_CF_TRUE_COLOR_ALPHA);
    bool saved = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        1000, [c] { return c->save_to_bmp("/opt/out.bmp"); }, &saved));
    EXPECT_FALSE(saved);
    EXPECT_EQ(qv_test::read_file("/opt/out.bmp"), f);

    c->clear();
    EXPECT_FALSE(c->save_to_bmp("/opt/empty.bmp"));
    EXPECT_EQ(qv_test::read_file("/opt/empty.bmp"), "");
}

TEST_F(Canvas, BmpHeaderRepair)
{
    std::string zero = picture_fixture::bmp(100, 50);  // 24 bits, size field 0
    std::string set = zero;
    set[34] = 0x10;
    struct {
        const char* name;
        std::string bytes;
        bool ok;
        uint32_t size_after;
    } cases[] = {
        {"zero.bmp", zero, true, 15000},  // rows of 300 bytes
        {"set.bmp", set, true, 0x10},
        {"text.bmp", std::string(60, 'x'), false, 0},
        {"short.bmp", zero.substr(0, 40), false, 0},
    };
    for (const auto& k : cases) {
        std::string path = put(k.name, k.bytes);
        EXPECT_EQ(xcanvas::fix_bmp_header(path), k.ok) << k.name;
        std::string after = qv_test::read_file(path);
        if (k.ok) {
            EXPECT_EQ(bmp_rd32(reinterpret_cast<const uint8_t*>(after.data()) + 34), k.size_after) << k.name;
        } else {
            EXPECT_EQ(after, k.bytes) << k.name;
        }
        EXPECT_EQ(after.size(), k.bytes.size());
    }
    EXPECT_EQ(log_count("BMP fix: Found ImageSize=0. Fixed to 15000 (W:100 H:50 Bit:24)"), 1);
    EXPECT_FALSE(xcanvas::fix_bmp_header("/opt/pictures/none.bmp"));
    uint32_t size = 0;
    EXPECT_FALSE(bmp_image_size(70000, 70000, 32, &size));  // beyond 32 bits
}

TEST_F(Canvas, PictureSizeOfAFile)
{
    int w = 0, h = 0;
    EXPECT_TRUE(xcanvas::get_img_inf(put("size.png", picture_fixture::png(33, 44)), &w, &h));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 44);
    EXPECT_FALSE(xcanvas::get_img_inf(put("size.txt", "x"), &w, &h));
}

TEST(ThickLines, StampedDiscsClippedToTheBuffer)
{
    const int W = 8, H = 6;
    auto draw = [&](int x0, int y0, int x1, int y1, float t) {
        std::vector<lv_color32_t> buf(W * H);
        for (auto& p : buf)
            p.full = 0;
        xdraw_line_rgb565(buf.data(), W, H, x0, y0, x1, y1, 0x123456, t);
        std::vector<std::pair<int, int>> set;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (buf[y * W + x].full) {
                    EXPECT_EQ(buf[y * W + x].full, 0xFF123456u);
                    set.emplace_back(x, y);
                }
        return set;
    };
    typedef std::vector<std::pair<int, int>> pts;
    EXPECT_EQ(draw(0, 0, 4, 2, 1), (pts{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));  // Bresenham, radius 0
    EXPECT_EQ(draw(3, 3, 3, 3, 5).size(), 13u);                                     // radius 2: 13 pixels
    EXPECT_EQ(draw(0, 0, 0, 0, 5), (pts{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}));  // clipped
    EXPECT_EQ(draw(-20, 3, -10, 3, 3).size(), 0u);
    xdraw_line_rgb565(nullptr, W, H, 0, 0, 1, 1, 0, 1);  // nothing to draw into
}

}  // namespace
