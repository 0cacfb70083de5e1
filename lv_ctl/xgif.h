// xgif: an animated GIF ("path_gif" in the window's picture folder), which
// starts paused on a blank frame and runs only between restart() and
// pause(): the busy animation restarts it when shown and pauses it when
// hidden.
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xobj.h"

class xgif : public xobj
{
public:
    explicit xgif(xobj* parent);
    ~xgif() override;
    static xgif* CreateSlef(xobj* parent);

    // The common attributes, "opa" (default 0) as the background opacity,
    // and the GIF, blanked and paused. A GIF that cannot be opened is
    // logged; the load still succeeds.
    bool load(xml_node node, void* pdlg) override;
    void lv_event_call(win_call*, uint32_t, uint32_t, void*) override {}
    void set_state(_QV_STATE) override {}

    // Opens the GIF at the system path; true when the toolkit opened it.
    bool load_gif(const std::string& path);
    // From the first frame, running; nothing without a GIF.
    void restart();
    // Stops on the frame shown; nothing without a GIF.
    void pause();
    bool is_open() const;

private:
    std::string m_path;
};
