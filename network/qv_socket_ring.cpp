#include "network/qv_socket_ring.h"

#include <algorithm>
#include <cstring>

socket_pack_circular_buffer::socket_pack_circular_buffer(uint32_t capacity) : buffer_(capacity) {}

uint32_t socket_pack_circular_buffer::write(const uint8_t* data, uint32_t len)
{
    const uint32_t cap = static_cast<uint32_t>(buffer_.size());
    const uint32_t n = std::min(len, writable_size());
    if (n == 0)
        return 0;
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
