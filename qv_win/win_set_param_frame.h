// win_set_param_frame: the frame-parameter window, as far as the hoop page
// needs it: the hoop kind it edits and the picture flags the hoop page
// reads, and the message that gives it a hoop kind (its first parameter),
// on which it copies that hoop's record into its editing copy and its
// backup. Its own editor comes with the parameter windows; until then it
// shows its layout like the other stand-ins.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_devparam.h"
#include "qv_win/win.h"

class win_set_param_frame : public win
{
public:
    static win_set_param_frame* CreateSlef(void*) { return new win_set_param_frame(); }

    // param1: the hoop kind to edit.
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;

    static uint8_t sel_frame_type;  // the hoop kind edited
    static bool g_frame_status;     // picture flags of the lists
    static bool g_add_frame_status;

    _EMB_FRAME m_edit = {};
    _EMB_FRAME m_backup = {};
};
