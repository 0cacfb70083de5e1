// The pinyin keyboard's text rules, apart from its widgets: the confirmed
// text and the pinyin composition, the candidate list and its pages of five,
// the Chinese and English modes with the lettering window's lock, and what
// each key does to them. The popup "pop_kb_chi" derives from it and puts
// the results on its keys, its candidate area and its text field.
//
// Threads: main-loop thread only.
#pragma once

#include <string>
#include <vector>

#include "qv_pop/kb_text.h"
#include "qv_pop/pinyin_dict.h"

enum e_input_mode { e_english = 0, e_chinese = 1 };

constexpr int KB_CANDIDATES_PER_PAGE = 5;

class kb_chi_text
{
public:
    std::string confirmed_text;  // the text typed so far: the result
    std::string current_pinyin;  // letters not yet turned into characters
    int current_page = -1;       // candidate page shown, -1 none
    std::vector<std::string> current_candidates;
    e_input_mode m_input_mode = e_english;
    _e_ui_type m_type = e_small;
    pinyin_dict m_dict;

    static bool m_language_locked;
    static e_input_mode s_locked_mode;  // the mode a lock holds

    // Opening: lower case, English unless locked, everything empty.
    void open_text();
    // What the text field shows: in Chinese lower case the composition's
    // syllables follow, joined by "'".
    std::string field_text() const;
    // The candidate keys' labels ("1.你", "" for an empty key) and the page
    // line ("1/3"); empty labels and line without candidates.
    std::vector<std::string> candidate_labels() const;
    std::string page_line() const;
    int page_count() const;
    bool has_candidates() const { return current_page >= 0 && !current_candidates.empty(); }

    // Keys. A candidate key's label: what follows its first '.' is taken;
    // false when there is nothing to take.
    bool pick_candidate(const std::string& label);
    void type_letter(char letter);
    void type_label(const std::string& label) { confirmed_text += label; }
    void type_space() { confirmed_text += " "; }
    void delete_step();
    void toggle_case();
    void toggle_page();
    bool prev_page();
    bool next_page();
    void switch_language(e_input_mode mode);
    // The composition appended as plain letters, candidates cleared.
    void clear_ChineseCandidate();

    // Locks to Chinese (1) or English (0); other values are ignored.
    void lock_language(int lang);
    void unlock_language();

private:
    void setChineseCandidates();
    void drop_candidates();
};
