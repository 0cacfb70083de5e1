/*
 * Keeps the state of each PC connection and a registry of the sessions alive. A session registers
 * itself on construction, which gives it a slot and a temporary file name of its own, and
 * unregisters on destruction. The panel-wide work order flag is derived from the whole registry,
 * so whatever opens or closes a transfer must be followed by net_work_order_update.
 */
#include "network/qv_net_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "network/qv_work_order.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

std::vector<net_session*> s_sessions;

unsigned free_slot()
{
    for (unsigned slot = 0;; slot++) {
        // Takes the lowest number not in use: with slots 0 and 2 alive a new session gets 1, and
        // thus tmp1.dat.
        if (std::none_of(s_sessions.begin(), s_sessions.end(),
                         [slot](const net_session* s) { return s->slot() == slot; }))
            return slot;
    }
}

std::string temp_of(unsigned slot)
{
    return slot == 0 ? "tmp.dat" : "tmp" + std::to_string(slot) + ".dat";
}

}  // namespace

net_session::net_session() : m_slot(free_slot()), m_temp(temp_of(m_slot))
{
    s_sessions.push_back(this);
}

net_session::~net_session()
{
    abandon_upload();
    // Removed before the update below, so that a listing still open here no longer keeps the flag
    // raised.
    s_sessions.erase(std::remove(s_sessions.begin(), s_sessions.end(), this), s_sessions.end());
    net_work_order_update();
}

_RecProc& net_session::upload()
{
    if (!m_up) {
        m_up.reset(new _RecProc);
        memset(m_up.get(), 0, sizeof(*m_up));
        // The cleared record would hold 0, which is a valid descriptor and would be closed by
        // release_replaced.
        m_up->replaced_fd = -1;
    }
    return *m_up;
}

bool net_session::holds_open() const
{
    // The temporary file is created with the first middle block, so a single-block upload never
    // counts as open.
    return m_list.IfOpen || (m_up && m_up->state == UPLOAD_OPEN && m_up->pf);
}

void net_session::release_replaced()
{
    if (!m_up || m_up->replaced_fd < 0)
        return;
    close(m_up->replaced_fd);
    m_up->replaced_fd = -1;
}

void net_session::abandon_upload()
{
    if (!m_up)
        return;
    release_replaced();
    // The write-out works on the descriptor of pf, so it is finished before the file is closed.
    m_writeback.finish();
    if (m_up->pf) {
        fclose(m_up->pf);
        m_up->pf = nullptr;
        const std::string path = qv_path(std::string(NET_DESIGN_FOLDER) + m_temp);
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            log::d("NetFileRecProc: cannot remove %s: %s", m_temp.c_str(), strerror(errno));
        log::d("NetFileRecProc: unfinished upload of %s abandoned", m_up->file_name);
    }
    m_up->later_due = false;
    m_up->state = UPLOAD_IDLE;
}

char* net_session::temp_buffer()
{
    if (m_temp_buffer.empty())
        m_temp_buffer.resize(NET_TEMP_BUFFER);
    return m_temp_buffer.data();
}

uint32_t* net_session::canvas(size_t pixels)
{
    // Grows but never shrinks; growing may move the pixels, so a pointer from an earlier call must
    // not be kept.
    if (m_canvas.size() < pixels)
        m_canvas.resize(pixels);
    return m_canvas.data();
}

void NetInitData(net_session& s)
{
    s.abandon_upload();
    s.m_list = {};
    s.m_send_order = 0;
    s.m_get_order = NET_ORDER_NONE;
    net_work_order_update();
}

void net_work_order_update()
{
    const bool open = std::any_of(s_sessions.begin(), s_sessions.end(),
                                  [](const net_session* s) { return s->holds_open(); });
    g_WorkOrder.IfOpen = open ? 1 : 0;
}

bool net_session_expire(net_session& s, unsigned now_ms, unsigned silence_ms)
{
    if (!s.holds_open() || ms_elapsed_at(now_ms, s.m_last_ms) < silence_ms)
        return false;
    log::d("PC link: silent for %u ms with a %s open; cleared", silence_ms,
           s.m_list.IfOpen ? "listing" : "upload");
    s.m_list = {};
    s.abandon_upload();
    net_work_order_update();
    return true;
}

const std::vector<net_session*>& net_sessions()
{
    return s_sessions;
}
