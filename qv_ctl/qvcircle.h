// qvcircle: a progress indicator made of several shared pictures stacked on
// the circle's rectangle ("png_tol" of them, "share_png0", "share_png1",
// ...), of which the owner shows one at a time, and a caption (child
// element "xlab") that shows a percentage.
//
// Threads: main-loop thread only.
#pragma once

#include <vector>

#include "lv_ctl/xobj.h"

class ximg;
class xlab;

class qvcircle : public xobj
{
public:
    // The largest number of pictures.
    static const int k_max_png = 127;

    explicit qvcircle(xobj* parent);
    ~qvcircle() override;
    static qvcircle* CreateSlef(xobj* parent);

    // The common attributes, the pictures (a missing one leaves a gap) and
    // the caption. "png_tol" is taken within 0..127. Always true.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    // The value that counts as 100 %; 0 is taken as 1.
    void set_range(uint32_t range);
    // The caption shows pos * 100 / range followed by "%".
    void set_pos(uint32_t pos);
    // Hides every picture, then shows picture id when there is one.
    void set_img(uint8_t id);
    uint32_t png_tol() const { return (uint32_t)m_png_tol; }

private:
    int8_t m_png_tol = 0;
    std::vector<ximg*> m_img;
    uint32_t m_range = 1;
    xlab* m_lab = nullptr;
};
