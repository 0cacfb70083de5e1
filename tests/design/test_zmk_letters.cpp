// Lettering designs from the generated fonts: read back by our own DST
// reader and drawn to a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "design/qv_zmklayout.h"
#include "tests/common/test_root.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

struct sample {
    int kind;
    std::u16string text;
    const char* png;
};

// clang-format off
const sample s_samples[] = {
    {0,  u"Hello",    "zmk_kind0.png"},
    {1,  u"Serif",    "zmk_kind1.png"},
    {2,  u"Mono",     "zmk_kind2.png"},
    {3,  u"Outline",  "zmk_kind3.png"},
    {4,  u"Light",    "zmk_kind4.png"},
    {5,  u"Roman",    "zmk_kind5.png"},
    {6,  u"Typewr",   "zmk_kind6.png"},
    {7,  u"Narrow",   "zmk_kind7.png"},
    {8,  u"中国人民", "zmk_kind8.png"},
    {9,  u"سلام",     "zmk_kind9.png"},
    {10, u"Привет",   "zmk_kind10.png"},
};
// clang-format on

}  // namespace

TEST(zmk_letters, designs_of_the_generated_fonts_read_back_and_draw)
{
    setup_memory();
    const std::string dir = generated_fonts();
    const char* out = getenv("QV_ZMK_PNG_DIR");
    for (const sample& s : s_samples) {
        ASSERT_TRUE(load_zmk_file_ex_new(dir, s.kind)) << s.kind;
        _ZMK_PARAM p = request(s.text, s.kind);
        p.gap = 20;
        _ZMK_EMB emb{};
        const uint32_t size = BuildFontFlower_new(p, &emb, 1.0f);
        ASSERT_GT(size, 512u) << s.kind;
        const std::string file = design_bytes(size);
        std::vector<uint16_t> words(size);
        const long n = read_design_image(FILE_DST, (const uint8_t*)file.data(), size, words.data(), size);
        ASSERT_GT(n, 0) << s.kind;
        words.resize(n);
        const picture pic = draw_stitches(words, 1200, 400);
        if (out)
            EXPECT_TRUE(write_png(std::string(out) + "/" + s.png, pic));
    }
}
