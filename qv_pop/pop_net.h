// pop_net: the network-transfer popup. The main loop and every blocking
// loop call call_pop_net() in each pass; while a PC program holds a design
// transfer open (g_WorkOrder.IfOpen is 1) and the board link is up it holds
// the main thread in its own loop, keeping the design streaming and the
// screen alive, and gives the screen back when the transfer or the link ends.
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class pop_net : public pop
{
public:
    static pop_net* CreateSlef(void* parent);

    void OnInit() override;

    xobj* net_tip = nullptr;  // the message
};
