// pop_kb: the Latin keyboard (letters, digits and symbols) of the Wi-Fi
// window, the design browser and the lettering window. Each opening takes
// the caller's preset text (set_txt) and whether the lettering window shows
// to choose its layout: normal, password, or Wi-Fi with the network name as
// a prompt that the first key replaces; the password and Wi-Fi layouts mask
// all but the last character unless the toggle shows the text in clear.
// The typed text is read with get_confirmed_text after show_pop returned
// true. The text rules are kb_latin_text's; this class puts them on the
// keys and the text field.
//
// Threads: main-loop thread only.
#pragma once

#include <vector>

#include "qv_pop/kb_latin_text.h"
#include "qv_pop/pop_kb_base.h"

class xtxt;

class pop_kb : public pop_kb_base, public kb_latin_text
{
public:
    pop_kb() : pop_kb_base(false) {}
    static pop_kb* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    using kb_latin_text::get_confirmed_text;
    using kb_latin_text::set_txt;

    void show_ui(_e_ui_type type);
    void update_password_display();

    xcont* cont_abc = nullptr;
    xcont* cont_num = nullptr;
    qvbtn2* btn_toggle_pwd = nullptr;
    std::vector<qvbtn2*> btn_26_;
    qvbtn2* btn_abc_case = nullptr;
    qvbtn2* btn_abc_num = nullptr;
    qvbtn2* btn_abc_space = nullptr;
    qvbtn2* btn_num_abc = nullptr;
    qvbtn2* btn_123_space = nullptr;
    xtxt* txt_utf8 = nullptr;

protected:
    void on_cancel() override { cancel(); }

private:
    // The toggle's look follows the mask: pressed while the text shows in clear.
    void sync_toggle();
    static bool zmk();
};
