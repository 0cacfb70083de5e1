// Style resolution: state subsets, state precedence, local over added,
// later-added over earlier, inheritance of text properties.
#include "lv_test_env.h"

using namespace lv_test;

namespace
{

// Resolves the background colour of one bare object under different sets of styles. SetUp strips
// the object and prepares four styles that differ in colour but attaches none, so bg() gives the
// property default, white, until a test adds something. The styles belong to the fixture because
// lv_obj_add_style keeps their address: they must outlive their use by the object.
class Style : public env
{
protected:
    void SetUp() override
    {
        env::SetUp();
        m_obj = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(m_obj);
        for (lv_style_t* s : {&m_checked, &m_pressed, &m_a, &m_b})
            lv_style_init(s);
        lv_style_set_bg_color(&m_checked, lv_color_hex(0x00FF00));
        lv_style_set_bg_color(&m_pressed, lv_color_hex(0xFF0000));
        lv_style_set_bg_color(&m_a, lv_color_hex(0x0000AA));
        lv_style_set_bg_color(&m_b, lv_color_hex(0x0000BB));
    }
    void TearDown() override
    {
        // The environment goes down before the styles are reset, so that an object still referring
        // to them does not meet an emptied style.
        env::TearDown();
        for (lv_style_t* s : {&m_checked, &m_pressed, &m_a, &m_b})
            lv_style_reset(s);
    }
    // The top byte of the colour is alpha; masking it off lets the result be compared with a plain
    // RRGGBB value. The object's current state takes part in the lookup.
    uint32_t bg() const { return lv_obj_get_style_bg_color(m_obj, LV_PART_MAIN).full & 0xFFFFFF; }

    lv_obj_t* m_obj = nullptr;
    lv_style_t m_checked, m_pressed, m_a, m_b;
};

TEST_F(Style, CheckedStyleShowsOnlyWhileChecked)
{
    lv_obj_add_style(m_obj, &m_checked, LV_STATE_CHECKED);
    struct row {
        lv_state_t state;
        uint32_t want;
    };
    // A style applies when its states are a subset of the object's: CHECKED is contained in
    // CHECKED | FOCUSED but not in PRESSED, which falls back to white.
    const row rows[] = {
        {LV_STATE_DEFAULT, 0xFFFFFF},
        {LV_STATE_CHECKED, 0x00FF00},
        {LV_STATE_PRESSED, 0xFFFFFF},
        {LV_STATE_CHECKED | LV_STATE_FOCUSED, 0x00FF00},
    };
    for (const row& r : rows) {
        // lv_obj_add_state only adds bits. Without this line the PRESSED row would still carry
        // CHECKED from the row before and read green.
        lv_obj_clear_state(m_obj, LV_STATE_ANY);
        lv_obj_add_state(m_obj, r.state);
        EXPECT_EQ(bg(), r.want) << "state " << r.state;
    }
}

TEST_F(Style, HigherStateWins)
{
    lv_obj_add_style(m_obj, &m_pressed, LV_STATE_PRESSED);
    // Added last on purpose: if order decided, green would win below. The higher state bit,
    // PRESSED, comes before order.
    lv_obj_add_style(m_obj, &m_checked, LV_STATE_CHECKED);
    lv_obj_add_state(m_obj, LV_STATE_CHECKED | LV_STATE_PRESSED);
    EXPECT_EQ(bg(), 0xFF0000u);
    lv_obj_clear_state(m_obj, LV_STATE_PRESSED);
    EXPECT_EQ(bg(), 0x00FF00u);
}

TEST_F(Style, LocalBeatsAddedAndLaterBeatsEarlier)
{
    lv_obj_add_style(m_obj, &m_a, 0);
    lv_obj_add_style(m_obj, &m_b, 0);
    EXPECT_EQ(bg(), 0x0000BBu);
    lv_obj_set_style_bg_color(m_obj, lv_color_hex(0x123456), 0);
    EXPECT_EQ(bg(), 0x123456u);
    // Drops the local colour together with both added styles, hence white and not 0x0000BB.
    lv_obj_remove_style_all(m_obj);
    EXPECT_EQ(bg(), 0xFFFFFFu);
}

TEST_F(Style, RemovingOneStyleKeepsTheOthers)
{
    lv_obj_add_style(m_obj, &m_a, 0);
    lv_obj_add_style(m_obj, &m_b, 0);
    lv_obj_remove_style(m_obj, &m_b, 0);
    EXPECT_EQ(bg(), 0x0000AAu);
}

TEST_F(Style, PartsAreSeparateAndTextIsInherited)
{
    lv_obj_set_style_bg_color(m_obj, lv_color_hex(0x010203), LV_PART_INDICATOR);
    EXPECT_EQ(bg(), 0xFFFFFFu);
    EXPECT_EQ(lv_obj_get_style_bg_color(m_obj, LV_PART_INDICATOR).full & 0xFFFFFF, 0x010203u);
    lv_obj_set_style_text_color(m_obj, lv_color_hex(0xABCDEF), 0);
    lv_obj_t* label = lv_label_create(m_obj);
    EXPECT_EQ(lv_obj_get_style_text_color(label, 0).full & 0xFFFFFF, 0xABCDEFu);
    // The background is not an inherited property, so the label stays transparent although its
    // parent passes on the text colour.
    EXPECT_EQ(lv_obj_get_style_bg_opa(label, 0), LV_OPA_TRANSP);
    // An inherited property missing on a part comes from the object's own
    // main part before its parent.
    lv_obj_set_style_text_color(label, lv_color_hex(0x123456), 0);
    EXPECT_EQ(lv_obj_get_style_text_color(label, LV_PART_SELECTED).full & 0xFFFFFF, 0x123456u);
    // With the label's own main value gone, the lookup for the selected part goes on to the parent
    // and finds 0xABCDEF.
    lv_obj_remove_local_style_prop(label, LV_STYLE_TEXT_COLOR, 0);
    EXPECT_EQ(lv_obj_get_style_text_color(label, LV_PART_SELECTED).full & 0xFFFFFF, 0xABCDEFu);
}

TEST_F(Style, SharedStyleChangeIsReported)
{
    lv_style_t pad;
    lv_style_init(&pad);
    lv_style_set_pad_left(&pad, 10);
    lv_obj_set_size(m_obj, 300, 300);
    lv_obj_add_style(m_obj, &pad, 0);
    lv_obj_t* child = lv_obj_create(m_obj);
    EXPECT_EQ(child->coords.x1, m_obj->coords.x1 + 10);
    lv_style_set_pad_left(&pad, 30);
    // Setting a value in a style does not tell the objects that use it; this call makes them lay
    // out again, moving the child from 10 to 30.
    lv_obj_report_style_change(&pad);
    EXPECT_EQ(child->coords.x1, m_obj->coords.x1 + 30);
    // The style lives on this function's stack while m_obj lasts until TearDown, so it is detached
    // before it is reset.
    lv_obj_remove_style_all(m_obj);
    lv_style_reset(&pad);
}

}  // namespace
