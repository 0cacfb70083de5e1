/*
 * Keeps the confirmed text and the open pinyin composition apart, and moves the composition over
 * when a candidate is picked or the case, page or language changes. Each edit of the pinyin asks
 * the dictionary again and returns to the first candidate page, from which the label and paging
 * methods read. An empty candidate list goes with current_page -1. The language lock is static, so
 * it outlasts an opening and holds for every instance.
 */
#include "qv_pop/kb_chi_text.h"

bool kb_chi_text::m_language_locked = false;
e_input_mode kb_chi_text::s_locked_mode = e_english;

void kb_chi_text::open_text()
{
    m_type = e_small;
    m_input_mode = m_language_locked ? s_locked_mode : e_english;
    current_pinyin.clear();
    confirmed_text.clear();
    drop_candidates();
}

std::string kb_chi_text::field_text() const
{
    if (m_input_mode != e_chinese || m_type != e_small || current_pinyin.empty())
        return confirmed_text;
    std::string joined;
    // For display only: syllables "ni" and "hao" show as ni'hao, but the apostrophes never enter
    // current_pinyin.
    for (const std::string& s : m_dict.autoSplitPinyin(current_pinyin)) {
        if (!joined.empty())
            joined += "'";
        joined += s;
    }
    return confirmed_text + joined;
}

int kb_chi_text::page_count() const
{
    // Rounds up: 11 candidates give (11 + 4) / 5 = 3 pages, and none give 0.
    return ((int)current_candidates.size() + KB_CANDIDATES_PER_PAGE - 1) / KB_CANDIDATES_PER_PAGE;
}

std::vector<std::string> kb_chi_text::candidate_labels() const
{
    std::vector<std::string> out(KB_CANDIDATES_PER_PAGE);
    if (m_input_mode != e_chinese || !has_candidates())
        return out;
    for (int i = 0; i < KB_CANDIDATES_PER_PAGE; i++) {
        // With 11 candidates on the third page, i = 0 gives n = 10, the last one; the other four
        // keys keep empty labels.
        const size_t n = (size_t)(current_page * KB_CANDIDATES_PER_PAGE + i);
        if (n < current_candidates.size())
            out[i] = std::to_string(i + 1) + "." + current_candidates[n];
    }
    return out;
}

std::string kb_chi_text::page_line() const
{
    if (m_input_mode != e_chinese || !has_candidates())
        return "";
    return std::to_string(current_page + 1) + "/" + std::to_string(page_count());
}

void kb_chi_text::drop_candidates()
{
    current_candidates.clear();
    current_page = -1;
}

void kb_chi_text::setChineseCandidates()
{
    current_candidates = m_dict.candidates(current_pinyin);
    current_page = current_candidates.empty() ? -1 : 0;
}

bool kb_chi_text::pick_candidate(const std::string& label)
{
    const size_t dot = label.find('.');
    // An empty key's label has no dot, so pressing it changes nothing.
    if (dot == std::string::npos || dot + 1 >= label.size())
        return false;
    confirmed_text += label.substr(dot + 1);
    current_pinyin.clear();
    drop_candidates();
    return true;
}

void kb_chi_text::type_letter(char letter)
{
    if (m_input_mode == e_chinese && m_type == e_small) {
        current_pinyin += letter;
        setChineseCandidates();
    } else {
        confirmed_text += letter;
    }
}

void kb_chi_text::delete_step()
{
    // While pinyin letters are pending, delete shortens them; the confirmed text is touched only
    // once they are gone.
    if (m_input_mode == e_chinese && !current_pinyin.empty()) {
        current_pinyin.pop_back();
        setChineseCandidates();
        return;
    }
    removeLastUtf8Char(confirmed_text);
    if (m_input_mode == e_english)
        drop_candidates();
}

void kb_chi_text::clear_ChineseCandidate()
{
    confirmed_text += current_pinyin;
    current_pinyin.clear();
    drop_candidates();
}

void kb_chi_text::toggle_case()
{
    // This comes before the change of m_type, because field_text hides a composition outside
    // Chinese lower case.
    clear_ChineseCandidate();
    m_type = m_type == e_small ? e_big : e_small;
}

void kb_chi_text::toggle_page()
{
    clear_ChineseCandidate();
    // Upper case is not remembered: leaving the digit page leads to lower case.
    m_type = m_type == e_num ? e_small : e_num;
}

bool kb_chi_text::prev_page()
{
    if (current_page <= 0)
        return false;
    current_page--;
    return true;
}

bool kb_chi_text::next_page()
{
    if (current_page < 0 || current_page >= page_count() - 1)
        return false;
    current_page++;
    return true;
}

void kb_chi_text::switch_language(e_input_mode mode)
{
    clear_ChineseCandidate();
    m_input_mode = mode;
}

void kb_chi_text::lock_language(int lang)
{
    if (lang != 0 && lang != 1)
        return;
    m_language_locked = true;
    s_locked_mode = lang == 1 ? e_chinese : e_english;
    // Applies the lock to the current opening as well; later ones take it in open_text.
    switch_language(s_locked_mode);
}

void kb_chi_text::unlock_language()
{
    // The current mode stays; the next open_text starts in English.
    m_language_locked = false;
}
