// The two calls other threads make: lv_tick_inc() from a tick thread and
// lv_disp_flush_ready() from the thread that completes a flush.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lvgl/lvgl.h"
#include <gtest/gtest.h>

namespace
{

// Two threads advance the tick at the same time while this one keeps reading it: 5000 x 1 + 5000 x
// 2 = 15000. Time is measured from the value at the start, because the counter need not begin at
// zero. The loop ends when the whole sum has arrived, and the check after both joins shows that
// nothing was counted twice.
TEST(LvThreads, TickThreadIncrementsAreAllCounted)
{
    uint32_t start = lv_tick_get();
    std::thread a([] {
        for (int i = 0; i < 5000; i++)
            lv_tick_inc(1);
    });
    std::thread b([] {
        for (int i = 0; i < 5000; i++)
            lv_tick_inc(2);
    });
    uint32_t seen = 0;
    while (seen < 15000)
        seen = lv_tick_elaps(start);
    a.join();
    b.join();
    EXPECT_EQ(lv_tick_elaps(start), 15000u);
}

// A display whose flushes are completed by a worker thread.
struct async_disp {
    lv_disp_drv_t drv;
    lv_disp_draw_buf_t db;
    std::vector<lv_color_t> buf;
    std::vector<lv_color_t> fb;
    std::mutex m;
    std::condition_variable cv;
    // Doubles as the pending mark: set by async_flush, cleared by the worker. It is shared between
    // the threads under m.
    const lv_area_t* area = nullptr;
    lv_color_t* px = nullptr;
    bool stop = false;
    int flushes = 0;
    bool last_seen = false;
};

void async_flush(lv_disp_drv_t* drv, const lv_area_t* area, lv_color_t* px)
{
    // Runs on the refreshing thread and only hands over the two pointers. LVGL leaves area and
    // pixels alone until lv_disp_flush_ready, so they need no copy here.
    auto* d = (async_disp*)drv->user_data;
    std::lock_guard<std::mutex> g(d->m);
    d->area = area;
    d->px = px;
    d->cv.notify_all();
}

TEST(LvThreads, FlushReadyFromAnotherThread)
{
    lv_init();
    async_disp d;
    d.buf.resize(800 * 128);
    d.fb.assign(800 * 1280, lv_color_black());
    // With a single buffer the next strip cannot be drawn before the last one is reported done, so
    // a pending area is not overwritten.
    lv_disp_draw_buf_init(&d.db, d.buf.data(), nullptr, (uint32_t)d.buf.size());
    lv_disp_drv_init(&d.drv);
    d.drv.hor_res = 800;
    d.drv.ver_res = 1280;
    d.drv.draw_buf = &d.db;
    d.drv.flush_cb = async_flush;
    d.drv.wait_cb = [](lv_disp_drv_t*) { std::this_thread::yield(); };
    d.drv.user_data = &d;
    lv_disp_t* disp = lv_disp_drv_register(&d.drv);
    std::thread worker([&d] {
        std::unique_lock<std::mutex> lk(d.m);
        for (;;) {
            // The condition covers a flush that arrived before the wait began, as well as spurious
            // wake-ups.
            d.cv.wait(lk, [&d] { return d.stop || d.area; });
            if (d.stop)
                return;
            const lv_area_t a = *d.area;  // valid until the flush is reported done
            // Area ends are inclusive. The strip is packed from its own corner: for y1 = 128 and
            // x1 = 0, px[0] lands in fb[128 * 800].
            for (int y = a.y1; y <= a.y2; y++)
                for (int x = a.x1; x <= a.x2; x++)
                    d.fb[(size_t)y * 800 + x] = d.px[(y - a.y1) * lv_area_get_width(&a) + (x - a.x1)];
            d.flushes++;
            // Read before lv_disp_flush_ready, since after that the refreshing thread may go on
            // and change the flag for the next strip.
            d.last_seen = d.last_seen || lv_disp_flush_is_last(&d.drv);
            d.area = nullptr;
            lv_disp_flush_ready(&d.drv);
            d.cv.notify_all();
        }
    });
    lv_obj_set_style_bg_color(lv_scr_act(), lv_color_hex(0x336699), 0);
    lv_refr_now(disp);
    lv_refr_now(disp);  // waits for the last flush of the first cycle
    {
        std::unique_lock<std::mutex> lk(d.m);
        // The worker looks at stop before area, so stopping with a strip still pending would drop
        // it.
        d.cv.wait(lk, [&d] { return d.area == nullptr; });
        d.stop = true;
        d.cv.notify_all();
    }
    worker.join();
    // 1280 rows in strips of 128 make 10 flushes; the second refresh finds nothing to draw and
    // adds none.
    EXPECT_EQ(d.flushes, 10);
    EXPECT_TRUE(d.last_seen);
    EXPECT_EQ(d.fb[1279 * 800 + 799].full, 0xFF336699u);
    lv_deinit();
}

}  // namespace
