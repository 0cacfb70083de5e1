/*
 * Looks up the labels for the current page and changes the page and the text. Both lookups depend
 * on m_type alone, so the labels have to be fetched again after each page change.
 */
#include "qv_pop/kb_rus_text.h"

#include "qv_pop/kb_text.h"

// Upper and lower case tables share one order, so a case change leaves each letter on its key.
// Entries are strings because a Cyrillic letter takes two bytes in UTF-8.
const char* const k_rus_lower[KB_RUS_KEYS] = {
    "й", "ц", "у", "к", "е", "н", "г", "ш", "щ", "з", "х", "ъ", "ф", "ы", "в", "а",
    "п", "р", "о", "л", "д", "ж", "э", "я", "ч", "с", "м", "и", "т", "ь", "б", "ю",
};
const char* const k_rus_upper[KB_RUS_KEYS] = {
    "Й", "Ц", "У", "К", "Е", "Н", "Г", "Ш", "Щ", "З", "Х", "Ъ", "Ф", "Ы", "В", "А",
    "П", "Р", "О", "Л", "Д", "Ж", "Э", "Я", "Ч", "С", "М", "И", "Т", "Ь", "Б", "Ю",
};
const char* const k_eng_lower[KB_ENG_KEYS] = {
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "a", "s", "d",
    "f", "g", "h", "j", "k", "l", "z", "x", "c", "v", "b", "n", "m",
};
const char* const k_eng_upper[KB_ENG_KEYS] = {
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D",
    "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M",
};

// The pointer carries no length: the caller must stop at KB_RUS_KEYS on a Cyrillic page and at
// KB_ENG_KEYS on an English one.
const char* const* kb_rus_text::page_labels() const
{
    switch (m_type) {
    case e_rus_small: return k_rus_lower;
    case e_rus_big: return k_rus_upper;
    case e_eng_small: return k_eng_lower;
    case e_eng_big: return k_eng_upper;
    default: return nullptr;
    }
}

const char* kb_rus_text::switch_label() const
{
    switch (m_type) {
    case e_rus_small: return "йц";
    case e_rus_big: return "ЙЦ";
    case e_eng_small: return "En";
    case e_eng_big: return "EN";
    default: return nullptr;
    }
}

void kb_rus_text::open_text()
{
    s_utf8.clear();
    m_type = e_rus_small;
}

void kb_rus_text::switch_script()
{
    // Either case leads to the other script's lower case; the digit page meets neither test.
    if (cyrillic_page())
        m_type = e_eng_small;
    else if (english_page())
        m_type = e_rus_small;
}

void kb_rus_text::delete_step()
{
    removeLastUtf8Char(s_utf8);
}
