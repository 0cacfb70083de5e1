// xtxt_fast: a short text in the built-in 16-pixel font for values that
// change often: the label shows the widget's own 100-byte buffer in place
// (no copy, no style lookup), an overlong line ends in dots, and colour
// commands inside the text are interpreted. The text does not follow the
// language.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xobj.h"

class xtxt_fast : public xobj
{
public:
    static const size_t k_buf_size = 100;  // 99 bytes and the terminating zero

    explicit xtxt_fast(xobj* parent);
    ~xtxt_fast() override;
    static xtxt_fast* CreateSlef(xobj* parent);

    // The common attributes, the label, and "txt" when given. Always true.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}
    void update_language(uint8_t) override {}
    virtual void update_language_ex(uint8_t, std::string) {}

    // Nothing for an empty t; otherwise shows t, cut to the buffer at the
    // end of its last whole UTF-8 character.
    void set_txt(const std::string& t);
    void set_w(int32_t w);
    std::string txt() const { return m_txt; }
    lv_obj_t* lv_lable() const { return m_p_lv_lable; }

private:
    char m_txt[k_buf_size] = {};
    lv_obj_t* m_p_lv_lable = nullptr;
};

// The length of the longest start of s, at most max bytes, that ends on a
// UTF-8 character boundary.
size_t utf8_cut(const std::string& s, size_t max);
