/*
 * Drives the PC link's dispatcher without sockets and gives each test a known machine state. A
 * request is turned into wire bytes, passed to NetHandle, and its reply comes back through the
 * link's SendBuf, which decodes and stores it. The upload helpers build on that path and depend on
 * the caller advancing the order number, since a repeated number is dropped without a reply. The
 * settings, hooks and disk report the tests change are process-wide, so SetUp and TearDown put
 * them back around each test.
 */
#include "tests/network/net_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "network/qv_net_panel.h"
#include "network/qv_net_session.h"
#include "network/qv_work_order.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace net_test
{

std::vector<uint32_t> g_messages;

int recording_link::SendBuf(const uint8_t* data, size_t len, int)
{
    // EXPECT_GE does not stop the function, so the copy is still bounded by len when a reply is
    // shorter than a header.
    qv_pc::packet p;
    EXPECT_GE(len, qv_pc::HEAD);
    memcpy(p.head, data, std::min(len, qv_pc::HEAD));
    if (len > qv_pc::HEAD)
        p.data.assign(data + qv_pc::HEAD, data + len);
    replies.push_back(p);
    return static_cast<int>(len);
}

qv_pc::packet request(uint16_t type, uint16_t order)
{
    qv_pc::packet p;
    p.put16(0, type);
    p.put16(31, order);
    return p;
}

std::vector<uint8_t> wire(qv_pc::packet p)
{
    // p is a copy, so the caller's packet keeps the block size it had.
    p.put16(29, static_cast<uint16_t>(p.data.size()));
    std::vector<uint8_t> b(p.head, p.head + qv_pc::HEAD);
    b.insert(b.end(), p.data.begin(), p.data.end());
    return b;
}

size_t handle(recording_link& l, const qv_pc::packet& p)
{
    const size_t before = l.replies.size();
    const std::vector<uint8_t> b = wire(p);
    NetHandle(&l, b.data(), static_cast<uint16_t>(b.size()));
    return l.replies.size() - before;
}

int upload_block(recording_link& l, const std::string& name, const std::string& file, uint32_t block_no,
                 uint16_t order)
{
    // block_no must be at least 1, because 0 would wrap. A block past the end of the file goes out
    // empty, with the pointer held at the end of the data.
    const size_t at = static_cast<size_t>(block_no - 1) * qv_pc::FILE_BLOCK;
    const size_t len = at < file.size() ? std::min<size_t>(qv_pc::FILE_BLOCK, file.size() - at) : 0;
    qv_pc::packet p = qv_pc::client::upload_block(
        name, static_cast<uint32_t>(file.size()), block_no,
        reinterpret_cast<const uint8_t*>(file.data()) + std::min(at, file.size()), len);
    p.put16(31, order);
    return handle(l, p) ? l.replies.back().type() : -1;
}

int upload(recording_link& l, const std::string& name, const std::string& file, uint16_t* order)
{
    const uint32_t blocks = static_cast<uint32_t>((file.size() + qv_pc::FILE_BLOCK - 1) / qv_pc::FILE_BLOCK);
    int last = -1;
    // An empty file still sends one empty block. Any reply but a block acknowledgement ends the
    // loop, and order is left at the next unused number.
    for (uint32_t b = 1; b <= std::max<uint32_t>(blocks, 1); b++) {
        last = upload_block(l, name, file, b, (*order)++);
        if (last != qv_pc::T_BLOCK_ACK)
            break;
    }
    return last;
}

void write_free_mb(unsigned free_mb, unsigned total_mb)
{
    char line[200];
    snprintf(line, sizeof(line), "/dev/ubi2_0             %u.0M     20.1M    %u.0M  10%% /mnt/emb\n",
             total_mb, free_mb);
    qv_test::write_file("/.standin/df.out", line);
}

void set_free_mb(unsigned free_mb, unsigned total_mb)
{
    write_free_mb(free_mb, total_mb);
    net_status_space_forget();
}

std::vector<std::string> design_folder()
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* d = opendir(qv_path(NET_DESIGN_FOLDER).c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string numbered_bytes(size_t n)
{
    std::string s(n, 0);
    // The i / 251 term breaks the 256-byte period of i * 7: offset 0 gives 0, while offset 256
    // gives 1793 & 0xFF = 1.
    for (size_t i = 0; i < n; i++)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

namespace
{

void record_message(uint32_t msg)
{
    g_messages.push_back(msg);
}

void idle_machine()
{
    g_mac_state.update([](_MAC_STATE& s) { s.mac_state = MAC_STATE_PREPARE; });
}

}  // namespace

void net_env::SetUp()
{
    qv_remove_tree(qv_path(NET_DESIGN_FOLDER));
    qv_test::make_dirs(NET_DESIGN_FOLDER);
    set_free_mb(100);
    g_messages.clear();
    g_p_net_post_app = record_message;
    g_sys_error = 0;
    idle_machine();
}

void net_env::TearDown()
{
    g_p_net_post_app = nullptr;
    g_sys_error = 0;
    g_WorkOrder.IfOpen = 0;
    net_panel_publish(net_panel_view());
    net_set_thumb_size(NET_THUMB_W, NET_THUMB_H);
    idle_machine();
    qv_remove_tree(qv_path(NET_DESIGN_FOLDER));
    // The report goes before the cached reading is forgotten, so the next test cannot start from
    // this one's figures.
    unlink(qv_path("/.standin/df.out").c_str());
    net_status_space_forget();
}

}  // namespace net_test
