// The capacitive touch panel: the controller probe, the event records from
// the FIFO into LVGL's pointer, events that are not touches, a record
// without its companion, the jitter filter, draining, the screenshot spot,
// and one consistent point while the touch thread runs.
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "lvgl/lvgl.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "touch_fixture.h"

namespace
{

using Touch = TouchFixture;

std::atomic<int> s_pressed_reads{0};  // by the reader of the consistency test

struct published_point {
    short x = -1, y = -1;
    bool pressed = false;
};

// Reads the point and the state in two calls, so a touch could arrive in between. That is fine
// where the test itself drives the scan; the consistency test goes through lv_touch_read_cb
// instead.
published_point now()
{
    published_point p;
    touchpad_get_xy(&p.x, &p.y);
    p.pressed = touchpad_is_pressed();
    return p;
}

}  // namespace

TEST_F(Touch, ProbeFindsTheCapacitivePanelByItsRanges)
{
    struct {
        const char* what;
        bool file;
        std::vector<uint8_t> reply;
        uint8_t type;
        // The expected scale is the screen size over the reported range: 800 / 1280 = 0.625 across
        // and 1280 / 1280 = 1 down. A zero range has no usable scale and must be refused.
        float x_res, y_res;
    } cases[] = {
        {"800 x 1280", true, qv_touch_standin_reply(800, 1280), TP_CAPACITIVE, 1.0f, 1.0f},
        {"1280 x 1280", true, qv_touch_standin_reply(1280, 1280), TP_CAPACITIVE, 0.625f, 1.0f},
        {"x range 0", true, qv_touch_standin_reply(0, 1280), 0, 0, 0},
        {"y range 0", true, qv_touch_standin_reply(800, 0), 0, 0, 0},
        {"short reply", true, std::vector<uint8_t>(15, 1), 0, 0, 0},
        {"no answer", true, {}, 0, 0, 0},
        {"no bus", false, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Removing the bus file first keeps the reply of the previous case from answering; the
        // last case leaves it missing on purpose.
        unlink(qv_path("/dev/i2c-1").c_str());
        if (c.file) {
            ASSERT_TRUE(qv_i2c_standin_set_reply("/dev/i2c-1", c.reply));
        }
        // Cleared so that values left by an earlier case cannot pass the checks.
        tp_dev.X_Resolution = tp_dev.Y_Resolution = 0;
        EXPECT_EQ(qv_tp_type(), c.type) << c.what;
        EXPECT_EQ(tp_dev.touchtype, c.type) << c.what;
        if (c.type) {
            EXPECT_FLOAT_EQ(tp_dev.X_Resolution, c.x_res) << c.what;
            EXPECT_FLOAT_EQ(tp_dev.Y_Resolution, c.y_res) << c.what;
        }
    }
    EXPECT_TRUE(qv_test::log_has("x_max=800,y_max=1280,x_r=1.000000,y_r=1.000000"));
    // The comma in this text is the full-width one and has to match the logged line exactly.
    EXPECT_TRUE(qv_test::log_has("ioctl，errno="));
    // The bus file outlives this test, so the default reply is put back for the tests that follow.
    ASSERT_TRUE(qv_i2c_standin_set_reply("/dev/i2c-1", qv_touch_standin_reply()));
}

TEST_F(Touch, RecordsMapToThePortraitScreen)
{
    // readings as the panel's driver packs them: pressed bit, x in 16..30, y in 0..15
    struct {
        // The expected points swap the axes: screen x comes from the low half times the scale, and
        // screen y is the x range minus the upper reading. For 280 and 480 on a 1280 x 1280 panel
        // that is 480 * 0.625 = 300 and 1280 - 280 = 1000. The last case reaches 800 and 1280 and
        // is held at 799 and 1279.
        uint16_t x_max, y_max;
        uint32_t value;
        short sx, sy;
        bool pressed;
    } cases[] = {
        {800, 1280, 0x80000000u | 300u << 16 | 200u, 200, 500, true},  // scale 1.0
        {800, 1280, 800u << 16 | 0u, 0, 0, false},
        {1280, 1280, 0x80000000u | 280u << 16 | 480u, 300, 1000, true},
        {1280, 1280, 0x80000000u | 0u << 16 | 1280u, 799, 1279, true},  // the far corner stays on the screen
    };
    for (const auto& c : cases) {
        // The reply goes in before use_capacitive, since the scale expected for this case depends
        // on its ranges.
        ASSERT_TRUE(qv_i2c_standin_set_reply("/dev/i2c-1", qv_touch_standin_reply(c.x_max, c.y_max)));
        use_capacitive();
        ASSERT_TRUE(qv_evdev_write(m_writer, 3, 24, static_cast<int32_t>(c.value)));
        qv_tp_scanf();
        published_point p = now();
        EXPECT_EQ(p.x, c.sx) << std::hex << c.value;
        EXPECT_EQ(p.y, c.sy) << std::hex << c.value;
        EXPECT_EQ(p.pressed, c.pressed) << std::hex << c.value;
    }
    ASSERT_TRUE(qv_i2c_standin_set_reply("/dev/i2c-1", qv_touch_standin_reply()));
}

// Drives a whole press, move and release through the driver and LVGL's own input handling,
// checking both the pointer position and the events a button receives.
TEST_F(Touch, PressMoveReleaseReachesLvglAtThatPoint)
{
    use_capacitive();
    lv_init();
    lv_mem_disp_t* disp = lv_mem_disp_create(QV_SCREEN_W, QV_SCREEN_H, 0);
    lv_indev_t* indev = qv_touch_lv_register();
    ASSERT_NE(indev, nullptr);
    EXPECT_EQ(lv_indev_get_read_timer(indev)->period, QV_TOUCH_LV_READ_MS);
    lv_obj_t* btn = lv_btn_create(lv_scr_act());
    lv_obj_set_pos(btn, 300, 500);
    lv_obj_set_size(btn, 100, 100);
    // The callback gets the address of this vector, so it has to outlive the button; it does, as
    // LVGL is torn down before the test returns.
    std::vector<lv_event_code_t> seen;
    lv_obj_add_event_cb(
        btn,
        [](lv_event_t* e) {
            static_cast<std::vector<lv_event_code_t>*>(lv_event_get_user_data(e))
                ->push_back(lv_event_get_code(e));
        },
        LV_EVENT_ALL, &seen);
    // Lets the driver take in the queued records, then moves LVGL's clock on by a read period so
    // that the pointer's read timer comes due in lv_timer_handler.
    auto settle = [] {
        for (int i = 0; i < 3; i++)
            qv_touch_tick();
        lv_tick_inc(LV_INDEV_DEF_READ_PERIOD);
        lv_timer_handler();
    };
    lv_point_t pt;
    send(320, 540, true);
    settle();
    lv_indev_get_point(indev, &pt);
    EXPECT_EQ(pt.x, 320);
    EXPECT_EQ(pt.y, 540);
    // The move of 32 and 31 pixels is well past the jitter filter but stays inside the button,
    // which spans 300 to 399 and 500 to 599, so the release still counts as a click.
    send(352, 571, true);
    settle();
    lv_indev_get_point(indev, &pt);
    EXPECT_EQ(pt.x, 352);
    EXPECT_EQ(pt.y, 571);
    send(352, 571, false);
    settle();
    auto count = [&](lv_event_code_t c) { return std::count(seen.begin(), seen.end(), c); };
    EXPECT_EQ(count(LV_EVENT_PRESSED), 1);
    EXPECT_EQ(count(LV_EVENT_RELEASED), 1);
    EXPECT_EQ(count(LV_EVENT_CLICKED), 1);
    lv_mem_disp_delete(disp);
    lv_deinit();
}

// A busy main loop reads LVGL's input seldom: a tap that came and went
// between two reads is still one click at its point, unless a clear
// dropped it.
TEST_F(Touch, ATapBetweenTwoReadsIsStillOneClick)
{
    use_capacitive();
    lv_init();
    lv_mem_disp_t* disp = lv_mem_disp_create(QV_SCREEN_W, QV_SCREEN_H, 0);
    lv_indev_t* indev = qv_touch_lv_register();
    ASSERT_NE(indev, nullptr);
    lv_obj_t* btn = lv_btn_create(lv_scr_act());
    lv_obj_set_pos(btn, 300, 500);
    lv_obj_set_size(btn, 100, 100);
    int clicks = 0;
    lv_obj_add_event_cb(
        btn, [](lv_event_t* e) { ++*static_cast<int*>(lv_event_get_user_data(e)); }, LV_EVENT_CLICKED,
        &clicks);
    auto loop_pass = [] {
        lv_tick_inc(LV_INDEV_DEF_READ_PERIOD);
        lv_timer_handler();
    };
    // Both the press and the release are taken in before LVGL reads anything, so the driver has to
    // hold on to the press until a read has seen it.
    auto tap_between_reads = [&](int x, int y) {
        send(x, y, true);
        send(x, y, false);
        for (int i = 0; i < 3; i++)
            qv_touch_tick();
    };
    tap_between_reads(320, 540);
    // One pass is needed to show LVGL the press and another for the release; the third would
    // reveal a tap delivered twice.
    for (int i = 0; i < 3; i++)
        loop_pass();
    EXPECT_EQ(clicks, 1);
    lv_point_t pt;
    lv_indev_get_point(indev, &pt);
    EXPECT_EQ(pt.x, 320);
    EXPECT_EQ(pt.y, 540);

    tap_between_reads(100, 100);  // beside the key: no click there either
    for (int i = 0; i < 3; i++)
        loop_pass();
    EXPECT_EQ(clicks, 1);

    tap_between_reads(330, 550);
    // The ticks have already taken the tap from the queue, so the clear must also forget the press
    // kept for LVGL, not just empty the queue.
    qv_tp_clear();
    for (int i = 0; i < 3; i++)
        loop_pass();
    EXPECT_EQ(clicks, 1) << "a cleared tap is gone";
    lv_mem_disp_delete(disp);
    lv_deinit();
}

TEST_F(Touch, OtherRecordsAreTakenAndIgnored)
{
    use_capacitive();
    send(100, 200, true);
    qv_tp_scanf();
    const struct {
        // Each record misses the touch record, type 3 with code 24, in its type, its code or both;
        // the last one shares the code alone.
        uint16_t type, code;
    } others[] = {{0, 0}, {3, 0}, {3, 53}, {1, 330}, {2, 24}};
    for (const auto& o : others) {
        // The top bit of this value is clear, so taking it for a touch would end the press and
        // fail the checks.
        ASSERT_TRUE(qv_evdev_write(m_writer, o.type, o.code, 0x00010002));
        qv_tp_scanf();
        published_point p = now();
        EXPECT_EQ(p.x, 100) << o.type << "/" << o.code;
        EXPECT_EQ(p.y, 200) << o.type << "/" << o.code;
        EXPECT_TRUE(p.pressed) << o.type << "/" << o.code;
        EXPECT_FALSE(qv_evdev_readable(fd_tp, 0)) << "one record taken";
    }
    send(150, 250, false);  // the stream stays in step
    qv_tp_scanf();
    EXPECT_EQ(now().x, 150);
    EXPECT_FALSE(now().pressed);
}

TEST_F(Touch, ARecordWithoutItsCompanionDoesNotBlock)
{
    use_capacitive();
    ASSERT_TRUE(qv_evdev_write(m_writer, 3, 24, qv_touch_standin_value(400, 600, true)));
    // The scan runs on its own thread so that a read that blocks shows up as a timeout and does
    // not hang the test.
    std::future<void> scan = std::async(std::launch::async, [] { qv_tp_scanf(); });
    bool returned =
        scan.wait_for(std::chrono::milliseconds(qv_test::k_state_wait_ms)) == std::future_status::ready;
    // The future from std::async waits for its task when destroyed, so leaving the test with the
    // scan still blocked would hang. The extra touch wakes it before the ASSERT returns.
    if (!returned)
        send(0, 0, false);  // let it go so the test can end
    ASSERT_TRUE(returned);
    EXPECT_EQ(now().x, 400);
    EXPECT_EQ(now().y, 600);
    send(410, 610, true);  // the next touch is not eaten as a companion
    qv_tp_scanf();
    EXPECT_EQ(now().x, 410);
}

TEST_F(Touch, LvglSeesAMoveOnlyBeyondThreePixels)
{
    struct {
        // Each axis is filtered separately: from 100, a touch at 103 or 97 is 3 away and keeps
        // 100, while 104 or 96 is 4 away and is taken.
        lv_coord_t before_x, before_y;  // the point LVGL passes in
        uint16_t x, y;                  // the touch
        lv_coord_t want_x, want_y;
    } cases[] = {
        {100, 100, 103, 100, 100, 100}, {100, 100, 104, 100, 104, 100}, {100, 100, 97, 96, 100, 96},
        {100, 100, 96, 97, 96, 100},    {100, 100, 100, 100, 100, 100}, {0, 0, 500, 900, 500, 900},
    };
    for (const auto& c : cases) {
        // Stores the point directly, leaving out the queue and the scaling, so that only the read
        // callback is under test.
        tp_store(c.x, c.y, true);
        lv_indev_data_t d{};
        d.point = {c.before_x, c.before_y};
        lv_touch_read_cb(nullptr, &d);
        EXPECT_EQ(d.state, LV_INDEV_STATE_PRESSED);
        EXPECT_EQ(d.point.x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(d.point.y, c.want_y) << c.x << "," << c.y;
    }
    tp_store(700, 700, false);
    lv_indev_data_t d{};
    d.point = {12, 34};
    lv_touch_read_cb(nullptr, &d);
    EXPECT_EQ(d.state, LV_INDEV_STATE_RELEASED);
    EXPECT_EQ(d.point.x, 12) << "a release leaves LVGL's last point";
    EXPECT_EQ(d.point.y, 34);
}

TEST_F(Touch, ScreenshotSpotAtTheTopStrip)
{
    use_capacitive();
    // Static because the hook is a plain function pointer, and a lambda that converts to one
    // cannot capture a local.
    static int s_taken;
    qv_tp_set_screenshot_hook([]() -> int { return ++s_taken, 0; }, nullptr);
    struct {
        uint32_t cut_screen;
        int x, y;
        bool shot;
    } cases[] = {
        {1, 300, 30, true}, {1, 201, 1, true},   {1, 399, 64, true},  {1, 200, 30, false},
        {1, 300, 0, false}, {1, 400, 30, false}, {1, 300, 65, false}, {0, 300, 30, false},
    };
    for (const auto& c : cases) {
        s_taken = 0;
        qv_tp_set_cut_screen(c.cut_screen);
        send(c.x, c.y, true);
        send(600, 900, true);  // pending when the spot drains
        qv_tp_scanf();
        EXPECT_EQ(s_taken, c.shot ? 1 : 0) << c.x << "," << c.y << " switch " << c.cut_screen;
        EXPECT_EQ(qv_evdev_readable(fd_tp, 0), !c.shot) << "the spot drains the touches";
        // Without a shot the second touch is still queued and would be read first in the next
        // case.
        qv_tp_clear();
    }
}

TEST_F(Touch, ClearDropsPendingTouchesAlsoWhileTheThreadRuns)
{
    use_capacitive();
    for (int i = 0; i < 50; i++)
        send(10 + i, 20 + i, true);
    // No touch thread is running yet, so the queue must already be empty when this call returns.
    qv_tp_clear();
    EXPECT_FALSE(qv_evdev_readable(fd_tp, 0));
    qv_tp_scanf();
    EXPECT_FALSE(now().pressed) << "nothing left to deliver";

    ASSERT_TRUE(qv_touch_thread_start());
    // Kept for comparison: if the thread read even one queued touch as a touch, the published
    // point could move away from it.
    const published_point before = now();
    {
        // the thread reads no record meanwhile (it samples under this lock),
        // however slowly the records go in
        std::lock_guard<std::mutex> sampling(tp_sample_lock());
        for (int i = 0; i < 400; i++)
            send(10 + i % 700, 20, true);
        qv_tp_clear();  // asks the touch thread
        // The test still holds the sampling lock during this wait, so the drain has to finish
        // without taking it.
        EXPECT_TRUE(qv_test::eventually([] { return !qv_tp_drain_pending(); })) << "the thread drained";
    }
    EXPECT_FALSE(qv_evdev_readable(fd_tp, 0)) << "no drain is pending once the queue is empty";
    EXPECT_EQ(now().x, before.x) << "the touch thread drained the queue instead of reading it";
}

// Runs a reader against the live touch thread and looks for a point from one touch paired with the
// state of another.
TEST_F(Touch, PointAndStateArePublishedTogether)
{
    use_capacitive();
    ASSERT_TRUE(qv_touch_thread_start());
    std::atomic<bool> done{false};
    // every touch below lies on y = 2x and is pressed exactly when x is
    // even: LVGL's read must never see a pressed state with another
    // touch's point
    s_pressed_reads = 0;
    std::thread reader([&] {
        while (!done) {
            lv_indev_data_t d{};
            d.point = {-100, -100};  // far from any touch: no jitter filtering
            lv_touch_read_cb(nullptr, &d);
            if (d.state != LV_INDEV_STATE_PRESSED || d.point.x < 0)
                continue;
            s_pressed_reads++;
            // A failed ASSERT here ends only the reader's function; the test still reaches the
            // join and is marked as failed.
            ASSERT_EQ(d.point.y, 2 * d.point.x);
            ASSERT_EQ(d.point.x % 2, 0);
        }
    });
    // touches until the reader has seen pressed ones (500 at least)
    int i = 100;
    EXPECT_TRUE(qv_test::eventually([&] { return i >= 600 && s_pressed_reads.load() > 0; },
                                    [&] {
                                        // x runs from 100 to 599 and then starts over, so 2 * x is
                                        // at most 1198 and no point is held at the screen edge,
                                        // which would break y = 2x.
                                        const int x = 100 + (i - 100) % 500;
                                        send(x, 2 * x, x % 2 == 0);
                                        // Clearing now and then mixes drains into the stream, so
                                        // the pairing is also tested across them.
                                        if (x % 50 == 0)
                                            qv_tp_clear();
                                        usleep(200);
                                        i++;
                                    }))
        << "the reader saw a pressed touch";
    // Set before the join, as the reader loops until it sees this flag.
    done = true;
    reader.join();
}
