// The design edit page's rules: the field texts, the angle popup, the
// rotate, step and array keys, the colour limit of repeats and the save
// key's condition.
#include <gtest/gtest.h>

#include "qv_win/design_edit_rules.h"

// Literal inputs go straight into the rule functions, and the returned text or the changed
// _EMB_BASE is compared; no fixture is needed. An orientation is split over two fields: direction
// holds the quarter turns in its low two bits and the mirror in bit 4, and angle holds the
// remaining degrees. So direction 7 with angle 89 reads M359: mirrored, 3 x 90 + 89.
TEST(DesignEditRules, FieldTexts)
{
    struct {
        uint8_t dir;
        uint16_t angle;
        const char* text;
    } angles[] = {
        {1, 15, "105\xC2\xB0"}, {6, 0, "M180\xC2\xB0"},  {5, 10, "M100\xC2\xB0"},
        {0, 0, "0\xC2\xB0"},    {7, 89, "M359\xC2\xB0"},
    };
    for (const auto& a : angles)
        EXPECT_EQ(design_angle_text(a.dir, a.angle), a.text) << int(a.dir) << " " << a.angle;
    EXPECT_EQ(design_rate_text(100), "100%");
    // Repair and spacing values are whole tenths, so -3 prints as -0.3 and 125 as 12.5mm.
    EXPECT_EQ(design_repair_text(-3), "-0.3");
    EXPECT_EQ(design_repair_text(6), "0.6");
    EXPECT_EQ(design_spacing_text(125), "12.5mm");
    EXPECT_EQ(design_spacing_text(-9999), "-999.9mm");
    EXPECT_EQ(format_emb_repair_hint(1), "\xC2\xB1 0.6mm") << "the same in inch mode";
}

TEST(DesignEditRules, AngleRotateAndArrayKeys)
{
    _EMB_BASE b = {};
    b.direction = 5;  // mirrored, one quarter turn
    b.angle = 10;
    EXPECT_EQ(design_angle_for_popup(b), 100);
    // Confirming splits the popup's degrees again and drops the mirror: 100 gives one quarter turn
    // and 10, so direction goes from 5 to 1.
    design_angle_confirm(&b, 100);
    EXPECT_EQ(b.direction, 1);
    EXPECT_EQ(b.angle, 10);
    EXPECT_EQ(design_angle_text(b.direction, b.angle), "100\xC2\xB0");
    design_angle_confirm(&b, 359);
    EXPECT_EQ(b.direction, 3);
    EXPECT_EQ(b.angle, 89);

    // A turn steps through the eight directions, wraps at both ends (7 to 0, 0 to 7) and discards
    // the remaining angle.
    b.direction = 7, b.angle = 33;
    design_rotate(&b, true);
    EXPECT_EQ(b.direction, 0);
    EXPECT_EQ(b.angle, 0);
    b.angle = 12;
    design_rotate(&b, false);
    EXPECT_EQ(b.direction, 7);
    EXPECT_EQ(b.angle, 0);

    EXPECT_EQ(design_array_step(0, false), 3);
    EXPECT_EQ(design_array_step(3, true), 0);
    EXPECT_EQ(design_array_step(1, true), 2);

    struct {
        int value, delta, lo, hi, want;
    } steps[] = {
        {-6, -1, DESIGN_REPAIR_MIN, DESIGN_REPAIR_MAX, -6},
        {6, 1, DESIGN_REPAIR_MIN, DESIGN_REPAIR_MAX, 6},
        {0, -1, DESIGN_REPAIR_MIN, DESIGN_REPAIR_MAX, -1},
        {1, -1, DESIGN_REPEAT_MIN, DESIGN_REPEAT_MAX, 1},
        {99, 1, DESIGN_REPEAT_MIN, DESIGN_REPEAT_MAX, 99},
        {9999, 1, DESIGN_SPACING_MIN, DESIGN_SPACING_MAX, 9999},
    };
    for (const auto& s : steps)
        EXPECT_EQ(design_step(s.value, s.delta, s.lo, s.hi), s.want) << s.value << " " << s.delta;
}

TEST(DesignEditRules, RepeatColoursAndChanges)
{
    // The product of both repeats and the colour count decides: 10 x 10 x 10 is allowed, 10 x 11 x
    // 10 is refused.
    EXPECT_TRUE(design_repeat_allowed(10, 10, 10)) << "1,000 colours";
    EXPECT_FALSE(design_repeat_allowed(10, 11, 10));
    EXPECT_FALSE(design_repeat_allowed(99, 99, 1));
    EXPECT_TRUE(design_repeat_allowed(99, 99, 0));

    _EMB_BASE a = {}, b = {};
    a.xrate = b.xrate = 100;
    EXPECT_FALSE(design_has_changes(a, b));
    a.xrate = 120;
    EXPECT_TRUE(design_has_changes(a, b));
    a.xrate = 100;
    EXPECT_FALSE(design_has_changes(a, b)) << "changed back: nothing to save";
}
