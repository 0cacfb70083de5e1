// The shared style table: the rows the layouts rely on, merged ids, the
// shadows, and the entries left empty.
#include "lv_ctl/qv_style.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

class StyleTable : public layout_env
{
protected:
    // Returns -1 for a property the entry does not set, which keeps "absent" apart from a stored
    // 0. No expected value in these tests is negative.
    int32_t num(int id, lv_style_prop_t prop)
    {
        lv_style_value_t v;
        return lv_style_get_prop(&g_lv_style[id], prop, &v) == LV_STYLE_RES_FOUND ? v.num : -1;
    }
    // A missing colour reads as 0. The expected colours all carry the alpha byte FF, so even
    // black, 0xFF000000, differs from it.
    uint32_t colour(int id, lv_style_prop_t prop)
    {
        lv_style_value_t v;
        return lv_style_get_prop(&g_lv_style[id], prop, &v) == LV_STYLE_RES_FOUND ? v.color.full : 0;
    }
};

TEST_F(StyleTable, RowsGiveTheirEntriesTheTableValues)
{
    // Opacities run from 0 to 255: entry 203 at 125 is about half covering, and 302 at 0 shows no
    // background. Entries of one plain colour have the same value in bg and grad, and the vertical
    // gradient direction is still expected of them.
    struct {
        int id;
        int32_t radius, bg_opa;
        uint32_t bg, grad;
        int32_t border_opa, border_width;
        uint32_t border;
    } cases[] = {
        {0, 14, 255, 0xFFFFFFFF, 0xFFE9EBF3, 255, 1, 0xFFBBBBBB},
        {1, 14, 255, 0xFFE8E8E8, 0xFFE8E8E8, 255, 1, 0xFF17418D},
        {110, 0, 255, 0xFFCFD4E3, 0xFFCFD4E3, 0, 0, 0xFFCFD4E3},  // merged with 100 and 103
        {108, 0, 255, 0xFF4D6AB2, 0xFF4D6AB2, 0, 0, 0xFF4D6AB2},
        {122, 80, 255, 0xFFCFD4E3, 0xFFFFFFFF, 0, 0, 0xFF8599CA},
        {203, 0, 125, 0xFF000000, 0xFF000000, 0, 0, 0xFF999999},
        {302, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF},
        {301, 8, 230, 0xFFE0E0E0, 0xFFD5D5D5, 80, 1, 0xFFBBBBBB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(num(c.id, LV_STYLE_RADIUS), c.radius) << c.id;
        EXPECT_EQ(num(c.id, LV_STYLE_BG_OPA), c.bg_opa) << c.id;
        EXPECT_EQ(colour(c.id, LV_STYLE_BG_COLOR), c.bg) << c.id;
        EXPECT_EQ(colour(c.id, LV_STYLE_BG_GRAD_COLOR), c.grad) << c.id;
        EXPECT_EQ(num(c.id, LV_STYLE_BG_GRAD_DIR), LV_GRAD_DIR_VER) << c.id;
        EXPECT_EQ(num(c.id, LV_STYLE_BORDER_OPA), c.border_opa) << c.id;
        EXPECT_EQ(num(c.id, LV_STYLE_BORDER_WIDTH), c.border_width) << c.id;
        EXPECT_EQ(colour(c.id, LV_STYLE_BORDER_COLOR), c.border) << c.id;
    }
    // Entry 0 sets a shadow width of 0 explicitly; an unset one would read as -1.
    EXPECT_EQ(num(0, LV_STYLE_SHADOW_WIDTH), 0);
}

TEST_F(StyleTable, TwoEntriesCarryAShadowAndTheRestStayEmpty)
{
    EXPECT_EQ(num(300, LV_STYLE_SHADOW_WIDTH), 4);
    EXPECT_EQ(num(300, LV_STYLE_SHADOW_OFS_X), 0);
    EXPECT_EQ(num(300, LV_STYLE_SHADOW_OFS_Y), 2);
    EXPECT_EQ(num(300, LV_STYLE_SHADOW_OPA), 30);
    EXPECT_EQ(colour(300, LV_STYLE_SHADOW_COLOR), 0xFF000000u);
    EXPECT_EQ(num(301, LV_STYLE_SHADOW_WIDTH), 2);
    EXPECT_EQ(num(301, LV_STYLE_SHADOW_OFS_Y), 1);
    EXPECT_EQ(num(301, LV_STYLE_SHADOW_OPA), 15);
    // These ids lie in the gaps between filled rows, such as 303 right after 302, and at the
    // table's end, 399.
    for (int id : {2, 99, 123, 197, 212, 250, 303, 399})
        EXPECT_TRUE(lv_style_is_empty(&g_lv_style[id])) << id;
    // Only the range decides: 400 and -1 give null, while 399 returns its entry although that
    // entry is empty.
    EXPECT_EQ(qv_style_of(400, "w"), nullptr);
    EXPECT_EQ(qv_style_of(-1, "w"), nullptr);
    EXPECT_EQ(qv_style_of(399, "w"), &g_lv_style[399]);
}

}  // namespace
