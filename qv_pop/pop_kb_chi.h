// pop_kb_chi: the pinyin keyboard. In Chinese mode the letters typed on the
// lower-case page are a composition that the dictionary turns into
// candidates, five a page; touching a candidate appends its characters. In
// English mode, and on the upper-case page, letters are typed as they
// stand. A digit and symbol page, the case key and the language keys
// complete it; the lettering window can lock it to one language. The text
// rules are kb_chi_text's; this class puts them on its keys, its candidate
// row and its text field. The dictionary and syllable files are read once,
// from the Chinese resource folder, at initialisation.
//
// The statics act on the one keyboard object (kb_single); without one
// they do nothing or return empty results.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qv_pop/kb_chi_text.h"
#include "qv_pop/pop_kb_base.h"

class xtxt;

// The prompt of the empty text field while the keyboard names a new folder.
constexpr int TEXT_KB_NEW_FOLDER = 62403;

class pop_kb_chi : public pop_kb_base, public kb_chi_text, public kb_single<pop_kb_chi>
{
public:
    pop_kb_chi() : pop_kb_base(true) {}
    static pop_kb_chi* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnHide() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // 1 locks to Chinese, 0 to English; other values are ignored.
    static void lock_language(int lang);
    static void unlock_language();
    static void clear_confirmed_text();
    static void clean_txt();

    void show_ui(_e_ui_type type);
    void showCandidates();
    void updateDisplay();
    void switch_language_keys(e_input_mode mode);

    xcont* cont_abc = nullptr;
    std::vector<qvbtn2*> btn_26_;
    qvbtn2* btn_abc_case = nullptr;
    qvbtn2* btn_abc_num = nullptr;
    qvbtn2* btn_abc_space = nullptr;
    xcont* cont_num = nullptr;
    std::vector<qvbtn2*> btn_123_;
    qvbtn2* btn_num_abc = nullptr;
    qvbtn2* btn_123_space = nullptr;
    xcont* cont_candidates = nullptr;
    std::vector<qvbtn2*> btn_candidate_;
    qvbtn2* btn_prevPage = nullptr;
    qvbtn2* btn_nextPage = nullptr;
    qvbtn2* btn_en_lang = nullptr;
    qvbtn2* btn_zh_lang = nullptr;
    qvbtn2* txt_utf8 = nullptr;
    std::vector<qvbtn2*> btn_symbol_;
    xtxt* current_candidate_page = nullptr;

protected:
    void delete_once() override;
    qvbtn2* shown_delete_key() const override;

private:
    void show_candidate_area(bool shown);
    void lock_keys(int lang);
    void unlock_keys();
    void after_commit();

    // What the empty text field shows: the prompt of the browser's new
    // folder while the keyboard names one, else nothing.
    std::string m_prompt;
};
