// Test environment of the toolkit: a started toolkit with an 800 x 1280
// memory display, a scripted pointer, and an explicit clock.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "lvgl/lvgl.h"

namespace lv_test
{

// The pointer the test moves; read by the toolkit's input timer.
struct pointer {
    lv_point_t point = {0, 0};
    bool pressed = false;
};

// Events seen by record_cb, in order.
struct recorder {
    lv_obj_t* obj = nullptr;
    std::vector<lv_event_code_t> codes;
    std::vector<lv_obj_t*> targets;
    size_t count(lv_event_code_t c) const;
    // Codes without the continuous ones (PRESSING, draw, style, size...).
    std::vector<lv_event_code_t> key_codes() const;
};

class env : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by ms in steps of at most 5 ms, running the
    // timers after each step.
    void step(uint32_t ms);
    // Runs the timers once after ms (one jump of the clock).
    void tick(uint32_t ms);
    void press(lv_coord_t x, lv_coord_t y);
    void move(lv_coord_t x, lv_coord_t y);
    void release();
    // A tap: press, hold hold_ms, release, settle.
    void tap(lv_coord_t x, lv_coord_t y, uint32_t hold_ms = 60);
    // Renders everything pending now.
    void refresh();
    lv_color_t px(lv_coord_t x, lv_coord_t y) const { return lv_mem_disp_get_px(m_disp, x, y); }
    // Records every event of obj (the recorder lives as long as the test).
    recorder& record(lv_obj_t* obj);

    lv_mem_disp_t* m_disp = nullptr;
    lv_indev_drv_t m_indev_drv{};
    lv_indev_t* m_indev = nullptr;
    pointer m_ptr;
    std::list<recorder> m_recorders;
};

void record_cb(lv_event_t* e);

// A PNG file of w x h pixels of one colour (or a pattern) at a host path.
bool write_png(const std::string& host_path, int w, int h, uint32_t argb);

// Compares what disp shows (refresh first) with the reference
// <ref_dir>/<name>.png of the same size.
//
// Tolerance: a pixel matches when each of its channels is within 16 of the
// reference; a screen passes when no more than 0.2 % of its pixels fail to
// match (room for small rasteriser and font-hinting differences, far too
// little for a moved, missing or recoloured widget). A failing screen is
// written next to the test root as <name>.actual.png.
//
// Regenerating on purpose: run the test program with LV_UPDATE_REFS=1,
// then look at the new pictures before committing them.
void check_screen(lv_mem_disp_t* disp, const std::string& ref_dir, const std::string& name);

}  // namespace lv_test
