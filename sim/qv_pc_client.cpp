/*
 * Talks to the panel over TCP as a client, in packets of a fixed HEAD-byte header and an optional
 * payload, with numbers stored high byte first. Bytes 29 and 30 hold the payload length and bytes
 * 31 and 32 the order number taken from next_order(). Apart from the opening reset, each request
 * waits for its one reply before the next is sent, so a connection carries one exchange at a time.
 * connect() must succeed before the other requests, and m_in keeps received bytes that no packet
 * has used yet.
 */
#include "sim/qv_pc_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv_pc
{

uint32_t packet::u32(size_t at) const
{
    // The casts come first because a byte is otherwise promoted to signed int, where 0x80 or more
    // shifted by 24 reaches the sign bit.
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | head[at + 3];
}

void packet::put16(size_t at, uint16_t v)
{
    // 0x1234 is stored as 12 34; the cast drops the higher bits.
    head[at] = static_cast<uint8_t>(v >> 8);
    head[at + 1] = static_cast<uint8_t>(v);
}

void packet::put32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        head[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

client::~client()
{
    close();
}

bool client::connect(const std::string& host, int port)
{
    // A second connect() drops the old connection first, so its descriptor does not leak.
    close();
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res)
        return false;
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only the first address found is tried. The result is kept in ok so that the address list is
    // freed on both paths.
    const bool ok = m_fd >= 0 && ::connect(m_fd, res->ai_addr, res->ai_addrlen) == 0;
    freeaddrinfo(res);
    if (!ok) {
        close();
        return false;
    }
    const int on = 1;
    // Without this, a small request could be held back until earlier data is acknowledged, which
    // slows an exchange of short packets.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // The timeout belongs to the socket, so a value set before connecting takes effect only here.
    apply_timeout();
    // Bytes left from an earlier connection would be read as the start of the first reply.
    m_in.clear();
    m_order = 0;
    // No reply is read for this packet. It takes an order number itself, which is why the counter
    // is cleared again after it is sent.
    packet reset;
    reset.put16(0, T_CLEAR_ORDER);
    reset.put16(31, next_order());
    if (!send_packet(reset)) {
        close();
        return false;
    }
    m_order = 0;  // the panel starts again from here
    return true;
}

void client::set_timeout_ms(int ms)
{
    m_timeout_ms = ms;
    apply_timeout();
}

void client::apply_timeout()
{
    if (m_fd < 0)
        return;
    // A receive timeout of zero means waiting forever, so zero and negative values become 1 ms.
    // 2500 ms is split into 2 s and 500000 microseconds.
    const int ms = m_timeout_ms > 0 ? m_timeout_ms : 1;
    timeval tv = {ms / 1000, (ms % 1000) * 1000};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
}

void client::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 a further close() does nothing, so the destructor can call it in any state.
    m_fd = -1;
}

bool client::send_raw(const uint8_t* data, size_t len)
{
    while (len > 0) {
        // send may take only part of the data, so the loop moves on by what was taken.
        // MSG_NOSIGNAL turns a closed connection into an error return instead of SIGPIPE.
        const ssize_t n = send(m_fd, data, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool client::send_packet(packet& p)
{
    // The length is filled in here, so callers only set data. The field has 16 bits, so a payload
    // must not exceed 65535 bytes.
    p.put16(29, static_cast<uint16_t>(p.data.size()));
    return send_parts(p.head, p.data.data(), p.data.size());
}

bool client::send_parts(const uint8_t* head, const uint8_t* data, size_t len)
{
    // header and payload in one call, as one segment
    iovec parts[2] = {{const_cast<uint8_t*>(head), HEAD}, {const_cast<uint8_t*>(data), len}};
    msghdr m = {};
    m.msg_iov = parts;
    m.msg_iovlen = len == 0 ? 1 : 2;
    const ssize_t n = sendmsg(m_fd, &m, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(HEAD + len))
        return true;
    // An interrupted call counts as nothing sent, and everything then goes out below.
    if (n < 0 && errno != EINTR)
        return false;
    // the rest as it goes
    const size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
    // If HEAD + 10 bytes went out, the header is skipped and the payload continues at byte 10.
    // With no payload left, send_raw() returns true at once.
    if (sent < HEAD && !send_raw(head + sent, HEAD - sent))
        return false;
    const size_t in_data = sent > HEAD ? sent - HEAD : 0;
    return send_raw(data + in_data, len - in_data);
}

bool client::recv_packet(packet* p)
{
    for (;;) {
        // TCP keeps no packet borders, so bytes are gathered until header and payload are
        // complete. Length bytes 01 02 mean 258 payload bytes. Anything beyond that stays in m_in
        // for the next call.
        if (m_in.size() >= HEAD) {
            const size_t need = HEAD + static_cast<size_t>(m_in[29] << 8 | m_in[30]);
            if (m_in.size() >= need) {
                memcpy(p->head, m_in.data(), HEAD);
                p->data.assign(m_in.begin() + HEAD, m_in.begin() + static_cast<long>(need));
                m_in.erase(m_in.begin(), m_in.begin() + static_cast<long>(need));
                return true;
            }
        }
        uint8_t buf[4096];
        const ssize_t n = recv(m_fd, buf, sizeof(buf), 0);  // at most the timeout
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the other side closed; a negative value is an error or the timeout. The
        // timeout applies to each recv, not to the whole packet.
        if (n <= 0)
            return false;
        m_in.insert(m_in.end(), buf, buf + n);
    }
}

bool client::silent_for(int ms)
{
    pollfd w{m_fd, POLLIN, 0};
    // m_in is checked too, since bytes already read no longer show on the socket. A closed
    // connection also wakes poll and gives false.
    return m_in.empty() && poll(&w, 1, ms) == 0;
}

bool client::status(status_info* out)
{
    packet p;
    p.put16(0, T_LINK);
    p.put16(31, next_order());
    packet r;
    if (!send_packet(p) || !recv_packet(&r) || r.type() != T_LINK_ACK)
        return false;
    out->designs = r.u16(13);
    // Byte 17 shares its top bit with the number that follows: 81 05 means ready with number
    // 0x0105, or 261.
    out->ready = (r.head[17] & 0x80) != 0;
    out->mem_no = static_cast<uint16_t>((r.head[17] & 0x7F) << 8 | r.head[18]);
    out->total = r.u32(19);
    out->spare = r.u32(23);
    // The name may fill all ten bytes without a closing zero, so its length is bounded.
    out->name.assign(reinterpret_cast<const char*>(r.head + 33),
                     strnlen(reinterpret_cast<const char*>(r.head + 33), 10));
    return true;
}

bool client::list(std::vector<entry>* out)
{
    out->clear();
    // The first request asks for the list; each later round sends a block acknowledgement to get
    // the next page.
    uint16_t type = T_LIST;
    for (;;) {
        packet p;
        p.put16(0, type);
        p.put16(31, next_order());
        packet r;
        if (!send_packet(p) || !recv_packet(&r) || r.type() != T_LIST_PAGE)
            return false;
        // An entry takes 20 bytes: 12 of name, 2 of index, 4 of size and 2 that are not read. An
        // incomplete entry at the end is skipped.
        for (size_t at = 0; at + 20 <= r.data.size(); at += 20) {
            entry e;
            const char* n = reinterpret_cast<const char*>(r.data.data() + at);
            e.name.assign(n, strnlen(n, 12));
            e.index = static_cast<uint16_t>(r.data[at + 12] << 8 | r.data[at + 13]);
            e.size = static_cast<uint32_t>(r.data[at + 14]) << 24 |
                     static_cast<uint32_t>(r.data[at + 15]) << 16 |
                     static_cast<uint32_t>(r.data[at + 16]) << 8 | r.data[at + 17];
            out->push_back(e);
        }
        // The header gives the size of the whole list, not of this page: 500 bytes are 25 entries.
        // An empty page also ends the loop, even if that total was not reached.
        const size_t total = r.data_size() / 20;
        if (r.data.empty() || out->size() >= total)
            return true;
        type = T_BLOCK_ACK;  // the next page
    }
}

packet client::upload_block(const std::string& name, uint32_t total, uint32_t block_no, const uint8_t* data,
                            size_t len)
{
    packet p;
    p.put16(0, T_DATA);
    p.put32(4, total);
    p.put32(8, block_no);
    // Split at the last dot, then cut to 8 and 3 characters: "longdesign.dst" is sent as
    // "longdesi" and "dst". Without a dot the whole name is the stem.
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    memcpy(p.head + 13, stem.data(), std::min<size_t>(stem.size(), 8));
    memcpy(p.head + 21, ext.data(), std::min<size_t>(ext.size(), 3));
    p.data.assign(data, data + len);
    return p;
}

bool client::upload(const std::string& name, const std::vector<uint8_t>& data, uint16_t* reply)
{
    if (reply)
        *reply = 0;
    const uint32_t total = static_cast<uint32_t>(data.size());
    // Rounded up, so one byte more than a full block makes two. An empty file still sends one
    // block of length 0.
    const uint32_t blocks = std::max<uint32_t>(1, (total + FILE_BLOCK - 1) / FILE_BLOCK);
    packet p = upload_block(name, total, 1, nullptr, 0);  // the header; each block sent from data itself
    packet r;
    for (uint32_t b = 0; b < blocks; b++) {
        const size_t at = static_cast<size_t>(b) * FILE_BLOCK;
        const size_t len = std::min<size_t>(FILE_BLOCK, data.size() - at);
        p.put32(8, b + 1);
        // send_parts() does not fill in the length as send_packet() does, so it is set here for
        // each block.
        p.put16(29, static_cast<uint16_t>(len));
        p.put16(31, next_order());
        if (!send_parts(p.head, data.data() + at, len) || !recv_packet(&r))
            return false;
        // Stored before it is checked, so the caller can see which type refused the block. It
        // stays 0 if not even the first reply arrives.
        if (reply)
            *reply = r.type();
        // Blocks are numbered from 1, and the acknowledgement must name the block just sent.
        if (r.type() != T_BLOCK_ACK || r.block_no() != b + 1)
            return false;
    }
    return true;
}

bool client::download(uint16_t file_no, std::vector<uint8_t>* out)
{
    out->clear();
    for (uint32_t b = 1;; b++) {
        packet p;
        p.put16(0, T_GET_FILE);
        p.put32(8, b);
        p.put16(13, file_no);
        p.put16(31, next_order());
        packet r;
        // The payload must be as long as the block size the header states, or the download ends
        // with what came so far left in *out.
        if (!send_packet(p) || !recv_packet(&r) || r.type() != T_DATA || r.data.size() != r.block_size())
            return false;
        out->insert(out->end(), r.data.begin(), r.data.end());
        // The end mark alone is not enough: the bytes gathered must also match the announced file
        // size.
        if (r.finish())
            return out->size() == r.data_size();
        if (out->size() >= r.data_size())
            return false;  // the end came without its mark
    }
}

bool client::thumb_size(uint32_t* w, uint32_t* h)
{
    packet p;
    p.put16(0, T_BMP_SIZE);
    p.put16(31, next_order());
    packet r;
    // *w and *h are written only after a reply of the right type.
    if (!send_packet(p) || !recv_packet(&r) || r.type() != T_BMP_SIZE_ACK)
        return false;
    *w = r.u32(13);
    *h = r.u32(17);
    return true;
}

}  // namespace qv_pc
