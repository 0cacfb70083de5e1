// The popup kinds of qv_app::show_pop and the kinds of number a
// number-entry popup edits.
//
// Threads: constant data.
#pragma once

#include <cstdint>

enum e_pop_type : uint32_t {
    e_no = 0,
    e_string = 1,            // pop_msgbox
    e_inf = 2,               // pop_msgbox
    e_tip = 3,               // pop_msgbox: a question with yes and no
    e_err_left_justify = 4,  // pop_msgbox
    e_err = 5,               // pop_msgbox: one confirm button
    e_auto_hide = 6,         // pop_auto_hide: closes itself after about a second
    e_qr_code = 7,           // pop_qr_code
    e_number = 8,            // pop_number
    e_pwd = 9,               // none
    e_gif = 10,              // pop_gif: the busy animation, not blocking
    e_kb = 11,               // pop_kb
    e_bar = 12,              // pop_bar: the progress bar, not blocking
    e_update = 13,           // none
    e_break = 14,            // pop_break: the thread break
    e_kb_chi = 15,           // pop_kb_chi
    e_kb_ara = 16,           // pop_kb_ara
    e_kb_rus = 17,           // pop_kb_rus
};

enum KBD_NBYTE : uint32_t {
    KBD_INT8 = 0,
    KBD_UINT8 = 1,
    KBD_INT16 = 2,
    KBD_UINT16 = 3,
    KBD_INT32 = 4,
    KBD_UINT32 = 5,
    KBD_STRING = 6,
};
