// Touch calibration on the framebuffer file with the stand-in converter:
// the stored file, four taps that are accepted and saved, taps that start
// over, the time-out fallback, the procedure run again for a bad file, and
// the drawing primitives' corners.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "drivers/qv_lcd.h"
#include "drivers/qv_touch_res.h"
#include "platform/qv_fb_seam.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "touch_fixture.h"

namespace
{

// Centres of the four crosses in screen points, in the order in which they are tapped: top left,
// top right, bottom left, bottom right. The raw points in the implausible cases below follow the
// same order.
const int k_cross[4][2] = {{80, 80}, {720, 80}, {80, 1200}, {720, 1200}};

// Raw readings of a panel where rx = 200 + 4 sx and ry = 300 + 3 sy.
uint16_t raw_x(int sx)
{
    // The crosses' two columns give 200 + 4 * 80 = 520 and 200 + 4 * 720 = 3080.
    return static_cast<uint16_t>(200 + 4 * sx);
}
uint16_t raw_y(int sy)
{
    // The crosses' two rows give 300 + 3 * 80 = 540 and 300 + 3 * 1200 = 3900, still inside the
    // converter's 12 bits.
    return static_cast<uint16_t>(300 + 3 * sy);
}

// The file holds the six floats that invert the panel's readings.
void expect_saved_calibration()
{
    const std::string file = qv_test::read_file(file_path_adjust);
    // Must be an ASSERT: the memcpy below reads 24 bytes and would run past the end of a shorter
    // string.
    ASSERT_EQ(file.size(), 24u);
    float c[6];
    memcpy(c, file.data(), sizeof(c));
    // The first three floats give x from (rx, ry, 1), the last three give y. For the first cross,
    // 0.25 * 520 - 50 = 80 and 540 / 3 - 100 = 80.
    const float want[6] = {0.25f, 0, -50, 0, 1.0f / 3, -100};
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(c[i], want[i], 1e-4) << i;
}

std::string floats(std::vector<float> c)
{
    // The bytes are the floats as they lie in memory, the layout expect_saved_calibration reads
    // back.
    return std::string(reinterpret_cast<const char*>(c.data()), c.size() * sizeof(float));
}

// Adds a fresh framebuffer and a resistive panel with no calibration to the touch fixture, so each
// test starts with neither a stored file nor usable factors.
class Adjust : public TouchFixture
{
protected:
    void SetUp() override
    {
        TouchFixture::SetUp();
        unlink(qv_path("/dev/fb0").c_str());
        ASSERT_TRUE(qv_fb_standin_create("/dev/fb0", 2));
        qv_fbdev_init();
        ASSERT_NE(plcd_cur, nullptr);
        use_resistive();
        // The base fixture leaves an identity calibration here. All zeros stand for a panel never
        // calibrated, which the first round of the time-out test depends on.
        memset(tp_dev.check, 0, sizeof(tp_dev.check));
        unlink(qv_path(file_path_adjust).c_str());
    }
    void TearDown() override
    {
        // A test may end with a run still collecting, as the implausible taps do, and the flag set
        // by start() would then reach the next test.
        g_b_adjust = false;
        qv_fbdev_deinit();
        TouchFixture::TearDown();
    }
    // A finger on the panel for three readings, then lifted for one tick.
    void tap(tp_adjust_run& run, uint16_t rx, uint16_t ry)
    {
        qv_adc_standin_touch(rx, ry);
        // None of the three readings may end the run. An ASSERT in this helper leaves only tap(),
        // not the test that called it.
        for (int i = 0; i < 3; i++)
            ASSERT_FALSE(run.step());
        qv_adc_standin_release();
        // The step that sees the finger lifted completes the tap. Its result is not checked here;
        // callers look at point() and phase() instead.
        run.step();
    }
    void tap_cross(tp_adjust_run& run, int i) { tap(run, raw_x(k_cross[i][0]), raw_y(k_cross[i][1])); }
    // The pixel of a cross's horizontal arm, 5 to the right of its centre.
    static uint32_t cross_arm(int i)
    {
        // With the 90 degree rotation set by the fixture, screen point (x, y) lies in framebuffer
        // row 800 - x, column y. The arm of cross 0 is at (85, 80), so row 715, column 80.
        const int x = k_cross[i][0] + 5, y = k_cross[i][1];
        return plcd_cur[static_cast<size_t>(800 - x) * QV_FB_XRES + y];
    }
    static size_t count(uint32_t colour)
    {
        // Counts over one page of 32-bit pixels, so a fully painted page gives QV_FB_PAGE_BYTES /
        // 4.
        size_t n = 0;
        for (size_t i = 0; i < QV_FB_PAGE_BYTES / 4; i++)
            n += plcd_cur[i] == colour;
        return n;
    }
};

}  // namespace

TEST_F(Adjust, StoredFileIsTakenOnlyWhenWholeAndFinite)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // The identity case has to stay last, because the reading after the loop uses the calibration
    // it leaves behind.
    struct {
        const char* what;
        bool file;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"missing", false, "", false},
        {"empty", true, "", false},
        {"23 bytes", true, floats({1, 0, 0, 0, 1, 0}).substr(0, 23), false},
        {"not a number", true, floats({1, 0, nan, 0, 1, 0}), false},
        {"infinite", true, floats({1, 0, 0, 0, inf, 0}), false},
        {"identity", true, floats({1, 0, 0, 0, 1, 0}), true},
    };
    for (const auto& c : cases) {
        // No case's file holds nines, so any difference afterwards means the load wrote to the
        // array. A refused file must leave the calibration in use as it was.
        const float before[6] = {9, 9, 9, 9, 9, 9};
        memcpy(tp_dev.check, before, sizeof(before));
        unlink(qv_path(file_path_adjust).c_str());
        if (c.file)
            qv_test::write_file(file_path_adjust, c.bytes);
        EXPECT_EQ(tp_load_adjdata(), c.taken) << c.what;
        EXPECT_EQ(memcmp(tp_dev.check, before, sizeof(before)) != 0, c.taken) << c.what;
    }
    // (1, 0, 0, 0, 1, 0): the screen point is the raw reading
    qv_adc_standin_touch(321, 654);
    qv_tp_scanf();
    short x = 0, y = 0;
    touchpad_get_xy(&x, &y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 654);
}

TEST_F(Adjust, FourConsistentTapsAreSavedAsSixFloats)
{
    tp_adjust_run run;
    run.start();
    EXPECT_TRUE(g_b_adjust);
    EXPECT_EQ(cross_arm(0), QV_LCD_RED);
    EXPECT_GT(count(QV_LCD_BLACK), 500u) << "the prompt is drawn";
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(run.point(), i);
        tap_cross(run, i);
        // The fourth tap has no next cross: the accepted message takes over the screen, so there
        // is nothing more to compare.
        if (i < 3) {
            EXPECT_EQ(cross_arm(i), QV_LCD_WHITE) << "cross " << i << " erased";
            EXPECT_EQ(cross_arm(i + 1), QV_LCD_RED);
        }
    }
    ASSERT_EQ(run.phase(), tp_adjust_run::e_accepted);
    EXPECT_GT(count(QV_LCD_BLUE), 300u) << "the accepted message";
    // SetUp removed the file, and a missing file reads as an empty string here.
    EXPECT_EQ(qv_test::read_file(file_path_adjust), "") << "saved only after the message was shown";
    unsigned ticks = 0;
    while (!run.step())
        ticks++;
    // The loop counts only the steps that return false; the one that ends the message returns true
    // and is added here.
    EXPECT_EQ(ticks + 1, tp_adjust_run::k_accepted_ticks);
    EXPECT_EQ(run.phase(), tp_adjust_run::e_done);
    EXPECT_FALSE(g_b_adjust);
    EXPECT_EQ(count(QV_LCD_WHITE), QV_FB_PAGE_BYTES / 4);

    expect_saved_calibration();
    struct stat st;
    // The temporary file beside the real one must be gone once the calibration is saved.
    EXPECT_NE(stat(qv_path(std::string(file_path_adjust) + ".tmp").c_str(), &st), 0) << "replaced whole";

    // No load is called in between, so the run itself must have put the new factors into
    // tp_dev.check. Raw (1800, 2220) gives 1800 / 4 - 50 = 400 and 2220 / 3 - 100 = 640, give or
    // take one for the conversion to whole points.
    qv_adc_standin_touch(raw_x(400), raw_y(640));  // the panel now reads screen points
    qv_tp_scanf();
    short x = 0, y = 0;
    touchpad_get_xy(&x, &y);
    EXPECT_NEAR(x, 400, 1);
    EXPECT_NEAR(y, 640, 1);
}

TEST_F(Adjust, ImplausibleTapsStartOverAtTheFirstCross)
{
    // A good set would be (520, 540), (3080, 540), (520, 3900), (3080, 3900). The first case has a
    // top edge of 180 against a bottom edge of 2560. On the one-line case opposite edges do match,
    // 100 with 100 and 2 with 2, so comparing edge lengths alone would let it through.
    const struct {
        const char* what;
        uint16_t raw[4][2];
    } cases[] = {
        {"top edge much shorter", {{520, 540}, {700, 540}, {520, 3900}, {3080, 3900}}},
        {"left edge much longer", {{520, 540}, {3080, 540}, {520, 3900}, {3080, 2000}}},
        {"no width (P1 = P3, P2 = P4)", {{520, 540}, {3080, 540}, {520, 540}, {3080, 540}}},
        {"all on one line", {{1000, 500}, {1100, 500}, {1002, 500}, {1102, 500}}},
        {"a zero reading is never a point", {{0, 540}, {3080, 540}, {520, 3900}, {3080, 3900}}},
    };
    for (const auto& c : cases) {
        tp_adjust_run run;
        run.start();
        for (const auto& r : c.raw)
            tap(run, r[0], r[1]);
        EXPECT_EQ(run.phase(), tp_adjust_run::e_collecting) << c.what;
        // A tap with a zero reading is skipped without discarding the others, so four taps leave
        // three points and the run waits for one more. The other cases collect four points, fail
        // the check and go back to point 0.
        EXPECT_EQ(run.point(), c.raw[0][0] == 0 ? 3 : 0) << c.what;
        if (c.raw[0][0] != 0) {
            EXPECT_EQ(cross_arm(3), QV_LCD_WHITE) << c.what << ": the fourth cross is erased";
            EXPECT_EQ(cross_arm(0), QV_LCD_RED) << c.what;
        }
        EXPECT_EQ(qv_test::read_file(file_path_adjust), "") << c.what;
    }
}

TEST_F(Adjust, NoTapsTimeOutWithAFallback)
{
    // The uncalibrated round has to come first: it needs the zeros from SetUp, and its fallback
    // fills the array.
    for (bool calibrated : {false, true}) {
        const float before[6] = {0.5f, 0, 1, 0, 0.5f, 2};
        if (calibrated)
            memcpy(tp_dev.check, before, sizeof(before));
        tp_adjust_run run;
        run.start();
        // Starts at 1 to include the final step, whose true result ends the loop before it is
        // counted.
        unsigned ticks = 1;
        while (!run.step())
            ticks++;
        EXPECT_EQ(ticks, tp_adjust_run::k_timeout_ticks);
        EXPECT_EQ(run.phase(), tp_adjust_run::e_timed_out);
        EXPECT_FALSE(g_b_adjust);
        EXPECT_EQ(qv_test::read_file(file_path_adjust), "") << "calibrated again at the next start";
        if (calibrated) {
            EXPECT_EQ(memcmp(tp_dev.check, before, sizeof(before)), 0) << "the previous calibration stays";
        } else {
            // The fallback stretches the 12-bit range over the screen: a raw 2048 on both axes
            // lands at (400, 640).
            EXPECT_FLOAT_EQ(tp_dev.check[0], 800.0f / 4096);
            EXPECT_FLOAT_EQ(tp_dev.check[4], 1280.0f / 4096);
        }
    }
}

TEST_F(Adjust, BadFileRunsTheProcedureAgainWithoutTheTouchThreadSampling)
{
    // the screen as the operator sees it: the file mapped apart from the
    // driver's own mapping, read while the procedure draws
    int fd = open(qv_path("/dev/fb0").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void* map = mmap(nullptr, QV_FB_PAGE_BYTES, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    ASSERT_NE(map, MAP_FAILED);
    const uint32_t* seen = static_cast<const uint32_t*>(map);
    // Hides the fixture's cross_arm, which reads through the driver's pointer. The loads are
    // atomic because the procedure draws from another thread while this one polls.
    auto cross_arm = [seen](int i) {
        const int x = k_cross[i][0] + 5, y = k_cross[i][1];
        return __atomic_load_n(&seen[static_cast<size_t>(800 - x) * QV_FB_XRES + y], __ATOMIC_RELAXED);
    };
    qv_test::write_file(file_path_adjust, "short");
    // the touch thread runs on, but samples nothing while the procedure
    // does: an interleaved reading would garble the converter's answers
    ASSERT_TRUE(qv_touch_thread_start());
    bool result = false;
    // The procedure blocks until it is finished, so it gets its own thread while this one plays
    // the operator. result may only be read after the join.
    std::thread starting([&] { result = TP_Get_Adjdata(); });
    auto wait_for = [](const std::function<bool()>& cond) { return qv_test::eventually(cond); };
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(wait_for([&] { return cross_arm(i) == QV_LCD_RED; })) << "cross " << i;
        // tap() cannot be used, as the steps run in the other thread. The conversion count shows
        // the progress instead: a full reading takes five samples, so ten more X conversions are
        // two readings' worth.
        const unsigned before = qv_adc_standin_conversions(CMD_RDX);
        qv_adc_standin_touch(raw_x(k_cross[i][0]), raw_y(k_cross[i][1]));
        ASSERT_TRUE(wait_for([before] { return qv_adc_standin_conversions(CMD_RDX) >= before + 10; }));
        qv_adc_standin_release();
        if (i < 3) {
            ASSERT_TRUE(wait_for([&] { return cross_arm(i) == QV_LCD_WHITE; }));
        }
    }
    starting.join();
    munmap(map, QV_FB_PAGE_BYTES);
    EXPECT_TRUE(result);
    expect_saved_calibration();
    EXPECT_TRUE(tp_load_adjdata());
}

TEST_F(Adjust, DrawingPrimitivesFollowTheRotation)
{
    // At 90 degrees the column is y and the row 800 - x, so x runs from 1 to 800 and y from 0 to
    // 1279. At 270 degrees the column is 1280 - y and the row x, so x runs from 0 to 799 and y
    // from 1 to 1280. Rotation 0 draws nothing.
    struct {
        uint32_t rot;
        int x, y;
        int fx, fy;  // -1: not drawn
    } cases[] = {
        {QV_DISP_ROT_90, 1, 0, 0, 799},       {QV_DISP_ROT_90, 0, 0, -1, -1},
        {QV_DISP_ROT_90, 800, 1279, 1279, 0}, {QV_DISP_ROT_90, 801, 5, -1, -1},
        {QV_DISP_ROT_270, 0, 1, 1279, 0},     {QV_DISP_ROT_270, 0, 0, -1, -1},
        {QV_DISP_ROT_270, 799, 1280, 0, 799}, {QV_DISP_ROT_270, 800, 5, -1, -1},
        {QV_DISP_ROT_0, 100, 100, -1, -1},    {QV_DISP_ROT_90, -20, 10, -1, -1},
    };
    for (const auto& c : cases) {
        LCD_Clear(0);
        g_disp_drv = c.rot;
        LCD_Draw_Point(c.x, c.y, 0xFF123456u);
        EXPECT_EQ(count(0xFF123456u), c.fx < 0 ? 0u : 1u) << c.rot << ": " << c.x << "," << c.y;
        if (c.fx >= 0) {
            EXPECT_EQ(plcd_cur[static_cast<size_t>(c.fy) * QV_FB_XRES + c.fx], 0xFF123456u);
        }
    }
    g_disp_drv = QV_DISP_ROT_90;
    LCD_Clear(QV_LCD_WHITE);
    POINT_COLOR = QV_LCD_BLACK;
    LCD_ShowString(10, 10, 700, 32, 24, "AB");
    const size_t two = count(QV_LCD_BLACK);
    EXPECT_GT(two, 40u);
    // The screen is not cleared in between: the same AB over itself adds no black pixel, so a
    // higher count could only come from CD.
    LCD_ShowString(10, 10, 700, 32, 24, "AB\nCD");
    EXPECT_EQ(count(QV_LCD_BLACK), two) << "drawing stops at the line break";
    LCD_ShowChar(10, 10, 'A', 20, 0);  // no font of that size
    EXPECT_EQ(count(QV_LCD_BLACK), two);
}
