// The receive ring: bytes come out in the order they went in across the
// wrap, never more than it holds, a full ring takes nothing.
#include <gtest/gtest.h>

#include <string>

#include "network/qv_socket_ring.h"

namespace
{

std::string peek_all(const socket_pack_circular_buffer& r)
{
    std::string s(r.readable_size(), '?');
    // Asks for five bytes more than the ring holds; peek must return the number held and stay
    // within it. It takes nothing out, so the ring can be checked further.
    EXPECT_EQ(r.peek(reinterpret_cast<uint8_t*>(&s[0]), static_cast<uint32_t>(s.size() + 5)), s.size());
    return s;
}

// Returns how many bytes the ring took, which is fewer than offered when the room runs out.
uint32_t put(socket_pack_circular_buffer& r, const std::string& s)
{
    return r.write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

}  // namespace

TEST(SocketRing, KeepsTheOrderAcrossTheWrap)
{
    // In the second case 4 of 6 bytes leave and 2 stay, so the next 5 run over the end of the 8
    // places and start again at the front. In the third, 4 stay and only 4 of the 8 offered fit.
    const struct {
        const char* what;
        std::string first;
        uint32_t taken_out;
        std::string second;
        uint32_t second_taken;
        std::string held;
    } cases[] = {
        {"plain", "abc", 0, "de", 2, "abcde"},
        {"wraps", "abcdef", 4, "ghijk", 5, "efghijk"},
        {"fills up", "abcdef", 2, "ghijklmn", 4, "cdefghij"},
        {"emptied, then wraps", "abcdefgh", 8, "ijklmnop", 8, "ijklmnop"},
        {"taking more than held", "abc", 9, "xy", 2, "xy"},
    };
    for (const auto& c : cases) {
        socket_pack_circular_buffer r(8);
        EXPECT_EQ(put(r, c.first), c.first.size()) << c.what;
        // Taking 9 from a ring that holds 3 empties it and goes no further.
        r.retrieve(c.taken_out);
        EXPECT_EQ(put(r, c.second), c.second_taken) << c.what;
        EXPECT_EQ(peek_all(r), c.held) << c.what;
        // All 8 places can be used: held and free bytes add up to the capacity, even when the ring
        // is full.
        EXPECT_EQ(r.readable_size() + r.writable_size(), 8u) << c.what;
    }
    socket_pack_circular_buffer full(4);
    EXPECT_EQ(put(full, "abcd"), 4u);
    EXPECT_EQ(put(full, "e"), 0u) << "a full ring takes nothing";
    EXPECT_EQ(full.write(nullptr, 0), 0u);
    full.clear();
    EXPECT_EQ(full.readable_size(), 0u);
    EXPECT_EQ(put(full, "wxyz"), 4u);
    EXPECT_EQ(peek_all(full), "wxyz");
}
