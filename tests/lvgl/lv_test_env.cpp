// Test environment of the toolkit.
#include "lv_test_env.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/qv_root.h"

namespace lv_test
{

// The input callback is a free function with no view of the fixture, so it reads the running
// test's pointer through this. SetUp sets it and TearDown clears it, so one env can be live at a
// time.
static pointer* s_ptr = nullptr;

static void read_cb(lv_indev_drv_t*, lv_indev_data_t* data)
{
    if (!s_ptr)
        return;
    data->point = s_ptr->point;
    data->state = s_ptr->pressed ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
}

void env::SetUp()
{
    lv_init();
    m_disp = lv_mem_disp_create(800, 1280, 0);
    lv_indev_drv_init(&m_indev_drv);
    m_indev_drv.type = LV_INDEV_TYPE_POINTER;
    m_indev_drv.read_cb = read_cb;
    m_indev = lv_indev_drv_register(&m_indev_drv);
    s_ptr = &m_ptr;
    // The first rendering is done here and its log entries dropped, so a test starts with an empty
    // log.
    refresh();
    lv_mem_disp_clear_log(m_disp);
}

void env::TearDown()
{
    // Cleared first, so that a read during the teardown finds null and returns.
    s_ptr = nullptr;
    lv_mem_disp_delete(m_disp);
    m_disp = nullptr;
    lv_deinit();
}

void env::step(uint32_t ms)
{
    // step(12) advances 5, 5 and 2 ms and runs the timers three times; step(0) runs none, while
    // tick(0) still runs them once.
    while (ms > 0) {
        uint32_t d = ms < 5 ? ms : 5;
        lv_tick_inc(d);
        lv_timer_handler();
        ms -= d;
    }
}

void env::tick(uint32_t ms)
{
    lv_tick_inc(ms);
    lv_timer_handler();
}

void env::press(lv_coord_t x, lv_coord_t y)
{
    m_ptr.point = {x, y};
    m_ptr.pressed = true;
    step(30);
}

void env::move(lv_coord_t x, lv_coord_t y)
{
    m_ptr.point = {x, y};
    // The pressed state stays as it was, so a move between press and release is a drag.
    step(30);
}

void env::release()
{
    m_ptr.pressed = false;
    step(30);
}

void env::tap(lv_coord_t x, lv_coord_t y, uint32_t hold_ms)
{
    press(x, y);
    // press has already used 30 ms: a hold of 60 adds 30 more, and one below 30 still lasts 30.
    if (hold_ms > 30)
        step(hold_ms - 30);
    release();
}

void env::refresh()
{
    lv_refr_now(nullptr);
}

size_t recorder::count(lv_event_code_t c) const
{
    size_t n = 0;
    for (lv_event_code_t x : codes)
        n += x == c;
    return n;
}

std::vector<lv_event_code_t> recorder::key_codes() const
{
    std::vector<lv_event_code_t> r;
    for (lv_event_code_t c : codes) {
        // The range test relies on the numeric order of the event codes; the erase below takes
        // PRESSING back out.
        if (c <= LV_EVENT_RELEASED || c == LV_EVENT_FOCUSED || c == LV_EVENT_DEFOCUSED ||
            c == LV_EVENT_VALUE_CHANGED || c == LV_EVENT_GESTURE)
            r.push_back(c);
    }
    r.erase(std::remove(r.begin(), r.end(), LV_EVENT_PRESSING), r.end());
    return r;
}

void record_cb(lv_event_t* e)
{
    auto* r = (recorder*)lv_event_get_user_data(e);
    r->codes.push_back(lv_event_get_code(e));
    r->targets.push_back(lv_event_get_target(e));
}

recorder& env::record(lv_obj_t* obj)
{
    // A list keeps its elements in place as it grows, so the addresses given to earlier callbacks
    // stay valid.
    m_recorders.emplace_back();
    recorder& r = m_recorders.back();
    r.obj = obj;
    lv_obj_add_event_cb(obj, record_cb, LV_EVENT_ALL, &r);
    return r;
}

bool write_png(const std::string& host_path, int w, int h, uint32_t argb)
{
    std::vector<lv_color_t> px((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[(size_t)y * w + x].full = argb;
    return lv_png_write(host_path.c_str(), px.data(), w, h, w);
}

namespace
{

const int k_tolerance = 16;
const double k_max_bad_fraction = 0.002;

}  // namespace

void check_screen(lv_mem_disp_t* disp, const std::string& ref_dir, const std::string& name)
{
    lv_refr_now(nullptr);
    std::string ref = ref_dir + "/" + name + ".png";
    const char* upd = getenv("LV_UPDATE_REFS");
    // Nothing is compared in this mode. A failed ASSERT here or below leaves only this function,
    // and the calling test goes on.
    if (upd && *upd == '1') {
        ASSERT_TRUE(lv_mem_disp_write_png(disp, ref.c_str())) << ref;
        return;
    }
    std::ifstream f(ref, std::ios::binary);
    ASSERT_TRUE(f.good()) << "no reference " << ref << " (LV_UPDATE_REFS=1 makes it)";
    std::stringstream ss;
    ss << f.rdbuf();
    std::string bytes = ss.str();
    lv_img_decoded want;
    ASSERT_TRUE(lv_img_decode_png((const uint8_t*)bytes.data(), bytes.size(), &want)) << ref;
    // Equal sizes keep the index into the frame buffer below within its bounds.
    ASSERT_EQ(want.w, (uint32_t)disp->drv.hor_res);
    ASSERT_EQ(want.h, (uint32_t)disp->drv.ver_res);
    const lv_color_t* got = lv_mem_disp_get_fb(disp);
    size_t bad = 0;
    for (size_t i = 0; i < want.px.size(); i++) {
        lv_color_t w;
        w.full = want.px[i];
        lv_color_t g = got[i];
        // A difference of 16 still matches and 17 does not; alpha is not compared.
        if (std::abs(w.ch.red - g.ch.red) > k_tolerance || std::abs(w.ch.green - g.ch.green) > k_tolerance ||
            std::abs(w.ch.blue - g.ch.blue) > k_tolerance)
            bad++;
    }
    double frac = (double)bad / (double)want.px.size();
    // At 800 x 1280, 2048 bad pixels still pass and 2049 fail.
    if (frac > k_max_bad_fraction) {
        std::string actual = qv_root() + "/../" + name + ".actual.png";
        lv_mem_disp_write_png(disp, actual.c_str());
        ADD_FAILURE() << name << ": " << bad << " pixels differ (" << frac * 100 << " %), see " << actual;
    }
}

}  // namespace lv_test
