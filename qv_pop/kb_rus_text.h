// The Russian keyboard's text rules, apart from its widgets: the Cyrillic
// page in the ЙЦУКЕН arrangement, the English page in the QWERTY
// arrangement, the digit page, the labels each page puts on its keys, and
// what each key does to the text. The popup "pop_kb_rus" derives from it.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

constexpr int KB_RUS_KEYS = 32;
constexpr int KB_ENG_KEYS = 26;

// Key i of a page gets entry i.
extern const char* const k_rus_lower[KB_RUS_KEYS];
extern const char* const k_rus_upper[KB_RUS_KEYS];
extern const char* const k_eng_lower[KB_ENG_KEYS];
extern const char* const k_eng_upper[KB_ENG_KEYS];

class kb_rus_text
{
public:
    // The page shown (e_num, the digit page, has the value of the Latin pages' e_num).
    typedef enum _e_ui_rus_kb_type {
        e_rus_small = 0,
        e_rus_big = 1,
        e_num = 2,
        e_eng_small = 3,
        e_eng_big = 4,
    } e_ui_rus_kb_type;

    std::string s_utf8;          // the text being typed
    std::string confirmed_text;  // the result of the last OK
    e_ui_rus_kb_type m_type = e_rus_small;

    bool cyrillic_page() const { return m_type == e_rus_small || m_type == e_rus_big; }
    bool english_page() const { return m_type == e_eng_small || m_type == e_eng_big; }
    // The labels of the page's letter keys (null on the digit page).
    const char* const* page_labels() const;
    // The switch key's label for the page ("йц", "ЙЦ", "En", "EN"; null: unchanged).
    const char* switch_label() const;

    void open_text();
    void toggle_rus_case() { m_type = m_type == e_rus_small ? e_rus_big : e_rus_small; }
    void toggle_eng_case() { m_type = m_type == e_eng_small ? e_eng_big : e_eng_small; }
    // Digit page, or back to Cyrillic lower case.
    void toggle_page() { m_type = m_type == e_num ? e_rus_small : e_num; }
    // Cyrillic and English swap; nothing on the digit page.
    void switch_script();
    void type_label(const std::string& label) { s_utf8 += label; }
    void delete_step();
};
