// The resistive touch panel over the GPIO lines: the bit-banged conversions
// against the stand-in converter, the five-sample filter, one sample per
// millisecond, the pad set-up through the register device, the driver
// start, and the set and get of single lines.
#include "drivers/qv_touch_res.h"
#include "platform/qv_gpio_banks.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "touch_fixture.h"

namespace
{

using TouchRes = TouchFixture;

uint32_t bank_reg(int bank, unsigned off)
{
    // off is a byte offset into the bank's memory, and the copy avoids reading it through a cast
    // pointer.
    uint32_t v;
    memcpy(&v, qv_gpio_standin_bank(bank) + off, sizeof(v));
    return v;
}

}  // namespace

TEST_F(TouchRes, FiveSamplesGiveTheMeanOfTheMiddleThreeOrNothing)
{
    // The smallest and largest samples are dropped and the other three averaged, rounding down:
    // 4090, 4093 and 4094 add up to 12277 and give 4092. The reading fails when largest and
    // smallest are more than 30 apart.
    struct {
        std::vector<uint16_t> samples;
        uint16_t want;
    } cases[] = {
        {{100, 101, 102, 103, 131}, 0},    // spread 31
        {{100, 101, 102, 103, 130}, 102},  // spread 30
        {{130, 103, 100, 102, 101}, 102},  // in any order
        {{4095, 4090, 4088, 4093, 4094}, 4092},
        {{500, 0, 500, 500, 500}, 0},  // a zero sample
        {{7, 7, 7, 7, 8}, 7},
    };
    for (const auto& c : cases) {
        // A reading that ends early leaves samples in the queue, which must not feed the next
        // case.
        qv_adc_standin_reset();
        qv_adc_standin_queue(CMD_RDY, c.samples);
        EXPECT_EQ(TP_Read_XOY(CMD_RDY), c.want) << c.samples[0] << "," << c.samples[4];
    }
    // the zero sample ends the reading at once
    qv_adc_standin_reset();
    qv_adc_standin_queue(CMD_RDX, {500, 0, 500, 500, 500});
    TP_Read_XOY(CMD_RDX);
    EXPECT_EQ(qv_adc_standin_conversions(CMD_RDX), 2u);
}

TEST_F(TouchRes, OneSampleAMillisecondFollowsThePen)
{
    use_resistive();
    // The other factors keep the fixture's identity. A raw 1000 becomes 1000 / 2 + 10 = 510.
    tp_dev.check[0] = 0.5f, tp_dev.check[2] = 10;  // x = rx / 2 + 10, y = ry
    qv_adc_standin_touch(1000, 700);
    qv_tp_scanf();
    short x = -1, y = -1;
    touchpad_get_xy(&x, &y);
    EXPECT_TRUE(touchpad_is_pressed());
    EXPECT_EQ(x, 510);
    EXPECT_EQ(y, 700);

    // The spread of 90 fails the X reading although the finger is down. Had the new position been
    // taken, x would be 400 / 2 + 10 = 210.
    qv_adc_standin_queue(CMD_RDX, {900, 900, 900, 900, 990});  // noisy: this reading fails
    qv_adc_standin_touch(400, 400);
    qv_tp_scanf();
    touchpad_get_xy(&x, &y);
    EXPECT_TRUE(touchpad_is_pressed()) << "a failed reading keeps the state";
    EXPECT_EQ(x, 510);

    qv_adc_standin_release();
    qv_tp_scanf();
    EXPECT_FALSE(touchpad_is_pressed());
    // Now the state to keep is released: both axes get a spread of 199, so neither yields a point.
    qv_adc_standin_queue(CMD_RDY, {1, 1, 1, 1, 200});
    qv_adc_standin_touch(400, 400);
    qv_adc_standin_queue(CMD_RDX, {1, 1, 1, 1, 200});
    qv_tp_scanf();
    EXPECT_FALSE(touchpad_is_pressed()) << "a failed reading keeps the state";

    g_disp_drv = QV_DISP_ROT_0;  // presses, but the point never moves
    // Drops whatever the failed readings left queued, so that this touch is read cleanly. With the
    // point following it, x would become 60 / 2 + 10 = 40.
    qv_adc_standin_reset();
    qv_adc_standin_touch(60, 60);
    qv_tp_scanf();
    touchpad_get_xy(&x, &y);
    EXPECT_TRUE(touchpad_is_pressed());
    EXPECT_EQ(x, 510);
    EXPECT_EQ(y, 700);
}

TEST_F(TouchRes, LinesSetUpThroughTheRegisterDevice)
{
    auto pads = [] { return qv_test::read_file("/dev/qv_ioremap"); };
    // Makes the device an empty plain file, so it afterwards holds just what the set-up wrote, in
    // order.
    qv_test::write_file("/dev/qv_ioremap", "");
    unlink(qv_path("/.standin/calls.log").c_str());
    EXPECT_TRUE(qv_gpio_spi_init());
    EXPECT_EQ(pads(), "0x950=0x27\n0x954=0x37\n0x958=0x27\n0x95C=0x17\n");
    const uint32_t oe = bank_reg(0, 0x134);
    EXPECT_EQ(oe & 0x3Cu, 1u << 3) << "clock, data in and select are outputs, the converter's data an input";
    EXPECT_EQ(bank_reg(0, 0x13C) & (1u << 5), 1u << 5) << "the converter is deselected afterwards";
    const std::string ko = qv_path("/opt/ctrlmap.ko");
    // The module is removed before loading, in case it was already there, and again once the pads
    // are written.
    EXPECT_EQ(qv_test::standin_calls(),
              (std::vector<std::string>{"rmmod ctrlmap", "insmod " + ko, "rmmod ctrlmap"}));

    // A missing device costs a log entry, not the set-up: the result stays true and the same three
    // loader calls are made.
    unlink(qv_path("/dev/qv_ioremap").c_str());  // without the device: still done, module still removed
    unlink(qv_path("/.standin/calls.log").c_str());
    EXPECT_TRUE(qv_gpio_spi_init());
    EXPECT_EQ(qv_test::standin_calls().size(), 3u);
    EXPECT_TRUE(qv_test::log_has("/dev/qv_ioremap cannot be opened"));
}

TEST_F(TouchRes, DriverStartByPanelKind)
{
    unlink(qv_path("/.standin/calls.log").c_str());
    tp_dev.touchtype = TP_CAPACITIVE;
    qv_tp_start_driver(TP_CAPACITIVE);
    EXPECT_EQ(qv_test::standin_calls(), (std::vector<std::string>{"rmmod spimod", "rmmod touchmod",
                                                                  "insmod " + qv_path("/opt/touchmod.ko")}));
    EXPECT_EQ(tp_dev.touchtype, TP_CAPACITIVE);

    unlink(qv_path("/.standin/calls.log").c_str());
    // A type of 0 is taken as resistive, and the start records that in tp_dev.
    tp_dev.touchtype = 0;
    qv_tp_start_driver(0);
    EXPECT_EQ(tp_dev.touchtype, TP_RESISTIVE);
    std::vector<std::string> calls = qv_test::standin_calls();
    // Checked before indexing. The third call is the one the pad set-up begins with, after the
    // first two.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2], "rmmod ctrlmap");
}

// A root whose name a shell would split or run: each module's path reaches
// the loader as one argument and nothing else runs.
TEST_F(TouchRes, ModulePathsReachTheLoaderWhole)
{
    const std::string outer = qv_test::root();
    const std::string odd = outer + "/a root $(touch pwned)";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    qv_set_root(odd);
    qv_tp_start_driver(TP_CAPACITIVE);
    // The call log lies under the root, so it is read before the root is put back. The root is
    // restored ahead of the checks, so a failing one cannot leave later tests in the odd
    // directory.
    const std::vector<std::string> calls = qv_test::standin_calls();
    qv_set_root(outer);
    ASSERT_EQ(calls.size(), 3u);
    // The backslashes come from the log, which escapes special characters within an argument; a
    // blank without one would separate two arguments.
    EXPECT_EQ(calls[2],
              "insmod " + std::string(outer) + "/a\\ root\\ \\$\\(touch\\ pwned\\)/opt/touchmod.ko");
    // A shell that ran the substitution would have created this file in the working directory.
    EXPECT_NE(access("pwned", F_OK), 0);
    EXPECT_NE(access((outer + "/a").c_str(), F_OK), 0) << "a root split at its blank";
    EXPECT_TRUE(qv_remove_tree(odd));
}

TEST_F(TouchRes, SingleLinesThroughTheSetAndClearRegisters)
{
    qv_gpio_set(2, 7, true);
    qv_gpio_set(2, 9, true);
    qv_gpio_set(2, 7, false);
    EXPECT_EQ(bank_reg(2, 0x13C), 1u << 9);
    // Lines run from 0 to 31 and banks from 0 to 3; anything outside is ignored and bank 2 keeps
    // its state.
    qv_gpio_set(2, 32, true);  // no such line
    qv_gpio_set(4, 1, true);
    EXPECT_EQ(bank_reg(2, 0x13C), 1u << 9);
    qv_gpio_set(2, 9, false);

    qv_gpio_standin_set_input(3, 12, false);
    EXPECT_EQ(qv_gpio_get(3, 12), 0);
    EXPECT_EQ(qv_gpio_get(3, 13), 1);
    qv_gpio_standin_set_input(3, 12, true);
    EXPECT_EQ(qv_gpio_get(3, 12), 1);
    // A line that does not exist reads 0, not the idle level.
    EXPECT_EQ(qv_gpio_get(3, 40), 0);
}
