// Shared include blocks and their registry.
//
// Threads: main-loop thread only.
#include "lv_ctl/xinclude.h"

#include <algorithm>
#include <memory>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "uilt/log.h"
#include "uilt/xml.h"

// Loading looks up the file in a static registry: the include that first builds it keeps the block
// as its own child, and later includes only add a record pointing at that owner and block.
// update_parent() then goes through a window's records and moves the owning includes under that
// window. The records hold plain pointers, so exit() must drop those that name a widget before the
// widget goes.
QV_REGISTER_WIDGET(xinclude);

std::vector<xinclude_inf*> xinclude::v_xinclude_inf;

xinclude::xinclude(xobj* parent) : xcont(parent)
{
    m_type = "xinclude";
}

xinclude::~xinclude()
{
    // Runs before the base destructor deletes the children, so no record outlives the block it
    // points to.
    exit();
}

xinclude* xinclude::CreateSlef(xobj* parent)
{
    return new xinclude(parent);
}

void xinclude::add_record(const std::string& path, xinclude* owner, xobj* block)
{
    v_xinclude_inf.push_back(new xinclude_inf{path, owner, block, p_xwin, this});
}

bool xinclude::build_block(const std::string& path)
{
    std::unique_ptr<xml> doc(xml::load(path));
    if (!doc)
        return true;  // nothing built and nothing recorded: a later include tries the file again
    xml_node root(doc->root());
    xobj* block = ClassFactory::getInstance()->CreateObjectByName(root.tag(), this);
    // The block is not in m_v yet, so a failed one has to be deleted here; delete on null does
    // nothing.
    if (!block || !block->load(root, nullptr)) {
        delete block;
        log::d("xinclude::load() -> %s faill!", root.tag().c_str());
        return false;
    }
    add_record(path, this, block);
    add_child(block);
    return true;
}

bool xinclude::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    std::string path = dir_app + xattr(node, "path_xml");
    int i = exist(path);
    if (i < 0)
        return build_block(path);
    add_record(path, v_xinclude_inf[i]->p_xinclude, v_xinclude_inf[i]->p_xcont);
    return true;
}

void xinclude::exit()
{
    auto kept = [this](const xinclude_inf* r) { return r->p_xinclude != this && r->p_from != this; };
    // Unlike std::remove_if, a partition keeps the dropped pointers intact behind gone, so they
    // can be deleted; the stable form preserves record order for exist() and blocks_of().
    auto gone = std::stable_partition(v_xinclude_inf.begin(), v_xinclude_inf.end(), kept);
    for (auto it = gone; it != v_xinclude_inf.end(); ++it)
        delete *it;
    v_xinclude_inf.erase(gone, v_xinclude_inf.end());
    xcont::exit();
}

int xinclude::exist(const std::string& path)
{
    for (size_t i = 0; i < v_xinclude_inf.size(); i++) {
        if (v_xinclude_inf[i]->path_xml == path)
            return (int)i;
    }
    return -1;
}

void xinclude::update_parent(xwin* w)
{
    for (xinclude_inf* r : v_xinclude_inf) {
        if (r->p_xwin == w)
            r->p_xinclude->set_parent(w);
    }
}

std::vector<xinclude*> xinclude::blocks_of(const xwin* w)
{
    std::vector<xinclude*> out;
    for (const xinclude_inf* r : v_xinclude_inf) {
        // A window that includes one file twice has two records, so the owner is listed twice.
        if (r->p_xwin == w)
            out.push_back(r->p_xinclude);
    }
    return out;
}
