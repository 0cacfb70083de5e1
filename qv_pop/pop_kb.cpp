/*
 * Connects the layout's keys to the text rules inherited from kb_latin_text. A key press changes
 * the text, page or mask there, and the toggle and text field are then redrawn from that state.
 * OnShow prepares the text first, and the yes key confirms it before closing.
 */
#include "qv_pop/pop_kb.h"

#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/win_state_hook.h"

QV_REGISTER_WIN(pop_kb);

pop_kb* pop_kb::CreateSlef(void*)
{
    return new pop_kb();
}

bool pop_kb::zmk()
{
    // Read afresh at each call, so opening, display and confirming each use the flag as it stands
    // at that moment.
    return win_state_flag(g_win_state.zmk_status);
}

void pop_kb::OnInit()
{
    pop_kb_base::OnInit();
    cont_abc = pop_find<xcont>(p_xwin, "cont_abc");
    cont_num = pop_find<xcont>(p_xwin, "cont_num");
    btn_toggle_pwd = pop_find<qvbtn2>(p_xwin, "btn_toggle_pwd");
    btn_26_ = kb_find_keys(p_xwin, "btn_26_", 26);
    btn_abc_case = pop_find<qvbtn2>(p_xwin, "btn_abc_case");
    btn_abc_num = pop_find<qvbtn2>(p_xwin, "btn_abc_num");
    btn_abc_space = pop_find<qvbtn2>(p_xwin, "btn_abc_space");
    btn_num_abc = pop_find<qvbtn2>(p_xwin, "btn_num_abc");
    btn_123_space = pop_find<qvbtn2>(p_xwin, "btn_123_space");
    txt_utf8 = pop_find<xtxt>(p_xwin, "txt_utf8");
    kb_case_key_look(btn_abc_case);
}

void pop_kb::OnShow()
{
    pop_kb_base::OnShow();
    // This chooses the layout, so it comes before the toggle, field and page that show the result.
    open_text(zmk());
    kb_show(btn_toggle_pwd, has_toggle());
    sync_toggle();
    update_password_display();
    show_ui(m_type);
}

void pop_kb::show_ui(_e_ui_type type)
{
    m_type = type;
    // Small and capital letters share one container; the number page leaves the letter keys'
    // labels as they were.
    const bool letters = type != e_num;
    if (letters) {
        kb_label_letters(btn_26_, type == e_big ? 'A' : 'a');
        kb_set_state(btn_abc_case, type == e_big ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    }
    kb_show(cont_abc, letters);
    kb_show(cont_num, !letters);
}

void pop_kb::update_password_display()
{
    if (txt_utf8)
        txt_utf8->set_txt(field_text(zmk()));
}

void pop_kb::sync_toggle()
{
    kb_set_state(btn_toggle_pwd, b_show_password ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

void pop_kb::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn || p_xbtn == btn_cancel)
        return;
    if (p_xbtn == btn_yes) {
        // Confirmed before close ends the blocking loop, because the caller reads the confirmed
        // text right after it.
        confirm(zmk());
        close(true);
        return;
    }
    if (p_xbtn == btn_abc_case) {
        toggle_case();
        show_ui(m_type);
    } else if (p_xbtn == btn_abc_num || p_xbtn == btn_num_abc) {
        toggle_page();
        show_ui(m_type);
    } else if (p_xbtn == btn_toggle_pwd) {
        toggle_mask();
    } else if (p_xbtn == btn_abc_space || p_xbtn == btn_123_space) {
        type_space();
    } else if (is_delete_key(p_xbtn)) {
        // Keys with a fixed role are tested before the last branch, which types whatever label a
        // key carries.
        delete_char();
    } else if (type_label(kb_label(p_xbtn))) {
        kb_set_state(btn_yes, QV_STATE_DEFAULT);
    } else {
        // A key that types nothing changes nothing, so the redraw is skipped.
        return;
    }
    sync_toggle();
    update_password_display();
}
