/*
 * Runs the Russian keyboard's three pages, Cyrillic, English and digits, over one shared text. A
 * click on a case, page or script key changes m_type through the inherited rules, and show_ui then
 * rebuilds the view from it; a typing key changes s_utf8, and show_text copies that to the field.
 * Yes takes the confirmed text from the field. Locking disables the keys that leave the Cyrillic
 * page, and deleting arrives through delete_once.
 */
#include "qv_pop/pop_kb_rus.h"

#include "lv_ctl/xcont.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/kb_text.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_kb_rus);

namespace
{

const uint32_t k_red = 0xFF0000;

}  // namespace

pop_kb_rus* pop_kb_rus::CreateSlef(void*)
{
    return new pop_kb_rus();
}

void pop_kb_rus::OnInit()
{
    pop_kb_base::OnInit();
    cont_rus = pop_find<xcont>(p_xwin, "cont_rus");
    btn_rus_32_ = kb_find_keys(p_xwin, "btn_rus_32_", KB_RUS_KEYS);
    btn_ru_case = pop_find<qvbtn2>(p_xwin, "btn_ru_case");
    btn_abc_num = pop_find<qvbtn2>(p_xwin, "btn_abc_num");
    btn_abc_space = pop_find<qvbtn2>(p_xwin, "btn_abc_space");
    btn_rus_eng_switch = pop_find<qvbtn2>(p_xwin, "btn_rus_eng_switch");
    cont_num = pop_find<xcont>(p_xwin, "cont_num");
    btn_123_ = kb_find_keys(p_xwin, "btn_123_", 10);
    btn_symbol_ = kb_find_keys(p_xwin, "btn_symbol_", 15);
    btn_num_abc = pop_find<qvbtn2>(p_xwin, "btn_num_abc");
    btn_123_space = pop_find<qvbtn2>(p_xwin, "btn_123_space");
    txt_utf8 = pop_find<qvbtn2>(p_xwin, "txt_utf8");
    cont_eng = pop_find<xcont>(p_xwin, "cont_eng");
    btn_eng_26_ = kb_find_keys(p_xwin, "btn_eng_26_", KB_ENG_KEYS);
    btn_eng_abc_case = pop_find<qvbtn2>(p_xwin, "btn_eng_abc_case");
    kb_case_key_look(btn_ru_case);
    kb_case_key_look(btn_eng_abc_case);
    kb_show(cont_eng, false);
}

void pop_kb_rus::OnShow()
{
    pop_kb_base::OnShow();
    open_text();
    show_text();
    show_ui(e_rus_small);
}

void pop_kb_rus::show_ui(e_ui_rus_kb_type type)
{
    // Must be set before page_labels, cyrillic_page and the other page questions below, which take
    // no argument and answer for the current page.
    m_type = type;
    // All three containers are hidden first and then one is shown, so two pages never overlap
    // whichever page was open before.
    kb_show(cont_rus, false);
    kb_show(cont_eng, false);
    kb_show(cont_num, false);
    const char* const* labels = page_labels();
    const bool big = m_type == e_rus_big || m_type == e_eng_big;
    if (cyrillic_page()) {
        kb_label_keys(btn_rus_32_, labels);
        kb_set_state(btn_ru_case, big ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
        kb_show(cont_rus, true);
    } else if (english_page()) {
        kb_label_keys(btn_eng_26_, labels);
        kb_set_state(btn_eng_abc_case, big ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
        kb_show(cont_eng, true);
    } else {
        kb_show(cont_num, true);
    }
    // switch_label() may return null; the switch key then keeps the label it had.
    if (switch_label() && btn_rus_eng_switch)
        btn_rus_eng_switch->set_txt(switch_label());
}

void pop_kb_rus::show_text()
{
    if (txt_utf8)
        txt_utf8->set_txt(s_utf8);
}

bool pop_kb_rus::types(const xobj* b) const
{
    // Covers the keys of all pages, since each of them types its own label.
    return kb_key_index(btn_rus_32_, b) >= 0 || kb_key_index(btn_eng_26_, b) >= 0 ||
           kb_key_index(btn_123_, b) >= 0 || kb_key_index(btn_symbol_, b) >= 0;
}

void pop_kb_rus::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    log::d("pop_kb_rus::OnClicked() -> name=" + p_xbtn->name());
    if (p_xbtn == btn_cancel)
        return;  // acted on its press
    if (p_xbtn == btn_yes) {
        // The field is the source of the result; s_utf8 stands in only when the layout has no
        // field.
        confirmed_text = txt_utf8 ? txt_utf8->txt() : s_utf8;
        close(true);
    } else if (p_xbtn == btn_ru_case) {
        // The toggle only changes the page type, so show_ui has to follow to relabel the keys.
        toggle_rus_case();
        show_ui(m_type);
    } else if (p_xbtn == btn_eng_abc_case) {
        toggle_eng_case();
        show_ui(m_type);
    } else if (p_xbtn == btn_abc_num || p_xbtn == btn_num_abc) {
        toggle_page();
        show_ui(m_type);
    } else if (p_xbtn == btn_rus_eng_switch) {
        switch_script();
        show_ui(m_type);
    } else if (p_xbtn == btn_abc_space || p_xbtn == btn_123_space) {
        type_label(" ");
        show_text();
    } else if (is_delete_key(p_xbtn)) {
        // delete_once has already run at the press, so the click just ends the repeat.
        m_delete.stop();
    } else if (types(p_xbtn)) {
        type_label(kb_label(p_xbtn));
        show_text();
    }
}

void pop_kb_rus::delete_once()
{
    delete_step();
    show_text();
}

qvbtn2* pop_kb_rus::shown_delete_key() const
{
    // The held test needs the delete key of the visible page; the Cyrillic and English pages share
    // btn_abc_delete.
    return m_type == e_num ? btn_123_delete : btn_abc_delete;
}

void pop_kb_rus::lock_language()
{
    pop_kb_rus* kb = active();
    if (!kb)
        return;
    // Goes to the Cyrillic page before the ways out are disabled. show_ui never sets the state of
    // these two keys, so the lock also lasts through later redraws and openings.
    kb->show_ui(e_rus_small);
    kb_set_state(kb->btn_abc_num, QV_STATE_DISABLE);
    kb_set_state(kb->btn_rus_eng_switch, QV_STATE_DISABLE);
    if (kb->btn_rus_eng_switch)
        kb->btn_rus_eng_switch->set_txt_color(lv_color_hex(k_red));
}

void pop_kb_rus::unlock_language()
{
    pop_kb_rus* kb = active();
    if (!kb)
        return;
    // Enables both keys again and leaves the page and the text as they are.
    kb_set_state(kb->btn_abc_num, QV_STATE_DEFAULT);
    kb_set_state(kb->btn_rus_eng_switch, QV_STATE_DEFAULT);
}
