// The PC link's transfers through the dispatcher: uploads into the design
// folder (single block, through the temporary file, the space rule, names
// and types refused, blocks in order, sizes that must add up, the work
// design while the machine is busy, two PCs at once, a PC gone silent) with
// their sidecars, and downloads block by block.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/qv_sidecar.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "network/qv_net_panel.h"
#include "network/qv_net_session.h"
#include "network/qv_net_transfer.h"
#include "network/qv_work_order.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/network/net_fixture.h"

using namespace net_test;

namespace
{

class NetTransfer : public net_env
{
};

// Takes the panel's own absolute path, such as /mnt/emb/tmp.dat; qv_path turns it into the real
// one before the check. It tests presence only, for files and folders alike.
bool exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

// A DST file of exactly size bytes: a zigzag of stitches with a colour
// change, padded with zero moves before the end record.
std::string dst_of_size(size_t size)
{
    // Forty moves of 30 in x with y swinging between -40 and 40; entry 20 is the colour change.
    // The x total of 40 × 30 = 1200 is what the first test expects in the sidecar's src_xplusa, so
    // changing the pattern changes that check too.
    std::vector<dst_fixture::stitch> st;
    for (int i = 0; i < 40; i++)
        st.push_back({i == 20 ? dst_fixture::kind::color : dst_fixture::kind::stitch, 30, i % 2 ? 40 : -40});
    std::string f = dst_fixture::dst_file(st);
    // The check is not fatal: with a size below the bare design's the test fails, but the code
    // runs on and the last resize cuts the file short.
    EXPECT_LE(f.size(), size);
    const std::string pad = dst_fixture::dst_record(dst_fixture::kind::stitch, 0, 0);
    // The last four bytes, which hold the end record, are lifted off and put back behind the
    // padding; moves appended after them would lie beyond the end of the design.
    const std::string tail = f.substr(f.size() - 4);
    f.resize(f.size() - 4);
    // Stops when another three-byte move and the four-byte tail would no longer fit, which leaves
    // 0 to 2 bytes over. With 8 bytes to spare two moves take 6, and the resize fills the other 2
    // with 0x1A, so the size is met exactly.
    while (f.size() + 4 + 3 <= size)
        f += pad;
    f += tail;
    f.resize(size, '\x1A');
    return f;
}

// Counts the non-zero pixels of the sidecar's picture, 125 × 153 = 19,125 pixels of four bytes. A
// picture left blank with zeros gives 0.
uint32_t thumbnail_pixels(const _EMB_INFO& rec)
{
    // Pixels are copied out with memcpy because the image is addressed as bytes and need not be
    // aligned for a 32-bit read.
    uint32_t n = 0;
    for (int i = 0; i < 125 * 153; i++) {
        uint32_t p;
        memcpy(&p, rec.image + 4 * i, 4);
        n += p != 0;
    }
    return n;
}

// The threads of this process.
size_t thread_count()
{
    // The kernel keeps one entry per live thread in this folder; names that begin with a dot are
    // the folder's own two entries and are left out. If the folder cannot be opened the result is
    // 0.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The process's open descriptors.
size_t open_descriptors()
{
    // The count includes the two dot entries and the descriptor opendir itself holds, so it is too
    // high by a constant. Use it only to compare two calls, not as an absolute number.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            n++;
        closedir(d);
    }
    return n;
}

}  // namespace

TEST_F(NetTransfer, OneBlockDesignGoesStraightToItsNameWithItsSidecar)
{
    // 1,024 bytes is the largest design that fits in one block; the next test takes one byte more
    // to get the other path.
    const std::string file = dst_of_size(1024);
    recording_link l;
    uint16_t order = 0;
    ASSERT_EQ(upload(l, "ROSE.DST", file, &order), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(l.replies.back().block_no(), 1u) << "the block number as received";
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ROSE.DST"), file);
    EXPECT_EQ(design_folder(), (std::vector<std::string>{"ROSE.DST", "ROSE.DST.inf", "ROSE.DST.lci"}))
        << "no tmp.dat";
    EXPECT_TRUE(g_messages.empty()) << "no 396 or 397 for a single block";
    const _EMB_INFO rec = dst_fixture::read_sidecar("/mnt/emb/ROSE.DST.inf");
    EXPECT_STREQ(rec.filepath, "/mnt/emb/");
    EXPECT_STREQ(rec.filename, "ROSE.DST");
    EXPECT_EQ(rec.emb_base.mem_No, 1);
    EXPECT_EQ(rec.emb_base.filesize, 1024u);
    EXPECT_EQ(rec.emb_base.xrate, 100);
    EXPECT_EQ(rec.emb_base.xrepeat, 1);
    // One more than the 40 moves dst_of_size lays down. The zero moves it pads with are not in
    // this number, so it stays 41 whatever size is asked for.
    EXPECT_EQ(rec.emb_base.src_stitches, 41u);
    EXPECT_EQ(rec.emb_base.cur_stitches, rec.emb_base.src_stitches);
    EXPECT_EQ(rec.emb_base.src_colors, 1) << "the header's colour count";
    EXPECT_EQ(rec.emb_base.src_xplusa, 1200);
    EXPECT_EQ(rec.emb_base.cur_yplusa, rec.emb_base.src_yplusa);
    EXPECT_EQ(rec.emb_count.stitch_count, 0u);
    // A loose lower bound: it shows that something was drawn without tying the test to the exact
    // way lines are rendered.
    EXPECT_GT(thumbnail_pixels(rec), 100u) << "the thumbnail was drawn";
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
}

TEST_F(NetTransfer, LongerDesignGoesThroughTmpDatAndIsMoved)
{
    // One byte over a block makes two blocks, of 1,024 bytes and 1 byte, so the state between them
    // can be looked at: the temporary file is there, the final name is not, and IfOpen is 1 until
    // the second block completes the upload.
    const std::string file = dst_of_size(1025);
    recording_link l;
    ASSERT_EQ(upload_block(l, "LEAF.DST", file, 1, 0), qv_pc::T_BLOCK_ACK);
    // the temporary file is written through a buffer and synced at the end
    EXPECT_TRUE(exists("/mnt/emb/tmp.dat"));
    EXPECT_FALSE(exists("/mnt/emb/LEAF.DST"));
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 1) << "the network popup holds the main loop";
    EXPECT_EQ(g_messages, (std::vector<uint32_t>{NET_MSG_RECEIVE_DST_DATA_DO}));
    ASSERT_EQ(upload_block(l, "LEAF.DST", file, 2, 1), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/LEAF.DST"), file);
    EXPECT_EQ(design_folder(), (std::vector<std::string>{"LEAF.DST", "LEAF.DST.inf", "LEAF.DST.lci"}));
    EXPECT_EQ(g_messages, (std::vector<uint32_t>{NET_MSG_RECEIVE_DST_DATA_DO, NET_MSG_RECEIVE_DST_DATA_END}));
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
    EXPECT_EQ(dst_fixture::read_sidecar("/mnt/emb/LEAF.DST.inf").emb_base.filesize, 1025u);
}

// A design of a few megabytes does not fill the log: of its blocks' own
// lines only those of the first, every 1,024th and the last are written.
TEST_F(NetTransfer, AnUploadLogsItsFirstLastAndEveryThousandthBlock)
{
    // Gives 2,100 blocks, the last of them 100 bytes short: 1,024 - 100 = 924.
    const std::string file = dst_of_size(2100 * 1024 - 100);
    // The log may already hold such lines, so both counts are taken before the upload and only the
    // growth is checked. It is 4, for blocks 1, 1,024, 2,048 and 2,100.
    const size_t lines_before = qv_test::log_count("NetFileRecProc => MANY.DST,");
    const size_t names_before = qv_test::log_count("m_file_name=MANY.DST");
    recording_link l;
    uint16_t order = 0;
    ASSERT_EQ(upload(l, "MANY.DST", file, &order), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/MANY.DST"), file);
    EXPECT_EQ(qv_test::log_count("NetFileRecProc => MANY.DST,"), lines_before + 4);
    EXPECT_EQ(qv_test::log_count("m_file_name=MANY.DST"), names_before + 4);
    // The block number and its byte count end the line, so this tells which four blocks were
    // logged and not only how many.
    for (const char* block : {",1,1024\n", ",1024,1024\n", ",2048,1024\n", ",2100,924\n"})
        EXPECT_TRUE(qv_test::log_has(std::string("MANY.DST,") + std::to_string(file.size()) + ",0" + block))
            << block;
}

TEST_F(NetTransfer, SpaceMustLeaveTenMegabytes)
{
    // With 30 MB free and 10 MB to be kept, the limit is 20,971,520 bytes. A design of exactly
    // that size is refused and one of 20,971,519 is taken: what remains must be more than 10 MB,
    // not equal to it.
    set_free_mb(30);
    const uint32_t free_bytes = 30u << 20;
    const struct {
        uint32_t size;
        int reply;
    } cases[] = {
        {free_bytes - (10u << 20), qv_pc::T_MEMORY_FULL},
        {free_bytes - (10u << 20) - 1, qv_pc::T_BLOCK_ACK},
        {free_bytes, qv_pc::T_MEMORY_FULL},
    };
    for (const auto& c : cases) {
        recording_link l;
        g_sys_error = 0;
        // Only 1,024 bytes are sent while the header announces many megabytes, so the verdict must
        // come from the announced size, at the first block. The packet is built by hand because
        // the announced size and the data differ.
        qv_pc::packet p = qv_pc::client::upload_block(
            "BIG.DST", c.size, 1, reinterpret_cast<const uint8_t*>(dst_of_size(1024).data()), 1024);
        p.put16(31, 0);
        ASSERT_EQ(handle(l, p), 1u) << c.size;
        EXPECT_EQ(l.replies[0].type(), c.reply) << c.size;
        EXPECT_EQ(g_sys_error.load(), c.reply == qv_pc::T_MEMORY_FULL ? ERROR_NO_SPACE_IN_MEMORY : 0)
            << c.size;
        if (c.reply == qv_pc::T_MEMORY_FULL) {
            // Block 2 follows under the next number, 1 at offset 31. The refusal has to hold for
            // the session, or this block would be handled as part of an upload that never began.
            qv_pc::packet p2 = qv_pc::client::upload_block("BIG.DST", c.size, 2, p.data.data(), 1024);
            p2.put16(31, 1);
            ASSERT_EQ(handle(l, p2), 1u);
            EXPECT_EQ(l.replies[1].type(), qv_pc::T_MEMORY_FULL) << "the rest of the upload is refused too";
            EXPECT_TRUE(design_folder().empty());
        }
    }
    EXPECT_TRUE(design_folder().empty()) << "the accepted upload's tmp.dat went with its connection";
}

// The temporary file's write-out runs on a thread of its own while the
// upload does: none is left once the upload is stored or dropped.
TEST_F(NetTransfer, NoWriteOutThreadOutlivesItsUpload)
{
    const std::string file = dst_of_size(600 * 1024);
    // Taken before any upload starts, so it is the level to which the count must return in both
    // cases.
    const size_t threads = thread_count();
    const struct {
        const char* what;
        uint32_t blocks;  // sent of the file's 600
    } cases[] = {
        {"stored", 600},
        {"dropped after 400 blocks", 400},
    };
    for (const auto& c : cases) {
        recording_link l;
        uint16_t order = 0;
        for (uint32_t b = 1; b <= c.blocks; b++)
            ASSERT_EQ(upload_block(l, "WRITE.DST", file, b, order++), qv_pc::T_BLOCK_ACK) << c.what << b;
        if (c.blocks < 600) {
            // At 400 of 600 blocks the upload is still open, so the extra thread must be visible
            // here. NetInitData then drops the session's upload, and the thread has to be gone by
            // the time it returns, as the count is taken straight after.
            EXPECT_GT(thread_count(), threads) << "the write-out runs beside the upload";
            NetInitData(l.session());
            EXPECT_FALSE(exists("/mnt/emb/WRITE.DST"));
        } else {
            EXPECT_EQ(qv_test::read_file("/mnt/emb/WRITE.DST"), file);
        }
        EXPECT_EQ(thread_count(), threads) << c.what;
        // The tree is removed with the folder itself, so the folder is made again; the second case
        // then finds no WRITE.DST left by the first, which its check for a missing file depends
        // on.
        qv_remove_tree(qv_path(NET_DESIGN_FOLDER));
        qv_test::make_dirs(NET_DESIGN_FOLDER);
    }
}

// The space rule takes the volume's last reading, but a stored design (in
// one block or through the temporary file) has used space: the next
// upload reads the volume again.
TEST_F(NetTransfer, AStoredDesignMakesTheNextUploadReadTheVolumeAgain)
{
    // 1,000 bytes go in one block and 3,000 in three through the temporary file, so both ways of
    // storing are covered.
    for (size_t size : {size_t{1000}, size_t{3000}}) {
        set_free_mb(30);
        recording_link l;
        uint16_t order = 0;
        ASSERT_EQ(upload(l, "FIRST.DST", dst_of_size(size), &order), qv_pc::T_BLOCK_ACK) << size;
        // The volume now has 12 MB. The next design announces 3 MB, which would leave 9 and is
        // refused; judged by the old reading of 30 MB it would leave 27 and be accepted. The reply
        // therefore shows which reading was used.
        write_free_mb(12);
        g_sys_error = 0;
        EXPECT_EQ(upload_block(l, "NEXT.DST", dst_of_size(3u << 20), 1, order++), qv_pc::T_MEMORY_FULL)
            << size;
        EXPECT_EQ(g_sys_error.load(), ERROR_NO_SPACE_IN_MEMORY) << size;
    }
}

TEST_F(NetTransfer, RefusedNamesEndTheWholeUploadAndNothingIsWritten)
{
    const std::string file = dst_of_size(3000);
    const struct {
        const char* name;  // as the PC sends it, 8.3
        const char* why;
    } cases[] = {
        {"ROSE.TXT", "not a design type"},
        {"a/b.dst", "a folder in the name"},
        {"../../x.dst", "a name that climbs out of the design folder"},
        {"...dst", "a name of dots"},
    };
    for (const auto& c : cases) {
        recording_link l;
        g_sys_error = 0;
        ASSERT_EQ(upload_block(l, c.name, file, 1, 0), qv_pc::T_FILE_TYPE_ERROR) << c.why;
        EXPECT_EQ(g_sys_error.load(), ERROR_ILLEGAL_FILE) << c.why;
        // Cleared between blocks 1 and 2, so a later block that raised the error again would be
        // noticed: the PC gets the refusal for blocks 2 and 3 too, but the operator sees the error
        // once.
        g_sys_error = 0;
        EXPECT_EQ(upload_block(l, c.name, file, 2, 1), qv_pc::T_FILE_TYPE_ERROR) << c.why;
        EXPECT_EQ(upload_block(l, c.name, file, 3, 2), qv_pc::T_FILE_TYPE_ERROR) << c.why;
        EXPECT_EQ(g_sys_error.load(), 0) << "shown once";
        EXPECT_TRUE(design_folder().empty()) << c.why;
        EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
    }
    // From /mnt/emb the name ../../x.dst leads to /x.dst. The folder above and the design folder
    // itself are checked as well, in case the name was only partly stripped.
    EXPECT_FALSE(exists("/x.dst"));
    EXPECT_FALSE(exists("/mnt/x.dst"));
    EXPECT_FALSE(exists("/mnt/emb/x.dst"));
}

TEST_F(NetTransfer, NameOfTwentyBytesOrMoreIsRefused)
{
    // longer than any 8.3 name the wire can carry: what a header decoded
    // from undecodable bytes would give
    const std::string file = dst_of_size(700);
    // The names have 19 and 20 characters, one on either side of the limit; with its closing zero
    // the longer one needs 21 bytes.
    for (const std::string name : {"abcdefghijklmno.dst", "abcdefghijklmnop.dst"}) {
        recording_link l;
        // NetFileRecProc is called directly, with a header filled in by hand, since the wire
        // cannot carry such names. The data starts NET_HEAD_SIZE bytes into the buffer; the header
        // bytes in front stay zero and the fields are passed in h instead.
        std::vector<uint8_t> buf(NET_HEAD_SIZE + file.size());
        memcpy(buf.data() + NET_HEAD_SIZE, file.data(), file.size());
        _head h = {};
        h.m_data_size = static_cast<uint32_t>(file.size());
        h.m_block_lvl = 1;
        h.m_block_size = static_cast<uint16_t>(file.size());
        memcpy(h.m_file_name, name.c_str(), name.size() + 1);
        g_sys_error = 0;
        const NET_PROTOCOL_STATUS r = NetFileRecProc(l.session(), buf.data(), &h);
        if (name.size() < 20) {
            EXPECT_EQ(r, ERR_NOTHING);
            EXPECT_EQ(qv_test::read_file("/mnt/emb/" + name), file);
        } else {
            EXPECT_EQ(r, ERR_ILLEGAL_FILE);
            EXPECT_EQ(g_sys_error.load(), ERROR_ILLEGAL_FILE);
            EXPECT_FALSE(exists("/mnt/emb/" + name));
        }
    }
}

TEST_F(NetTransfer, BlocksAreTakenOnlyInOrder)
{
    // Three blocks, of 1,024, 1,024 and 452 bytes. The order number moves on with every request,
    // so a refusal comes from the block number or name and not from a repeated request.
    const std::string file = dst_of_size(2500);
    recording_link l;
    uint16_t o = 0;
    ASSERT_EQ(upload_block(l, "ORDER.DST", file, 1, o++), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(upload_block(l, "ORDER.DST", file, 3, o++), -1) << "a block skipped";
    EXPECT_EQ(upload_block(l, "OTHER.DST", file, 2, o++), -1) << "another name";
    // The two refused requests before this one did not end the upload: the block that was due is
    // still accepted.
    ASSERT_EQ(upload_block(l, "ORDER.DST", file, 2, o++), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(upload_block(l, "ORDER.DST", file, 2, o++), -1) << "block 2 again under a new number";
    EXPECT_EQ(upload_block(l, "ORDER.DST", file, 4, o++), -1) << "beyond the count";
    ASSERT_EQ(upload_block(l, "ORDER.DST", file, 3, o++), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ORDER.DST"), file);

    // block 1 again starts the upload afresh
    const std::string second = dst_of_size(2100);
    // Measured with no upload open. A descriptor kept by the abandoned start below, or by the
    // replaced design, would show as a surplus at the end.
    const size_t descriptors = open_descriptors();
    // Leaves an upload open after its first block; the full upload that follows begins at block 1
    // with another size, and nothing of the first may end up in the result.
    ASSERT_EQ(upload_block(l, "ORDER.DST", file, 1, o++), qv_pc::T_BLOCK_ACK);
    ASSERT_EQ(upload(l, "ORDER.DST", second, &o), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ORDER.DST"), second)
        << "an upload of an existing name replaces it";
    EXPECT_EQ(open_descriptors(), descriptors) << "the replaced design is let go once the reply is out";
    EXPECT_EQ(dst_fixture::read_sidecar("/mnt/emb/ORDER.DST.inf").emb_base.filesize, 2100u);
}

// The sidecar goes into place before the design: an upload whose sidecar
// cannot be written stores no design without it, and a design it would
// have replaced stays with its own.
TEST_F(NetTransfer, AnUploadWhoseSidecarCannotBeWrittenStoresNothing)
{
    const std::string old_file = dst_of_size(700);
    recording_link first;
    uint16_t order = 0;
    ASSERT_EQ(upload(first, "OLD.DST", old_file, &order), qv_pc::T_BLOCK_ACK);
    const std::string old_sidecar = qv_test::read_file("/mnt/emb/OLD.DST.inf");
    // Replaces the sidecar writer, which the transfer reaches through this pointer, with one that
    // reports failure. The pointer is global, so it has to be put back at the end of the test or
    // later tests would store nothing.
    g_p_net_write_sidecar = [](durable_group&, const char*, const char*, _EMB_INFO*) { return false; };
    const struct {
        const char* what;
        const char* name;
        size_t size;
    } cases[] = {
        {"one block", "NEW.DST", 1024},
        {"through tmp.dat", "NEW.DST", 2100},
        {"replacing a design", "OLD.DST", 1000},
        {"replacing a design through tmp.dat", "OLD.DST", 3000},
    };
    // These checks are all of the non-fatal kind, so a failing case still reaches the line that
    // restores the writer. The order number runs on across the links, and the design stored at the
    // start must come through all four cases unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recording_link l;
        EXPECT_NE(upload(l, c.name, dst_of_size(c.size), &order), qv_pc::T_BLOCK_ACK);
        EXPECT_EQ(design_folder(), (std::vector<std::string>{"OLD.DST", "OLD.DST.inf", "OLD.DST.lci"}));
        EXPECT_EQ(qv_test::read_file("/mnt/emb/OLD.DST"), old_file);
        EXPECT_EQ(qv_test::read_file("/mnt/emb/OLD.DST.inf"), old_sidecar);
    }
    g_p_net_write_sidecar = net_write_sidecar;
}

TEST_F(NetTransfer, BytesMustAddUpToTheAnnouncedSize)
{
    const std::string file = dst_of_size(2048);
    // First case: 1,024 + 500 = 1,524 bytes arrive for 2,048 announced. Second: 2,048 arrive for
    // 1,500, whose last block should hold 476. Both sizes make two blocks, so block 2 is in order
    // and only the byte total is wrong.
    const struct {
        const char* what;
        uint32_t announced;
        size_t last_len;
    } cases[] = {
        {"last block short", 2048, 500},
        {"more bytes than announced", 1500, 1024},
    };
    for (const auto& c : cases) {
        recording_link l;
        qv_pc::packet b1 = qv_pc::client::upload_block("SIZE.DST", c.announced, 1,
                                                       reinterpret_cast<const uint8_t*>(file.data()), 1024);
        b1.put16(31, 0);
        ASSERT_EQ(handle(l, b1), 1u) << c.what;
        qv_pc::packet b2 = qv_pc::client::upload_block(
            "SIZE.DST", c.announced, 2, reinterpret_cast<const uint8_t*>(file.data()) + 1024, c.last_len);
        b2.put16(31, 1);
        EXPECT_EQ(handle(l, b2), 0u) << c.what << ": nothing acknowledged";
        EXPECT_TRUE(design_folder().empty()) << c.what << ": tmp.dat removed, nothing moved";
        EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0) << c.what;
    }
    recording_link l;
    uint16_t o = 0;
    EXPECT_EQ(upload(l, "EMPTY.DST", "", &o), -1) << "an empty file gets no reply";
    EXPECT_TRUE(design_folder().empty());
}

TEST_F(NetTransfer, WorkDesignIsNotReplacedWhileTheMachineIsBusy)
{
    // The two files differ in size, so a replacement, even a partial one, cannot pass for the old
    // design.
    const std::string old_file = dst_of_size(1500);
    const std::string new_file = dst_of_size(1800);
    qv_test::write_file("/mnt/emb/WORK.DST", old_file);
    // The transfer learns which design is in work from this published view, by its full path. A
    // stopped machine still counts as busy here; MAC_STATE_PREPARE, set further down, does not.
    net_panel_view v;
    v.mem_no = 1;
    snprintf(v.work_design, sizeof(v.work_design), "/mnt/emb/WORK.DST");
    net_panel_publish(v);
    g_mac_state.update([](_MAC_STATE& s) { s.mac_state = MAC_STATE_STOP; });
    recording_link l;
    uint16_t o = 0;
    // The PC gets the same reply as for a wrong file type, but unlike that case no error is raised
    // on the panel.
    EXPECT_EQ(upload(l, "WORK.DST", new_file, &o), qv_pc::T_FILE_TYPE_ERROR);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/WORK.DST"), old_file);
    EXPECT_EQ(g_sys_error.load(), 0) << "no error popup while the machine works";
    EXPECT_EQ(upload(l, "OTHER.DST", new_file, &o), qv_pc::T_BLOCK_ACK) << "other names are taken";

    g_mac_state.update([](_MAC_STATE& s) { s.mac_state = MAC_STATE_PREPARE; });
    EXPECT_EQ(upload(l, "WORK.DST", new_file, &o), qv_pc::T_BLOCK_ACK);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/WORK.DST"), new_file);
}

TEST_F(NetTransfer, TwoPCsUploadAtOnceWithoutMixing)
{
    // Both designs take three blocks, ending in 52 and 952 bytes, so the two uploads stay open
    // side by side until the last round.
    const std::string a = dst_of_size(2100), b = dst_of_size(3000);
    recording_link pa, pb;
    // The block number doubles as the order number; the links are separate sessions, so the same
    // numbers on both do not clash.
    for (uint32_t block = 1; block <= 3; block++) {
        EXPECT_EQ(upload_block(pa, "A.DST", a, block, static_cast<uint16_t>(block)), qv_pc::T_BLOCK_ACK);
        EXPECT_EQ(upload_block(pb, "B.DST", b, block, static_cast<uint16_t>(block)), qv_pc::T_BLOCK_ACK);
        if (block == 1) {
            EXPECT_EQ(design_folder(), (std::vector<std::string>{"tmp.dat", "tmp1.dat"}));
        }
    }
    EXPECT_EQ(qv_test::read_file("/mnt/emb/A.DST"), a);
    EXPECT_EQ(qv_test::read_file("/mnt/emb/B.DST"), b);
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
}

TEST_F(NetTransfer, SilentPCLosesItsOpenUploadOrListing)
{
    const std::string file = dst_of_size(2500);
    recording_link l;
    ASSERT_EQ(upload_block(l, "HALF.DST", file, 1, 0), qv_pc::T_BLOCK_ACK);
    net_session& s = l.session();
    // Silence is measured from the session's last activity. One millisecond short of the limit
    // nothing happens; at exactly the limit the upload is dropped.
    const unsigned t0 = s.m_last_ms;
    EXPECT_FALSE(net_session_expire(s, t0 + NET_SILENCE_MS - 1, NET_SILENCE_MS));
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 1);
    EXPECT_TRUE(net_session_expire(s, t0 + NET_SILENCE_MS, NET_SILENCE_MS));
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0) << "the main loop is let go";
    EXPECT_TRUE(design_folder().empty()) << "tmp.dat removed";
    EXPECT_EQ(upload_block(l, "HALF.DST", file, 2, 1), -1) << "the upload is over";

    // Sixty designs are more than one reply lists, so the listing stays open, waiting for the PC's
    // acknowledgement, and holds IfOpen as an upload does.
    for (int i = 0; i < 60; i++)
        qv_test::write_file("/mnt/emb/d" + std::to_string(100 + i) + ".dst", "x");
    ASSERT_EQ(handle(l, request(qv_pc::T_LIST, 2)), 1u);
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 1);
    // The time is read from the session again, because the list request has moved it on since t0.
    EXPECT_TRUE(net_session_expire(s, s.m_last_ms + NET_SILENCE_MS, NET_SILENCE_MS));
    EXPECT_EQ(g_WorkOrder.IfOpen.load(), 0);
    EXPECT_EQ(handle(l, request(qv_pc::T_BLOCK_ACK, 3)), 0u) << "no listing open any more";
    EXPECT_FALSE(net_session_expire(s, s.m_last_ms + 10 * NET_SILENCE_MS, NET_SILENCE_MS))
        << "nothing open, nothing to clear";
}

TEST_F(NetTransfer, DownloadInBlocksOf1024)
{
    // The sizes sit at the block edges: 2,048 must end with a full second block marked as the
    // last, not with an empty third one, and a single byte still makes a block.
    const struct {
        size_t size;
        std::vector<size_t> blocks;
    } cases[] = {
        {2048, {1024, 1024}},
        {1024, {1024}},
        {2500, {1024, 1024, 452}},
        {1, {1}},
    };
    g_mac_state.update([](_MAC_STATE& s) {
        s.mac_state = MAC_STATE_STOP;
        s.cur_stitch = 0x12345678;
    });
    for (const auto& c : cases) {
        SetUp();
        const std::string file = numbered_bytes(c.size);
        qv_test::write_file("/mnt/emb/ONLY.DST", file);
        g_mac_state.update([](_MAC_STATE& s) {
            s.mac_state = MAC_STATE_STOP;
            s.cur_stitch = 0x12345678;
        });
        recording_link l;
        std::string got;
        for (size_t b = 0; b < c.blocks.size(); b++) {
            qv_pc::packet p = request(qv_pc::T_GET_FILE, static_cast<uint16_t>(b));
            // Offset 8 takes the block number and offset 13 the file number, both counted from 1,
            // while b starts at 0. ONLY.DST is the one design in the folder, so it is file 1.
            p.put32(8, static_cast<uint32_t>(b + 1));
            p.put16(13, 1);
            ASSERT_EQ(handle(l, p), 1u) << c.size << " block " << b;
            const qv_pc::packet& r = l.replies.back();
            EXPECT_EQ(r.type(), qv_pc::T_DATA);
            EXPECT_EQ(r.data.size(), c.blocks[b]);
            EXPECT_EQ(r.block_size(), c.blocks[b]);
            EXPECT_EQ(r.data_size(), c.size);
            EXPECT_EQ(r.finish(), b + 1 == c.blocks.size()) << c.size << " block " << b;
            EXPECT_EQ(r.head[43], MAC_STATE_STOP);
            // Of 0x12345678 the low 24 bits are 0x345678: byte 44 holds 0x34, bytes 45 and 46 hold
            // 0x5678, and the top 0x12 is not sent.
            EXPECT_EQ(r.head[44], 0x34) << "the stitch's low 24 bits";
            EXPECT_EQ(r.u16(45), 0x5678);
            EXPECT_EQ(r.head[47], 0);
            EXPECT_NE(r.head[17] & 0x80, 0) << "the status block";
            got.append(r.data.begin(), r.data.end());
        }
        EXPECT_EQ(got, file);
        // Order number 100 lies past those used in the loop, so the request counts as new and is
        // turned down for its block number alone.
        qv_pc::packet beyond = request(qv_pc::T_GET_FILE, 100);
        beyond.put32(8, static_cast<uint32_t>(c.blocks.size() + 1));
        beyond.put16(13, 1);
        EXPECT_EQ(handle(l, beyond), 0u) << "a block beyond the file";
        TearDown();
    }
}

TEST_F(NetTransfer, DownloadsThatCannotBeServedGetNoReply)
{
    qv_test::write_file("/mnt/emb/A.DST", numbered_bytes(3000));
    recording_link l;
    uint16_t o = 0;
    // Returns the number of replies, 0 or 1. The order number rises with each call, so none is
    // taken for a repeat.
    auto get = [&](uint32_t block, uint16_t file_no) {
        qv_pc::packet p = request(qv_pc::T_GET_FILE, o++);
        p.put32(8, block);
        p.put16(13, file_no);
        return handle(l, p);
    };
    EXPECT_EQ(get(1, 0), 0u) << "file number 0";
    EXPECT_EQ(get(1, 2), 0u) << "beyond the listing";
    // A download is opened by its block 1, which fixes the file; later blocks must name the same
    // one. A request for another file is ignored without closing the download, as block 3 is still
    // served afterwards.
    EXPECT_EQ(get(2, 1), 0u) << "no block 1 yet";
    EXPECT_EQ(get(1, 1), 1u);
    EXPECT_EQ(get(2, 2), 0u) << "another file than block 1's";
    EXPECT_EQ(get(3, 1), 1u) << "blocks in any order";
    // Removed in the middle of an open download: the earlier blocks were served, yet the next
    // request has to notice that the file is gone.
    ASSERT_EQ(unlink(qv_path("/mnt/emb/A.DST").c_str()), 0);
    EXPECT_EQ(get(2, 1), 0u) << "a file gone since the listing gets no success reply";
}
