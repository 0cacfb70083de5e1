// The preview of a converted picture.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "design/qv_bmp_preview.h"
#include "design/qv_bmp_stitch.h"
#include "design/qv_stitch.h"

namespace
{

// Pixels are 32-bit words with alpha in the top byte, so every drawn colour is opaque and an
// untouched pixel is 0. The names stand in layer order: first stitches yellow, then red, cyan and
// near black.
const uint32_t YELLOW = 0xFFFFFF33, RED = 0xFFFF3333, CYAN = 0xFF00FFFF, NEAR_BLACK = 0xFF003333;

// All four values are distances from the design's start, so the negative sides are passed as
// positive sizes, not as signed coordinates.
_EMB_INFO extents(int xp, int xn, int yp, int yn)
{
    _EMB_INFO info;
    InitEmbInfo(0, &info);
    info.emb_base.src_xplusa = (uint16_t)xp;
    info.emb_base.src_xnegative = (uint16_t)xn;
    info.emb_base.src_yplusa = (uint16_t)yp;
    info.emb_base.src_ynegative = (uint16_t)yn;
    return info;
}

}  // namespace

TEST(BmpPreview, LayersAreDrawnInTheirColoursCentredWithMargins)
{
    // a 10 mm square drawn anticlockwise (y up), one side per layer; the third
    // side is a jump, drawn like a stitch
    const std::vector<uint16_t> w = {st_move(100, 0),  ST_COLOR, 0, st_move(0, 100),  ST_COLOR, 0, ST_JUMP,
                                     st_move(-100, 0), ST_COLOR, 0, st_move(0, -100), ST_END};
    const _EMB_INFO info = extents(100, 0, 100, 0);
    // The buffer starts with a non-zero pattern, so the zero check after initimgtobmpimage proves
    // that each pixel was really cleared.
    std::vector<uint32_t> px(108 * 108, 0x12345678);
    _IMGTOEMB_IMAGE img;
    initimgtobmpimage(&img, px.data(), 108, 108, &info);
    for (uint32_t p : px)
        ASSERT_EQ(p, 0u);
    EXPECT_EQ(img.img_size, 108u * 108 * 4);
    // The length is in bytes, hence two per stitch word.
    loadimgtobmpimage(&img, w.data(), w.size() * 2, &info);
    EXPECT_EQ(img.col_times, 3u);
    // 104 pixels for 100 tenths (the scale truncated: 103 across) from (2, 2)
    auto at = [&](int x, int y) { return px[y * 108 + x]; };
    EXPECT_EQ(at(50, 105), YELLOW);  // bottom: the design's y grows upwards
    EXPECT_EQ(at(105, 50), RED);
    EXPECT_EQ(at(50, 2), CYAN);
    EXPECT_EQ(at(2, 50), NEAR_BLACK);
    // Row and column 0 and 107 must stay empty: the square covers 2 to 105, which leaves the
    // margin clear on each side.
    for (int i = 0; i < 108; i++) {
        EXPECT_EQ(at(i, 0), 0u);
        EXPECT_EQ(at(0, i), 0u);
        EXPECT_EQ(at(i, 107), 0u);
        EXPECT_EQ(at(107, i), 0u);
    }
    // nothing to draw into, or nothing to draw
    loadimgtobmpimage(nullptr, w.data(), w.size() * 2, &info);
    // A copy gets the null address, so img still points at the finished picture for the comparison
    // below.
    _IMGTOEMB_IMAGE none = img;
    none.img_addr = nullptr;
    loadimgtobmpimage(&none, w.data(), w.size() * 2, &info);
    std::vector<uint32_t> before = px;
    // The non-zero length shows that the null pointer alone must stop the drawing.
    loadimgtobmpimage(&img, nullptr, 100, &info);
    EXPECT_EQ(px, before);
}

TEST(BmpPreview, ADesignWithoutHeightIsDrawnAcrossTheMiddle)
{
    const std::vector<uint16_t> w = {st_move(50, 0), st_move(50, 0), ST_END};
    // Both vertical extents are 0, so the height gives no scale and the width alone has to set it.
    const _EMB_INFO info = extents(100, 0, 0, 0);
    std::vector<uint32_t> px(200 * 100, 0);
    _IMGTOEMB_IMAGE img;
    initimgtobmpimage(&img, px.data(), 200, 100, &info);
    loadimgtobmpimage(&img, w.data(), w.size() * 2, &info);
    int drawn = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++)
            if (px[y * 200 + x]) {
                drawn++;
                EXPECT_NEAR(y, 50, 2);
            }
    EXPECT_GT(drawn, 150);
}

TEST(BmpPreview, PicturePreviewShowsTheFourLayers)
{
    const int w = 60, h = 40;
    // Equal ink in all four channels gives each layer something to stitch.
    std::vector<_CCMYK> cmyk((size_t)w * h, _CCMYK{120, 120, 120, 120});
    g_bmp_param = {w, h, 600, 20, 10.0f};
    std::vector<_C16Point> pts(100000);
    std::vector<uint16_t> words(200000);
    _EMB_INFO info;
    InitEmbInfo(0, &info);
    ASSERT_EQ(CreateBmpStitch(cmyk.data(), pts.data(), (uint32_t)pts.size(), words.data(),
                              (uint32_t)words.size(), &info),
              1);
    std::vector<uint32_t> px(300 * 200);
    _IMGTOEMB_IMAGE img;
    initimgtobmpimage(&img, px.data(), 300, 200, &info);
    loadimgtobmpimage(&img, words.data(), words.size() * 2, &info);
    const std::set<uint32_t> seen(px.begin(), px.end());
    // Comparing whole sets checks two things: no layer is missing, and no blended or stray colour
    // appears beside the background's 0.
    EXPECT_EQ(seen, (std::set<uint32_t>{0, YELLOW, RED, CYAN, NEAR_BLACK}));
}
