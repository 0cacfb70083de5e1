// Window roots: the root widget of one window (xwin), popup (xpop) or top
// overlay (xtop) layout, on its display layer. A root knows its window
// object (p_call), its picture folder and its layer; every widget built
// below it records it as its window.
//
// The shell's side: xwin_create_root() makes the root its tag chooses; the
// shell sets p_call and loads it, and destroys a root whose load fails.
// Each paint step calls paint() on the current root.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xlayer.h"

class ximg;
class win_call;

class xwin : public xcont
{
public:
    explicit xwin(xobj* parent);
    ~xwin() override;

    // Its own window first, then the common attributes; a root needs a name
    // and a picture folder ("dir_png" under the program folder); then the
    // background picture "bg_png" below every child, then the children.
    bool load(xml_node node, void* pdlg) override;
    // Both also move the window's shared include blocks into it (show) and
    // call the window's OnShow or OnHide, even when nothing changed.
    void show() override;
    void hide() override;
    // OnPaintInclude for every shared block this window shows, then OnPaint.
    void paint();

    void set_layer(_E_LAYER l) { layer = l; }
    _E_LAYER Layer() const { return layer; }
    std::string dir_png() const { return m_dir_png; }

    win_call* p_call = nullptr;

protected:
    std::string m_dir_png;
    _E_LAYER layer = E_LAYER_ACT;
    ximg* m_bg_png = nullptr;  // not among the children
};

// Their load reports true whatever the root's load reported.
class xpop : public xwin
{
public:
    explicit xpop(xobj* parent);
    bool load(xml_node node, void* pdlg) override;
};

class xtop : public xwin
{
public:
    explicit xtop(xobj* parent);
    bool load(xml_node node, void* pdlg) override;
};

// The root for a layout file's root tag: "xpop" on the system layer, "xtop"
// on the top layer, anything else an xwin on the act layer. Not loaded yet.
xwin* xwin_create_root(const std::string& tag);
