// The PC link's dispatcher fed with byte buffers, no sockets: reply types
// and numbering, the echoed bytes, the status block, the duplicate rule,
// the listing pages and the small requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "network/qv_net_panel.h"
#include "network/qv_net_protocol.h"
#include "network/qv_work_order.h"
#include "tests/common/test_root.h"
#include "tests/network/net_fixture.h"

using namespace net_test;

namespace
{

// Each test starts with an empty design folder, 100 MiB free and an idle machine, all from
// net_env.
class NetProtocol : public net_env
{
};

std::string host_name10()
{
    // gethostname may leave a truncated name without a terminator, so the array is zeroed and its
    // last byte kept out of reach. The result is cut at 10 bytes, the width of the reply's name
    // field.
    char host[200] = {0};
    gethostname(host, sizeof(host) - 1);
    return std::string(host, strnlen(host, 10));
}

}  // namespace

TEST_F(NetProtocol, LinkCheckRepliesWithItsOwnNumberingAndEchoesWhatItDoesNotWrite)
{
    // Four of the six files count as designs; the .qvp and .txt files must not.
    for (const char* n : {"a.dst", "b.DST", "c.dsb", "d.DSB", "e.qvp", "f.txt"})
        qv_test::write_file(std::string("/mnt/emb/") + n, "x");
    set_free_mb(30, 197);
    net_panel_view v;
    v.mem_no = 0x1234;
    net_panel_publish(v);

    recording_link l;
    // The request numbers 5 and 9 are neither consecutive nor from 0, so replies numbered 0 and 1
    // cannot be copies of them.
    for (uint16_t order : {5, 9}) {
        qv_pc::packet p = request(qv_pc::T_LINK, order);
        p.put16(2, 0xABCD);
        p.put16(15, 0x5566);
        p.put16(48, 0x1234);
        ASSERT_EQ(handle(l, p), 1u);
    }
    ASSERT_EQ(l.replies.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        const qv_pc::packet& r = l.replies[i];
        EXPECT_EQ(r.type(), qv_pc::T_LINK_ACK);
        EXPECT_EQ(r.order(), i) << "the panel's own running number";
        EXPECT_EQ(r.u16(2), 0xABCD) << "communication number echoed";
        EXPECT_EQ(r.u16(48), 0x1234) << "unused bytes echoed";
        EXPECT_EQ(r.u16(15), 0x5566) << "status bytes 15-16 not written";
        EXPECT_TRUE(r.data.empty());
        EXPECT_EQ(r.block_size(), 0);
        EXPECT_EQ(r.u16(13), 4) << "the DST and DSB files, per extension as written";
        // 0x1234 is split over two bytes: 0x12 shares byte 17 with the ready bit, giving 0x92, and
        // 0x34 fills byte 18.
        EXPECT_EQ(r.head[17], 0x80 | 0x12) << "ready bit with the memory number's high bits";
        EXPECT_EQ(r.head[18], 0x34);
        EXPECT_EQ(r.u32(19), 197u * 1048576u);
        EXPECT_EQ(r.u32(23), 30u * 1048576u);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(r.head + 33), strnlen((const char*)r.head + 33, 10)),
            host_name10());
    }
}

TEST_F(NetProtocol, VolumeFiguresBeyondFourGigabytesSaturate)
{
    // The fields hold 32 bits, so 4096 MiB is the first size that does not fit. 5000 MiB is
    // 5,242,880,000 bytes and would wrap to a small figure if it were not capped.
    set_free_mb(5000, 8000);
    recording_link l;
    ASSERT_EQ(handle(l, request(qv_pc::T_LINK, 0)), 1u);
    EXPECT_EQ(l.replies[0].u32(19), 0xFFFFFFFFu);
    EXPECT_EQ(l.replies[0].u32(23), 0xFFFFFFFFu);
}

TEST_F(NetProtocol, DuplicateRuleAndTheResetOfTheNumbering)
{
    recording_link l;
    // A new session starts with 0xFFFF as its last number, so a first request numbered 0 is
    // accepted.
    EXPECT_EQ(handle(l, request(qv_pc::T_LINK, 0xFFFF)), 0u) << "the first 0xFFFF repeats the initial number";
    EXPECT_EQ(handle(l, request(qv_pc::T_LINK, 0)), 1u);
    EXPECT_EQ(handle(l, request(qv_pc::T_LINK, 0)), 0u) << "a repeated number is dropped";
    EXPECT_EQ(handle(l, request(qv_pc::T_LINK, 1)), 1u);
    EXPECT_EQ(handle(l, request(qv_pc::T_LINK, 0)), 1u) << "only the last number is remembered";
    // Three requests were answered before this point, so the newest reply is number 2; dropped
    // requests do not use up a number.
    EXPECT_EQ(l.replies.back().order(), 2);
    // Its number equals the last one accepted, so it is dropped as a duplicate. The request with
    // number 7 below is the one that resets the numbering.
    EXPECT_EQ(handle(l, request(qv_pc::T_CLEAR_ORDER, 0)), 0u)
        << "a repeat, and type 12 gets no reply anyway";
    EXPECT_EQ(handle(l, request(qv_pc::T_CLEAR_ORDER, 7)), 0u);
    ASSERT_EQ(handle(l, request(qv_pc::T_LINK, 7)), 1u) << "after type 12 any number is new";
    EXPECT_EQ(l.replies.back().order(), 0) << "the replies count from 0 again";
    ASSERT_EQ(handle(l, request(qv_pc::T_CLEAR_ORDER, 3)), 0u);
    ASSERT_EQ(handle(l, request(qv_pc::T_LINK, 0)), 1u) << "order 0 after type 12";
}

TEST_F(NetProtocol, EachConnectionNumbersAndDropsOnItsOwn)
{
    recording_link a, b;
    EXPECT_EQ(handle(a, request(qv_pc::T_LINK, 0)), 1u);
    EXPECT_EQ(handle(b, request(qv_pc::T_LINK, 0)), 1u) << "another PC's number 0 is no repeat";
    EXPECT_EQ(handle(a, request(qv_pc::T_LINK, 1)), 1u);
    EXPECT_EQ(a.replies.back().order(), 1);
    EXPECT_EQ(b.replies.back().order(), 0);
}

TEST_F(NetProtocol, ListingPagesOf51)
{
    // A page holds up to 51 entries of 20 bytes, 1,020 bytes in all. The cases cover a short last
    // page, a single page exactly full and one entry left over: 120 = 51 + 51 + 18.
    const struct {
        int designs;
        std::vector<int> pages;
    } cases[] = {
        {120, {51, 51, 18}},
        {51, {51}},
        {52, {51, 1}},
    };
    for (const auto& c : cases) {
        // Run for each case, in addition to the framework's own call, so that files of the
        // previous case do not enter the count.
        SetUp();
        std::set<std::string> made;
        for (int i = 0; i < c.designs; i++) {
            char name[32];
            // The name is exactly 8 characters and carries i, and the file is i + 1 bytes long. An
            // entry's size can therefore be checked from its name, whatever order the folder is
            // read in.
            snprintf(name, sizeof(name), "d%03d.%s", i, i % 2 ? "dst" : "DSB");
            qv_test::write_file(std::string("/mnt/emb/") + name,
                                std::string(static_cast<size_t>(i) + 1, 'x'));
            made.insert(name);
        }
        qv_test::write_file("/mnt/emb/skip.qvp", "x");
        recording_link l;
        uint16_t order = 0;
        std::set<std::string> listed;
        for (size_t page = 0; page < c.pages.size(); page++) {
            // Only the first page is asked for with a list request; a block acknowledgement
            // fetches each page after it.
            const uint16_t type = page == 0 ? qv_pc::T_LIST : qv_pc::T_BLOCK_ACK;
            ASSERT_EQ(handle(l, request(type, order++)), 1u) << c.designs << " page " << page;
            const qv_pc::packet& r = l.replies.back();
            EXPECT_EQ(r.type(), qv_pc::T_LIST_PAGE);
            EXPECT_EQ(r.data.size(), 20u * c.pages[page]);
            EXPECT_EQ(r.block_size(), 20 * c.pages[page]);
            // The total covers the whole listing on every page, 2,400 bytes for 120 designs, while
            // the block size covers this page alone.
            EXPECT_EQ(r.data_size(), 20u * c.designs);
            EXPECT_EQ(r.block_no(), page + 1);
            EXPECT_EQ(r.u16(27), c.designs) << "files listed";
            for (size_t at = 0; at < r.data.size(); at += 20) {
                const std::string name(reinterpret_cast<const char*>(&r.data[at]), 8);
                const uint16_t index = static_cast<uint16_t>(r.data[at + 12] << 8 | r.data[at + 13]);
                // Compared before the insert, so the set's size is the number of entries seen so
                // far. A name listed twice would leave the set behind and fail the next entry's
                // check.
                EXPECT_EQ(index, listed.size()) << "indexes run on across pages";
                const uint32_t size = static_cast<uint32_t>(r.data[at + 16] << 8 | r.data[at + 17]);
                EXPECT_EQ(size, static_cast<uint32_t>(std::stoi(name.substr(1, 3)) + 1));
                EXPECT_EQ(r.data[at + 18], 0xFF);
                EXPECT_EQ(r.data[at + 19], 0xFF);
                listed.insert(name);
            }
            const bool last = page + 1 == c.pages.size();
            EXPECT_EQ(g_WorkOrder.IfOpen.load(), last ? 0 : 1)
                << "the network popup holds while pages remain";
        }
        EXPECT_EQ(listed.size(), made.size());
        EXPECT_EQ(handle(l, request(qv_pc::T_BLOCK_ACK, order++)), 0u) << "no listing open: no reply";
        ASSERT_EQ(handle(l, request(qv_pc::T_LIST, order++)), 1u)
            << "a new listing starts from the first entry";
        EXPECT_EQ(l.replies.back().block_no(), 1u);
        // With more than 51 designs the new listing still has pages to come and holds the popup;
        // resetting the session releases it before the next case.
        NetInitData(l.session());
        TearDown();
    }
}

TEST_F(NetProtocol, ListingEdges)
{
    // a long name goes out with its first 12 bytes; an empty folder lists nothing
    recording_link l;
    // These offsets are the data size, block number and file count of a full page, preset so that
    // the echo can be seen.
    qv_pc::packet req = request(qv_pc::T_LIST, 0);
    req.put32(4, 0x01020304);
    req.put32(8, 0x05060708);
    req.put16(27, 0x090A);
    ASSERT_EQ(handle(l, req), 1u);
    EXPECT_TRUE(l.replies[0].data.empty());
    EXPECT_EQ(l.replies[0].u32(4), 0x01020304u) << "an empty page leaves what the request had";
    EXPECT_EQ(l.replies[0].u32(8), 0x05060708u);
    EXPECT_EQ(l.replies[0].u16(27), 0x090A);
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);

    qv_test::write_file("/mnt/emb/abcdefghijklmnop.dst", "x");
    ASSERT_EQ(handle(l, request(qv_pc::T_LIST, 1)), 1u);
    ASSERT_EQ(l.replies[1].data.size(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.replies[1].data.data()), 12), "abcdefghijkl");
    // Byte 12 begins the entry's index, so the 19-byte name must not run on into it.
    EXPECT_EQ(l.replies[1].data[12], 0);
}

TEST_F(NetProtocol, ListingOfOneConnectionDoesNotMoveAnothers)
{
    // 60 designs make pages of 51 and 9. A finishes its listing while B's is still open, which
    // tests both the separate positions and the shared popup flag.
    for (int i = 0; i < 60; i++)
        qv_test::write_file("/mnt/emb/d" + std::to_string(100 + i) + ".dst", "x");
    recording_link a, b;
    ASSERT_EQ(handle(a, request(qv_pc::T_LIST, 0)), 1u);
    ASSERT_EQ(handle(b, request(qv_pc::T_LIST, 0)), 1u);
    EXPECT_EQ(b.replies[0].block_no(), 1u) << "B's own first page";
    EXPECT_EQ(b.replies[0].data.size(), 51u * 20);
    ASSERT_EQ(handle(a, request(qv_pc::T_LIST, 1)), 1u) << "a type 8 while open gives the next page";
    EXPECT_EQ(a.replies[1].block_no(), 2u);
    EXPECT_EQ(a.replies[1].data.size(), 9u * 20);
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 1) << "B's listing still holds the popup";
    NetInitData(b.session());
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
}

TEST_F(NetProtocol, ThumbnailSizeAndColourPacket)
{
    recording_link l;
    ASSERT_EQ(handle(l, request(qv_pc::T_BMP_SIZE, 0)), 1u);
    EXPECT_EQ(l.replies[0].type(), qv_pc::T_BMP_SIZE_ACK);
    EXPECT_EQ(l.replies[0].u32(13), 115u) << "the default 125 x 153 less 10";
    EXPECT_EQ(l.replies[0].u32(17), 143u);
    // The size is shared by all connections, not kept per link; TearDown restores the default.
    net_set_thumb_size(200, 300);
    ASSERT_EQ(handle(l, request(qv_pc::T_BMP_SIZE, 1)), 1u);
    EXPECT_EQ(l.replies[1].u32(13), 190u);
    EXPECT_EQ(l.replies[1].u32(17), 290u);

    qv_pc::packet colour = request(qv_pc::T_COLOR, 2);
    // The payload is 40 bytes while the data size field says 10. The packet is still acknowledged,
    // with an empty reply.
    colour.data.assign(40, 7);
    colour.put32(4, 10);  // data size below the block size
    ASSERT_EQ(handle(l, colour), 1u);
    EXPECT_EQ(l.replies[2].type(), qv_pc::T_COLOR_ACK);
    EXPECT_EQ(l.replies[2].block_size(), 0);
    EXPECT_TRUE(l.replies[2].data.empty());
}

TEST_F(NetProtocol, UnhandledAndMalformedRequestsGetNoReply)
{
    recording_link l;
    uint16_t order = 0;
    // Each request gets a fresh number, so the silence cannot come from the duplicate rule.
    for (uint16_t type : {1, 5, 10, 13, 50, 54, 113, 500})
        EXPECT_EQ(handle(l, request(type, order++)), 0u) << "type " << type;
    // a packet shorter than its block size says
    std::vector<uint8_t> b = wire(request(qv_pc::T_LINK, order++));
    // Bytes 29 and 30 are the block size, which wire() had set to 0; the packet now claims a
    // payload that does not follow.
    b[29] = 0;
    b[30] = 10;
    EXPECT_EQ(NetHandle(&l, b.data(), static_cast<uint16_t>(b.size())), 0);
    EXPECT_EQ(NetHandle(&l, b.data(), 49), 0) << "under a header";
    EXPECT_TRUE(l.replies.empty());
}
