// Sub-layout containers.
//
// Threads: main-loop thread only.
#include "lv_ctl/xsub.h"

#include <memory>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xfactory.h"
#include "uilt/xml.h"

// Builds a container whose own attributes come from its element, while its children come from a
// second layout document.
QV_REGISTER_WIDGET(xsub);

xsub::xsub(xobj* parent) : xobj(parent)
{
    m_type = "xsub";
    bind(lv_obj_create(lv_parent_of(parent)));
}

xsub::~xsub()
{
    exit();
}

xsub* xsub::CreateSlef(xobj* parent)
{
    return new xsub(parent);
}

bool xsub::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    // The parsed document is freed on return; when it cannot be loaded, the container stays placed
    // but childless.
    std::unique_ptr<xml> doc(xml::load(dir_app + xattr(node, "path_xml")));
    if (!doc)
        return false;
    return load_children(this, xml_node(doc->root()));
}
