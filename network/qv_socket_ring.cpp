/*
 * Keeps received bytes in a fixed circular buffer and cuts whole packets off its old end. size_ is
 * held beside head_ and tail_ because those two are equal both when the ring is empty and when it
 * is full.
 */
#include "network/qv_socket_ring.h"

#include <algorithm>
#include <cstring>

#include "network/qv_net_wire.h"
#include "uilt/log.h"

socket_pack_circular_buffer::socket_pack_circular_buffer(uint32_t capacity) : buffer_(capacity) {}

uint32_t socket_pack_circular_buffer::write(const uint8_t* data, uint32_t len)
{
    const uint32_t cap = static_cast<uint32_t>(buffer_.size());
    const uint32_t n = std::min(len, writable_size());
    if (n == 0)
        return 0;
    // A write that reaches the end goes on at the start: with capacity 8192, head_ at 8000 and n
    // 500, 192 bytes go to the end, 308 to the start, and head_ becomes 308.
    const uint32_t first = std::min(n, cap - head_);
    memcpy(buffer_.data() + head_, data, first);
    memcpy(buffer_.data(), data + first, n - first);
    head_ = (head_ + n) % cap;
    size_ += n;
    return n;
}

uint32_t socket_pack_circular_buffer::peek(uint8_t* out, uint32_t len) const
{
    const uint32_t cap = static_cast<uint32_t>(buffer_.size());
    const uint32_t n = std::min(len, size_);
    if (n == 0)
        return 0;
    const uint32_t first = std::min(n, cap - tail_);
    memcpy(out, buffer_.data() + tail_, first);
    memcpy(out + first, buffer_.data(), n - first);
    return n;
}

void socket_pack_circular_buffer::retrieve(uint32_t len)
{
    const uint32_t n = std::min(len, size_);
    tail_ = (tail_ + n) % static_cast<uint32_t>(buffer_.size());
    size_ -= n;
}

void socket_pack_circular_buffer::clear()
{
    head_ = tail_ = size_ = 0;
}

int net_cut_packet(socket_pack_circular_buffer& ring, uint8_t* packet)
{
    if (ring.readable_size() < NET_HEAD_SIZE)
        return 0;
    // Only a peek, so a packet still incomplete is looked at again from its header on the next
    // call.
    ring.peek(packet, NET_HEAD_SIZE);
    const uint16_t type = GetNetProtocolType(packet);
    const uint16_t block = GetNetBlockSize(packet);
    const uint32_t data = GetNetDataSize(packet);
    // The block size alone decides the cut; a smaller data size is only logged.
    if (type == _OP_DUMMY_RUN_ACK && data < block)
        log::d("检测到 108 包长度异常 (Block=%d, Data=%d)，按块长度接收", block, static_cast<int>(data));
    const uint32_t need = NET_HEAD_SIZE + block;
    // Tested before the wait for more bytes, since a block too large for the ring would never
    // become complete.
    if (block > NET_BLOCK_SIZE_MAX) {
        log::d("Invalid packet length: %d", static_cast<int>(need));
        return -1;
    }
    const bool logged = net_logs_packet(packet);
    if (ring.readable_size() < need) {
        if (logged)
            log::d("Waiting for complete packet: need=%d, have=%d", static_cast<int>(need),
                   static_cast<int>(ring.readable_size()));
        return 0;
    }
    ring.peek(packet, need);
    ring.retrieve(need);
    if (logged)
        log::d("Processing complete packet: len=%d, type=%d, data_size=%d", static_cast<int>(need), type,
               static_cast<int>(data));
    return static_cast<int>(need);
}
