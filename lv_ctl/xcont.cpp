// xcont and the container child loop.
//
// Threads: main-loop thread only.
#include "lv_ctl/xcont.h"

#include "lv_ctl/xfactory.h"
#include "uilt/log.h"

QV_REGISTER_WIDGET(xcont);

xcont::xcont(xobj* parent) : xobj(parent)
{
    m_type = "xcont";
    bind(lv_obj_create(lv_parent_of(parent)));
}

xcont::~xcont()
{
    exit();
}

xcont* xcont::CreateSlef(xobj* parent)
{
    return new xcont(parent);
}

bool xcont::load(xml_node node, void* pdlg)
{
    // The base load's result is dropped, so what decides the container's success is the child loop
    // alone.
    xobj::load(node, pdlg);
    return load_children(this, node);
}

bool load_children(xobj* c, xml_node e)
{
    for (xml_node x = e.child_first(); x.exist(); x = x.brother_next()) {
        xobj* child = ClassFactory::getInstance()->CreateObjectByName(x.tag(), c);
        if (!child) {
            log::d("load_children: <%s> is not a widget class, <%s name=%s> fail!", x.tag().c_str(),
                   e.tag().c_str(), c->name().c_str());
            // Children appended in earlier passes stay in c; a failure stops the loop without
            // undoing them.
            return false;
        }
        if (!child->load(x, nullptr)) {
            delete child;
            return false;
        }
        // Appended after its load succeeded, so the delete above leaves no entry made here
        // pointing to a dead child.
        c->add_child(child);
    }
    return true;
}
