// pop_auto_hide: the toast, a short message that closes itself about a
// second after it shows (or at once when pressed). It blocks like every
// popup: its caller waits the second. While a program update runs it
// stays until it is pressed.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

#include "qv_pop/pop.h"

class DB_ID;
class xtxt;
class ximg_mult;

class pop_auto_hide : public pop
{
public:
    static pop_auto_hide* CreateSlef(void* parent);

    void OnInit() override;
    // The time stamp and the text (s_db_id in the current language, else s_p_str).
    void OnShow() override;
    // Closes with false once more than TOAST_MS have passed.
    void OnPaint() override;
    void OnPressed(xobj* p_xbtn, uint32_t p) override;
    void OnClicked(xobj*, uint32_t) override {}

    xobj* btn_blank = nullptr;  // covers the toast
    xtxt* txt_msg = nullptr;
    ximg_mult* img_mult = nullptr;
    uint32_t m_ms = 0;

    static DB_ID* s_db_id;
    static const char* s_p_str;
};

constexpr unsigned TOAST_MS = 1000;
