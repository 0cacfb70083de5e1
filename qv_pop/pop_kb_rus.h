// pop_kb_rus: the Russian keyboard: a Cyrillic letter page (ЙЦУКЕН), an
// English letter page (QWERTY), each with its case key, and a digit and
// symbol page; every opening starts empty on the Cyrillic lower-case page.
// The lettering window locks it to Cyrillic while it shows. The text rules
// are kb_rus_text's; this class puts them on its keys and its text field.
//
// The statics act on the one keyboard object (kb_single); without one
// they do nothing or return empty results.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qv_pop/kb_rus_text.h"
#include "qv_pop/pop_kb_base.h"

class pop_kb_rus : public pop_kb_base, public kb_rus_text, public kb_single<pop_kb_rus>
{
public:
    pop_kb_rus() : pop_kb_base(true) {}
    static pop_kb_rus* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // Cyrillic only: the page and switch keys disabled, the switch key's label red.
    static void lock_language();
    static void unlock_language();

    void show_ui(e_ui_rus_kb_type type);

    xcont* cont_rus = nullptr;
    std::vector<qvbtn2*> btn_rus_32_;
    qvbtn2* btn_ru_case = nullptr;
    qvbtn2* btn_abc_num = nullptr;
    qvbtn2* btn_abc_space = nullptr;
    qvbtn2* btn_rus_eng_switch = nullptr;
    xcont* cont_num = nullptr;
    std::vector<qvbtn2*> btn_123_;
    std::vector<qvbtn2*> btn_symbol_;
    qvbtn2* btn_num_abc = nullptr;
    qvbtn2* btn_123_space = nullptr;
    qvbtn2* txt_utf8 = nullptr;
    xcont* cont_eng = nullptr;
    std::vector<qvbtn2*> btn_eng_26_;
    qvbtn2* btn_eng_abc_case = nullptr;

protected:
    void delete_once() override;
    qvbtn2* shown_delete_key() const override;

private:
    void show_text();
    bool types(const xobj* b) const;
};
