// win: the base of every window, popup and top overlay. A window object is
// created by class name from the window list, bound to the root widget of
// its layout, and receives the framework's calls: OnInit once after the
// layout is built, OnShow and OnHide, OnPaint in every main-loop pass while
// it is the topmost element (after OnPaintInclude for each shared include
// block it shows), button events as messages (OnPressed, OnPressing,
// OnClicked) and the messages posted to it (OnMsg).
//
// A window class is registered with QV_REGISTER_WIN(name) in its own source
// file and has `static name* CreateSlef(void* parent)`.
//
// Threads: main-loop thread; posting may be done from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "lv_ctl/win_call.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"

class xinclude;

class win : public win_call
{
public:
    explicit win(win* parent = nullptr);

    virtual void OnInit() {}
    virtual void OnReset() {}
    void OnShow() override {}
    void OnPaint() override {}
    // Forwards to the main window's OnPaintInclude: the shared blocks are
    // painted by the main window whatever window shows them.
    void OnPaintInclude(xinclude* p_xinc) override;
    void OnHide() override {}
    virtual void OnExit() {}
    void OnPressed(xobj*, uint32_t) override {}
    void OnClicked(xobj*, uint32_t) override {}
    void OnPressing(xobj*, uint32_t) override {}
    virtual void OnMsg(uint32_t, uint32_t, void*) {}

    // to_win to this window
    virtual void PostMsgToSelf(uint32_t param1, uint32_t param2, void* p_void);
    // to_win to the loaded window of that class; nothing when none
    virtual void PostMsgToWin(const std::string& class_name, uint32_t param1, uint32_t param2, void* p_void);
    // to_app
    virtual void PostMsgToApp(uint32_t param1, uint32_t param2, void* p_void);

    win* p_parent = nullptr;  // always null
    xwin* p_xwin = nullptr;   // the layout's root, set by the shell after loading

protected:
    void post_from_lv(uint32_t code, uint32_t xy, xobj* widget) override;
    void key_click() override;
    void tp_clear() override;
};
