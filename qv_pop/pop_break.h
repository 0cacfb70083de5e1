// pop_break: the thread-break popup, opened by system error 35. It shows
// the needle that broke; the operator can move the frame back by 10 or 20
// stitches along the design while the machine stands, close it, or press
// the machine's start or stop key, which the blocking loop watches while
// this popup is open (it closes it and posts the start or stop message).
//
// Threads: main-loop thread.
#pragma once

#include "qv_pop/pop.h"

class xtxt;

class pop_break : public pop
{
public:
    static pop_break* CreateSlef(void* parent);

    void OnInit() override;
    // The current needle.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    xtxt* txt_title = nullptr;  // not looked up
    xtxt* txt_needle = nullptr;
    qvbtn2* btn_esc = nullptr;
    xtxt* txt_esc = nullptr;
    qvbtn2* btn_sub_10 = nullptr;
    qvbtn2* btn_sub_20 = nullptr;

private:
    void move_back(uint32_t stitches);
};

// The message to the main window that repaints its status column at once.
constexpr uint32_t MSG_MAIN_STATUS_NOW = 422;
