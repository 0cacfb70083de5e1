// The list placeholder tags.
//
// Threads: main-loop thread only.
#include "qv_ctl/qvlist.h"

#include "lv_ctl/xfactory.h"

QV_REGISTER_WIDGET(qvlist);
QV_REGISTER_WIDGET(qvlist_scrollbar);

qvlist_scrollbar::qvlist_scrollbar(xobj* parent) : xobj(parent)
{
    m_type = "qvlist_scrollbar";
}

bool qvlist_scrollbar::load(xml_node node, void*)
{
    obj_init(node);
    return true;
}
