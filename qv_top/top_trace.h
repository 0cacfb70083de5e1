// top_trace: the overlay over the main window that traces the design's
// outline on the machine or centres the design in the hoop, each from the
// frame's current position, or closes.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>

#include "machine/qv_devparam.h"
#include "machine/qv_embinfo.h"
#include "qv_top/top.h"

class top_trace : public top
{
public:
    static top_trace* CreateSlef(void* parent);

    void OnInit() override;
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    xobj* btn_outline_trace = nullptr;
    xobj* btn_fast_centering = nullptr;
    xobj* btn_trace_cancel = nullptr;

private:
    // The question before a move, unless the machine is running, ready or moving.
    bool confirm_move();
    void outline_trace();
    void fast_centering();
    // The start point in the sidecar and on the board, the overlay closed.
    void store_start_and_close(bool to_origin);
};

// The start point that centres the design's current extents in the hoop
// (0.1 mm).
void fast_centering_start(const _EMB_FRAME& frame, const _EMB_BASE& base, int32_t* xstart, int32_t* ystart);
