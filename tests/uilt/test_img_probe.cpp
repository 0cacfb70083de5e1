// The picture probe over real files: sizes of PNG, JPEG and BMP pictures,
// the extensions it accepts, and files that only look like pictures.
#include <gtest/gtest.h>

#include "tests/common/picture_fixture.h"
#include "tests/common/test_root.h"
#include "uilt/img_probe.h"

namespace
{

struct probe_case {
    const char* name;
    std::string data;
    bool ok;
    int w, h;
};

std::string cut(const std::string& s, size_t n)
{
    return s.substr(0, n);
}

}  // namespace

TEST(ImgProbe, SizesOfRealPicturesAndRefusals)
{
    using namespace picture_fixture;
    const probe_case cases[] = {
        {"a.png", png(37, 21), true, 37, 21},
        {"b.PNG", png(3, 4), true, 3, 4},
        {"c.jpg", jpeg(16, 8), true, 16, 8},
        {"d.JPEG", jpeg(9, 30), true, 9, 30},
        {"e.bmp", bmp(5, 3), true, 5, 3},
        {"f.BMP", bmp(6, 2, true), true, 6, 2},  // rows stored top-down
        {"g.bmp", bmp(7, 11, false, 12), true, 7, 11},
        {"h.jpg", png(12, 13), true, 12, 13},  // the content tells the kind
        {"i.JPG", "not a picture at all", false, 0, 0},
        {"j.png", cut(png(10, 10), 20), false, 0, 0},  // signature, IHDR cut short
        {"k.jpg", cut(jpeg(10, 10), 2), false, 0, 0},
        {"l.bmp", bmp(0, 4), false, 0, 0},
        {"m.bmp", cut(bmp(4, 4), 20), false, 0, 0},
        {"n.gif", png(5, 5), false, 0, 0},  // not a picture extension
        {"png", png(5, 5), false, 0, 0},
        {"o.png", "", false, 0, 0},
        // the extension in all lower or all upper case only
        {"p.Png", png(5, 5), false, 0, 0},
        {"q.jPG", jpeg(8, 8), false, 0, 0},
        {"r.Jpeg", jpeg(8, 8), false, 0, 0},
        {"s.Bmp", bmp(5, 3), false, 0, 0},
        {"t.JPG", jpeg(8, 8), true, 8, 8},
    };
    for (const probe_case& c : cases) {
        const std::string path = std::string("/opt/pics/") + c.name;
        qv_test::write_file(path, c.data);
        int w = -7, h = -9;
        EXPECT_EQ(img_probe_size(path, &w, &h), c.ok) << c.name;
        EXPECT_EQ(w, c.ok ? c.w : -7) << c.name;
        EXPECT_EQ(h, c.ok ? c.h : -9) << c.name;
    }
    int w = 0, h = 0;
    EXPECT_FALSE(img_probe_size("/opt/pics/missing.png", &w, &h));
}
