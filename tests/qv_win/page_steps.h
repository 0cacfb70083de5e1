// Steps the tests of the main window's design pages share: a number typed
// on the real keypad popup, the board commands received since a mark with
// their data, and the page shown.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "qv_pop/pop_number.h"
#include "qv_zpp/qv_app.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_win/panel_fixture.h"

namespace page_steps
{

// Types text (a leading "-" is the sign key after the digits) on the number popup and presses OK, twice
// when the first press only held the entry to its range. False when the
// popup is another one.
inline bool type_number(xwin_inf* top, const std::string& text)
{
    pop_number* p = top ? dynamic_cast<pop_number*>(top->p_call) : nullptr;
    if (!p)
        return false;
    p->OnClicked(p->btn_cl, 0);
    for (char c : text)
        if (c >= '0' && c <= '9')
            p->OnClicked(p->btn_digit[c - '0'], 0);
    if (!text.empty() && text[0] == '-')
        p->OnClicked(p->btn_add_sub, 0);
    p->OnClicked(p->btn_yes, 0);
    if (p->m_b_over)
        p->OnClicked(p->btn_yes, 0);
    return true;
}

// The frames other than polls the board received after mark, once it has
// taken the last one the program sent.
inline std::vector<qv_sim::sim_frame> frames_since(qv_sim::board& b, size_t mark)
{
    EXPECT_TRUE(link_test::board_took_commands()) << "the board never took the last command";
    std::vector<qv_sim::sim_frame> all = b.commands();
    return std::vector<qv_sim::sim_frame>(
        all.begin() + static_cast<long>(mark < all.size() ? mark : all.size()), all.end());
}

// The last frame of class c and sub-command s after mark; null when none.
inline const qv_sim::sim_frame* last_of(const std::vector<qv_sim::sim_frame>& f, int c, int s)
{
    for (auto it = f.rbegin(); it != f.rend(); ++it)
        if (it->cmd1 == c && it->cmd2 == s)
            return &*it;
    return nullptr;
}

template <class T>
T field_at(const std::vector<uint8_t>& data, size_t offset)
{
    T v{};
    if (offset + sizeof(T) <= data.size())
        memcpy(&v, data.data() + offset, sizeof(T));
    return v;
}

}  // namespace page_steps
