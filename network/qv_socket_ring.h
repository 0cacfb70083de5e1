// The receive ring of one PC connection: bytes as they arrive, taken out
// whole packets at a time (net_cut_packet: a 50-byte header, then as many
// bytes as its block size says).
//
// Threads: the network data thread (one ring per connection).
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t NET_RING_SIZE = 8192;

class socket_pack_circular_buffer
{
public:
    explicit socket_pack_circular_buffer(uint32_t capacity = NET_RING_SIZE);

    // Takes min(len, writable_size()) bytes; the count taken.
    uint32_t write(const uint8_t* data, uint32_t len);
    // Copies min(len, readable_size()) bytes from the oldest on without
    // taking them; the count copied.
    uint32_t peek(uint8_t* out, uint32_t len) const;
    // Drops min(len, readable_size()) of the oldest bytes.
    void retrieve(uint32_t len);
    void clear();

    uint32_t readable_size() const { return size_; }
    uint32_t writable_size() const { return static_cast<uint32_t>(buffer_.size()) - size_; }

private:
    std::vector<uint8_t> buffer_;
    uint32_t head_ = 0;  // where the next byte goes
    uint32_t tail_ = 0;  // the oldest byte
    uint32_t size_ = 0;  // bytes held
};

// The oldest whole packet of the ring, taken out into packet (room for
// NET_PACKET_MAX bytes): its length; 0 while the ring holds no whole packet
// yet; -1, with nothing taken, for a header whose block size cannot be right
// (the stream has no start marker, so it cannot be cut any further).
int net_cut_packet(socket_pack_circular_buffer& ring, uint8_t* packet);
