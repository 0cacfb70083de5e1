/*
 * Keeps the text in static members, so a preset can be made before the keyboard opens and the
 * result read after it closes. open_text uses up the preset and derives the layout and the prompt
 * state from it; the keys then edit the text until confirm or cancel.
 */
#include "qv_pop/kb_latin_text.h"

std::string kb_latin_text::s_utf8;
std::string kb_latin_text::s_utf8_old;
bool kb_latin_text::b_set_txt = false;

namespace
{

const char k_wifi_mark[] = "wifi :";

}  // namespace

bool kb_is_wifi_preset(const std::string& text)
{
    // The size less one leaves out the mark's terminating zero. A text shorter than the mark does
    // not match.
    return text.compare(0, sizeof(k_wifi_mark) - 1, k_wifi_mark) == 0;
}

void kb_latin_text::set_txt(const std::string& text)
{
    s_utf8 = text;
    b_set_txt = true;
}

void kb_latin_text::open_text(bool zmk)
{
    b_show_password = true;
    if (!b_set_txt)
        s_utf8.clear();  // a preset serves one opening
    b_set_txt = false;
    const bool wifi = kb_is_wifi_preset(s_utf8);
    // The two flags both set or both clear give the password layout.
    if (zmk && !wifi)
        m_keyboard_type = KEYBOARD_NORMAL;
    else if (!zmk && wifi)
        m_keyboard_type = KEYBOARD_WIFI;
    else
        m_keyboard_type = KEYBOARD_PASSWORD;
    b_is_system_kb_prompt = false;
    // The normal layout starts empty even after a preset. In the password layout a preset that is
    // not empty counts as input, so typing adds to it.
    if (m_keyboard_type == KEYBOARD_NORMAL)
        s_utf8.clear();
    else if (m_keyboard_type == KEYBOARD_WIFI || s_utf8.empty())
        b_is_system_kb_prompt = true;
    m_type = e_small;
}

std::string kb_latin_text::field_text(bool zmk) const
{
    if (zmk || b_show_password || s_utf8.empty())
        return s_utf8;
    return mask_but_last_char(s_utf8);
}

bool kb_latin_text::type_label(const std::string& label)
{
    if (label.size() != 1)
        return false;
    if (b_is_system_kb_prompt) {
        s_utf8.clear();
        b_is_system_kb_prompt = false;
        if (has_toggle())
            b_show_password = true;
    }
    s_utf8 += label;
    return true;
}

void kb_latin_text::delete_char()
{
    if (s_utf8.empty())
        return;
    if (b_is_system_kb_prompt)
        s_utf8.clear();
    else
        removeLastUtf8Char(s_utf8);
    if (s_utf8.empty())
        become_prompt_if_empty();
}

void kb_latin_text::become_prompt_if_empty()
{
    if (!has_toggle())
        return;
    // Once emptied, the text counts as a prompt again and what is typed next shows in clear.
    b_is_system_kb_prompt = true;
    b_show_password = true;
}

void kb_latin_text::confirm(bool zmk)
{
    if (zmk)
        s_utf8_old = s_utf8;
}

void kb_latin_text::cancel()
{
    if (s_utf8 != s_utf8_old)
        s_utf8 = s_utf8_old;
}
