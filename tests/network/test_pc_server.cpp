// The PC link server over real TCP on the loopback interface, with the
// repository's PC client: packets cut from the stream however it arrives,
// the largest packet and one that cannot be cut, stopping the data thread,
// binding again at once, keepalive on the server's own sockets, a full
// server letting its longest idle PC go, and the bind retries; and the
// packet cutter of one connection fed directly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/qv_net_breviary.h"
#include "network/qv_net_panel.h"
#include "network/qv_pc_link.h"
#include "network/qv_socket_server.h"
#include "network/qv_work_order.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/network/net_fixture.h"

using namespace net_test;

namespace
{

// Waits for a state the server reaches by itself; the limit only ends a
// test that would otherwise hang.
bool wait_for(const std::function<bool()>& state)
{
    // The limit is 30 seconds on the steady clock, so a change of the system time during a test
    // neither shortens nor stretches it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The state is asked before the clock is read: one that already holds returns true without a
    // sleep. It is called about once a millisecond, so it has to be cheap and free to run many
    // times.
    while (!state()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// True when the other end closed the connection (not merely went quiet);
// a close with our bytes unread comes as a reset.
bool closed_by_server(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // A hang-up or an error wakes poll too, without being asked for in events. Silence for 30
    // seconds gives false, the same as a connection that is still open.
    if (poll(&p, 1, 30000) != 1)
        return false;
    char c;
    // This takes one byte off the stream if a reply is waiting, and the answer is then false
    // although a close may follow it. Callers read the replies they expect before they ask.
    const ssize_t n = recv(fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Port 0 lets the kernel pick a free port, so tests do not collide with each other or with a
// server on the machine; bound_port tells the number afterwards. A fixed port is passed where a
// test needs that one.
pc_link_options loopback(int port = 0)
{
    pc_link_options o;
    o.owner = "test_pc_server";
    o.tag = "TestNet";
    o.port = port;
    o.address = "127.0.0.1";
    // Without retries a bind that fails is reported by bind_failed at once, which start below
    // waits for as well as for success.
    o.bind_retries = 0;
    return o;
}

// Runs the server's data thread inside the test process and connects PCs to it from the test's own
// thread. A test calls start first, since connect and connect_raw use the port it stores.
class PcServer : public net_env
{
protected:
    void SetUp() override
    {
        net_env::SetUp();
        g_p_net_post_app = nullptr;  // the data thread would call it
    }
    void TearDown() override
    {
        // The thread is stopped before the base fixture takes down what it works with. Tests that
        // stopped the server themselves come through here too, so stop is called on a server that
        // no longer runs.
        server.stop();
        net_env::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test's next steps
    // then fail on their own.
    void start(const pc_link_options& o = loopback())
    {
        ASSERT_TRUE(server.start(o));
        // Waiting for either outcome makes a failed bind end the wait at once instead of after 30
        // seconds; the next line tells the two apart.
        ASSERT_TRUE(wait_for([this] { return server.listening() || server.bind_failed(); }));
        ASSERT_TRUE(server.listening());
        // Read after the wait, because with port 0 there is no number until the bind has been
        // made.
        port = server.bound_port();
    }
    // A PC that connects and sends nothing; its descriptor.
    int connect_raw()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The leading colons reach the system call; the bare name would find the fixture's own
        // connect.
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    void connect(qv_pc::client& c)
    {
        // The timeout is set before connecting, so that a reply that never comes ends the test's
        // wait.
        c.set_timeout_ms(qv_test::k_state_wait_ms);
        ASSERT_TRUE(c.connect("127.0.0.1", port));
    }

    pc_link_thread server;
    int port = 0;
};

// Puts the wire form of the packets end to end, so that one send or one OnRawData call can carry
// several of them.
std::vector<uint8_t> join(const std::vector<qv_pc::packet>& packets)
{
    std::vector<uint8_t> all;
    for (const qv_pc::packet& p : packets) {
        const std::vector<uint8_t> b = wire(p);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

}  // namespace

TEST_F(PcServer, PacketSplitIntoSingleBytesIsTakenOnce)
{
    start();
    qv_pc::client c;
    connect(c);
    const std::vector<uint8_t> b = wire(request(qv_pc::T_LINK, c.next_order()));
    // One send for each byte, so the server may see the header and the rest in many small reads.
    // TCP is free to join some of them, and the result must be the same.
    for (uint8_t byte : b)
        ASSERT_TRUE(c.send_raw(&byte, 1));
    qv_pc::packet r;
    ASSERT_TRUE(c.recv_packet(&r));
    EXPECT_EQ(r.type(), qv_pc::T_LINK_ACK);
    // A client counts its orders from 0 and the reply carries the order of its request, so this is
    // the answer to the first packet and the one below has order 1.
    EXPECT_EQ(r.order(), 0);
    // A request of another type shows up a duplicate: had the first packet been taken twice, the
    // next reply read would be a second T_LINK_ACK.
    qv_pc::packet next = request(qv_pc::T_BMP_SIZE, c.next_order());
    ASSERT_TRUE(c.send_packet(next));
    ASSERT_TRUE(c.recv_packet(&r));
    EXPECT_EQ(r.type(), qv_pc::T_BMP_SIZE_ACK) << "nothing else was answered in between";
    EXPECT_EQ(r.order(), 1);
}

TEST_F(PcServer, ThreePacketsInOneWriteGetThreeRepliesInOrder)
{
    start();
    qv_pc::client c;
    connect(c);
    // Elements in braces are evaluated from left to right, so next_order gives 0, 1 and 2 in the
    // order in which the packets stand in the stream.
    const std::vector<uint8_t> all =
        join({request(qv_pc::T_LINK, c.next_order()), request(qv_pc::T_BMP_SIZE, c.next_order()),
              request(qv_pc::T_LINK, c.next_order())});
    ASSERT_TRUE(c.send_raw(all.data(), all.size()));
    const uint16_t types[] = {qv_pc::T_LINK_ACK, qv_pc::T_BMP_SIZE_ACK, qv_pc::T_LINK_ACK};
    // The index doubles as the expected order: reply 1 must be the T_BMP_SIZE_ACK with order 1.
    // Replies that were swapped would fail on the type or on the order.
    for (uint16_t i = 0; i < 3; i++) {
        qv_pc::packet r;
        ASSERT_TRUE(c.recv_packet(&r)) << i;
        EXPECT_EQ(r.type(), types[i]);
        EXPECT_EQ(r.order(), i);
    }
}

TEST_F(PcServer, LargestPacketIsTakenAndAnUncuttableOneEndsOnlyItsConnection)
{
    start();
    qv_pc::client c;
    connect(c);
    qv_pc::packet big = request(qv_pc::T_COLOR, c.next_order());
    big.data.assign(NET_BLOCK_SIZE_MAX, 0x5A);
    // The data size at byte 4 is set to match the payload, so the packet is at the limit but
    // consistent in itself.
    big.put32(4, NET_BLOCK_SIZE_MAX);
    ASSERT_TRUE(c.send_packet(big));
    qv_pc::packet r;
    ASSERT_TRUE(c.recv_packet(&r));
    EXPECT_EQ(r.type(), qv_pc::T_COLOR_ACK);

    std::vector<uint8_t> bad = wire(request(qv_pc::T_LINK, c.next_order()));
    // Bytes 29 and 30 hold the block size, high byte first. One above the maximum leaves the
    // server no length to cut by, so it cannot find where a next packet would begin.
    bad[29] = static_cast<uint8_t>((NET_BLOCK_SIZE_MAX + 1) >> 8);
    bad[30] = static_cast<uint8_t>(NET_BLOCK_SIZE_MAX + 1);
    ASSERT_TRUE(c.send_raw(bad.data(), bad.size()));
    // The colour reply was read above, so the first thing to arrive here is the close and not a
    // leftover byte.
    EXPECT_TRUE(closed_by_server(c.fd()));

    // A second PC connects after the first was dropped, which shows that the bad packet cost
    // neither the listening socket nor the data thread.
    qv_pc::client other;
    connect(other);
    qv_pc::status_info st;
    EXPECT_TRUE(other.status(&st)) << "the server goes on serving";
}

TEST_F(PcServer, StoppingClosesEveryConnectionAndLetsTheMainLoopGo)
{
    // Enough designs that a listing is not finished by its first reply. The lister asks once and
    // no more, so its listing is still open when the server stops.
    for (int i = 0; i < 60; i++)
        qv_test::write_file("/mnt/emb/d" + std::to_string(100 + i) + ".dst", "x");
    start();
    qv_pc::client lister, uploader;
    connect(lister);
    connect(uploader);
    qv_pc::packet list = request(qv_pc::T_LIST, lister.next_order());
    qv_pc::packet r;
    ASSERT_TRUE(lister.send_packet(list));
    ASSERT_TRUE(lister.recv_packet(&r));
    const std::string half(1024, 'x');
    // The block announces a file of 5,000 bytes, which takes five blocks of 1,024, and brings the
    // first. The upload therefore stays unfinished with its temporary file in the folder.
    qv_pc::packet b1 = qv_pc::client::upload_block(
        "HALF.DST", 5000, 1, reinterpret_cast<const uint8_t*>(half.data()), half.size());
    // The block is built by a static function that knows no client, so the order is written into
    // bytes 31 and 32 afterwards.
    b1.put16(31, uploader.next_order());
    ASSERT_TRUE(uploader.send_packet(b1));
    ASSERT_TRUE(uploader.recv_packet(&r));
    EXPECT_EQ(r.type(), qv_pc::T_BLOCK_ACK);
    // Makes sure that there is something to release: without this the check for 0 after the stop
    // could pass on a flag that had never been set.
    ASSERT_TRUE(wait_for([] { return g_WorkOrder.IfOpen.load() == 1; }));

    // The checks below do not wait, so by the time stop returns the thread has ended, the flag is
    // down and the temporary file is removed.
    server.stop();
    EXPECT_FALSE(server.running());
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0) << "released when stop returns";
    EXPECT_TRUE(closed_by_server(lister.fd()));
    EXPECT_TRUE(closed_by_server(uploader.fd()));
    const std::vector<std::string> left = design_folder();
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& n) { return n.find(".dat") != std::string::npos; }),
              0)
        << "the unfinished upload's temporary file is gone";
}

namespace
{

// A DST design of about that many 1,024-byte blocks, zigzags whose rows
// differ by seed.
std::string zigzag_design(int blocks, int seed)
{
    std::vector<dst_fixture::stitch> st;
    for (int i = 0; i < blocks * 1024 / 3; i++)
        st.push_back({i % 500 == 499 ? dst_fixture::kind::color : dst_fixture::kind::stitch,
                      (i / (20 + seed)) % 2 ? -30 : 30, i % (20 + seed) == 0 ? 10 + seed : 0});
    return dst_fixture::dst_file(st);
}

// The upload's thumbnail of file, drawn here block by block.
std::vector<uint32_t> thumbnail_of(const std::string& file)
{
    uint32_t w, h;
    net_thumb_size(&w, &h);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    net_breviary b;
    // The same structure is handed to each call, so it starts cleared and the blocks must follow
    // one another from 0.
    memset(&b, 0, sizeof(b));
    b.file_type = FILE_DST;
    // The colours come from the panel's present settings; a test that changed them between the
    // upload and this call would compare different pictures.
    memcpy(b.colors, net_panel_get().thumb_colors, sizeof(b.colors));
    // Rounded up, so that a rest counts as a block: 2,500 bytes make 3 blocks, and the length
    // passed for the last one is 2,500 - 2,048 = 452.
    const uint32_t blocks = static_cast<uint32_t>((file.size() + 1023) / 1024);
    for (uint32_t i = 0; i < blocks; i++)
        draw_net_breviary(&b, w, h, px.data(), file.size(), i, blocks,
                          reinterpret_cast<const uint8_t*>(file.data()) + i * 1024,
                          static_cast<uint32_t>(std::min<size_t>(1024, file.size() - i * 1024)));
    return px;
}

// The image is stored in the record beside the design, under the full design name with .inf added,
// such as ALPHA.DST.inf. It is copied as raw bytes, four to a pixel, at the size the server uses
// now.
std::vector<uint32_t> sidecar_thumbnail(const std::string& name)
{
    const _EMB_INFO rec = dst_fixture::read_sidecar("/mnt/emb/" + name + ".inf");
    uint32_t w, h;
    net_thumb_size(&w, &h);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    memcpy(px.data(), rec.image, px.size() * 4);
    return px;
}

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

// Two PCs upload at once, one of them starting again half-way: each design
// arrives whole with the thumbnail its blocks draw, and nothing of the
// abandoned upload is left. The first and the abandoned one are long enough
// for the temporary file's write-out to start beside them.
TEST_F(PcServer, TwoPCsUploadAtOnceEachWithItsThumbnail)
{
    start();
    const std::string a = zigzag_design(300, 0), b = zigzag_design(70, 7), dropped = zigzag_design(400, 3);
    // Each flag is written by one thread and read after both joins, so no lock is needed. A PC
    // that fails on the way returns early and leaves its flag false.
    bool a_ok = false, b_ok = false;
    std::thread pc_a([&] {
        qv_pc::client c;
        a_ok = c.connect("127.0.0.1", port) && c.upload("ALPHA.DST", bytes_of(a));
    });
    std::thread pc_b([&] {
        qv_pc::client c;
        if (!c.connect("127.0.0.1", port))
            return;
        const std::vector<uint8_t> d = bytes_of(dropped);
        // Sends 300 blocks of a design of about 400 and waits for the reply to each, so the upload
        // is well under way but cannot complete. The blocks are numbered from 1 while the data is
        // taken from offset 0.
        for (uint32_t i = 0; i < 300; i++) {
            qv_pc::packet p = qv_pc::client::upload_block("GONE.DST", static_cast<uint32_t>(d.size()), i + 1,
                                                          d.data() + i * 1024, 1024);
            p.put16(31, c.next_order());
            qv_pc::packet r;
            if (!c.send_packet(p) || !c.recv_packet(&r) || r.type() != qv_pc::T_BLOCK_ACK)
                return;
        }
        // The new upload goes over the same connection under another name, with no word to the
        // server that the first is given up. The server has to drop the old state by itself.
        b_ok = c.upload("BETA.DST", bytes_of(b));
    });
    // Both threads are joined before the first ASSERT: leaving the test with a thread still
    // joinable would end the whole program.
    pc_a.join();
    pc_b.join();
    ASSERT_TRUE(a_ok);
    ASSERT_TRUE(b_ok);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ALPHA.DST"), a);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/BETA.DST"), b);
    // Compared as a plain truth value, so a mismatch does not print two whole pictures.
    EXPECT_TRUE(sidecar_thumbnail("ALPHA.DST") == thumbnail_of(a));
    EXPECT_TRUE(sidecar_thumbnail("BETA.DST") == thumbnail_of(b));
    const std::vector<std::string> left = design_folder();
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& n) { return n.find("GONE") != std::string::npos; }),
              0);
    // The last reply can reach a PC before the server has let its work order go, so the flag is
    // waited for.
    EXPECT_TRUE(wait_for([] { return g_WorkOrder.IfOpen.load() == 0; }));
}

TEST_F(PcServer, PCThatFallsSilentMidUploadIsLetGo)
{
    pc_link_options o = loopback();
    // A silence of 50 milliseconds is enough to end an upload here, so the test does not have to
    // sit out a longer one.
    o.silence_ms = 50;
    start(o);
    qv_pc::client c;
    connect(c);
    const std::string file(3000, 'x');
    qv_pc::packet b1 =
        qv_pc::client::upload_block("SLOW.DST", 3000, 1, reinterpret_cast<const uint8_t*>(file.data()), 1024);
    b1.put16(31, c.next_order());
    qv_pc::packet r;
    ASSERT_TRUE(c.send_packet(b1));
    ASSERT_TRUE(c.recv_packet(&r));
    ASSERT_EQ(r.type(), qv_pc::T_BLOCK_ACK) << "block 1 of 3 went to the temporary file";
    // Nothing is sent during this wait, so no packet from the PC can be what triggers the
    // clean-up. Both signs are asked for together: the flag released and the folder empty.
    EXPECT_TRUE(wait_for([] { return g_WorkOrder.IfOpen.load() == 0 && design_folder().empty(); }))
        << "the server's loop cleared the silent upload";
    qv_pc::packet b2 = qv_pc::client::upload_block(
        "SLOW.DST", 3000, 2, reinterpret_cast<const uint8_t*>(file.data()) + 1024, 1024);
    b2.put16(31, c.next_order());
    ASSERT_TRUE(c.send_packet(b2));
    // The missing reply to block 2 is proved without waiting for a timeout: replies come in order,
    // so an answer to the block would be read before the one to this packet.
    qv_pc::packet link = request(qv_pc::T_LINK, c.next_order());
    ASSERT_TRUE(c.send_packet(link));
    ASSERT_TRUE(c.recv_packet(&r));
    EXPECT_EQ(r.type(), qv_pc::T_LINK_ACK)
        << "block 2 got no reply: the upload was over; the connection lives on";
}

TEST_F(PcServer, PortCanBeBoundAgainAtOnce)
{
    start();
    qv_pc::client c;
    connect(c);
    qv_pc::status_info st;
    ASSERT_TRUE(c.status(&st));
    const int first = port;
    server.stop();  // the server closed first: its side waits out the close
    ASSERT_TRUE(closed_by_server(c.fd()));
    // The options allow no bind retry, so the very first attempt on the port just given up has to
    // succeed.
    start(loopback(first));
    EXPECT_EQ(port, first);
    qv_pc::client again;
    connect(again);
    EXPECT_TRUE(again.status(&st));
}

TEST_F(PcServer, KeepaliveIsOnForEachOfTheServersSockets)
{
    start();
    qv_pc::client c;
    connect(c);
    qv_pc::status_info st;
    ASSERT_TRUE(c.status(&st));  // accepted by now
    int server_sockets = 0;
    // The server runs in this process, so its sockets are among the process's own descriptors and
    // can be examined without help from the server.
    DIR* d = opendir("/proc/self/fd");
    ASSERT_TRUE(d);
    while (dirent* e = readdir(d)) {
        const int fd = atoi(e->d_name);
        struct stat s;
        // Leaves out the dot entries, the descriptor of this directory scan itself and whatever is
        // not a socket.
        if (e->d_name[0] == '.' || fd == dirfd(d) || fstat(fd, &s) != 0 || !S_ISSOCK(s.st_mode))
            continue;
        sockaddr_in a = {};
        socklen_t len = sizeof(a);
        // The local port picks the server's side: the listening socket and the accepted connection
        // both have it, while the client's socket has it as the remote port and is skipped.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET ||
            ntohs(a.sin_port) != port)
            continue;
        server_sockets++;
        // The idle time and the interval are in seconds. A PC that vanished is probed after 1
        // second and then each second, and is given up after 3 unanswered probes, about 4 seconds
        // in all.
        const struct {
            int level, name, want;
        } opts[] = {{SOL_SOCKET, SO_KEEPALIVE, 1},
                    {IPPROTO_TCP, TCP_KEEPIDLE, 1},
                    {IPPROTO_TCP, TCP_KEEPINTVL, 1},
                    {IPPROTO_TCP, TCP_KEEPCNT, 3}};
        for (const auto& o : opts) {
            int v = -1;
            socklen_t vl = sizeof(v);
            ASSERT_EQ(getsockopt(fd, o.level, o.name, &v, &vl), 0);
            EXPECT_EQ(v, o.want) << "socket " << fd << " option " << o.name;
        }
    }
    closedir(d);
    // stopped while the PC is still connected, so that the server closes its
    // sockets only after this thread has looked at them
    server.stop();
    EXPECT_GE(server_sockets, 2) << "the listening socket and the connection";
    // The system's keepalive setting would be a file under the test root if the server wrote it.
    // Its absence shows that the options are set on the sockets alone.
    EXPECT_NE(access(qv_path("/proc/sys/net/ipv4/tcp_keepalive_time").c_str(), F_OK), 0)
        << "nothing system-wide is written";
}

// With every place taken a new PC is served, and the PC that has been idle
// longest goes for it: one that connected and never sent a byte, or one
// that spoke after the others had connected and then fell silent, wherever
// it was accepted; the number connected stays at the cap.
TEST_F(PcServer, AFullServerLetsTheLongestIdlePcGoForANewOne)
{
    // The idle PC is the fourth, the first and the last one accepted, so a server that simply
    // dropped its oldest or newest connection would fail in one of the cases.
    const struct {
        size_t idle;        // the PC that falls silent
        bool spoke_before;  // it exchanged a packet once the others had connected
    } cases[] = {{3, false}, {0, true}, {PC_LINK_MAX_PCS - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idle);
        start();  // the program's own cap
        std::vector<std::unique_ptr<qv_pc::client>> pcs;
        int silent = -1;  // the PC that never sends a byte
        qv_pc::status_info st;
        for (unsigned i = 0; i < PC_LINK_MAX_PCS; i++) {
            // A client object is added for the raw connection too, though it stays unconnected, so
            // that an index into pcs is the place in the order of acceptance.
            pcs.emplace_back(new qv_pc::client);
            if (i == c.idle && !c.spoke_before) {
                silent = connect_raw();
                ASSERT_GE(silent, 0);
            } else {
                connect(*pcs.back());
            }
            // The next PC connects only once this one is counted, which fixes the order of
            // acceptance. It also relies on the count being back at 0 after the stop of the case
            // before.
            ASSERT_TRUE(wait_for([i] { return qv_socket_server::s_server_cnt.load() == int(i) + 1; }));
        }
        // This exchange comes after the last connect and before the other PCs speak, so its last
        // packet is older than theirs although it is newer than their connecting. A server that
        // went by the time of connecting would choose wrongly.
        if (c.spoke_before) {
            ASSERT_TRUE(pcs[c.idle]->status(&st));
        }
        // Gives the others fresher traffic than the idle one. In the case of the raw connection,
        // its connecting is then the oldest event of all.
        for (size_t i = 0; i < pcs.size(); i++)
            if (i != c.idle) {
                ASSERT_TRUE(pcs[i]->status(&st)) << i;
            }
        // The log goes on through the three cases, so the test compares with the count before the
        // newcomer and not with a fixed number.
        const size_t lets_go = qv_test::log_count(" let go for 127.0.0.1:");

        qv_pc::client newcomer;
        connect(newcomer);
        EXPECT_TRUE(newcomer.status(&st)) << "the new PC is served";
        // The replies of this PC were read by status, so what arrives next is the close.
        EXPECT_TRUE(closed_by_server(silent >= 0 ? silent : pcs[c.idle]->fd())) << "the PC idle longest went";
        for (size_t i = 0; i < pcs.size(); i++)
            if (i != c.idle) {
                EXPECT_TRUE(pcs[i]->status(&st)) << "PC " << i << " stays";
            }
        // The departing connection may leave the count a little later than the new one enters it,
        // hence the wait.
        EXPECT_TRUE(wait_for([] { return qv_socket_server::s_server_cnt.load() == int(PC_LINK_MAX_PCS); }))
            << "the cap holds";
        EXPECT_EQ(qv_test::log_count(" let go for 127.0.0.1:"), lets_go + 1);
        EXPECT_TRUE(qv_test::log_has("ListenSocket: 8 PCs connected already; 127.0.0.1:"));
        // The raw descriptor belongs to no client object, so the test closes it itself.
        if (silent >= 0)
            close(silent);
        server.stop();
    }
}

TEST_F(PcServer, WithoutAPlaceAPcIsRefused)
{
    pc_link_options o = loopback();
    // With no places there is also no connected PC that could be let go, which leaves refusing as
    // the one way out.
    o.max_pcs = 0;
    start(o);
    const size_t refused = qv_test::log_count("ListenSocket: 0 PCs connected already; one more refused");
    qv_pc::client c;
    // Connecting still succeeds: the kernel completes the handshake for a listening socket before
    // the server accepts, so the refusal shows as a close right after it.
    connect(c);
    EXPECT_TRUE(closed_by_server(c.fd()));
    EXPECT_EQ(qv_test::log_count("ListenSocket: 0 PCs connected already; one more refused"), refused + 1);
}

TEST_F(PcServer, BindIsRetriedWhileThePortIsHeld)
{
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the kernel gives the holder a free one; net_local_port then
    // tells which, and the server is sent after it.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    const int held = net_local_port(holder);

    pc_link_options o = loopback(held);
    o.bind_retries = 2;
    o.bind_retry_ms = 1;
    // The fixture's start is not used, because it demands a listening server. With two retries the
    // log runs 1/2, 2/2 and then the fatal error, which is when bind_failed turns true.
    ASSERT_TRUE(server.start(o));
    ASSERT_TRUE(wait_for([this] { return server.bind_failed(); }));
    EXPECT_FALSE(server.listening());
    EXPECT_TRUE(qv_test::log_has("TestNet: Bind port failed! Retrying 1/2"));
    EXPECT_TRUE(qv_test::log_has("TestNet: Bind port failed! Retrying 2/2"));
    EXPECT_TRUE(qv_test::log_has("TestNet: Bind port fatal error!"));
    server.stop();

    o.bind_retries = 10;
    // Ten minutes between attempts, far beyond the limit of wait_for, so the stop below can return
    // in time only by breaking off the pause.
    o.bind_retry_ms = 600000;
    ASSERT_TRUE(server.start(o));
    // The stop has to fall into the pause between two attempts, and the first retry message marks
    // its beginning.
    ASSERT_TRUE(wait_for([] { return qv_test::log_has("TestNet: Bind port failed! Retrying 1/10"); }));
    server.stop();  // does not wait out the retry
    EXPECT_TRUE(qv_test::log_has("TestNet: Thread exiting while waiting to bind port."));
    close(holder);
}

// ---- one connection's packet cutter, fed directly -----------------------------------

class PacketCutter : public net_env
{
protected:
    void SetUp() override
    {
        net_env::SetUp();
        // The connection gets fds[0] and the test plays the PC on fds[1]. Both are non-blocking,
        // so looking for a reply that was not sent returns at once.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
        // The socket instance is shared with the rest of the program, so its value is kept and put
        // back in TearDown.
        old_port = qv_socket::inst()->m_port_old;
        qv_socket::inst()->m_port_old = 0;  // the local "port" of a socket pair
        conn = new qv_socket_server(handler, fds[0], sockaddr_in{});
        handler.Add(conn);
    }
    void TearDown() override
    {
        qv_socket::inst()->m_port_old = old_port;
        // The PC's end is the one closed here, since fds[0] was handed to the connection.
        close(fds[1]);
        net_env::TearDown();
    }
    // The replies that reached the PC's end.
    std::vector<uint16_t> reply_types()
    {
        std::vector<uint16_t> types;
        uint8_t buf[8192];
        const ssize_t n = recv(fds[1], buf, sizeof(buf), 0);
        // A reply is a header of 50 bytes and the block size from bytes 29 and 30: one with a
        // block of 40 moves the position by 90. With nothing received n is -1 and the list stays
        // empty.
        for (ssize_t at = 0; at + 50 <= n; at += 50 + (buf[at + 29] << 8 | buf[at + 30]))
            types.push_back(static_cast<uint16_t>(buf[at] << 8 | buf[at + 1]));
        return types;
    }

    int fds[2] = {-1, -1};
    int old_port = 0;
    qv_socket_handler handler;
    qv_socket_server* conn = nullptr;
};

TEST_F(PacketCutter, ColourPacketIsCutByItsBlockSize)
{
    qv_pc::packet colour = request(qv_pc::T_COLOR, 0);
    // The packet is 50 + 40 = 90 bytes long. Cut by its data size of 10 it would end at 60 and
    // leave 30 bytes in front of the link packet.
    colour.data.assign(40, 0x02);  // bytes that would read as a packet type if left behind
    colour.put32(4, 10);           // data size below the block size
    const std::vector<uint8_t> all = join({colour, request(qv_pc::T_LINK, 1)});
    conn->OnRawData(all.data(), all.size());
    EXPECT_FALSE(conn->CloseAndDelete());
    EXPECT_EQ(reply_types(), (std::vector<uint16_t>{qv_pc::T_COLOR_ACK, qv_pc::T_LINK_ACK}));
    // Both packets were taken out whole and nothing waits for more.
    EXPECT_EQ(conn->recv_buffer_.readable_size(), 0u);
}

TEST_F(PacketCutter, StreamsThatCannotBeFollowedEndTheConnection)
{
    // more than the ring holds at once
    std::vector<uint8_t> flood = wire(request(qv_pc::T_LINK, 0));
    flood[29] = 0x0C;  // a block size of 3,172 whose payload never ends
    flood[30] = 0x64;
    // One byte more than the ring holds: 8,192 are written and the last finds no room, which are
    // the two numbers in the log line below.
    flood.resize(NET_RING_SIZE + 1, 0);
    qv_pc::packet open_list = request(qv_pc::T_LIST, 5);
    qv_test::write_file("/mnt/emb/a.dst", "x");
    for (int i = 0; i < 60; i++)
        qv_test::write_file("/mnt/emb/d" + std::to_string(100 + i) + ".dst", "x");
    const std::vector<uint8_t> first = wire(open_list);
    // Opens a listing first, so that the connection holds state which its end has to release.
    conn->OnRawData(first.data(), first.size());
    ASSERT_EQ(g_WorkOrder.IfOpen.load(), 1);
    conn->OnRawData(flood.data(), flood.size());
    EXPECT_TRUE(conn->CloseAndDelete());
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0) << "its state reset with it";
    EXPECT_TRUE(qv_test::log_has("Recv buffer overflow! written=8192, total=8193"));
}

TEST_F(PacketCutter, InvalidBlockSizeEndsTheConnection)
{
    std::vector<uint8_t> bad = wire(request(qv_pc::T_LINK, 0));
    bad[29] = 0x0C;  // 3,173
    bad[30] = 0x65;
    conn->OnRawData(bad.data(), bad.size());
    EXPECT_TRUE(conn->CloseAndDelete());
    EXPECT_EQ(conn->recv_buffer_.readable_size(), 0u);
    // The logged length is that of the whole packet: 3,173 and the 50 bytes of the header.
    EXPECT_TRUE(qv_test::log_has("Invalid packet length: 3223"));
    EXPECT_TRUE(reply_types().empty());
}

// Replies a PC is slow to read wait in the connection's queue and go out in
// order as it reads them.
TEST_F(PacketCutter, RepliesThePCIsSlowToReadGoOutInOrder)
{
    const int small = 4096;
    // The send buffer is made far smaller than the 204,800 bytes sent, so one write cannot take
    // them all and most have to wait in the connection's queue.
    ASSERT_EQ(setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
    std::vector<uint8_t> sent(200 * 1024);
    // The quotient by 251 shifts the pattern as it goes on; without it the bytes would repeat
    // every 256, and a lost or swapped piece of that length could go unnoticed.
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
    // The full size is returned although the socket cannot have taken it all yet: bytes put in the
    // queue count as sent.
    ASSERT_EQ(conn->SendBuf(sent.data(), sent.size(), 0), static_cast<int>(sent.size()));
    std::vector<uint8_t> got;
    EXPECT_TRUE(wait_for([&] {
        // One thread plays both ends in turn. Select lets the connection write out what fits, and
        // the read after it makes room for more; it must not block, or the queue would never move
        // again.
        handler.Select(0, 1000);
        uint8_t buf[16384];
        const ssize_t n = recv(fds[1], buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
        return got.size() >= sent.size();
    }));
    // Holds the order, the content and the length, so bytes sent twice would fail too.
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(conn->CloseAndDelete());
}
