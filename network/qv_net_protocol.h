// The PC link's dispatcher: one complete request packet in, at most one
// reply out through the connection it came on. The panel never sends on
// its own. Replies are the request itself with the reply's fields written
// over it (the listing's page is written into a copy).
//
// Requests whose order number repeats the connection's last one are
// dropped; type 12 starts the numbering again.
//
// Threads: the network data thread (tests: the test thread), one packet
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network/qv_net_session.h"
#include "network/qv_net_space.h"
#include "network/qv_net_wire.h"

// What the dispatcher needs of a connection: a way to send, and its session.
class net_link
{
public:
    virtual ~net_link() = default;
    // Sends len bytes (queued when the socket cannot take them at once).
    virtual int SendBuf(const uint8_t* data, size_t len, int flags) = 0;
    net_session& session() { return m_session; }

private:
    net_session m_session;
};

// One complete packet of rtsize bytes: the duplicate rule, then
// NetDateRdAndFenxi. The length of the reply sent, or 0. A packet shorter
// than its header says is not taken.
uint16_t NetHandle(net_link* ptcp, const uint8_t* buff, uint16_t rtsize);

// Packets under 50 bytes are not processed (50 is returned); others go to
// NetDateProc_s. buf has room for NET_PACKET_MAX bytes.
uint16_t NetDateRdAndFenxi(net_link* ptcp, uint8_t* buf, uint16_t bsize);
uint16_t NetDateProc_s(net_link* ptcp, uint8_t* buf, uint16_t protocoltp, int32_t bsize);

// The status block of a reply.
void pmas_SetTheNetEquipStatus(uint8_t* buf);
// One listing page of the session into buf (room for NET_LIST_REPLY_MAX
// bytes); its payload length.
int16_t pmas_GetMemroyFileInfo(net_session& s, uint8_t* buf, size_t buf_size);

// The panel's name as the replies carry it (the host name, at most 10 bytes).
void net_equip_name(char out[NET_EQUIP_NAME_LEN + 1]);
