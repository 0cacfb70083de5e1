/*
 * Edits a number as a string of digits plus a separate sign, and converts to a real integer when
 * checking, showing or storing it. Showing the keypad loads the caller's variable at its own
 * width; the keys then change just the entry, and OK runs the range check before anything is
 * written back. The same keys serve the access-code prompt, where g_key_flag switches the display
 * to a masked text and the result to a string. The entry and the masked text are static, so they
 * are shared state that outlives one showing.
 */
#include "qv_pop/pop_number.h"

#include <cstdlib>
#include <cstring>

#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(pop_number);

std::string pop_number::m_positive_integer;
std::string pop_number::m_tmp;
bool g_key_flag = false;
std::string m_s_cur_val;

namespace
{

const int k_pow10_max = 9;                     // 10^9 is the largest power an int holds
const int64_t k_magnitude_max = 9999999999LL;  // longer entries saturate here
const uint32_t k_refresh_step_ms = 30;

// The digits as a number, 0 for none, saturated at k_magnitude_max.
int64_t magnitude(const std::string& digits)
{
    int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            continue;
        // v is at most k_magnitude_max before this step, so the product stays far inside 64 bits.
        // The saturated value is still larger than any 32-bit limit, so an overlong entry fails
        // the range check instead of wrapping into it.
        v = v * 10 + (c - '0');
        if (v > k_magnitude_max)
            return k_magnitude_max;
    }
    return v;
}

int64_t signed_value(bool sub, const std::string& digits)
{
    const int64_t m = magnitude(digits);
    return sub ? -m : m;
}

bool signed_kind(KBD_NBYTE t)
{
    return t == KBD_INT8 || t == KBD_INT16 || t == KBD_INT32;
}

std::string scaled(int64_t whole, int64_t part, uint8_t decimal)
{
    // The fraction is padded to its full number of places: whole 12 and part 5 with two decimals
    // give "12.05", which would otherwise read "12.5".
    return tprintf("%lld.%0*lld", static_cast<long long>(whole), static_cast<int>(decimal),
                   static_cast<long long>(part));
}

// The caller's variable at its kind's width, as a signed 64-bit value.
int64_t read_value(KBD_NBYTE type, const void* p)
{
    // The kind decides the sign extension: a byte 0xFF reads as -1 for KBD_INT8 and as 255 for
    // KBD_UINT8.
    switch (type) {
    case KBD_INT8: return *static_cast<const int8_t*>(p);
    case KBD_UINT8: return *static_cast<const uint8_t*>(p);
    case KBD_INT16: return *static_cast<const int16_t*>(p);
    case KBD_UINT16: return *static_cast<const uint16_t*>(p);
    case KBD_INT32: return *static_cast<const int32_t*>(p);
    case KBD_UINT32: return *static_cast<const uint32_t*>(p);
    default: return 0;
    }
}

// The low bytes of v through p at the kind's width; what was stored.
int64_t store_value(KBD_NBYTE type, void* p, int32_t v)
{
    // Higher bytes are dropped without a check, so the caller's range has to fit the kind: 300
    // stored in an 8-bit kind would become 44.
    switch (type) {
    case KBD_INT8:
    case KBD_UINT8: {
        const uint8_t b = static_cast<uint8_t>(v);
        memcpy(p, &b, sizeof(b));
        break;
    }
    case KBD_INT16:
    case KBD_UINT16: {
        const uint16_t h = static_cast<uint16_t>(v);
        memcpy(p, &h, sizeof(h));
        break;
    }
    case KBD_INT32:
    case KBD_UINT32: memcpy(p, &v, sizeof(v)); break;
    default: break;
    }
    return read_value(type, p);
}

}  // namespace

int pop_pow10_u8(uint8_t n)
{
    int v = 1;
    for (int i = 0; i < n && i < k_pow10_max; i++)
        v *= 10;
    return v;
}

std::string pop_format_scaled_signed(int raw, uint8_t decimal)
{
    if (decimal == 0)
        return tprintf("%d", raw);
    const int64_t s = pop_pow10_u8(decimal);
    // Widened before negating, because the smallest int has no positive counterpart in 32 bits.
    const int64_t m = raw < 0 ? -static_cast<int64_t>(raw) : raw;
    // The sign is added apart from the division, which would lose it for small values: -5 with two
    // decimals splits into 0 and 5 and reads "-0.05".
    return (raw < 0 ? "-" : "") + scaled(m / s, m % s, decimal);
}

std::string pop_format_scaled_unsigned(const std::string& digits, uint8_t decimal)
{
    if (decimal == 0)
        return digits;
    const int64_t s = pop_pow10_u8(decimal);
    const int64_t v = magnitude(digits);
    return scaled(v / s, v % s, decimal);
}

pop_number* pop_number::CreateSlef(void*)
{
    return new pop_number();
}

void pop_number::OnInit()
{
    pop::OnInit();
    for (int i = 0; i < 10; i++)
        btn_digit[i] = pop_find<qvbtn2>(p_xwin, tprintf("btn_%d", i).c_str());
    btn_cl = pop_find<qvbtn2>(p_xwin, "btn_cl");
    btn_add_sub = pop_find<qvbtn2>(p_xwin, "btn_add_sub");
    txt_title = pop_find<xtxt>(p_xwin, "txt_title");
    lab_range = pop_find<xtxt>(p_xwin, "lab_range");
    txt_range = pop_find<xtxt>(p_xwin, "txt_range");
    txt_val = pop_find<xtxt>(p_xwin, "txt_val");
}

std::string pop_number::range_text() const
{
    // lo and hi are magnitudes; the minus signs come from the format chosen below. With one
    // decimal, -50 and 125 become "-5.0 ~ 12.5".
    const uint32_t lo = static_cast<uint32_t>(m_min_val < 0 ? -static_cast<int64_t>(m_min_val) : m_min_val);
    const uint32_t hi = static_cast<uint32_t>(m_max_val < 0 ? -static_cast<int64_t>(m_max_val) : m_max_val);
    if (m_decimal == 1) {
        const char* form = m_max_val < 0   ? "-%u.%u ~ -%u.%u"
                           : m_min_val < 0 ? "-%u.%u ~ %u.%u"
                                           : "%u.%u ~ %u.%u";
        return tprintf(form, lo / 10, lo % 10, hi / 10, hi % 10);
    }
    if (m_decimal > 1)
        return pop_format_scaled_signed(m_min_val, m_decimal) + " ~ " +
               pop_format_scaled_signed(m_max_val, m_decimal);
    return g_key_flag ? std::string(" ") : tprintf("%d ~ %d", m_min_val, m_max_val);
}

void pop_number::OnShow()
{
    pop::OnShow();
    if (btn_yes)
        btn_yes->set_state(QV_STATE_DEFAULT);
    // With a minimum of 0 the sign key still works, but a negative entry is then brought back to 0
    // by convert.
    m_en_sub = m_min_val < 1;
    m_b_sub = false;
    m_echo_pending = false;
    if (txt_title)
        txt_title->set_db_id(g_key_flag ? TEXT_CODE_TITLE : TEXT_NUMBER_TITLE);
    if (lab_range && g_key_flag)
        lab_range->hide();
    else if (lab_range)
        lab_range->show();
    if (txt_range)
        txt_range->set_txt(range_text());
    m_positive_integer.clear();
    if (m_val_type == KBD_STRING) {
        m_positive_integer = m_s_cur_val;
    } else if (m_p_cur_val) {
        const int64_t v = read_value(m_val_type, m_p_cur_val);
        m_b_sub = v < 0;
        m_positive_integer = tprintf("%lld", static_cast<long long>(v < 0 ? -v : v));
    }
    // convert also corrects the entry itself: a variable holding 300 with a maximum of 200 opens
    // as 200, while the variable stays at 300 until OK.
    show_val(convert(m_b_sub, m_decimal, m_val_type, m_positive_integer));
}

void pop_number::show_val(const std::string& text)
{
    if (txt_val)
        txt_val->set_txt(text);
}

void pop_number::take_limit(int32_t limit)
{
    const int64_t m = limit < 0 ? -static_cast<int64_t>(limit) : limit;
    m_positive_integer = tprintf("%lld", static_cast<long long>(m));
    m_b_sub = limit < 0;
}

std::string pop_number::convert(bool sub, uint8_t decimal, KBD_NBYTE, const std::string& digits)
{
    m_b_over = false;
    m_positive_integer = digits;
    m_b_sub = sub;
    // Callers pass m_positive_integer itself as digits, so the argument changes as soon as
    // take_limit runs. The value must therefore be computed before the limits are applied.
    const int64_t v = signed_value(sub, digits);
    if (v < m_min_val) {
        if (m_min_val >= 0 && v < 0)
            log::d("cur=%d,min=%d,error!", static_cast<int>(v < INT32_MIN ? INT32_MIN : v), m_min_val);
        take_limit(m_min_val);
        m_b_over = true;
    } else if (v > m_max_val) {
        take_limit(m_max_val);
        m_b_over = true;
    }
    const std::string text = (m_b_sub ? "-" : "") + pop_format_scaled_unsigned(m_positive_integer, decimal);
    // The text of an access code is kept out of this log line.
    if (!g_key_flag)
        log::d(text);
    return text;
}

bool pop_number::judge_max(bool sub, uint8_t, KBD_NBYTE, const std::string& digits, int max, int)
{
    // Just the upper limit can be judged while typing: with a range of 10 to 50, the 2 on the way
    // to 25 is below the minimum but must be accepted. The lower limit waits for convert.
    return !sub && magnitude(digits) > max;
}

void pop_number::commit(bool sub, uint8_t, KBD_NBYTE type, const std::string& digits, void* p)
{
    if (!p || type == KBD_STRING)
        return;
    int64_t v = signed_value(sub, digits);
    // Clamped to 32 bits before the cast, so even a KBD_UINT32 entry ends at 2147483647.
    v = v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v);
    const int64_t stored = store_value(type, p, static_cast<int32_t>(v));
    if (signed_kind(type))
        log::d("%d", static_cast<int>(stored));
    else
        log::d("%u", static_cast<unsigned>(stored));
}

// The entry's magnitude as the field shows it while typing.
std::string pop_number::magnitude_text() const
{
    // Passing the digits through a number drops leading zeros and gives an empty entry a visible
    // value: "007" reads "7" and "" reads "0".
    const std::string text = m_decimal == 0
                                 ? tprintf("%lld", static_cast<long long>(magnitude(m_positive_integer)))
                                 : pop_format_scaled_unsigned(m_positive_integer, m_decimal);
    return (m_b_sub ? "-" : "") + text;
}

void pop_number::OnClicked(xobj* p_xbtn, uint32_t p)
{
    if (!p_xbtn || p_xbtn == btn_no) {
        // Leaving without a result drops the masked text and the pending echo before the base
        // class closes the popup. Other codes without a widget leave them alone.
        if (p_xbtn || p == POP_CLOSE_NO) {
            m_tmp.clear();
            m_echo_pending = false;
        }
        pop::OnClicked(p_xbtn, p);
        return;
    }
    if (p_xbtn == btn_yes) {
        on_ok();
    } else if (p_xbtn == btn_add_sub) {
        on_sign();
    } else if (p_xbtn == btn_cl) {
        on_clear();
    } else {
        for (qvbtn2* d : btn_digit) {
            if (d && p_xbtn == d) {
                // The key's caption is what gets appended, not its index, so the captions must be
                // the digits themselves.
                on_digit(d->txt());
                return;
            }
        }
    }
}

void pop_number::on_ok()
{
    // Without this a pending echo would let OnPaint add a star to m_tmp after it has been cleared
    // below.
    end_echo();
    const std::string text = convert(m_b_sub, m_decimal, m_val_type, m_positive_integer);
    if (!g_key_flag)
        show_val(text);
    m_tmp.clear();
    // The popup stays open with the limit as its entry. For a minimum of 10, an entry of 5 becomes
    // 10; the next OK finds 10 in range, so m_b_over stays false and the value is stored.
    if (m_b_over) {
        if (btn_yes)
            btn_yes->set_state(QV_STATE_DEFAULT);
        return;
    }
    // A code goes back as its digit string, so leading zeros survive: "0042" is not turned into
    // 42.
    if (g_key_flag)
        m_s_cur_val = m_positive_integer;
    else
        commit(m_b_sub, m_decimal, m_val_type, m_positive_integer, m_p_cur_val);
    close(true);
}

void pop_number::on_sign()
{
    // Zero takes no sign, which keeps "-0" off the display, and an unsigned kind could not store
    // one.
    if (!m_en_sub || magnitude(m_positive_integer) == 0 || !signed_kind(m_val_type))
        return;
    m_b_sub = !m_b_sub;
    show_val(magnitude_text());
}

void pop_number::on_clear()
{
    if (m_positive_integer.empty())
        return;
    m_positive_integer.clear();
    if (g_key_flag) {
        m_tmp.clear();
        m_echo_pending = false;
        show_val(" ");
        return;
    }
    m_b_sub = false;
    show_val(magnitude_text());
}

void pop_number::on_digit(const std::string& digit)
{
    if (!g_key_flag) {
        m_positive_integer += digit;
        // With a maximum of 200, typing 2, 5, 0 makes 250 and the entry becomes "200" at once. A
        // negative entry is not held here; its limit is applied on OK.
        if (!m_b_sub && judge_max(m_b_sub, m_decimal, m_val_type, m_positive_integer, m_max_val, m_min_val))
            take_limit(m_max_val);
        show_val(magnitude_text());
        return;
    }
    if (m_positive_integer.size() >= ACCESS_CODE_DIGITS)
        return;
    // The previous digit is masked first if it is still in clear: 4 and then 7 typed quickly show
    // "4" and then "*7".
    end_echo();
    m_positive_integer += digit;
    show_val(m_tmp + digit);
    // the digit on the screen at once; it is masked by OnPaint
    lv_tick_inc(k_refresh_step_ms);
    lv_timer_handler();
    // The echo time starts after the redraw, so the time spent drawing does not shorten the
    // digit's display.
    m_echo_pending = true;
    m_echo_ms = ui_ms();
}

void pop_number::end_echo()
{
    // The flag makes each typed digit yield one star, whether the next key, OK or OnPaint gets
    // here first.
    if (!m_echo_pending)
        return;
    m_echo_pending = false;
    m_tmp += '*';
}

void pop_number::OnPaint()
{
    if (!m_echo_pending || ui_elapsed(m_echo_ms) < ACCESS_ECHO_MS)
        return;
    end_echo();
    show_val(m_tmp);
}
