// Window roots.
//
// Threads: main-loop thread only.
#include "lv_ctl/xwin.h"

#include "lv_ctl/win_call.h"
#include "lv_ctl/xattr.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xinclude.h"
#include "uilt/log.h"

// Provides the root widgets of windows and links them to the window object behind p_call.
// xwin_create_root picks class and layer from the tag, load reads the root's attributes and then
// its children, and show, hide and paint act on the widgets before telling the window. Without a
// window object the callbacks are skipped.
xwin::xwin(xobj* parent) : xcont(parent)
{
    m_type = "xwin";
}

xwin::~xwin()
{
    // the toolkit objects go while this is still a root, and without telling
    // the window: their deletion events reach the root's window pointer
    p_call = nullptr;
    exit();
    delete m_bg_png;
    m_bg_png = nullptr;
}

bool xwin::load(xml_node node, void* pdlg)
{
    // The root is its own window; this is set before the background and the children are loaded.
    p_xwin = this;
    xobj::load(node, pdlg);
    if (m_name.empty()) {
        log::d("<%s name=NULL ,faill!", node.tag().c_str());
        return false;
    }
    m_dir_png = dir_app + xattr(node, "dir_png");
    if (m_dir_png.empty()) {
        log::d("<%s dir_png=NULL ,faill!", node.tag().c_str());
        return false;
    }
    if (xattr_given(node, "bg_png")) {
        // Loaded ahead of the children, as the toolkit draws later siblings on top.
        m_bg_png = ximg::load_png(node, this, this, "", "", "", "bg_png");
        log::d("m_name=%s,%p", m_name.c_str(), (void*)m_bg_png);
    }
    return load_children(this, node);
}

void xwin::show()
{
    xobj::show();
    xinclude::update_parent(this);
    if (p_call)
        p_call->OnShow();
}

void xwin::hide()
{
    xobj::hide();
    if (p_call)
        p_call->OnHide();
}

void xwin::paint()
{
    if (!p_call)
        return;
    // Included blocks are painted first, so the window's own OnPaint has the last word.
    for (xinclude* inc : xinclude::blocks_of(this))
        p_call->OnPaintInclude(inc);
    p_call->OnPaint();
}

xpop::xpop(xobj* parent) : xwin(parent)
{
    m_type = "xpop";
}

bool xpop::load(xml_node node, void* pdlg)
{
    // Unlike xwin, a popup reports success whatever the base load returned.
    xwin::load(node, pdlg);
    return true;
}

xtop::xtop(xobj* parent) : xwin(parent)
{
    m_type = "xtop";
}

bool xtop::load(xml_node node, void* pdlg)
{
    xwin::load(node, pdlg);
    return true;
}

xwin* xwin_create_root(const std::string& tag)
{
    xwin* root;
    if (tag == "xpop") {
        root = new xpop(Layer::sys());
        root->set_layer(E_LAYER_SYS);
    } else if (tag == "xtop") {
        root = new xtop(Layer::top());
        root->set_layer(E_LAYER_TOP);
    } else {
        // Takes every tag other than xpop and xtop.
        root = new xwin(Layer::act());
        root->set_layer(E_LAYER_ACT);
    }
    return root;
}
