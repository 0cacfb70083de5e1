// xbtn_img: a button with pictures placed on it: a window picture centred
// in the button ("up_png") and up to two shared pictures at the button's
// top-left corner plus ("ofs_x", "ofs_y") ("up_share_png",
// "down_share_png"). Its look never changes: set_state and lv_event_call do
// nothing, and its type text stays "xbtn".
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xbtn.h"

class ximg;

class xbtn_img : public xbtn
{
public:
    explicit xbtn_img(xobj* parent);
    ~xbtn_img() override;
    static xbtn_img* CreateSlef(xobj* parent);

    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

private:
    ximg* m_img[4] = {};
    ximg* m_img_up = nullptr;
};
