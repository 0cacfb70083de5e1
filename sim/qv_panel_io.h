// The panel viewer's hands: the actions of a script, of the mouse and of the
// keyboard done to the program as the panel's hardware would do them. A
// finger becomes the touch controller's records in the FIFO at the mapped
// "/dev/input/event1"; a machine key becomes a "key NAME 0|1" scenario line
// written to the simulated board's input (a FIFO or file, host path); a
// plug becomes the U-disk or mouse stand-in with its hot-plug events; a shot
// is a PNG of what the panel shows.
//
// Threads: the actions may come from the window's thread and a script's
// thread at once; each record and line is written whole.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "sim/qv_panel_frame.h"
#include "sim/qv_panel_script.h"

namespace qv_sim
{

class panel_io : public panel_actions
{
public:
    // Opens the touch FIFO (laid out first when missing) and the frame.
    panel_io(int rotation, const std::string& board_input);
    ~panel_io() override;
    panel_io(const panel_io&) = delete;
    panel_io& operator=(const panel_io&) = delete;

    // False when the panel's devices could not be opened.
    bool ready() const { return m_touch >= 0 && m_frame.pages() > 0; }
    const panel_frame& frame() const { return m_frame; }
    int rotation() const { return m_rotation; }

    bool press(int x, int y) override;
    bool move(int x, int y) override;
    bool release() override;
    bool key(const std::string& name, bool down) override;
    bool plug(const std::string& what, bool in) override;
    bool shot(const std::string& file) override;
    void wait(int ms) override;
    // Ends every wait at once and refuses further actions (the window was
    // closed while a script ran).
    void stop() { m_stop = true; }

private:
    bool touch(int x, int y, bool pressed);
    bool board_line(const std::string& line);

    int m_rotation;
    std::string m_board_input;
    int m_touch = -1;
    int m_board = -1;
    panel_frame m_frame;
    std::mutex m_lock;
    int m_x = 0, m_y = 0;  // where the finger is
    std::atomic<bool> m_stop{false};
};

}  // namespace qv_sim
