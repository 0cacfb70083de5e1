// The Latin keyboard's text rules, apart from its widgets: the three
// layouts chosen at each opening, the prompt that the first key replaces,
// masking, whole-character delete, and cancel restoring the last text the
// lettering window confirmed. The popup "pop_kb" derives from it and puts
// the results on its keys and its text field.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "qv_pop/kb_text.h"

enum KeyboardType {
    KEYBOARD_NORMAL = 0,
    KEYBOARD_PASSWORD = 1,
    KEYBOARD_WIFI = 2,
};

class kb_latin_text
{
public:
    // The text for the next opening; "wifi :" first selects the Wi-Fi layout.
    static void set_txt(const std::string& text);
    // The text; valid after the keyboard closed with OK.
    static std::string get_confirmed_text() { return s_utf8; }

    static std::string s_utf8;      // the text, also the result
    static std::string s_utf8_old;  // the last text confirmed in the lettering window
    static bool b_set_txt;          // preset since the last opening

    KeyboardType m_keyboard_type = KEYBOARD_NORMAL;
    _e_ui_type m_type = e_small;
    bool b_is_system_kb_prompt = false;  // the text is a prompt, not input
    bool b_show_password = true;         // the text is shown in clear

    // Text, layout, prompt and page of an opening; zmk: the lettering window shows.
    void open_text(bool zmk);
    // The password and Wi-Fi layouts have the show/mask toggle.
    bool has_toggle() const { return m_keyboard_type != KEYBOARD_NORMAL; }
    // What the text field shows.
    std::string field_text(bool zmk) const;
    // A key's label typed: only a one-byte label types; false otherwise.
    bool type_label(const std::string& label);
    void type_space() { s_utf8 += " "; }
    // One delete: nothing on an empty text, a prompt whole, else the last
    // character.
    void delete_char();
    void toggle_mask() { b_show_password = !b_show_password; }
    // Case key: lower and upper case swap; from the digit page to lower case.
    void toggle_case() { m_type = m_type == e_small ? e_big : e_small; }
    // Page keys: digits, or back to lower case.
    void toggle_page() { m_type = m_type == e_num ? e_small : e_num; }
    void confirm(bool zmk);
    void cancel();

private:
    void become_prompt_if_empty();
};

// The text begins with the Wi-Fi window's mark.
bool kb_is_wifi_preset(const std::string& text);
