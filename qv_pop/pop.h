// pop: the base of every popup, a window on the system layer. A blocking
// popup is shown by qv_app::show_pop, which runs a reduced main loop until
// the popup asks to close (b_exit_pop) and then hands its result (b_ret)
// to the caller; the progress bar and the busy animation are only shown
// and hidden. A popup closes itself from OnClicked: its no button, or a
// call with a null button and 2, closes with no; its yes button, or a null
// button and 1, with yes.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

#include "lv_ctl/xfind.h"
#include "qv_zpp/e_pop_type.h"
#include "qv_zpp/win.h"

class qvbtn2;

class pop : public win
{
public:
    static pop* CreateSlef(void* parent);

    // Finds "btn_no" and "btn_yes" (either may be missing).
    void OnInit() override;
    // Clears the close request and the result.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // Ends the blocking loop with ret: the root hidden and the screen pushed
    // out (a popup smaller than the screen first copies the shown page into
    // the hidden one, so the redraw lands on the rest of the screen).
    void close(bool ret);

    qvbtn2* btn_no = nullptr;
    qvbtn2* btn_yes = nullptr;
    bool b_exit_pop = true;
    bool b_ret = false;
    // The kind asked for by the latest kind-based show_pop; popups serving
    // several kinds read it in OnShow.
    static e_pop_type s_type;
};

// Closing values of OnClicked with a null button.
constexpr uint32_t POP_CLOSE_YES = 1;
constexpr uint32_t POP_CLOSE_NO = 2;

// The widget of that name in the popup's layout as class T; null, reported
// loudly (lv_ctl/xfind.h), when missing.
template <class T>
T* pop_find(xwin* root, const char* name)
{
    return xfind<T>(root, name, root ? root->name() : "popup");
}
