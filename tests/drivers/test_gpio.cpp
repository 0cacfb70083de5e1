// The GPIO register banks off the panel: plain memory behind the same
// pointers, registers at their offsets in each bank's window, reset values
// of an idle bank, and read-modify-write that keeps the other lines.
#include <gtest/gtest.h>

#include <cstdint>

#include "drivers/qv_gpio.h"
#include "platform/qv_gpio_banks.h"

TEST(Gpio, StandInBanksBehindThePointers)
{
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(p_group_data_in[i], nullptr);
    ASSERT_TRUE(gpio_init());
    ASSERT_TRUE(gpio_init());  // once is enough; again changes nothing
    for (int i = 0; i < 4; i++) {
        uint8_t* bank = qv_gpio_standin_bank(i);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(reinterpret_cast<volatile uint8_t*>(p_group_output_enable[i]), bank + 0x134);
        EXPECT_EQ(reinterpret_cast<volatile uint8_t*>(p_group_data_in[i]), bank + 0x138);
        EXPECT_EQ(reinterpret_cast<volatile uint8_t*>(p_group_data_out[i]), bank + 0x13C);
        EXPECT_EQ(gpio_reg_read(p_group_output_enable[i]), 0xFFFFFFFFu);  // all inputs
        EXPECT_EQ(gpio_reg_read(p_group_data_in[i]), 0xFFFFFFFFu);        // idle high
        EXPECT_EQ(gpio_reg_read(p_group_data_out[i]), 0u);
    }
    EXPECT_EQ(qv_gpio_standin_bank(4), nullptr);
}

TEST(Gpio, ModifyKeepsOtherLinesAndSuddenStopReadsLow)
{
    ASSERT_TRUE(gpio_init());
    gpio_reg_write(p_group_data_out[2], 0x80000001u);
    EXPECT_TRUE(gpio_modify_out(2, 1u << 7, true));
    EXPECT_EQ(gpio_reg_read(p_group_data_out[2]), 0x80000081u);
    EXPECT_TRUE(gpio_modify_out(2, 1u, false));
    EXPECT_EQ(gpio_reg_read(p_group_data_out[2]), 0x80000080u);
    EXPECT_FALSE(gpio_modify_out(4, 1u, true));

    EXPECT_FALSE(gpio_sudden_stop_pressed());
    gpio_reg_write(p_group_data_in[1], ~(1u << 18));
    EXPECT_TRUE(gpio_sudden_stop_pressed());
    gpio_reg_write(p_group_data_in[1], 1u << 18);  // only line 18 counts
    EXPECT_FALSE(gpio_sudden_stop_pressed());
}
