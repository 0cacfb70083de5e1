// The touch panel's stand-ins under the root, for the touch tests: the
// capacitive controller's reply and event FIFO, the resistive converter on
// the GPIO stand-in banks, and a clean driver state per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_gpio.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_adjust.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_priv.h"
#include "drivers/qv_touch_thread.h"
#include "platform/qv_adc_standin.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_i2c_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_touch_standin.h"

class TouchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv_panel_standin_setup());
        ASSERT_TRUE(gpio_init());
        qv_adc_standin_reset();
        tp_dev.touchtype = 0;
        tp_dev.check[0] = 1, tp_dev.check[1] = 0, tp_dev.check[2] = 0;
        tp_dev.check[3] = 0, tp_dev.check[4] = 1, tp_dev.check[5] = 0;
        tp_store(0xFFFF, 0xFFFF, false);
        g_disp_drv = QV_DISP_ROT_90;
        m_writer = qv_evdev_open_writer("/dev/input/event1");
        ASSERT_GE(m_writer, 0);
    }
    void TearDown() override
    {
        qv_touch_thread_stop();
        qv_tp_clear();
        qv_tp_deinit();
        qv_tp_set_cut_screen(0);
        qv_tp_set_screenshot_hook(nullptr, nullptr);
        close(m_writer);
        qv_adc_standin_reset();
    }
    // A capacitive panel found by its probe, its event node open.
    void use_capacitive()
    {
        ASSERT_EQ(qv_tp_type(), TP_CAPACITIVE);
        ASSERT_TRUE(qv_tp_init());
        qv_tp_clear();
    }
    void use_resistive() { tp_dev.touchtype = TP_RESISTIVE; }
    void send(int x, int y, bool pressed) { ASSERT_TRUE(qv_touch_standin_send(m_writer, x, y, pressed)); }

    int m_writer = -1;
};
