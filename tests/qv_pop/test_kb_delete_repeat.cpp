// The held delete key: one step at the press, one after 500 ms, then one
// every 100 ms while the key is held; a tap is one step. Driven tick by
// tick on the toolkit's clock.
#include "qv_pop/kb_delete_repeat.h"
#include "tests/lvgl/lv_test_env.h"

namespace
{

class DeleteRepeat : public lv_test::env
{
protected:
    kb_delete_repeat rep;
    int steps = 0;
    bool held = true;

    void press()
    {
        rep.press([this] { steps++; }, [this] { return held; });
    }
};

TEST_F(DeleteRepeat, HoldingRepeatsAfterHalfASecondThenEveryTenthOfASecond)
{
    press();
    EXPECT_EQ(steps, 1);
    step(495);
    EXPECT_EQ(steps, 1);
    step(10);
    EXPECT_EQ(steps, 2);
    step(90);
    EXPECT_EQ(steps, 2);
    step(10);
    EXPECT_EQ(steps, 3);
    step(300);
    EXPECT_EQ(steps, 6);
    // the key no longer reports pressed: the next tick ends the repeat
    held = false;
    step(100);
    EXPECT_EQ(steps, 6);
    EXPECT_FALSE(rep.running());
    step(1000);
    EXPECT_EQ(steps, 6);
}

TEST_F(DeleteRepeat, ATapIsOneStepAndAPressRestartsTheSchedule)
{
    press();
    step(60);
    rep.stop();  // the click of the release
    step(1000);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(rep.running());
    press();
    step(505);
    EXPECT_EQ(steps, 3);
    press();  // a new press: one step now, the next after 500 ms again
    EXPECT_EQ(steps, 4);
    step(150);
    EXPECT_EQ(steps, 4);
}

}  // namespace
