// Colour-driven buttons.
//
// Threads: main-loop thread only.
#include "qv_ctl/qvbtn.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlab.h"

QV_REGISTER_WIDGET(qvbtn);

qvbtn::qvbtn(xobj* parent) : xbtn(parent)
{
    m_type = "qvbtn";
}

qvbtn::~qvbtn()
{
    // exit runs while the caption and the pictures still exist; they are deleted after it, and the
    // unused picture slots are null, which delete accepts.
    exit();
    delete m_p_xlab;
    for (ximg* img : m_img)
        delete img;
}

qvbtn* qvbtn::CreateSlef(xobj* parent)
{
    return new qvbtn(parent);
}

bool qvbtn::load(xml_node node, void* pdlg)
{
    xbtn::load(node, pdlg);
    if (xattr_given(node, "down_bg_color")) {
        m_bg_color[1] = to_color(xattr(node, "down_bg_color"));
        // Without a gradient colour of its own the down look takes its background colour for both
        // ends, which gives a flat fill.
        m_bg_grad_color[1] = xattr_given(node, "down_bg_grad_color")
                                 ? to_color(xattr(node, "down_bg_grad_color"))
                                 : m_bg_color[1];
        m_b_bg_color[1] = true;
    }
    if (xattr_given(node, "down_border_width")) {
        m_border_width[1] = (uint32_t)atol(xattr(node, "down_border_width").c_str());
        m_border_color[1] = to_color(xattr(node, "down_border_color", "000000"));
        m_b_border[1] = true;
    }
    const char* share[2] = {"up_share_png", "down_share_png"};
    const char* window[2] = {"up_png", "down_png"};
    for (int i : {1, 0}) {
        // Skipping leaves m_b_img[i] true beside a null picture, so apply_look has to test the
        // pointer as well as the flag.
        if (!xattr_given(node, share[i]) && !xattr_given(node, window[i]))
            continue;
        m_img[i] = ximg::load_png(node, p_xwin, this, share[i], "", window[i], "");
        m_b_img[i] = m_img[i] != nullptr;
    }
    m_p_xlab = new xlab(this);
    // A caption that fails to load is dropped, and the null pointer then tells set_state to leave
    // it out.
    if (!m_p_xlab->load(node, pdlg)) {
        delete m_p_xlab;
        m_p_xlab = nullptr;
    }
    // Comes last because it applies the colours, pictures and caption gathered above.
    set_state(QV_STATE_DEFAULT);
    return true;
}

// Index 0 holds the up look and 1 the down look. own is the look to apply and other the one whose
// picture is hidden; colours and border need no undoing, since the next look overwrites them where
// its flags are set.
void qvbtn::apply_look(int own, int other)
{
    if (m_b_bg_color[own]) {
        // lv_color_hex takes red, green and blue from the low 24 bits, so the top byte set here
        // does not alter the colour.
        set_style_bg_color(lv_color_hex(m_bg_color[own] | 0xFF000000u));
        set_style_bg_grad_color(lv_color_hex(m_bg_grad_color[own] | 0xFF000000u));
    }
    if (m_b_border[own]) {
        set_style_border_width((int16_t)m_border_width[own]);
        set_style_border_color(lv_color_hex(m_border_color[own] | 0xFF000000u));
        set_style_border_opa(LV_OPA_COVER);
    }
    if (m_b_img[own] && m_img[own])
        m_img[own]->show();
    if (m_b_img[other] && m_img[other])
        m_img[other]->hide();
}

void qvbtn::set_state(_QV_STATE s)
{
    // Stored before the test, so a state without a look of its own is still remembered while the
    // old look stays on screen.
    m_state = s;
    if (s != QV_STATE_DEFAULT && s != QV_STATE_PRESSED)
        return;
    int own = s == QV_STATE_PRESSED ? 1 : 0;
    // Pressed passes 1 and 0, default passes 0 and 1.
    apply_look(own, 1 - own);
    if (m_p_xlab)
        m_p_xlab->set_state(s);
    lv_set_state(s == QV_STATE_PRESSED ? LV_STATE_PRESSED : LV_STATE_CHECKED);
}

void qvbtn::lv_event_call(win_call*, uint32_t code, uint32_t, void*)
{
    follow_latch(code);
}
