// qvbtn: a colour-driven button. Its up look comes from the common
// attributes, its down look from "down_bg_color", "down_bg_grad_color",
// "down_border_width" and "down_border_color"; one up and one down picture
// sit at its top-left corner; its caption reads the button's own element
// and covers the button. With "down_hold" "true" a press and a click leave
// it down; otherwise a click brings it up.
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xbtn.h"

class xlab;
class ximg;

class qvbtn : public xbtn
{
public:
    explicit qvbtn(xobj* parent);
    ~qvbtn() override;
    static qvbtn* CreateSlef(xobj* parent);

    // Always true.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj) override;
    // Up and down apply their colours, border, picture and caption colour
    // and set LV_STATE_CHECKED or LV_STATE_PRESSED; other values are only
    // recorded.
    void set_state(_QV_STATE s) override;

private:
    void apply_look(int own, int other);

    bool m_b_bg_color[4] = {true, true, true, true};
    bool m_b_border[4] = {true, true, true, true};
    bool m_b_img[4] = {true, true, true, true};
    ximg* m_img[4] = {};
    xlab* m_p_xlab = nullptr;
};
