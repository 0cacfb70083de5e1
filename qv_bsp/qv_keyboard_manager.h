// QvKeyboardManager: opens the on-screen keyboard that suits a language and
// hands back the text confirmed in it, so that a window needing free text
// need not know which of the four keyboards served. Language id 0 opens
// the pinyin keyboard, 8 the Russian one, 11 the Arabic one, any other id
// the Latin one. Callers prepare the keyboard through its own statics
// first (pop_kb::set_txt, the language locks), open it, and read the text
// with get_input_text only after the open returned true.
//
// Threads: main-loop thread only (the open runs the blocking popup loop).
#pragma once

#include <string>

#include "qv_zpp/e_pop_type.h"

class QvKeyboardManager
{
public:
    // The keyboard of the interface language of the configuration file.
    static bool show_appropriate_keyboard();
    static bool show_appropriate_keyboard(int lang_id);
    // Any popup kind; false at once for one that opens nothing.
    static bool show_appropriate_keyboard_by_type(e_pop_type ui_type);
    // The confirmed text of the keyboard kind opened last; "" for any other kind.
    static std::string get_input_text();
    // The keyboard kind of a language id.
    static e_pop_type kind_of_language(int lang_id);

    static e_pop_type s_current_type;  // the kind opened last, e_no at start
};
