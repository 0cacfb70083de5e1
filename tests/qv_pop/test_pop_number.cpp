// The number entry popup, each case a variable, its range and decimals and
// a row of keys tapped through the toolkit's pointer, with the field's text
// checked where the row says; the access-code prompt; the number formats.
#include <gtest/gtest.h>

#include <cstring>

#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_zpp/ui_clock.h"
#include "tests/qv_zpp/app_env.h"

namespace
{

typedef std::vector<std::string> keys;

class NumberEntry : public app_test::app_env
{
protected:
    void SetUp() override
    {
        app_env::SetUp();
        load({"pop_number"});
        number = static_cast<pop_number*>(m_app->get_win("pop_number"));
    }
    // Queues the row: "0".."9" digits, "C" clear, "S" sign, "O" OK, "X"
    // cancel, "=text" the field shows text, "open" the popup is still open.
    void queue(const keys& row)
    {
        until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "the number entry open");
        for (const std::string& k : row) {
            if (k[0] == '=') {
                const std::string want = k.substr(1);
                act([this, want] { EXPECT_EQ(number->txt_val->txt(), want); });
            } else if (k == "open") {
                act([this] { EXPECT_FALSE(number->b_exit_pop) << "still open"; });
            } else if (k == "C") {
                tap(number->btn_cl);
            } else if (k == "S") {
                tap(number->btn_add_sub);
            } else if (k == "O") {
                tap(number->btn_yes);
            } else if (k == "X") {
                tap(number->btn_no);
            } else {
                tap(number->btn_digit[k[0] - '0']);
            }
        }
    }
    pop_number* number = nullptr;
};

}  // namespace

TEST_F(NumberEntry, EachKindRangeAndDecimals)
{
    struct {
        KBD_NBYTE type;
        int32_t value;
        int max, min, decimals;
        const char* range;
        keys row;
        bool confirmed;
        int32_t after;
    } cases[] = {
        // a clamped entry is shown and needs a second OK
        {KBD_UINT16,
         1000,
         4000,
         200,
         0,
         "200 ~ 4000",
         {"=1000", "C", "=0", "5", "=5", "O", "=200", "open", "O"},
         true,
         200},
        // a digit beyond the maximum holds the entry there at once
        {KBD_UINT16, 125, 1000, 0, 1, "0.0 ~ 100.0", {"=12.5", "7", "=100.0", "X"}, false, 125},
        {KBD_UINT16, 125, 1000, 0, 1, "0.0 ~ 100.0", {"=12.5", "C", "=0.0", "7", "5", "=7.5", "O"}, true, 75},
        // signed kinds open negative and change sign
        {KBD_INT16, -12, 50, -50, 0, "-50 ~ 50", {"=-12", "S", "=12", "O"}, true, 12},
        // a range above zero has no sign; a negative value opens held to it
        {KBD_INT16, -7, 100, 5, 0, "5 ~ 100", {"=5", "S", "=5", "O"}, true, 5},
        // a negative entry is held to the minimum on OK only
        {KBD_INT32,
         0,
         50,
         -100,
         0,
         "-100 ~ 50",
         {"C", "1", "S", "=-1", "5", "0", "=-150", "O", "=-100", "open", "O"},
         true,
         -100},
        // no sign for an unsigned kind, nor for an empty or zero entry
        {KBD_UINT8, 10, 50, -5, 0, "-5 ~ 50", {"S", "=10", "C", "S", "=0", "4", "O"}, true, 4},
        {KBD_INT8, 0, 10, -10, 0, "-10 ~ 10", {"S", "=0", "X"}, false, 0},
        // clear turns the sign off
        {KBD_INT16,
         -125,
         1000,
         -1000,
         1,
         "-100.0 ~ 100.0",
         {"=-12.5", "C", "=0.0", "5", "=0.5", "O"},
         true,
         5},
        {KBD_INT32, 3, 5, -1234, 3, "-1.234 ~ 0.005", {"=0.003", "C", "=0.000", "4", "=0.004", "O"}, true, 4},
        {KBD_INT32, -20, -10, -30, 1, "-3.0 ~ -1.0", {"=-2.0", "C", "3", "=-1.0", "O"}, true, -10},
        {KBD_UINT32, 70000, 100000, 0, 0, "0 ~ 100000", {"=70000", "O"}, true, 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        union {
            int8_t i8;
            uint8_t u8;
            int16_t i16;
            uint16_t u16;
            int32_t i32;
            uint32_t u32;
        } v;
        v.i32 = 0x55555555;  // what lies beyond the variable's width stays
        switch (c.type) {
        case KBD_INT8: v.i8 = (int8_t)c.value; break;
        case KBD_UINT8: v.u8 = (uint8_t)c.value; break;
        case KBD_INT16: v.i16 = (int16_t)c.value; break;
        case KBD_UINT16: v.u16 = (uint16_t)c.value; break;
        default: v.i32 = c.value; break;
        }
        act([&] { EXPECT_EQ(number->txt_range->txt(), c.range); });
        queue(c.row);
        EXPECT_EQ(m_app->show_pop(e_number, c.type, &v, c.max, c.min, c.decimals), c.confirmed);
        EXPECT_TRUE(script_done());
        switch (c.type) {
        case KBD_INT8:
            EXPECT_EQ(v.i8, c.after);
            EXPECT_EQ(v.u32 >> 8, 0x555555u);
            break;
        case KBD_UINT8: EXPECT_EQ(v.u8, c.after); break;
        case KBD_INT16:
            EXPECT_EQ(v.i16, c.after);
            EXPECT_EQ(v.u32 >> 16, 0x5555u);
            break;
        case KBD_UINT16:
            EXPECT_EQ(v.u16, c.after);
            EXPECT_EQ(v.u32 >> 16, 0x5555u);
            break;
        default: EXPECT_EQ(v.i32, c.after); break;
        }
    }
    EXPECT_EQ(log_count("cur=-7,min=5,error!"), 1) << "at opening";
}

TEST_F(NumberEntry, ItsLookWithOneDecimal)
{
    uint16_t v = 125;
    until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "open");
    wait_passes(10);
    shot("number_decimal");
    tap(number->btn_no);
    EXPECT_FALSE(m_app->show_pop(e_number, KBD_UINT16, &v, 1000, 0, 1));
    EXPECT_TRUE(script_done());
}

TEST_F(NumberEntry, TheAccessCodeMasksItsDigitsAndTakesEight)
{
    g_key_flag = true;
    act([this] { EXPECT_EQ(number->txt_range->txt(), " "); });
    queue({"1"});
    act([this] { EXPECT_EQ(number->txt_val->txt(), "1") << "the digit shows at first"; });
    until([this] { return number->txt_val->txt() == "*"; }, "the first digit masked");
    act([this] { EXPECT_EQ(number->txt_val->txt(), "*"); });
    queue({"2", "=*2", "3", "4", "5", "6", "7", "8", "9"});
    until([this] { return number->txt_val->txt() == "********"; }, "eight masks");
    queue({"O"});
    EXPECT_TRUE(m_app->show_pop(e_number, KBD_STRING, "", 99999999, 0, 0));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(m_s_cur_val, "12345678") << "the ninth digit was ignored";
    EXPECT_TRUE(pop_number::m_tmp.empty());
    EXPECT_EQ(log_count("12345678"), 0) << "the code is not logged";

    queue({"=4321", "C", "= ", "4", "X"});
    EXPECT_FALSE(m_app->show_pop(e_number, KBD_STRING, std::string("4321"), 99999999, 0, 0));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(m_s_cur_val, "4321") << "cancel leaves it as it was";
    EXPECT_TRUE(pop_number::m_tmp.empty());
    g_key_flag = false;
}

TEST(NumberFormats, ScaledSignedAndUnsigned)
{
    struct {
        int raw;
        uint8_t decimal;
        const char* text;
    } s[] = {{-1234, 2, "-12.34"},
             {5, 3, "0.005"},
             {0, 1, "0.0"},
             {-7, 0, "-7"},
             {-2147483647 - 1, 2, "-21474836.48"}};
    for (const auto& c : s)
        EXPECT_EQ(pop_format_scaled_signed(c.raw, c.decimal), c.text);
    struct {
        const char* digits;
        uint8_t decimal;
        const char* text;
    } u[] = {{"5", 3, "0.005"}, {"", 2, "0.00"}, {"0012", 0, "0012"}, {"12345", 2, "123.45"}};
    for (const auto& c : u)
        EXPECT_EQ(pop_format_scaled_unsigned(c.digits, c.decimal), c.text);
    EXPECT_EQ(pop_pow10_u8(0), 1);
    EXPECT_EQ(pop_pow10_u8(4), 10000);
}
