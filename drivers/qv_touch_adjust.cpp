/*
 * Turns four taps on drawn crosses into the affine coefficients that map raw converter readings to
 * screen points. start() draws the first cross, and each step() takes one sample, remembers the
 * latest reading while the pen is down and accepts it once the pen line is high. The fourth point
 * leads to a geometry check, which either restarts the round or lets compute() fill tp_dev.check;
 * the file is written after the message has been shown. The resistive sampler stores raw readings
 * only while g_b_adjust is set, so the flag must stay set for the whole collection.
 */
#include "drivers/qv_touch_adjust.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "drivers/qv_gpio.h"
#include "drivers/qv_lcd.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_priv.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

std::atomic<bool> g_b_adjust{false};
const char* const file_path_adjust = "/etc/qv_touch_adjust.dat";

namespace
{

const int k_coeffs = 6;
const size_t k_file_len = k_coeffs * sizeof(float);
const int k_cross[4][2] = {{80, 80}, {720, 80}, {80, 1200}, {720, 1200}};
// Limits for the quotient of two lengths: 3200 against 3100 gives 1.03 and passes, 3200 against
// 3000 gives 1.07 and fails.
const float k_ratio_min = 0.95f, k_ratio_max = 1.05f;
const int k_pen_bank = 1, k_pen_bit = 9;
// Without a calibration: the converter's 12-bit range spread over the screen.
const float k_nominal[k_coeffs] = {800.0f / 4096, 0, 0, 0, 1280.0f / 4096, 0};

bool all_finite(const float* c)
{
    for (int i = 0; i < k_coeffs; i++)
        if (!std::isfinite(c[i]))
            return false;
    return true;
}

// Coefficients that map the panel onto the screen (finite, not flat).
bool usable(const float* c)
{
    // A zero determinant would squeeze the whole panel onto a line or a point, so such
    // coefficients cannot serve as a fallback.
    return all_finite(c) && c[0] * c[4] - c[1] * c[3] != 0;
}

unsigned distance(const uint16_t* a, const uint16_t* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    return static_cast<unsigned>(std::sqrt(dx * dx + dy * dy));
}

// Two distances that must be about equal, neither of them zero.
bool similar(unsigned d1, unsigned d2)
{
    if (d1 == 0 || d2 == 0)
        return false;
    const float r = static_cast<float>(d1) / static_cast<float>(d2);
    return std::isfinite(r) && r >= k_ratio_min && r <= k_ratio_max;
}

void draw_first_screen()
{
    BACK_COLOR = QV_LCD_WHITE;
    LCD_Clear(QV_LCD_WHITE);
    POINT_COLOR = QV_LCD_BLACK;
    LCD_ShowString(100, 600, 700, 32, 24, "Click the cross to start the screen calibration.");
    TP_Drow_Touch_Point(k_cross[0][0], k_cross[0][1], QV_LCD_RED);
}

}  // namespace

// ---- the file -----------------------------------------------------------------

bool tp_load_adjdata()
{
    int fd = open(qv_path(file_path_adjust).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log::d("TP: no calibration file %s", file_path_adjust);
        return false;
    }
    // Reading into a local array keeps tp_dev.check unchanged when the read fails, is short or
    // yields a NaN or an infinity.
    float c[k_coeffs];
    ssize_t n = read(fd, c, k_file_len);
    close(fd);
    if (n != static_cast<ssize_t>(k_file_len) || !all_finite(c)) {
        log::d("TP: calibration file %s not usable (%zd bytes%s); calibrating again", file_path_adjust, n,
               n == static_cast<ssize_t>(k_file_len) ? ", not finite" : "");
        return false;
    }
    memcpy(tp_dev.check, c, k_file_len);
    log::d("TP: calibration %f %f %f %f %f %f", c[0], c[1], c[2], c[3], c[4], c[5]);
    return true;
}

bool TP_Set_Adjdata()
{
    std::string bytes(reinterpret_cast<const char*>(tp_dev.check), k_file_len);
    return durable_replace(file_path_adjust, bytes);
}

bool TP_Get_Adjdata()
{
    return tp_load_adjdata() || qv_tp_adjust();
}

bool qv_tp_adjust()
{
    // The lock is kept until the procedure ends; the touch thread only tries it and skips its
    // sampling meanwhile.
    std::lock_guard<std::mutex> lk(tp_sample_lock());
    tp_adjust_run run;
    run.start();
    while (!run.step())
        DelayMs(1);
    return run.phase() == tp_adjust_run::e_done;
}

// ---- the procedure ------------------------------------------------------------

void tp_adjust_run::start()
{
    draw_first_screen();
    // A press left over from normal use holds screen coordinates, and a failed first reading would
    // let it pass as a raw candidate.
    tp_set_pressed(false);
    g_b_adjust.store(true);
    m_phase = e_collecting;
    m_point = 0;
    m_have_candidate = false;
    m_idle = 0;
    m_shown = 0;
}

bool tp_adjust_run::step()
{
    if (m_phase == e_accepted) {
        if (++m_shown >= k_accepted_ticks)
            finish(e_done);
        return m_phase == e_done;
    }
    if (m_phase != e_collecting)
        return true;
    // The caller must already hold tp_sample_lock(), since this call samples without taking it.
    tp_sample();
    if (tp_dev.sta & TP_PRES_DOWN) {
        m_cand_x = tp_dev.x[0];
        m_cand_y = tp_dev.y[0];
        m_have_candidate = true;
    }
    // Each good reading of a press overwrites the candidate, so the point taken is the last one
    // before the pen lifts.
    const bool released = qv_gpio_get(k_pen_bank, k_pen_bit) == 1;
    if (m_have_candidate && m_cand_x > 0 && m_cand_y > 0 && released) {
        take_point();
        // The count restarts after each point, even one that ends an implausible round, so the
        // limit covers the wait for a single tap and not the whole procedure.
        m_idle = 0;
    } else if (++m_idle >= k_timeout_ticks) {
        finish(e_timed_out);
    }
    return m_phase == e_done || m_phase == e_timed_out;
}

void tp_adjust_run::take_point()
{
    m_raw[m_point][0] = m_cand_x;
    m_raw[m_point][1] = m_cand_y;
    m_have_candidate = false;
    qv_tp_clear();
    TP_Drow_Touch_Point(k_cross[m_point][0], k_cross[m_point][1], QV_LCD_WHITE);
    if (m_point < 3) {
        m_point++;
        TP_Drow_Touch_Point(k_cross[m_point][0], k_cross[m_point][1], QV_LCD_RED);
        return;
    }
    if (!plausible()) {
        log::d("TP: calibration points implausible; starting over");
        m_point = 0;
        TP_Drow_Touch_Point(k_cross[0][0], k_cross[0][1], QV_LCD_RED);
        return;
    }
    compute();
}

// Top and bottom edges, left and right edges, and the diagonals about equal;
// the first three points not on one line.
bool tp_adjust_run::plausible() const
{
    const uint16_t *p1 = m_raw[0], *p2 = m_raw[1], *p3 = m_raw[2], *p4 = m_raw[3];
    if (!similar(distance(p1, p2), distance(p3, p4)) || !similar(distance(p1, p3), distance(p2, p4)) ||
        !similar(distance(p2, p3), distance(p1, p4)))
        return false;
    // Twice the signed area of the triangle P1, P2, P3. compute() divides by this same value, so
    // zero must be rejected here.
    const int k = (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1]);
    return k != 0;
}

// The three-point affine calibration from P1, P2, P3.
void tp_adjust_run::compute()
{
    const int x1 = m_raw[0][0], y1 = m_raw[0][1], x2 = m_raw[1][0], y2 = m_raw[1][1];
    const int x3 = m_raw[2][0], y3 = m_raw[2][1];
    // With raw points (400,250), (3600,250) and (400,3850), k is 11520000. The x axis then gets
    // 2304000 / k = 0.2, 0 and 0, so raw 400 maps to 80 and raw 3600 to 720, the x positions of
    // the crosses.
    const float k = static_cast<float>((x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3));
    float c[k_coeffs];
    for (int axis = 0; axis < 2; axis++) {
        const float s1 = static_cast<float>(k_cross[0][axis]), s2 = static_cast<float>(k_cross[1][axis]);
        const float s3 = static_cast<float>(k_cross[2][axis]);
        c[axis * 3 + 0] = ((s1 - s3) * (y2 - y3) - (s2 - s3) * (y1 - y3)) / k;
        c[axis * 3 + 1] = ((s2 - s3) * (x1 - x3) - (s1 - s3) * (x2 - x3)) / k;
        c[axis * 3 + 2] =
            (y1 * (x3 * s2 - x2 * s3) + y2 * (x1 * s3 - x3 * s1) + y3 * (x2 * s1 - x1 * s2)) / k;
    }
    memcpy(tp_dev.check, c, k_file_len);
    LCD_Clear(QV_LCD_WHITE);
    POINT_COLOR = QV_LCD_BLUE;
    LCD_ShowString(250, 640, 650, 32, 24, "Touch Screen Adjust OK!");
    m_phase = e_accepted;
    m_shown = 0;
}

void tp_adjust_run::finish(e_phase how)
{
    if (how == e_done) {
        if (!TP_Set_Adjdata())
            log::d("TP: calibration kept for this run only; %s cannot be written", file_path_adjust);
    } else {
        // After a timeout tp_dev.check still holds what was there before the run, because the
        // procedure overwrites it only in compute().
        const bool keep = usable(tp_dev.check);
        log::d("TP: no calibration within %u s; %s", k_timeout_ticks / 1000,
               keep ? "the previous one stays" : "using the nominal mapping");
        if (!keep)
            memcpy(tp_dev.check, k_nominal, k_file_len);
    }
    LCD_Clear(QV_LCD_WHITE);
    g_b_adjust.store(false);
    qv_tp_clear();
    m_phase = how;
}
