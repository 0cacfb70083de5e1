// pop_qr_code: shows a text as a QR code (popup kind e_qr_code); its yes
// button closes it. show_pop sets s_p_str (kept alive by the caller until
// show_pop returns) before showing it; hiding forgets it.
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class ximg;
class xtxt;

class pop_qr_code : public pop
{
public:
    static pop_qr_code* CreateSlef(void* parent);
    ~pop_qr_code() override;

    // Finds the widgets and makes the QR object inside the picture, as high
    // as the picture, black on white.
    void OnInit() override;
    // Encodes s_p_str.
    void OnShow() override;
    void OnHide() override;
    void OnExit() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    ximg* img_qr_code = nullptr;
    xtxt* txt_tip_msg = nullptr;  // found, not changed
    lv_obj_t* m_qr_obj = nullptr;

    static const char* s_p_str;
};
