// xsub: a plain container whose children come from a second layout file
// ("path_xml" under the program folder). The file's root element itself is
// not read, and child elements of the xsub element are ignored.
//
// Threads: main-loop thread only.
#pragma once

#include "lv_ctl/xobj.h"

class xsub : public xobj
{
public:
    explicit xsub(xobj* parent);
    ~xsub() override;
    static xsub* CreateSlef(xobj* parent);

    // False when the file cannot be read or a child fails.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}
};
