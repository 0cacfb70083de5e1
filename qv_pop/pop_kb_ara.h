// pop_kb_ara: the Arabic keyboard: 41 letter keys labelled by the layout,
// space and delete; every new character goes in front of the text, which is
// kept in display order. Its static ArabicFormat turns a UTF-16 Arabic text
// into its contextual presentation forms for the lettering window's stroke
// fonts. The text rules are kb_ara_text's and the shaping is
// kb_arabic_shape's; this class puts them on its keys and its text field.
//
// The statics act on the one keyboard object (kb_single); without one
// they return empty results.
//
// Threads: main-loop thread only (ArabicFormat: any).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qv_pop/kb_ara_text.h"
#include "qv_pop/pop_kb_base.h"

constexpr int KB_ARA_KEYS = 41;

class pop_kb_ara : public pop_kb_base, public kb_ara_text, public kb_single<pop_kb_ara>
{
public:
    pop_kb_ara() : pop_kb_base(true) {}
    static pop_kb_ara* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // Shapes the UTF-16 units of srcbuff (host order; they end at a zero
    // unit or after src_units units) into getbuff, which has room for
    // dst_units units; the number of units written.
    static uint16_t ArabicFormat(const uint8_t* srcbuff, size_t src_units, uint8_t* getbuff,
                                 size_t dst_units);

    xcont* cont_abc = nullptr;
    std::vector<qvbtn2*> btn_26_;
    qvbtn2* btn_abc_space = nullptr;
    qvbtn2* btn_ara_lang = nullptr;
    qvbtn2* txt_utf8 = nullptr;

protected:
    void delete_once() override;

private:
    void show_text();
};
