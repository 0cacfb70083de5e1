// A PC program of our own for the panel's PC link: the other end of the
// TCP protocol (50-byte big-endian header, payload of its block size),
// written from the wire format alone. It checks the link, lists the
// panel's designs, uploads and downloads designs in 1,024-byte blocks and
// asks for the thumbnail size. Used by the tests, the benchmark and the
// command-line program qv_pc_client.
//
// Names are sent as they are given (ASCII; a PC program proper would
// send GBK).
//
// Threads: one client object per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv_pc
{

constexpr size_t HEAD = 50;
constexpr uint32_t FILE_BLOCK = 1024;

enum : uint16_t {
    T_DATA = 0,
    T_LINK = 2,
    T_LINK_ACK = 3,
    T_BLOCK_ACK = 4,
    T_MEMORY_FULL = 6,
    T_FILE_TYPE_ERROR = 7,
    T_LIST = 8,
    T_LIST_PAGE = 9,
    T_GET_FILE = 11,
    T_CLEAR_ORDER = 12,
    T_BMP_SIZE = 21,
    T_BMP_SIZE_ACK = 22,
    T_COLOR = 108,
    T_COLOR_ACK = 109,
};

// One packet, header fields decoded (offsets of the wire header).
struct packet {
    uint8_t head[HEAD] = {0};
    std::vector<uint8_t> data;

    uint16_t u16(size_t at) const { return static_cast<uint16_t>(head[at] << 8 | head[at + 1]); }
    uint32_t u32(size_t at) const;
    void put16(size_t at, uint16_t v);
    void put32(size_t at, uint32_t v);

    uint16_t type() const { return u16(0); }
    uint32_t data_size() const { return u32(4); }
    uint32_t block_no() const { return u32(8); }
    bool finish() const { return head[12] != 0; }
    uint16_t block_size() const { return u16(29); }
    uint16_t order() const { return u16(31); }
};

struct status_info {
    uint16_t designs = 0;
    bool ready = false;
    uint16_t mem_no = 0;
    uint32_t total = 0, spare = 0;  // bytes
    std::string name;               // the panel's equipment name
};

struct entry {
    std::string name;  // the listed bytes, NULs removed
    uint16_t index = 0;
    uint32_t size = 0;
};

class client
{
public:
    client() = default;
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Connects and resets the order numbers (type 12).
    bool connect(const std::string& host, int port);
    void close();
    int fd() const { return m_fd; }
    // Replies are waited for at most this long.
    void set_timeout_ms(int ms);

    // The order number of the next request.
    uint16_t next_order() { return m_order++; }
    // Writes bytes as they are (the test's own framing).
    bool send_raw(const uint8_t* data, size_t len);
    // Sends the packet with its block size set from its data.
    bool send_packet(packet& p);
    // The next packet from the panel; false after the time or at the end.
    bool recv_packet(packet* p);
    // True when nothing comes within ms (the connection still open).
    bool silent_for(int ms);

    bool status(status_info* out);
    bool list(std::vector<entry>* out);
    // The reply type that ended the upload (4 all taken, 6 no space, 7
    // refused; 0 when a block got no reply) into *reply.
    bool upload(const std::string& name, const std::vector<uint8_t>& data, uint16_t* reply = nullptr);
    bool download(uint16_t file_no, std::vector<uint8_t>* out);
    bool thumb_size(uint32_t* w, uint32_t* h);

    // Upload block block_no (from 1) of a file of total bytes.
    static packet upload_block(const std::string& name, uint32_t total, uint32_t block_no,
                               const uint8_t* data, size_t len);

private:
    // A header and its payload of len bytes, in one call where it goes.
    bool send_parts(const uint8_t* head, const uint8_t* data, size_t len);
    // The reply timeout as the socket's own receive timeout: a reply is
    // waited for in the receive itself, one call a reply.
    void apply_timeout();

    int m_fd = -1;
    int m_timeout_ms = 10000;
    uint16_t m_order = 0;
    std::vector<uint8_t> m_in;
};

}  // namespace qv_pc
