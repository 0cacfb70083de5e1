// Timers and animations: nested handler, self-deleting timers, pause and
// resume, and animations that end exactly on their end value.
#include "lv_test_env.h"

using namespace lv_test;

namespace
{

// Runs LVGL timers and animations on test time moved forward by tick() and step(). The callbacks
// are plain functions, so they report through variables at file level or through the timer's
// user_data, and the checks read the results once the time has passed.
class Timers : public env
{
};

int s_nested_runs = 0;
uint32_t s_nested_rc = 0;

void nested_cb(lv_timer_t*)
{
    s_nested_runs++;
    // Called while the outer handler is still running this callback. The inner call returns 1 at
    // once and runs no timer.
    s_nested_rc = lv_timer_handler();
}

TEST_F(Timers, NestedHandlerReturnsAtOnce)
{
    s_nested_runs = 0;
    lv_timer_t* t = lv_timer_create(nested_cb, 10, nullptr);
    tick(10);
    EXPECT_EQ(s_nested_runs, 1);
    EXPECT_EQ(s_nested_rc, 1u);
    lv_timer_del(t);
}

int s_self_runs = 0;
void self_delete_cb(lv_timer_t* t)
{
    s_self_runs++;
    lv_timer_del(t);
}

TEST_F(Timers, TimerDeletingItselfIsSafe)
{
    s_self_runs = 0;
    lv_timer_create(self_delete_cb, 5, nullptr);
    lv_timer_create(self_delete_cb, 5, nullptr);
    // Ten periods pass, yet each timer counts once. Both come due together, so the handler's list
    // changes under it twice in one pass.
    step(50);
    EXPECT_EQ(s_self_runs, 2);
}

void count_cb(lv_timer_t* t)
{
    ++*(int*)t->user_data;
}

TEST_F(Timers, PeriodPauseResumeAndRepeatCount)
{
    int n = 0;
    lv_timer_t* t = lv_timer_create(count_cb, 100, &n);
    step(1000);
    EXPECT_EQ(n, 10);
    lv_timer_pause(t);
    step(500);
    EXPECT_EQ(n, 10);
    lv_timer_resume(t);
    lv_timer_set_period(t, 50);
    // Resuming does not make up for the 500 ms spent paused: the new period gives 500 / 50 = 10
    // more runs, 20 in total.
    step(500);
    EXPECT_EQ(n, 20);
    // Starts the period afresh, so 45 ms later the 50 ms timer is not yet due.
    lv_timer_reset(t);
    step(45);
    EXPECT_EQ(n, 20);
    int m = 0;
    lv_timer_t* once = lv_timer_create(count_cb, 10, &m);
    // A timer whose repeat count is used up is deleted by the handler, so this one must not be
    // passed to lv_timer_del.
    lv_timer_set_repeat_count(once, 2);
    step(200);
    EXPECT_EQ(m, 2);
    lv_timer_del(t);
}

std::vector<int32_t> s_values;
void anim_exec(void*, int32_t v)
{
    s_values.push_back(v);
}

TEST_F(Timers, AnimationEndsExactlyOnEndValue)
{
    struct row {
        int32_t start, end, time;
    };
    // The third row multiplies out to 1000000 x 30000000, far beyond 32 bits; the second starts
    // below zero and the last runs downwards.
    const row rows[] = {{0, 100, 500}, {-7, 333, 999}, {0, 1000000, 30000000}, {50, 10, 100}};
    for (const row& r : rows) {
        s_values.clear();
        lv_anim_t a;
        lv_anim_init(&a);
        lv_anim_set_var(&a, nullptr);
        lv_anim_set_exec_cb(&a, anim_exec);
        lv_anim_set_values(&a, r.start, r.end);
        lv_anim_set_time(&a, (uint32_t)r.time);
        lv_anim_start(&a);
        for (int i = 0; i < 200 && lv_anim_count_running(); i++)
            tick((uint32_t)r.time / 100 + 1);
        ASSERT_FALSE(s_values.empty());
        EXPECT_EQ(s_values.back(), r.end) << r.time;
        for (size_t i = 1; i < s_values.size(); i++)
            EXPECT_TRUE(r.end >= r.start ? s_values[i] >= s_values[i - 1] : s_values[i] <= s_values[i - 1]);
        EXPECT_EQ(lv_anim_count_running(), 0u);
    }
}

TEST_F(Timers, AnimDelWithNullVarMatchesAny)
{
    int v1 = 0, v2 = 0;
    // Two different variables, because starting an animation removes a running one with the same
    // variable and callback.
    for (int* v : {&v1, &v2}) {
        lv_anim_t a;
        lv_anim_init(&a);
        lv_anim_set_var(&a, v);
        lv_anim_set_exec_cb(&a, anim_exec);
        lv_anim_set_time(&a, 1000);
        lv_anim_start(&a);
    }
    EXPECT_EQ(lv_anim_count_running(), 2u);
    EXPECT_TRUE(lv_anim_del(&v1, anim_exec));
    EXPECT_EQ(lv_anim_count_running(), 1u);
    EXPECT_TRUE(lv_anim_del(nullptr, anim_exec));
    EXPECT_EQ(lv_anim_count_running(), 0u);
}

int s_refr_in_timer = 0;
void refr_cb(lv_timer_t*)
{
    lv_refr_now(nullptr);
    s_refr_in_timer++;
}

TEST_F(Timers, RefrNowFromInsideATimer)
{
    lv_obj_t* o = lv_obj_create(lv_scr_act());
    lv_obj_set_style_bg_color(o, lv_color_hex(0x112233), 0);
    lv_timer_t* t = lv_timer_create(refr_cb, 5, nullptr);
    tick(5);
    lv_timer_del(t);
    EXPECT_EQ(s_refr_in_timer, 1);
    // Read 20 pixels inside the corner, clear of the theme's border and rounding.
    EXPECT_EQ(px((lv_coord_t)(o->coords.x1 + 20), (lv_coord_t)(o->coords.y1 + 20)).full, 0xFF112233u);
}

}  // namespace
