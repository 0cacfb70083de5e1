// The PC link server's connections: one qv_socket_server per connected PC
// cuts its byte stream into packets (header plus block-size payload bytes)
// through its receive ring and hands each whole packet to the dispatcher;
// one c_mac_inf record per PC in the list that qv_socket keeps.
//
// The stream has no start marker: it stays in step only through the block
// size. A header whose block size cannot be right, or more bytes than the
// ring holds, ends the connection (its state reset) rather than guess.
//
// Threads: the network data thread, inside the handler's Select.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "network/qv_net_protocol.h"
#include "network/qv_socket_handler.h"
#include "network/qv_socket_ring.h"

class qv_socket_server;

// One connected PC.
struct c_mac_inf {
    std::string m_name;
    std::string m_uid;  // the socket's unique identifier, decimal
    std::string m_ip;
    bool m_select;
    bool m_old;   // came on the PC link port
    bool m_new;   // on the second port (never listened on)
    bool m_json;  // on the third port (never listened on)
    qv_socket_server* m_p_socket;
    int m_port;  // the local port
    c_mac_inf() { clean(); }
    void clean();
};

// The server's settings and its list of connected PCs (the hosting thread's).
class qv_socket
{
public:
    static qv_socket* inst();

    void init(std::vector<c_mac_inf*>* sch, void* emb, void* mac, void* file, void* fle);
    void receive_start(const std::string& path, void* evt, void* p_lst_d, int port_old, int port_new,
                       int port_json);

    std::vector<c_mac_inf*>* m_p_sch = nullptr;
    void* m_p_emb = nullptr;
    void* m_p_mac = nullptr;
    void* m_p_file = nullptr;
    void* m_p_fle = nullptr;
    void* m_evt = nullptr;  // the hosting window
    std::string m_path;
    int m_port_old = 222;  // the PC link port (the one bound, once bound)
    int m_port_new = 223;
    int m_port_json = 224;
    bool m_send_start = false;
    unsigned long m_tid_main = 0;
};

class qv_socket_server : public TcpSocket, public net_link
{
public:
    qv_socket_server(qv_socket_handler& h, int fd, const sockaddr_in& remote);
    ~qv_socket_server() override;

    int SendBuf(const uint8_t* data, size_t len, int flags) override
    {
        return TcpSocket::SendBuf(data, len, flags);
    }
    int GetUid() const { return UniqueIdentifier(); }

    void OnAccept() override;
    void OnDelete() override;
    void OnDisconnect() override;
    void OnException() override;
    void OnRawData(const uint8_t* buf, size_t len) override;

    static std::atomic<int> s_server_cnt;  // live connections

    std::vector<_head*> heads;
    socket_pack_circular_buffer recv_buffer_;

private:
    // Ends the connection after a stream it cannot follow.
    void drop(const char* why);
};
