/*
 * Turns clicks on the Arabic keyboard into edits of the inherited text and redraws the field after
 * each one. OnShow opens the text; letter and space clicks change s_utf8, and show_text puts its
 * reading_order form in the field. Yes stores the result in confirmed_text before closing.
 * Deleting starts from the base class's press handler, which calls delete_once.
 */
#include "qv_pop/pop_kb_ara.h"

#include "lv_ctl/xcont.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/kb_arabic_shape.h"
#include "qv_pop/kb_text.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_kb_ara);

pop_kb_ara* pop_kb_ara::CreateSlef(void*)
{
    return new pop_kb_ara();
}

void pop_kb_ara::OnInit()
{
    pop_kb_base::OnInit();
    cont_abc = pop_find<xcont>(p_xwin, "cont_abc");
    btn_26_ = kb_find_keys(p_xwin, "btn_26_", KB_ARA_KEYS);
    btn_abc_space = pop_find<qvbtn2>(p_xwin, "btn_abc_space");
    btn_ara_lang = pop_find<qvbtn2>(p_xwin, "btn_ara_lang");
    txt_utf8 = pop_find<qvbtn2>(p_xwin, "txt_utf8");
}

void pop_kb_ara::OnShow()
{
    pop_kb_base::OnShow();
    open_text();
    show_text();
    kb_set_state(btn_ara_lang, QV_STATE_DISABLE);
}

void pop_kb_ara::show_text()
{
    if (txt_utf8)
        txt_utf8->set_txt(reading_order(s_utf8));
}

void pop_kb_ara::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    log::d("pop_kb_ara::OnClicked() -> name=" + p_xbtn->name());
    if (p_xbtn == btn_cancel)
        return;  // acted on its press
    if (p_xbtn == btn_yes) {
        confirmed_text = s_utf8;  // what the field shows, in display order
        close(true);
    } else if (p_xbtn == btn_abc_space) {
        type_space();
        show_text();
    } else if (is_delete_key(p_xbtn)) {
        // The press and its repeats have already deleted through delete_once, so the click only
        // ends the repeat; a delete here would take one step too many.
        m_delete.stop();
    } else if (kb_key_index(btn_26_, p_xbtn) >= 0) {
        // The index only proves that this is a letter key; the text typed is the key's label.
        type_label(kb_label(p_xbtn));
        show_text();
    }
}

void pop_kb_ara::delete_once()
{
    delete_step();
    show_text();
}

uint16_t pop_kb_ara::ArabicFormat(const uint8_t* srcbuff, size_t src_units, uint8_t* getbuff,
                                  size_t dst_units)
{
    return arabic_format(srcbuff, src_units, getbuff, dst_units);
}
