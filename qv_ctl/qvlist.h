// Two placeholder tags of the layouts, "qvlist" and "qvlist_scrollbar":
// widgets without a toolkit object that draw nothing. The paged lists
// themselves are drawn by their windows (qv_list.h).
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xobj.h"

class qvlist : public xobj
{
public:
    explicit qvlist(xobj* parent) : xobj(parent) {}
    static qvlist* CreateSlef(xobj* parent) { return new qvlist(parent); }
    // Reads nothing.
    bool load(xml_node, void*) override { return true; }
};

class qvlist_scrollbar : public xobj
{
public:
    explicit qvlist_scrollbar(xobj* parent);
    static qvlist_scrollbar* CreateSlef(xobj* parent) { return new qvlist_scrollbar(parent); }
    // Records "name", "rect" and the user texts; there is no object to
    // apply them to.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}
};
