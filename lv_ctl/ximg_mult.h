// ximg_mult: a stack of alternative pictures of which one shows at a time
// (a signal level, a mode), each a shared picture "share_png_00",
// "share_png_01", ... of the element, "png_tol" of them. A picture of the
// widget's own size covers it; any other is centred on it.
//
// The pictures are children of the container's toolkit object but not
// widget children: ByName does not find them.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lv_ctl/xobj.h"

class ximg;

class ximg_mult : public xobj
{
public:
    explicit ximg_mult(xobj* parent);
    ~ximg_mult() override;
    static ximg_mult* CreateSlef(xobj* parent);

    // The common attributes, the pictures ("png_tol" of them; none when 0
    // or the widget has no size, with a warning), then "png_default_id".
    // Always true.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    // Shows picture idx and hides the others; nothing for an idx not below
    // the count. The shown id changes only when that picture loaded.
    void set_img_id(uint8_t idx);
    uint8_t get_img_id() const { return m_id; }
    uint8_t count() const { return m_tol; }

private:
    ximg** m_img = nullptr;
    uint8_t m_tol = 0;
    uint8_t m_id = 0;
};
