// Picture widgets: the shared-picture cache (opened once, valid after the
// first widget's window is gone), picture stacks, the direct copy of an
// in-memory picture into the framebuffer page, and the busy animation's
// GIF widget on the resource kit's own animation.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lv_ctl/xgif.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Tests here may install a framebuffer page source, which is static state of ximg and outlives a
// window, so the fixture has to undo it.
class Pictures : public layout_env
{
protected:
    void TearDown() override
    {
        // Cleared before the base class tears the layout down, so no later picture is copied into
        // this file's page.
        ximg::set_fb_page_source(nullptr);
        layout_env::TearDown();
    }
    static bool hidden(lv_obj_t* o) { return lv_obj_has_flag(o, LV_OBJ_FLAG_HIDDEN); }
};

// The first window brings the picture into the cache, then both that window and the file go.
// Whatever the second window shows can only come from the cache, and three widgets of two classes
// draw on the same entry.
TEST_F(Pictures, ASharedPictureIsOpenedOnceAndOutlivesItsFirstWidget)
{
    write_picture("res/shared.png", 30, 20, 0xFFC62828);
    xwin* first = load_body(R"(<ximg name="a" rect="10,10,0,0" up_share_png="res/shared.png"/>)");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ByName("a")->w(), 30);
    drop_window(first);  // its picture object and that object's copy of the name are gone
    // With the file gone, a second attempt to open it would fail, which the check for ",fail" in
    // the log further down would catch.
    ASSERT_EQ(unlink(qv_path(std::string(k_dir_app) + "res/shared.png").c_str()), 0);

    xwin* second = load_body(R"(
  <ximg   name="b" rect="100,100,0,0" up_share_png="res/shared.png"/>
  <ximg   name="c" rect="200,100,0,0" up_share_png="res/shared.png"/>
  <qvbtn2 name="q" rect="300,100,80,60"><jimg_up share_png="res/shared.png"/></qvbtn2>)");
    ASSERT_TRUE(second);
    for (const char* n : {"b", "c"}) {
        auto* img = static_cast<ximg*>(second->ByName(n));
        EXPECT_EQ(img->w(), 30) << n;
        EXPECT_EQ(img->h(), 20) << n;
        // The source is a path string with the toolkit's drive letter X in front. It has to be
        // readable still, although the widget that first asked for it has been destroyed.
        EXPECT_STREQ(static_cast<const char*>(img->lv_dsc()), "X/opt/QV3KA90N/res/shared.png") << n;
    }
    EXPECT_EQ(log_count(",fail"), 0);
    refresh();
    EXPECT_EQ(px(110, 105).full & 0xFFFFFF, 0xC62828u);
    EXPECT_EQ(px(210, 115).full & 0xFFFFFF, 0xC62828u);
    // A 30 x 20 picture centred in the 80 x 60 button at 300,100 starts at 325,120, so this pixel
    // is 10,8 inside it. The mask drops the alpha byte.
    EXPECT_EQ(px(335, 128).full & 0xFFFFFF, 0xC62828u);  // the button's picture, centred
}

// Each slot is a child object of the stack, and choosing an id hides the slot shown before and
// uncovers the new one. The three pictures differ in size, so the centring can be checked per
// slot.
TEST_F(Pictures, APictureStackShowsOneSlot)
{
    write_picture("res/p0.png", 100, 60, 0xFF17418D);
    write_picture("res/p1.png", 40, 40, 0xFF2E7D32);
    write_picture("res/p2.png", 60, 30, 0xFFC62828);
    xwin* root = load_body(R"(
  <ximg_mult name="m" rect="10,10,100,60" png_tol="3" png_default_id="1"
             share_png_00="res/p0.png" share_png_01="res/p1.png" share_png_02="res/p2.png"/>
  <ximg_mult name="none" rect="10,100,100,60" png_tol="0"/>
  <ximg_mult name="flat" rect="10,200,0,0" png_tol="2" share_png_00="res/p0.png"/>)");
    ASSERT_TRUE(root);
    auto* m = static_cast<ximg_mult*>(root->ByName("m"));
    ASSERT_EQ(lv_obj_get_child_cnt(m->lv_obj()), 3u);
    auto slot = [&](int i) { return lv_obj_get_child(m->lv_obj(), i); };
    EXPECT_EQ(m->get_img_id(), 1);
    EXPECT_TRUE(hidden(slot(0)));
    EXPECT_FALSE(hidden(slot(1)));
    EXPECT_TRUE(hidden(slot(2)));
    // 40 x 40 centred in 100 x 60 at 10,10; 100 x 60 covers the widget
    EXPECT_EQ(lv_obj_get_x(slot(1)) + m->x(), 40);
    EXPECT_EQ(lv_obj_get_y(slot(1)) + m->y(), 20);
    EXPECT_EQ(lv_obj_get_x(slot(0)), 0);
    // Three slots make 0 to 2 the valid ids. An id outside leaves both the recorded id and the
    // visible slot as they were.
    m->set_img_id(3);  // not a slot
    EXPECT_EQ(m->get_img_id(), 1);
    EXPECT_FALSE(hidden(slot(1)));
    m->set_img_id(2);
    EXPECT_EQ(m->get_img_id(), 2);
    EXPECT_TRUE(hidden(slot(1)));
    EXPECT_FALSE(hidden(slot(2)));
    // The slot pictures cannot be found by name in the window; code reaches them through the
    // stack's id.
    EXPECT_EQ(root->ByName("res/p1.png"), nullptr);
    // A stack without slots, or with a zero width or height, stays empty and logs a warning, but
    // its window still loads.
    EXPECT_EQ(static_cast<ximg_mult*>(root->ByName("none"))->count(), 0);
    EXPECT_EQ(static_cast<ximg_mult*>(root->ByName("flat"))->count(), 0);
    EXPECT_EQ(log_count("ximg_mult::load m_tol=0, warning!"), 1);
    EXPECT_EQ(log_count("ximg_mult::load w==0 or h==0, warning!"), 1);
}

// Stands in for the display's page. It lives at file scope because the page source is a plain
// function and cannot carry a capture.
std::vector<uint32_t> s_page;

uint32_t* page()
{
    return s_page.data();
}

// The toolkit's screen is 800 wide and 1280 high, the page 1280 wide and 800 high, so each copied
// pixel has to be turned. The page starts all zero and every picture pixel is non-zero, so
// counting zeros tells exactly how many pixels were written, stray ones included.
TEST_F(Pictures, OpaquePixelsGoStraightIntoTheShownPage)
{
    s_page.assign(1280 * 800, 0);
    ximg::set_fb_page_source(page);
    // a 4 x 3 picture, opaque but for one pixel
    std::vector<uint32_t> pic(12);
    // Each pixel carries its index plus one, so a pixel that lands in the wrong place is noticed.
    for (size_t i = 0; i < pic.size(); i++)
        pic[i] = 0xFF000000u | (uint32_t)(i + 1);
    // One step below opaque, to show that only alpha 0xFF qualifies for the direct copy.
    pic[2] = 0xFE000003u;
    lv_img_dsc_t dsc{};
    dsc.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    dsc.header.w = 4;
    dsc.header.h = 3;
    dsc.data_size = 48;
    dsc.data = reinterpret_cast<const uint8_t*>(pic.data());
    // One picture at the origin and one at 10,20, so the second shows that the widget's own
    // position enters the mapping.
    xwin* root = load_body(R"(<ximg name="at0" rect="0,0,4,3"/><ximg name="at" rect="10,20,4,3"/>)");
    ASSERT_TRUE(root);
    auto* at0 = static_cast<ximg*>(root->ByName("at0"));
    auto* at = static_cast<ximg*>(root->ByName("at"));
    at0->set_dsc(&dsc);
    at->set_dsc(&dsc);
    auto fb = [](int fx, int fy) { return s_page[(size_t)fy * 1280 + fx]; };

    // Picture pixel 1 lies at screen 1,0 and goes to page column 0, row 799 - 1 = 798. Pixel 4
    // begins the second picture row, screen 0,1, and goes to column 1, row 799. Four pixels are
    // written in all.
    at0->qv_invalidate(Rect(0, 0, 2, 2), 1);  // rotation "90": (sy, 799 - sx)
    EXPECT_EQ(fb(0, 799), pic[0]);
    EXPECT_EQ(fb(0, 798), pic[1]);
    EXPECT_EQ(fb(1, 799), pic[4]);
    EXPECT_EQ(fb(1, 798), pic[5]);
    EXPECT_EQ(std::count(s_page.begin(), s_page.end(), 0u), (long)s_page.size() - 4);

    // The rectangle reaches past the picture on every side. Of the 12 pixels 11 arrive; the one
    // left out is pic[2], whose place would be column 0, row 797.
    at0->qv_invalidate(Rect(-5, -5, 100, 100), 1);  // clipped to the picture
    EXPECT_EQ(fb(0, 797), 0u);                      // alpha 0xFE: left alone
    EXPECT_EQ(std::count(s_page.begin(), s_page.end(), 0u), (long)s_page.size() - 11);

    s_page.assign(s_page.size(), 0);
    // The widget's corner is at screen 10,20, so its first pixel goes to column 1279 - 20 = 1259,
    // row 10.
    at->qv_invalidate(Rect(0, 0, 1, 1), 3);  // rotation "270": (1279 - sy, sx)
    EXPECT_EQ(fb(1279 - 20, 10), pic[0]);
    for (uint32_t mode : {0u, 2u})
        at->qv_invalidate(Rect(0, 0, 4, 3), mode);  // the toolkit redraws; no mapping for 180
    // Still just the one pixel from mode 3, so modes 0 and 2 wrote nothing.
    EXPECT_EQ(std::count(s_page.begin(), s_page.end(), 0u), (long)s_page.size() - 1);
}

// The animation must be started by restart(); time alone does not move it. The test looks at the
// decoded frame in the GIF object's own buffer, 96 x 96 pixels of 4 bytes, and not at the screen.
TEST_F(Pictures, TheBusyAnimationStartsBlankAndPaused)
{
    std::ifstream kit(QV_STAGE_PROGRAM "/resources/gif/busy.gif", std::ios::binary);
    ASSERT_TRUE(kit) << "the resource kit's busy animation";
    std::string gif((std::istreambuf_iterator<char>(kit)), std::istreambuf_iterator<char>());
    qv_test::write_file(std::string(k_dir_app) + "w/busy.gif", gif);
    xwin* root = load_body(R"(<xgif name="g" rect="0,0,96,96" path_gif="busy.gif"/>
                              <xgif name="none" rect="0,100,96,96" path_gif="missing.gif"/>)");
    ASSERT_TRUE(root);
    auto* g = static_cast<xgif*>(root->ByName("g"));
    ASSERT_TRUE(g->is_open());
    auto* lv = reinterpret_cast<lv_gif_t*>(g->lv_obj());
    // Counts bytes that are not zero, so 0 means a fully blank frame.
    auto lit = [&] {
        const uint8_t* d = lv->imgdsc.data;
        return std::count_if(d, d + 96 * 96 * 4, [](uint8_t b) { return b != 0; });
    };
    step(500);
    EXPECT_EQ(lit(), 0);  // blank and not running
    g->restart();
    // No time has passed since restart(), so the first frame is drawn by the call itself and not
    // by a later timer run.
    EXPECT_GT(lit(), 0);
    std::vector<uint8_t> first(lv->imgdsc.data, lv->imgdsc.data + 96 * 96 * 4);
    step(200);
    EXPECT_NE(std::vector<uint8_t>(lv->imgdsc.data, lv->imgdsc.data + 96 * 96 * 4), first);  // it turns
    g->pause();
    // A copy taken right after pause(); equal bytes 500 ms later show that the frame is held and
    // not cleared.
    std::vector<uint8_t> held(lv->imgdsc.data, lv->imgdsc.data + 96 * 96 * 4);
    step(500);
    EXPECT_EQ(std::vector<uint8_t>(lv->imgdsc.data, lv->imgdsc.data + 96 * 96 * 4), held);

    // A missing file leaves a widget that is closed but usable, and the window loads all the same.
    auto* none = static_cast<xgif*>(root->ByName("none"));
    EXPECT_FALSE(none->is_open());
    none->restart();  // nothing to run
    EXPECT_EQ(log_count("xgif::load path_gif=/opt/QV3KA90N/w/missing.gif,fail"), 1);
}

}  // namespace
