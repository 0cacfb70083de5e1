// Image buttons.
//
// Threads: main-loop thread only.
#include "lv_ctl/ximgbtn.h"

#include "lv_ctl/txt_style.h"
#include "lv_ctl/xattr.h"
#include "lv_ctl/xbtn.h"
#include "lv_ctl/xcaption.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"

QV_REGISTER_WIDGET(ximgbtn);

namespace
{

// clang-format off
const struct {
    const char* attr;
    lv_imgbtn_state_t state;
    // Chooses which name slot of ximg::load_png the attribute goes into, and with it the folder
    // and the use of the shared cache.
    bool shared;
} k_pictures[] = {
    {"up_share_png",   LV_IMGBTN_STATE_RELEASED, true},
    {"down_share_png", LV_IMGBTN_STATE_PRESSED,  true},
    {"dis_share_png",  LV_IMGBTN_STATE_DISABLED, true},
    {"up_png",         LV_IMGBTN_STATE_RELEASED, false},
    {"down_png",       LV_IMGBTN_STATE_PRESSED,  false},
    {"dis_png",        LV_IMGBTN_STATE_DISABLED, false},
};
// clang-format on

}  // namespace

ximgbtn::ximgbtn(xobj* parent) : xobj(parent)
{
    m_type = "ximgbtn";
    bind(lv_imgbtn_create(lv_parent_of(parent)));
    xbtn::route_events(this);
}

ximgbtn::~ximgbtn()
{
    exit();
    // m_owned is what frees the pictures; m_img merely points to them. They go after exit(), since
    // they are the image button's sources.
    for (ximg* img : m_owned)
        delete img;
}

ximgbtn* ximgbtn::CreateSlef(xobj* parent)
{
    return new ximgbtn(parent);
}

void ximgbtn::exit()
{
    // Routing was set up last in the constructor, so it is undone first, ahead of the base class's
    // exit.
    xbtn::unroute_events(this);
    xobj::exit();
}

void ximgbtn::load_pictures(xml_node node)
{
    for (const auto& p : k_pictures) {
        ximg* img =
            ximg::load_png(node, p_xwin, this, p.shared ? p.attr : "", "", p.shared ? "" : p.attr, "");
        if (!img)
            continue;
        // Kept even when a later row replaces it in m_img: with both "up_share_png" and "up_png"
        // given, the two pictures stay here until the destructor.
        m_owned.push_back(img);
        // The widget is there to hold the source; left visible, it would be drawn over the button
        // as a child.
        img->hide();
        set_img(p.state, nullptr, img, nullptr);
        // Each loaded picture resizes the button: an 80 x 40 "up_png" followed by an 82 x 42
        // "down_png" leaves it 82 x 42.
        m_rect.set_w(img->w());
        m_rect.set_h(img->h());
        set_rect(m_rect);
    }
}

bool ximgbtn::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    m_down_hold = xattr_is(node, "down_hold", "true", "false") ? QV_STATE_PRESSED : QV_STATE_DEFAULT;
    load_pictures(node);
    txt_source src;
    if (!caption_source(node, &src, &m_p_db_id))
        return false;
    m_p_lv_lable = lv_label_create(p_lv_self);
    m_p_style_inf = caption_apply(node, m_p_lv_lable, src, &m_txt);
    // Shares the released style's font and alignment and differs in colour, so the caption does
    // not shift when pressed.
    txt_style_inf pressed(src.key, m_p_style_inf->align, to_color(xattr(node, "down_txt_color", "ffffff")),
                          src.font);
    m_p_style_inf_pr = xtxt::create_style(&pressed);
    // The selector tests the label's own state, not the button's, so set_state() has to put
    // LV_STATE_PRESSED on the label itself.
    lv_obj_add_style(m_p_lv_lable, &m_p_style_inf_pr->style, LV_PART_MAIN | LV_STATE_PRESSED);
    set_state(QV_STATE_DEFAULT);
    return true;
}

void ximgbtn::lv_event_call(win_call*, uint32_t code, uint32_t, void*)
{
    follow_latch(code);
}

void ximgbtn::set_state(_QV_STATE s)
{
    switch (s) {
    case QV_STATE_DEFAULT: set_state(LV_IMGBTN_STATE_RELEASED); break;
    case QV_STATE_PRESSED: set_state(LV_IMGBTN_STATE_PRESSED); break;
    case QV_STATE_DISABLE: set_state(LV_IMGBTN_STATE_DISABLED); break;
    default: break;
    }
}

void ximgbtn::set_state(lv_imgbtn_state_t state)
{
    if (!p_lv_self)
        return;
    lv_imgbtn_set_state(p_lv_self, state);
    if (!m_p_lv_lable)
        return;
    if (state == LV_IMGBTN_STATE_RELEASED) {
        lv_obj_clear_state(m_p_lv_lable, LV_STATE_ANY);
    } else if (state == LV_IMGBTN_STATE_PRESSED || state == LV_IMGBTN_STATE_DISABLED) {
        // Clearing first leaves PRESSED as the label's one state. Disabled uses it too, because
        // the label has no style of its own for that look.
        lv_obj_clear_state(m_p_lv_lable, LV_STATE_ANY);
        lv_obj_add_state(m_p_lv_lable, LV_STATE_PRESSED);
    }
}

void ximgbtn::set_img(lv_imgbtn_state_t state, ximg* left, ximg* mid, ximg* right)
{
    // The range test keeps state a valid row of m_img, and the null test comes before
    // mid->lv_dsc() is read below.
    if (state >= _LV_IMGBTN_STATE_NUM || !mid)
        return;
    m_img[state][0] = left;
    m_img[state][1] = mid;
    m_img[state][2] = right;
    // The toolkit gets the middle source alone; left and right are just recorded in m_img.
    set_dsc(state, nullptr, mid->lv_dsc(), nullptr);
}

void ximgbtn::set_dsc(lv_imgbtn_state_t state, const void* left, const void* mid, const void* right)
{
    if (p_lv_self)
        lv_imgbtn_set_src(p_lv_self, state, left, mid, right);
}
