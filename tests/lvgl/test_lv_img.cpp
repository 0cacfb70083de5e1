// Pictures: PNG, JPG and BMP through drive X, sizes of missing files,
// BMP variants, the decoded-picture cache, canvases written exactly,
// zoomed drawing from the top-left corner, image drawing with opacity.
#include <cstdio>
#include <cstring>

#include "lv_test_env.h"
#include "platform/qv_root.h"
#include "tests/common/picture_fixture.h"
#include "tests/common/test_root.h"

using namespace lv_test;

namespace
{

class Img : public env
{
};

// A w x h picture with alpha over the 0xAARRGGBB pixels px.
lv_img_dsc_t argb_dsc(const uint32_t* px, uint32_t w, uint32_t h)
{
    // The pixels are not copied: data points at px, so the array must outlive each image that
    // draws from it, which is why the callers use static arrays.
    lv_img_dsc_t d{};
    d.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    d.header.w = w;
    d.header.h = h;
    d.data = (const uint8_t*)px;
    d.data_size = w * h * 4;
    return d;
}

// A BMP file: 24- or 32-bit, bottom-up unless top_down, image-size field 0.
std::string make_bmp(int w, int h, int bpp, bool top_down, uint32_t (*color)(int x, int y))
{
    // Rows are padded to a multiple of four bytes: 8 pixels of 24 bits are 192 bits, giving 24
    // bytes; 3 such pixels would be 9 bytes and take 12.
    int row = ((bpp * w + 31) / 32) * 4;
    // Zero filling supplies the row padding and the header fields not set below, such as the
    // compression. An 8 x 6 picture of 24 bits makes 54 + 24 * 6 = 198 bytes.
    std::string f(54 + (size_t)row * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            f[at + i] = (char)((v >> (8 * i)) & 0xFF);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (uint32_t)f.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    // A negative height marks rows stored from the top; -6 goes in as 0xFFFFFFFA.
    put32(22, (uint32_t)(top_down ? -h : h));
    f[26] = 1;
    f[28] = (char)bpp;
    put32(34, 0);  // image size left 0
    for (int y = 0; y < h; y++) {
        // color is asked in picture coordinates and only the row's place in the file changes, so
        // both orders hold the same picture. Bottom-up with h = 6, y = 0 lands in file row 5.
        int file_row = top_down ? y : h - 1 - y;
        for (int x = 0; x < w; x++) {
            uint32_t c = color(x, y);
            size_t at = 54 + (size_t)file_row * row + (size_t)x * (bpp / 8);
            f[at] = (char)(c & 0xFF);
            f[at + 1] = (char)((c >> 8) & 0xFF);
            f[at + 2] = (char)((c >> 16) & 0xFF);
            if (bpp == 32)
                f[at + 3] = (char)(c >> 24);
        }
    }
    return f;
}

// Four colours for an 8 x 6 picture, split at x = 4 and y = 3, so a picture flipped or mirrored in
// decoding, or with red and blue swapped, shows wrong colours at its corners.
uint32_t quadrants(int x, int y)
{
    return x < 4 ? (y < 3 ? 0xFFFF0000 : 0xFF00FF00) : (y < 3 ? 0xFF0000FF : 0xFFFFFFFF);
}

TEST_F(Img, PngLoadsThroughBothDriveSpellings)
{
    qv_test::make_dirs("/opt/pics");
    ASSERT_TRUE(write_png(qv_path("/opt/pics/a.png"), 37, 21, 0xFF336699));
    for (const char* src : {"X/opt/pics/a.png", "X:/opt/pics/a.png"}) {
        lv_obj_t* i = lv_img_create(lv_scr_act());
        lv_img_set_src(i, src);
        EXPECT_EQ(lv_obj_get_width(i), 37) << src;
        EXPECT_EQ(lv_obj_get_height(i), 21) << src;
        EXPECT_STREQ((const char*)lv_img_get_src(i), src);
        EXPECT_NE(lv_img_get_src(i), (const void*)src);  // the image's own copy
    }
}

TEST_F(Img, MissingOrBrokenFileGivesSizeZero)
{
    // The signature is a valid PNG one, so the refusal has to come from decoding what follows.
    qv_test::write_file("/opt/broken.png", "\x89PNG\r\n\x1a\n garbage");
    for (const char* src : {"X/opt/none.png", "X/opt/broken.png", "Q/opt/none.png"}) {
        lv_obj_t* i = lv_img_create(lv_scr_act());
        lv_img_set_src(i, src);
        EXPECT_EQ(lv_obj_get_width(i), 0) << src;
        EXPECT_EQ(lv_obj_get_height(i), 0) << src;
    }
    refresh();
}

TEST_F(Img, BmpVariantsDecodeWithRowsInOrder)
{
    struct row {
        int bpp;
        bool top_down;
    };
    for (row r : {row{24, false}, row{24, true}, row{32, false}}) {
        std::string name = "/opt/q" + std::to_string(r.bpp) + (r.top_down ? "t" : "b") + ".bmp";
        qv_test::write_file(name, make_bmp(8, 6, r.bpp, r.top_down, quadrants));
        std::string src = "X" + name;
        const lv_img_dsc_t* d = _lv_img_cache_get(src.c_str());
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->header.w, 8u);
        EXPECT_EQ(d->header.h, 6u);
        EXPECT_EQ(d->header.cf, LV_IMG_CF_TRUE_COLOR_ALPHA);
        auto* px = (const uint32_t*)d->data;
        // The four corners, one in each quadrant: index 40 is the start of row 5 and 47 its end.
        // The 24-bit files store no alpha, so the FF there is filled in by the decoder.
        EXPECT_EQ(px[0], 0xFFFF0000u) << name;
        EXPECT_EQ(px[5 * 8 + 0], 0xFF00FF00u) << name;
        EXPECT_EQ(px[7], 0xFF0000FFu) << name;
        EXPECT_EQ(px[5 * 8 + 7], 0xFFFFFFFFu) << name;
    }
}

TEST_F(Img, TruncatedBmpIsRefused)
{
    std::string f = make_bmp(8, 6, 24, false, quadrants);
    // Leaves 188 of 198 bytes: the header still promises six rows, but the last one in the file
    // lacks 10 of its 24 bytes.
    f.resize(f.size() - 10);
    qv_test::write_file("/opt/short.bmp", f);
    EXPECT_EQ(_lv_img_cache_get("X/opt/short.bmp"), nullptr);
}

TEST_F(Img, BmpOfNoUsableSizeIsRefused)
{
    struct row {
        size_t at;  // 18 width, 22 height
        uint32_t value;
    };
    // Values put over the width or height of an otherwise good file. 0x7FFFFFFF is a positive
    // width, yet the bytes of one such row no longer fit in 32 bits.
    const row rows[] = {
        {22, 0x80000000u},  // the one height that cannot be turned round
        {22, 0},
        {18, 0xFFFFFFF8u},  // width -8
        {18, 0x7FFFFFFFu},
    };
    for (const row& r : rows) {
        std::string f = make_bmp(8, 6, 24, false, quadrants);
        for (int i = 0; i < 4; i++)
            f[r.at + i] = (char)((r.value >> (8 * i)) & 0xFF);
        qv_test::write_file("/opt/size.bmp", f);
        // The rounds share one file name, so the answer for the previous file must not stay
        // cached. Null drops the pictures of all sources.
        lv_img_cache_invalidate_src(nullptr);
        EXPECT_EQ(_lv_img_cache_get("X/opt/size.bmp"), nullptr) << r.at << " " << r.value;
    }
}

TEST_F(Img, JpgDecodesOpaque)
{
    qv_test::write_file("/opt/a.jpg", picture_fixture::jpeg(16, 8, 0xC80000));
    lv_img_header_t h;
    ASSERT_EQ(lv_img_decoder_get_info("X/opt/a.jpg", &h), LV_RES_OK);
    EXPECT_EQ(h.w, 16u);
    EXPECT_EQ(h.h, 8u);
    const lv_img_dsc_t* d = _lv_img_cache_get("X/opt/a.jpg");
    lv_color_t p;
    memcpy(&p, d->data, 4);
    EXPECT_EQ(p.ch.alpha, 0xFF);
    EXPECT_NEAR(p.ch.red, 200, 4);
    EXPECT_NEAR(p.ch.green, 0, 4);
}

TEST_F(Img, CacheInvalidationReadsAReplacedFile)
{
    ASSERT_TRUE(write_png(qv_path("/opt/r.png"), 10, 10, 0xFF000000));
    EXPECT_EQ(_lv_img_cache_get("X/opt/r.png")->header.w, 10u);
    ASSERT_TRUE(write_png(qv_path("/opt/r.png"), 20, 10, 0xFF000000));
    // The file has changed, but the cache goes by the source name and hands back the old picture
    // until it is invalidated.
    EXPECT_EQ(_lv_img_cache_get("X/opt/r.png")->header.w, 10u);
    lv_img_cache_invalidate_src("X/opt/r.png");
    EXPECT_EQ(_lv_img_cache_get("X/opt/r.png")->header.w, 20u);
}

TEST_F(Img, CanvasFillThenOpaqueRectIsExact)
{
    // The canvas draws straight into this array and keeps its address, as the check of data below
    // shows, so the array must outlive the canvas.
    static uint32_t buf[60 * 40];
    lv_obj_t* cv = lv_canvas_create(lv_scr_act());
    lv_canvas_set_buffer(cv, buf, 60, 40, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_canvas_fill_bg(cv, lv_color_hex(0xF0F0F0), 0);
    for (uint32_t p : buf)
        ASSERT_EQ(p, 0x00F0F0F0u);
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    d.bg_color = lv_color_hex(0xF0F0F0);
    d.radius = 6;
    d.border_width = 2;
    d.border_color = lv_color_hex(0xF0F0F0);
    // The rectangle covers x 10..39 and y 10..29 with a border two pixels deep, so (25, 11) is
    // border and (25, 20) is fill.
    lv_canvas_draw_rect(cv, 10, 10, 30, 20, &d);
    EXPECT_EQ(buf[20 * 60 + 25], 0xFFF0F0F0u);  // interior
    EXPECT_EQ(buf[11 * 60 + 25], 0xFFF0F0F0u);  // border
    EXPECT_EQ(buf[5 * 60 + 5], 0x00F0F0F0u);    // outside
    EXPECT_EQ(buf[35 * 60 + 50], 0x00F0F0F0u);
    EXPECT_EQ(lv_canvas_get_img(cv)->data, (const uint8_t*)buf);
    EXPECT_EQ(lv_obj_get_width(cv), 60);
}

TEST_F(Img, CanvasDrawImgZoomsFromTheTopLeft)
{
    static uint32_t src_px[4 * 4];
    for (int i = 0; i < 16; i++)
        src_px[i] = (i % 4 < 2) ? 0xFFFF0000 : 0xFF0000FF;
    lv_img_dsc_t src = argb_dsc(src_px, 4, 4);
    static uint32_t buf[20 * 20];
    lv_obj_t* cv = lv_canvas_create(lv_scr_act());
    lv_canvas_set_buffer(cv, buf, 20, 20, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_canvas_fill_bg(cv, lv_color_white(), LV_OPA_COVER);
    lv_draw_img_dsc_t d;
    lv_draw_img_dsc_init(&d);
    // 256 is the natural size, so 512 doubles it: the 4 x 4 picture fills (0, 0) to (7, 7), with
    // red in columns 0 to 3 and blue in 4 to 7, and (8, 8) keeps the white ground.
    d.zoom = 512;
    d.antialias = 0;
    lv_canvas_draw_img(cv, 0, 0, &src, &d);
    EXPECT_EQ(buf[0], 0xFFFF0000u);
    EXPECT_EQ(buf[3], 0xFFFF0000u);
    EXPECT_EQ(buf[4], 0xFF0000FFu);
    EXPECT_EQ(buf[7 * 20 + 7], 0xFF0000FFu);
    EXPECT_EQ(buf[8 * 20 + 8], 0xFFFFFFFFu);
}

TEST_F(Img, ImageObjectDrawsWithAlphaAndImgOpa)
{
    static uint32_t half[10 * 10];
    for (uint32_t& p : half)
        p = 0x80000000;  // half-transparent black
    lv_img_dsc_t d = argb_dsc(half, 10, 10);
    lv_obj_t* i = lv_img_create(lv_scr_act());
    lv_img_set_src(i, &d);
    lv_obj_set_pos(i, 50, 50);
    EXPECT_EQ(lv_obj_get_width(i), 10);
    refresh();
    // Black at alpha 128 over the white screen leaves 255 - 128 = 127.
    EXPECT_NEAR(px(55, 55).ch.red, 127, 2);
    lv_obj_set_style_img_opa(i, LV_OPA_TRANSP, 0);
    refresh();
    EXPECT_EQ(px(55, 55).full, 0xFFFFFFFFu);
    // A larger object tiles the picture.
    lv_obj_set_style_img_opa(i, LV_OPA_COVER, 0);
    lv_obj_set_size(i, 30, 10);
    refresh();
    // x = 75 is 25 pixels into the object, in the third tile; without tiling the screen's white
    // would show.
    EXPECT_NEAR(px(75, 55).ch.red, 127, 2);
}

TEST_F(Img, ImgbtnShowsThePressedPictureWhilePressed)
{
    static uint32_t rel[20 * 10], pr[20 * 10];
    for (uint32_t& p : rel)
        p = 0xFF00FF00;
    for (uint32_t& p : pr)
        p = 0xFFFF0000;
    lv_img_dsc_t d_rel = argb_dsc(rel, 20, 10), d_pr = argb_dsc(pr, 20, 10);
    lv_obj_t* b = lv_imgbtn_create(lv_scr_act());
    lv_imgbtn_set_src(b, LV_IMGBTN_STATE_RELEASED, nullptr, &d_rel, nullptr);
    lv_imgbtn_set_src(b, LV_IMGBTN_STATE_PRESSED, nullptr, &d_pr, nullptr);
    lv_obj_set_pos(b, 100, 100);
    EXPECT_EQ(lv_obj_get_width(b), 20);
    EXPECT_EQ(lv_obj_get_height(b), 10);
    refresh();
    EXPECT_EQ(px(105, 105).full, 0xFF00FF00u);
    press(105, 105);
    refresh();
    EXPECT_EQ(px(105, 105).full, 0xFFFF0000u);
    release();
    refresh();
    EXPECT_EQ(px(105, 105).full, 0xFF00FF00u);
    lv_imgbtn_set_state(b, LV_IMGBTN_STATE_DISABLED);
    EXPECT_TRUE(lv_obj_has_state(b, LV_STATE_DISABLED));
}

}  // namespace

namespace
{

TEST_F(Img, DriveXOpenReadSeekTellClose)
{
    qv_test::write_file("/opt/data/f.bin", "0123456789");
    lv_fs_file_t f;
    ASSERT_EQ(lv_fs_open(&f, "X/opt/data/f.bin", LV_FS_MODE_RD), LV_FS_RES_OK);
    char buf[8] = {};
    uint32_t br = 0;
    ASSERT_EQ(lv_fs_read(&f, buf, 3, &br), LV_FS_RES_OK);
    EXPECT_EQ(br, 3u);
    EXPECT_STREQ(buf, "012");
    ASSERT_EQ(lv_fs_seek(&f, 7, LV_FS_SEEK_SET), LV_FS_RES_OK);
    uint32_t pos = 0;
    lv_fs_tell(&f, &pos);
    EXPECT_EQ(pos, 7u);
    ASSERT_EQ(lv_fs_read(&f, buf, 8, &br), LV_FS_RES_OK);
    // Three bytes were left after offset 7. A short read is still LV_FS_RES_OK, so the end of the
    // file is seen only from the count.
    EXPECT_EQ(br, 3u);
    EXPECT_EQ(lv_fs_close(&f), LV_FS_RES_OK);
    EXPECT_NE(lv_fs_open(&f, "X:/opt/data/none.bin", LV_FS_MODE_RD), LV_FS_RES_OK);
    EXPECT_NE(lv_fs_open(&f, "Y/opt/data/f.bin", LV_FS_MODE_RD), LV_FS_RES_OK);
}

std::string s_mapped;
std::string my_map(const std::string& p)
{
    s_mapped = p;
    return qv_path(p);
}

TEST_F(Img, PathMapHookIsSettable)
{
    qv_test::write_file("/opt/data/g.bin", "x");
    lv_fs_set_path_map(my_map);
    lv_fs_file_t f;
    EXPECT_EQ(lv_fs_open(&f, "X/opt/data/g.bin", LV_FS_MODE_RD), LV_FS_RES_OK);
    lv_fs_close(&f);
    // The hook is shared by the whole program and would otherwise stay in force for later tests.
    lv_fs_set_path_map(nullptr);
    // The hook gets the path without the drive letter.
    EXPECT_EQ(s_mapped, "/opt/data/g.bin");
}

}  // namespace
