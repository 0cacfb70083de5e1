/*
 * Connects the pinyin keyboard's keys to the inherited text rules and shows the outcome in the
 * letter page, digit page, candidate row and text field. A click first changes the text state,
 * then show_ui, showCandidates or updateDisplay redraws the parts concerned; after_commit does the
 * last two together. The current page is m_type and the language is m_input_mode, both shared with
 * the text rules. A language lock changes that state first and the keys second. Deleting comes
 * from the base class's press handler through delete_once.
 */
#include "qv_pop/pop_kb_chi.h"

#include "drivers/qv_db_id.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xtxt.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

QV_REGISTER_WIN(pop_kb_chi);

namespace
{

const uint32_t k_red = 0xFF0000;

}  // namespace

pop_kb_chi* pop_kb_chi::CreateSlef(void*)
{
    return new pop_kb_chi();
}

void pop_kb_chi::OnInit()
{
    pop_kb_base::OnInit();
    cont_abc = pop_find<xcont>(p_xwin, "cont_abc");
    btn_26_ = kb_find_keys(p_xwin, "btn_26_", 26);
    btn_abc_case = pop_find<qvbtn2>(p_xwin, "btn_abc_case");
    btn_abc_num = pop_find<qvbtn2>(p_xwin, "btn_abc_num");
    btn_abc_space = pop_find<qvbtn2>(p_xwin, "btn_abc_space");
    cont_num = pop_find<xcont>(p_xwin, "cont_num");
    btn_123_ = kb_find_keys(p_xwin, "btn_123_", 10);
    btn_num_abc = pop_find<qvbtn2>(p_xwin, "btn_num_abc");
    btn_123_space = pop_find<qvbtn2>(p_xwin, "btn_123_space");
    cont_candidates = pop_find<xcont>(p_xwin, "cont_candidates");
    btn_candidate_ = kb_find_keys(p_xwin, "btn_candidate_", KB_CANDIDATES_PER_PAGE);
    btn_prevPage = pop_find<qvbtn2>(p_xwin, "btn_prevPage");
    btn_nextPage = pop_find<qvbtn2>(p_xwin, "btn_nextPage");
    btn_en_lang = pop_find<qvbtn2>(p_xwin, "btn_en_lang");
    btn_zh_lang = pop_find<qvbtn2>(p_xwin, "btn_zh_lang");
    txt_utf8 = pop_find<qvbtn2>(p_xwin, "txt_utf8");
    btn_symbol_ = kb_find_keys(p_xwin, "btn_symbol_", 17);
    current_candidate_page = pop_find<xtxt>(p_xwin, "current_candidate_page");
    kb_case_key_look(btn_abc_case);
    // The keyboard starts unlocked; lock_language acts on the object later.
    m_language_locked = false;
    m_dict.loadGoogleChineseLib(qv_path(g.dir_chi + "rawdict_utf8.txt"));
    m_dict.loadPinyinSyllables(qv_path(g.dir_chi + "pinyin_syllables.txt"));
    log::d("pop_kb_chi: %zu dictionary entries, %zu syllables", m_dict.entries(),
           m_dict.m_valid_pinyins.size());
}

void pop_kb_chi::OnShow()
{
    pop_kb_base::OnShow();
    open_text();
    // Without a lock each opening shows the English key. With a lock, the key left visible by
    // lock_keys stays as it is.
    if (!m_language_locked) {
        kb_show(btn_zh_lang, false);
        kb_show(btn_en_lang, true);
    }
    m_prompt.clear();
    // The new-folder request is used once: it enables both language keys, fetches the prompt in
    // the current interface language, and is then cleared so that the next opening has no prompt.
    if (win_state_flag(g_win_state.add_floder)) {
        kb_set_state(btn_en_lang, QV_STATE_DEFAULT);
        kb_set_state(btn_zh_lang, QV_STATE_DEFAULT);
        if (const DB_ID* e = qv_find_db_id(TEXT_KB_NEW_FOLDER))
            m_prompt = e->txt((unsigned char)xtxt::lang_id());
        *g_win_state.add_floder = false;
    }
    // Has to follow the prompt lookup, since an empty field takes its text from m_prompt.
    updateDisplay();
    show_ui(e_small);
    showCandidates();
    // showCandidates may have just shown the row in Chinese mode; every opening starts with it
    // hidden.
    show_candidate_area(false);
    kb_set_state(btn_num_abc, m_input_mode == e_chinese ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    // While the lettering view is active, the language keys' labels turn red.
    if (g_win_state.lettering_view && g_win_state.lettering_view()) {
        for (qvbtn2* k : {btn_en_lang, btn_zh_lang})
            if (k)
                k->set_txt_color(lv_color_hex(k_red));
    }
}

void pop_kb_chi::OnHide()
{
    pop_kb_base::OnHide();
    // Drops a request made after OnShow consumed the last one, so it can't carry over to the next
    // opening. The pointer may be null.
    if (g_win_state.add_floder)
        *g_win_state.add_floder = false;
    m_prompt.clear();
}

// ---- what the keyboard shows --------------------------------------------

void pop_kb_chi::show_ui(_e_ui_type type)
{
    // Stored first because shown_delete_key reads m_type to choose the delete key of this page.
    m_type = type;
    const bool letters = type != e_num;
    if (letters) {
        kb_label_letters(btn_26_, type == e_big ? 'A' : 'a');
        // Under a Chinese lock the case key stays disabled even when the page is redrawn;
        // otherwise it looks pressed on the upper-case page.
        const bool locked_chinese = m_language_locked && s_locked_mode == e_chinese;
        kb_set_state(btn_abc_case, locked_chinese  ? QV_STATE_DISABLE
                                   : type == e_big ? QV_STATE_PRESSED
                                                   : QV_STATE_DEFAULT);
    }
    kb_show(cont_abc, letters);
    kb_show(cont_num, !letters);
    // The digit keys are shown and hidden one by one as well as through their container.
    for (qvbtn2* k : btn_123_)
        kb_show(k, !letters);
}

void pop_kb_chi::show_candidate_area(bool shown)
{
    for (qvbtn2* k : btn_candidate_)
        kb_show(k, shown);
    kb_show(btn_prevPage, shown);
    kb_show(btn_nextPage, shown);
    kb_show(current_candidate_page, shown);
    kb_show(cont_candidates, shown);
}

void pop_kb_chi::showCandidates()
{
    // Needs one label for each candidate key, as labels is indexed by key position without a size
    // check.
    const std::vector<std::string> labels = candidate_labels();
    for (size_t i = 0; i < btn_candidate_.size(); i++)
        if (btn_candidate_[i])
            btn_candidate_[i]->set_txt(labels[i]);
    if (current_candidate_page)
        current_candidate_page->set_txt(page_line());
    // English mode leaves the row's visibility alone; switch_language_keys has already hidden it
    // on the change to English.
    if (m_input_mode == e_english)
        return;
    show_candidate_area(has_candidates());
}

void pop_kb_chi::updateDisplay()
{
    if (!txt_utf8)
        return;
    const std::string text = field_text();
    // The prompt is only displayed, never typed: it gives way as soon as field_text() returns
    // something.
    txt_utf8->set_txt(text.empty() ? m_prompt : text);
}

void pop_kb_chi::after_commit()
{
    showCandidates();
    updateDisplay();
}

void pop_kb_chi::switch_language_keys(e_input_mode mode)
{
    switch_language(mode);
    // The visible language key names the mode in force, so touching it asks for the other one: a
    // click on btn_zh_lang switches to English.
    kb_show(btn_zh_lang, mode == e_chinese);
    kb_show(btn_en_lang, mode == e_english);
    // Resets the case key whatever the mode, so a caller that wants it disabled must do so after
    // this call.
    kb_set_state(btn_abc_case, QV_STATE_DEFAULT);
    if (mode == e_english)
        show_candidate_area(false);
    after_commit();
}

// ---- keys ------------------------------------------------------------------

void pop_kb_chi::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    log::d("pop_kb_chi::OnClicked() name=" + p_xbtn->name());
    if (p_xbtn == btn_cancel)
        return;  // acted on its press
    const std::string label = kb_label(p_xbtn);
    // Candidates are picked by their label, not by their index; when pick_candidate refuses the
    // label, nothing is redrawn.
    if (kb_key_index(btn_candidate_, p_xbtn) >= 0) {
        if (pick_candidate(label))
            after_commit();
    } else if (p_xbtn == btn_yes) {
        close(true);
    } else if (p_xbtn == btn_abc_case) {
        // The toggle changes the state only; show_ui(m_type) then brings the labels and containers
        // into line with it.
        toggle_case();
        show_ui(m_type);
        after_commit();
    } else if (p_xbtn == btn_num_abc || p_xbtn == btn_abc_num) {
        toggle_page();
        show_ui(m_type);
        after_commit();
    } else if (p_xbtn == btn_abc_space || p_xbtn == btn_123_space) {
        type_space();
        updateDisplay();
    } else if (is_delete_key(p_xbtn)) {
        m_delete.stop();
    } else if (p_xbtn == btn_prevPage || p_xbtn == btn_nextPage) {
        // The row is redrawn only if the page really changed.
        if (p_xbtn == btn_prevPage ? prev_page() : next_page())
            showCandidates();
    } else if (p_xbtn == btn_zh_lang || p_xbtn == btn_en_lang) {
        switch_language_keys(p_xbtn == btn_zh_lang ? e_english : e_chinese);
    } else if (kb_key_index(btn_26_, p_xbtn) >= 0 && label.size() == 1) {
        type_letter(label[0]);
        after_commit();
    } else if (kb_key_index(btn_123_, p_xbtn) >= 0 || kb_key_index(btn_symbol_, p_xbtn) >= 0) {
        type_label(label);
        updateDisplay();
    }
}

void pop_kb_chi::delete_once()
{
    delete_step();
    after_commit();
}

// Each page has its own delete key. The repeat must watch the one on the visible page, or it would
// find it unpressed and end.
qvbtn2* pop_kb_chi::shown_delete_key() const
{
    return m_type == e_num ? btn_123_delete : btn_abc_delete;
}

// ---- the statics -------------------------------------------------------------

void pop_kb_chi::lock_language(int lang)
{
    // Unknown values are rejected here, before either the text state or the keys change.
    pop_kb_chi* kb = active();
    if (!kb || (lang != 0 && lang != 1))
        return;
    // The qualified name reaches the text rules' function; a plain call would find this static one
    // again and recurse.
    kb->kb_chi_text::lock_language(lang);
    kb->lock_keys(lang);
}

void pop_kb_chi::lock_keys(int lang)
{
    // Must come first, because it sets the case key to its default state, which the Chinese branch
    // below then overrides with disabled.
    switch_language_keys(lang == 1 ? e_chinese : e_english);
    // A Chinese lock keeps the user on the letter page: the case and digit keys stay visible but
    // disabled, and the key back from the digits is hidden. An English lock disables only the
    // language key.
    if (lang == 1) {
        kb_set_state(btn_zh_lang, QV_STATE_DISABLE);
        for (qvbtn2* k : {btn_abc_case, btn_abc_num}) {
            kb_show(k, true);
            kb_set_state(k, QV_STATE_DISABLE);
        }
        kb_show(btn_num_abc, false);
        kb_set_state(btn_num_abc, QV_STATE_DISABLE);
    } else {
        kb_set_state(btn_en_lang, QV_STATE_DISABLE);
        for (qvbtn2* k : {btn_abc_case, btn_abc_num, btn_num_abc}) {
            kb_show(k, true);
            kb_set_state(k, QV_STATE_DEFAULT);
        }
    }
}

void pop_kb_chi::unlock_language()
{
    pop_kb_chi* kb = active();
    if (!kb)
        return;
    // Qualified for the same reason as in lock_language: the static function hides the inherited
    // one.
    kb->kb_chi_text::unlock_language();
    kb->unlock_keys();
}

void pop_kb_chi::unlock_keys()
{
    for (qvbtn2* k : {btn_zh_lang, btn_en_lang, btn_abc_num, btn_num_abc})
        kb_set_state(k, QV_STATE_DEFAULT);
    kb_show(btn_num_abc, true);
}

void pop_kb_chi::clear_confirmed_text()
{
    // Forgets only the confirmed result; the text being edited and the field stay as they are.
    if (pop_kb_chi* kb = active())
        kb->confirmed_text.clear();
}

void pop_kb_chi::clean_txt()
{
    // Empties only the field on screen. The edited text is kept, so the next updateDisplay writes
    // it back.
    pop_kb_chi* kb = active();
    if (kb && kb->txt_utf8)
        kb->txt_utf8->set_txt("");
}
