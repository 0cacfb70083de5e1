#include "sim/qv_panel_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/qv_evdev_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_touch_standin.h"
#include "platform/qv_usb_standin.h"

namespace qv_sim
{

namespace
{

const char* const k_touch_node = "/dev/input/event1";
const char* const k_disk = "sda";
const int k_mouse_node = 2;

}  // namespace

panel_io::panel_io(int rotation, const std::string& board_input)
    : m_rotation(rotation), m_board_input(board_input)
{
    signal(SIGPIPE, SIG_IGN);  // a board that went away is reported, not fatal
    qv_panel_standin_setup();
    m_touch = qv_evdev_open_writer(k_touch_node);
    m_frame.open("/dev/fb0");
}

panel_io::~panel_io()
{
    if (m_touch >= 0)
        close(m_touch);
    if (m_board >= 0)
        close(m_board);
}

bool panel_io::touch(int x, int y, bool pressed)
{
    if (m_stop)
        return false;
    std::lock_guard<std::mutex> lk(m_lock);
    m_x = x;
    m_y = y;
    return m_touch >= 0 && qv_touch_standin_send(m_touch, x, y, pressed);
}

bool panel_io::press(int x, int y)
{
    return touch(x, y, true);
}

bool panel_io::move(int x, int y)
{
    return touch(x, y, true);
}

bool panel_io::release()
{
    int x, y;
    {
        // The lock is dropped before touch() is called, because touch() takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lk(m_lock);
        x = m_x;
        y = m_y;
    }
    return touch(x, y, false);
}

// The board's input opened on first use, without waiting for a reader.
bool panel_io::board_line(const std::string& line)
{
    std::lock_guard<std::mutex> lk(m_lock);
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking with
    // the lock held. The descriptor then stays -1 and the next line tries again.
    if (m_board < 0 && !m_board_input.empty())
        m_board = open(m_board_input.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (m_board < 0) {
        fprintf(stderr, "qv_panel_viewer: no simulated board input at %s\n", m_board_input.c_str());
        return false;
    }
    const std::string text = line + "\n";
    // Text and newline go out in one write; a short count is handled like an error, and the line
    // is not sent again.
    if (write(m_board, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
        return true;
    close(m_board);  // gone: open again next time
    m_board = -1;
    return false;
}

bool panel_io::key(const std::string& name, bool down)
{
    return board_line("key " + name + (down ? " 1" : " 0"));
}

bool panel_io::plug(const std::string& what, bool in)
{
    if (what == "udisk")
        return in ? qv_usb_standin_plug_disk(k_disk) : qv_usb_standin_unplug_disk(k_disk);
    if (what == "mouse")
        return in ? qv_usb_standin_plug_mouse(k_mouse_node) : qv_usb_standin_unplug_mouse(k_mouse_node);
    return false;
}

bool panel_io::shot(const std::string& file)
{
    std::vector<uint32_t> px;
    return m_frame.portrait(m_rotation, &px) && write_png(file, px.data(), PANEL_W, PANEL_H);
}

void panel_io::wait(int ms)
{
    const int k_slice_ms = 10;
    // Sleeping in slices lets stop() take effect within about 10 ms. wait(25) sleeps 10, 10 and 5
    // ms; zero or less returns at once.
    for (int left = ms; left > 0 && !m_stop; left -= k_slice_ms)
        usleep(static_cast<useconds_t>(left < k_slice_ms ? left : k_slice_ms) * 1000);
}

}  // namespace qv_sim
