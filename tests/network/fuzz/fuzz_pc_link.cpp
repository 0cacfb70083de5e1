// Any bytes as a PC's stream on a PC link connection (first byte: the size
// of the pieces it arrives in), cut into packets as the server cuts them and
// each dispatched, over a design folder that holds one design. Whatever the
// packets ask, no file may appear outside the design folder and no reply
// may be larger than a packet.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "network/qv_net_protocol.h"
#include "network/qv_socket_ring.h"
#include "tests/common/fuzz_env.h"

namespace
{

class quiet_link : public net_link
{
    int SendBuf(const uint8_t*, size_t len, int) override
    {
        if (len < NET_HEAD_SIZE || len > NET_PACKET_MAX)
            abort();
        return static_cast<int>(len);
    }
};

const std::set<std::string>& tree_before()
{
    static const std::set<std::string> s_tree = [] {
        qv_fuzz::init();
        qv_fuzz::put("/.standin/df.out",
                     "/dev/ubi2_0             197.5M     20.1M    177.4M  10% /mnt/emb\n");
        std::vector<std::string> t = qv_fuzz::tree();
        return std::set<std::string>(t.begin(), t.end());
    }();
    return s_tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<std::string>& before = tree_before();
    if (size < 1)
        return 0;
    qv_fuzz::empty(NET_DESIGN_FOLDER);
    qv_fuzz::put("/mnt/emb/A.DST", std::string(600, 'A'));
    const size_t piece = 1 + data[0] * 13u;
    {
        quiet_link link;
        socket_pack_circular_buffer ring;
        uint8_t packet[NET_PACKET_MAX];
        int n = 0;
        for (size_t at = 1; at < size && n >= 0; at += piece) {
            const uint32_t len = static_cast<uint32_t>(std::min(piece, size - at));
            if (ring.write(data + at, len) < len)
                break;  // the server closes the connection
            while ((n = net_cut_packet(ring, packet)) > 0)
                NetHandle(&link, packet, static_cast<uint16_t>(n));
        }
        NetInitData(link.session());
    }
    for (const std::string& p : qv_fuzz::tree())
        if (p.rfind(NET_DESIGN_FOLDER, 0) != 0 && !before.count(p))
            abort();
    return 0;
}
