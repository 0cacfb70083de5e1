/*
 * Draws a text as a QR code inside a picture widget. The code object is made once at
 * initialisation and re-encoded on each show from the static text pointer, which hiding the popup
 * clears. The object can be deleted by this class or along with its parent widget, and a delete
 * callback keeps the stored pointer right in both cases.
 */
#include "qv_pop/pop_qr_code.h"

#include <cstring>

#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"

QV_REGISTER_WIN(pop_qr_code);

const char* pop_qr_code::s_p_str = nullptr;

namespace
{

const uint32_t k_dark = 0x000000;
const uint32_t k_light = 0xFFFFFF;

// The toolkit deletes the QR object with the picture's object.
void on_qr_deleted(lv_event_t* e)
{
    static_cast<pop_qr_code*>(lv_event_get_user_data(e))->m_qr_obj = nullptr;
}

}  // namespace

pop_qr_code* pop_qr_code::CreateSlef(void*)
{
    return new pop_qr_code();
}

pop_qr_code::~pop_qr_code()
{
    // Deletes the code object while this popup still exists, because the object's delete callback
    // writes to it.
    OnExit();
}

void pop_qr_code::OnInit()
{
    pop::OnInit();
    img_qr_code = pop_find<ximg>(p_xwin, "img_qr_code");
    txt_tip_msg = pop_find<xtxt>(p_xwin, "txt_tip_msg");
    if (!img_qr_code || !img_qr_code->lv_obj())
        return;
    // the picture has no file of its own: it takes its rectangle, which holds the code
    lv_obj_set_size(img_qr_code->lv_obj(), (lv_coord_t)img_qr_code->w(), (lv_coord_t)img_qr_code->h());
    // The code is square and takes the picture's height as its side, so a picture narrower than it
    // is high would cut it off.
    m_qr_obj = lv_qrcode_create(img_qr_code->lv_obj(), (lv_coord_t)img_qr_code->h(), lv_color_hex(k_dark),
                                lv_color_hex(k_light));
    if (m_qr_obj)
        lv_obj_add_event_cb(m_qr_obj, on_qr_deleted, LV_EVENT_DELETE, this);
}

void pop_qr_code::OnShow()
{
    pop::OnShow();
    if (m_qr_obj && s_p_str)
        lv_qrcode_update(m_qr_obj, s_p_str, static_cast<uint32_t>(strlen(s_p_str)));
    if (img_qr_code)
        img_qr_code->show();
}

void pop_qr_code::OnHide()
{
    s_p_str = nullptr;
}

void pop_qr_code::OnExit()
{
    if (!m_qr_obj)
        return;
    lv_obj_t* o = m_qr_obj;
    // Cleared before the delete, so a second call, such as the one from the destructor, returns
    // early.
    m_qr_obj = nullptr;
    lv_qrcode_delete(o);
}

void pop_qr_code::OnClicked(xobj* p_xbtn, uint32_t p)
{
    if (!p_xbtn)
        pop::OnClicked(p_xbtn, p);
    else if (p_xbtn == btn_yes)
        close(true);
}
