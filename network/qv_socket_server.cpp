/*
 * Keeps a record and a receive ring for each PC connection and hands its packets to NetHandle.
 * OnAccept lists the record, OnRawData collects bytes and cuts packets from them, and OnDelete
 * takes the record out again. The shared qv_socket supplies the list and the ports, so init and
 * receive_start have to run before the first PC is accepted. However a connection ends, its
 * session is passed to NetInitData.
 */
#include "network/qv_socket_server.h"

#include <algorithm>

#include "uilt/log.h"

std::atomic<int> qv_socket_server::s_server_cnt{0};

// ---- records and settings ------------------------------------------------------------

void c_mac_inf::clean()
{
    m_name.clear();
    m_uid.clear();
    m_ip.clear();
    m_select = false;
    m_old = m_new = m_json = false;
    m_p_socket = nullptr;
    m_port = 0;
}

qv_socket* qv_socket::inst()
{
    static qv_socket s;
    return &s;
}

void qv_socket::init(std::vector<c_mac_inf*>* sch, void* emb, void* mac, void* file, void* fle)
{
    // The list stays with the caller, while the records in it are created and deleted by the
    // connections.
    m_p_sch = sch;
    m_p_emb = emb;
    m_p_mac = mac;
    m_p_file = file;
    m_p_fle = fle;
}

void qv_socket::receive_start(const std::string& path, void* evt, void* p_lst_d, int port_old, int port_new,
                              int port_json)
{
    m_path = path;
    m_evt = evt;
    // init writes this pointer too, so the later of the two calls decides it.
    m_p_file = p_lst_d;
    m_port_old = port_old;
    m_port_new = port_new;
    m_port_json = port_json;
}

// ---- one connection ------------------------------------------------------------------

qv_socket_server::qv_socket_server(qv_socket_handler& h, int fd, const sockaddr_in& remote)
    : TcpSocket(h, fd, remote), recv_buffer_(NET_RING_SIZE)
{
    s_server_cnt++;
    log::d("qv_socket_server::qv_socket_server() this=%p,s_server_cnt=%d", static_cast<void*>(this),
           s_server_cnt.load());
}

qv_socket_server::~qv_socket_server()
{
    s_server_cnt--;
    log::d("qv_socket_server::~qv_socket_server() this=%p,s_server_cnt=%d", static_cast<void*>(this),
           s_server_cnt.load());
}

void qv_socket_server::OnAccept()
{
    const int port = GetSockPort();
    log::d("qv_socket_server::OnAccept() this=%p,GetRemoteAddress()=%s,%d,fd=%d", static_cast<void*>(this),
           GetRemoteAddress().c_str(), port, GetSocket());
    if (net_set_keepalive(GetSocket()) != 0)
        log::d("qv_socket_server::OnAccept() keepalive refused");
    qv_socket* q = qv_socket::inst();
    c_mac_inf* r = new c_mac_inf;
    r->m_ip = GetRemoteAddress();
    r->m_uid = std::to_string(UniqueIdentifier());
    r->m_port = port;
    // The local port sets the flags; a port matching none of the three leaves them all false.
    r->m_old = port == q->m_port_old;
    r->m_new = port == q->m_port_new;
    r->m_json = port == q->m_port_json;
    r->m_p_socket = this;
    r->m_name = "unkonw";
    if (q->m_p_sch) {
        q->m_p_sch->push_back(r);
        log::d("p_qv_socket->m_p_sch->size()=%d", static_cast<int>(q->m_p_sch->size()));
    } else {
        delete r;
    }
}

void qv_socket_server::OnDelete()
{
    log::d("qv_socket_server::OnDelete() this=%p,uid=%d,s=%d", static_cast<void*>(this), UniqueIdentifier(),
           GetSocket());
    std::vector<c_mac_inf*>* list = qv_socket::inst()->m_p_sch;
    if (list) {
        // by the connection itself: two PCs may share an address
        auto it = std::find_if(list->begin(), list->end(),
                               [this](const c_mac_inf* r) { return r->m_p_socket == this; });
        if (it != list->end()) {
            // The record goes before the connection is freed, so its m_p_socket does not outlive
            // the object.
            delete *it;
            list->erase(it);
        }
        log::d("p_qv_socket->m_p_sch->size()=%d", static_cast<int>(list->size()));
    }
    // The only reset for a connection let go as idle or closed with the handler; one that was
    // disconnected, failed or dropped has been reset before and is reset a second time here.
    NetInitData(session());
}

void qv_socket_server::OnDisconnect()
{
    log::d("qv_socket_server::OnDisconnect() this=%p,GetRemoteAddress=%s", static_cast<void*>(this),
           GetRemoteAddress().c_str());
    NetInitData(session());
}

void qv_socket_server::OnException()
{
    log::d("qv_socket_server::OnException() this=%p,uid=%d,s=%d", static_cast<void*>(this),
           UniqueIdentifier(), GetSocket());
    NetInitData(session());
}

void qv_socket_server::drop(const char* why)
{
    log::d("qv_socket_server: %s; connection %d closed", why, UniqueIdentifier());
    recv_buffer_.clear();
    NetInitData(session());
    SetCloseAndDelete();
}

void qv_socket_server::OnRawData(const uint8_t* buf, size_t len)
{
    if (CloseAndDelete())
        return;
    const uint32_t written = recv_buffer_.write(buf, static_cast<uint32_t>(len));
    // The ring may still hold part of a packet: with 5000 of 8192 bytes used, a read of 4096 fits
    // only 3192. Losing the rest would shift every later header, so the connection ends.
    if (written < len) {
        log::d("Recv buffer overflow! written=%d, total=%d", static_cast<int>(written),
               static_cast<int>(len));
        drop("receive ring overflow");
        return;
    }
    const bool ours = GetSockPort() == qv_socket::inst()->m_port_old;
    uint8_t packet[NET_PACKET_MAX];
    // Tested before each packet, so a connection marked for closing while one was handled gets no
    // more; the object itself lives until sweep.
    while (!CloseAndDelete()) {
        const int n = net_cut_packet(recv_buffer_, packet);
        if (n < 0) {
            drop("a header the stream cannot be cut by");
            return;
        }
        if (n == 0)
            return;
        // Packets arriving on another port are still cut out, which keeps the ring from filling,
        // but are then discarded.
        if (ours)
            NetHandle(this, packet, static_cast<uint16_t>(n));
    }
}
