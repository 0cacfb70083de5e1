// pop_number: the numeric keypad with which windows edit one number in
// place. The caller (through qv_app::show_pop of kind e_number) hands it the
// variable, its kind (KBD_NBYTE: width and sign), the inclusive range and
// the number of implied decimal places; numbers are integers in their
// smallest unit (125 with one decimal reads 12.5). The keypad shows the
// range and the value, takes digits, clear and the sign, holds a digit
// entry to the maximum at once and the whole entry to the range on OK (a
// clamped entry is shown and needs a second OK), and on confirmation writes
// the value back at the variable's own width.
//
// With g_key_flag set by the caller it is an access-code prompt instead,
// titled so and without the range line: up to eight digits, each shown for
// a moment and then masked, returned in m_s_cur_val.
//
// Threads: main-loop thread (inside the blocking popup loop).
#pragma once

#include <cstdint>
#include <string>

#include "qv_pop/pop.h"

class xtxt;

class pop_number : public pop
{
public:
    static pop_number* CreateSlef(void* parent);

    void OnInit() override;
    // The range line and the entry from the caller's variable (or
    // m_s_cur_val), shown already held to the range.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;
    // The access-code echo: the digit shown in clear turns into '*' once
    // ACCESS_ECHO_MS have passed.
    void OnPaint() override;

    // The range check of the entry (sign, digits): a value outside the range
    // becomes the limit it broke (m_b_over set); the entry's text to show.
    std::string convert(bool sub, uint8_t decimal, KBD_NBYTE type, const std::string& digits);
    // The entry is not negative and above max (the other values are unused).
    bool judge_max(bool sub, uint8_t decimal, KBD_NBYTE type, const std::string& digits, int max, int min);
    // Writes the entry through p at the kind's width (nothing for KBD_STRING).
    void commit(bool sub, uint8_t decimal, KBD_NBYTE type, const std::string& digits, void* p);

    KBD_NBYTE m_val_type = KBD_INT32;
    void* m_p_cur_val = nullptr;  // the caller's variable, not owned
    int32_t m_max_val = 0;
    int32_t m_min_val = 0;
    uint8_t m_decimal = 0;
    xtxt* txt_title = nullptr;  // says what is asked: a number or a code
    xtxt* lab_range = nullptr;  // the caption of the range line
    xtxt* txt_range = nullptr;
    xtxt* txt_val = nullptr;
    qvbtn2* btn_digit[10] = {};  // "btn_0" .. "btn_9"
    qvbtn2* btn_add_sub = nullptr;
    qvbtn2* btn_cl = nullptr;
    bool m_en_sub = false;  // the sign key works: the minimum is 0 or less
    bool m_b_sub = false;   // the entry is negative
    bool m_b_over = false;  // the last range check replaced the entry by a limit

    // The entry's magnitude in the smallest unit as digits (may be empty).
    static std::string m_positive_integer;
    // The masked text of the access code, one '*' per digit.
    static std::string m_tmp;

private:
    void on_ok();
    void on_sign();
    void on_clear();
    void on_digit(const std::string& digit);
    void take_limit(int32_t limit);
    void end_echo();
    std::string magnitude_text() const;
    std::string range_text() const;
    void show_val(const std::string& text);

    bool m_echo_pending = false;
    unsigned m_echo_ms = 0;
};

// Set by a caller for one access-code prompt, cleared by it afterwards.
extern bool g_key_flag;
// The string in and out of the string form of show_pop: the preset before
// opening, the typed digits after a confirmed access code.
extern std::string m_s_cur_val;

constexpr size_t ACCESS_CODE_DIGITS = 8;
constexpr unsigned ACCESS_ECHO_MS = 100;

// The titles of the two kinds of entry.
enum : int {
    TEXT_NUMBER_TITLE = 62030,  // a number is asked
    TEXT_CODE_TITLE = 62038,    // an access code is asked
};

// 10 to the power n (n up to 9).
int pop_pow10_u8(uint8_t n);
// raw in the smallest unit with decimal places: -1234 and 2 read "-12.34".
std::string pop_format_scaled_signed(int raw, uint8_t decimal);
// A digit string with decimal places: "5" and 3 read "0.005".
std::string pop_format_scaled_unsigned(const std::string& digits, uint8_t decimal);
