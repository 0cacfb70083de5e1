// xcont: the plain container, and the child loop by which containers,
// window roots and sub-layouts build their children.
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xobj.h"

class xcont : public xobj
{
public:
    // A plain toolkit object on the parent's object.
    explicit xcont(xobj* parent);
    ~xcont() override;
    static xcont* CreateSlef(xobj* parent);

    // The common attributes, then the child loop; the loop's result.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}
};

// The container child loop: for each child element of e in document order,
// the widget of its tag is created under c, loaded and appended to c's
// children. The first child that fails to load, or whose tag is not a widget
// class (logged), is destroyed at once; its later siblings are never
// created and the result is false.
bool load_children(xobj* c, xml_node e);
