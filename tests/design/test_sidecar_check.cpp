// A design and its sidecar stored together, and the design memory made whole
// at start-up: hand-made designs in the test root, sidecars missing, empty,
// short or made for another version of the design, sidecars whose design is
// gone, and a store killed at every moment of its writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "design/qv_sidecar.h"
#include "design/qv_sidecar_check.h"
#include "machine/qv_embinfo.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "uilt/durable_file.h"

using namespace dst_fixture;

namespace
{

const std::string k_emb = "/mnt/emb/";

// A design of n stitch records of (3, 2).
std::string design_with(int n)
{
    return dst_file(std::vector<stitch>((size_t)n, {kind::stitch, 3, 2}));
}

bool present(const std::string& sys_path)
{
    struct stat st;
    return lstat(qv_path(sys_path).c_str(), &st) == 0;
}

// A record as a writer of a new design fills it, for a file of size bytes.
std::unique_ptr<_EMB_INFO> record_for(size_t size, uint32_t stitches)
{
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
    InitEmbInfo(1, r.get());
    r->emb_base.filesize = (uint32_t)size;
    r->emb_base.src_stitches = r->emb_base.cur_stitches = stitches;
    return r;
}

bool thumbnail_drawn(const _EMB_INFO& r)
{
    for (size_t k = 0; k < 125 * 153; k++)
        if (reinterpret_cast<const uint32_t*>(r.image)[k] != 0)
            return true;
    return false;
}

class SidecarCheck : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        qv_remove_tree(qv_path(k_emb));
        qv_test::make_dirs(k_emb);
    }
};

}  // namespace

TEST_F(SidecarCheck, ADesignWithoutASoundSidecarGetsOneDrawnFromIt)
{
    const std::string file = design_with(10);
    const std::unique_ptr<_EMB_INFO> other = record_for(file.size() + 3, 99);
    const struct {
        const char* what;
        const char* name;
        bool sidecar;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"no sidecar", "ROSE.DST", false, "", "was missing"},
        {"a drawing's lower-case name", "paintview3.dst", false, "", "was missing"},
        {"an empty sidecar", "ROSE.DST", true, "", "was unreadable"},
        {"a sidecar of 100 bytes", "ROSE.DST", true, std::string(100, '\0'), "was unreadable"},
        {"a sidecar of another version of the design", "ROSE.DST", true,
         std::string(reinterpret_cast<const char*>(other.get()), sizeof(_EMB_INFO)),
         "was made for another size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        qv_test::write_file(k_emb + c.name, file);
        if (c.sidecar)
            qv_test::write_file(k_emb + c.name + ".inf", c.bytes);
        const emb_sidecar_repairs r = emb_sidecar_check(k_emb);
        EXPECT_EQ(r.rebuilt, 1);
        EXPECT_EQ(r.removed, 0);
        EXPECT_EQ(qv_test::read_file(k_emb + c.name), file) << "the design itself stays";
        const _EMB_INFO s = read_sidecar(k_emb + c.name + ".inf");
        EXPECT_STREQ(s.filepath, "/mnt/emb/");
        EXPECT_STREQ(s.filename, c.name);
        const _EMB_BASE& b = s.emb_base;
        EXPECT_EQ(b.mem_No, 1);
        EXPECT_EQ(b.filesize, file.size());
        EXPECT_EQ(b.src_stitches, 11u) << "records counted from 1, as an import counts them";
        EXPECT_EQ(b.cur_stitches, b.src_stitches);
        EXPECT_EQ(b.src_xplusa, 30);
        EXPECT_EQ(b.src_yplusa, 20);
        EXPECT_EQ(b.xrate, 100);
        EXPECT_EQ(b.xrepeat, 1);
        EXPECT_EQ(s.emb_count.stitch_count, 0u);
        EXPECT_TRUE(thumbnail_drawn(s));
        EXPECT_TRUE(
            qv_test::log_has(std::string("design memory: the sidecar of /mnt/emb/") + c.name + " " + c.log));
        // once made whole, a second start finds nothing to do
        const emb_sidecar_repairs again = emb_sidecar_check(k_emb);
        EXPECT_EQ(again.rebuilt + again.removed, 0);
    }
}

TEST_F(SidecarCheck, ASidecarWithoutItsDesignIsRemovedAndEverythingElseStays)
{
    const std::string keep = design_with(4);
    qv_test::write_file(k_emb + "KEEP.DST", keep);
    ASSERT_TRUE(write_emb_sidecar(k_emb.c_str(), "KEEP.DST", record_for(keep.size(), 5).get()));
    const std::string kept_sidecar = qv_test::read_file(k_emb + "KEEP.DST.inf");
    ASSERT_TRUE(write_emb_sidecar(k_emb.c_str(), "GONE.DST", record_for(900, 7).get()));
    qv_test::write_file(k_emb + "GONE.DST.lci", "laser colours");
    qv_test::write_file(k_emb + "notes.txt", "not a design");
    qv_test::write_file(k_emb + "notes.txt.inf", "beside a file that is there");
    qv_test::make_dirs(k_emb + "SUB.DST");  // a folder named like a design
    qv_test::write_file(k_emb + "ROSE.DST.tmp", "a cut write's temporary");

    const emb_sidecar_repairs r = emb_sidecar_check(k_emb);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.rebuilt, 0);
    EXPECT_FALSE(present(k_emb + "GONE.DST.inf"));
    EXPECT_TRUE(
        qv_test::log_has("design memory: the sidecar /mnt/emb/GONE.DST.inf without its design removed"));
    EXPECT_EQ(qv_test::read_file(k_emb + "GONE.DST.lci"), "laser colours") << "laser files are left alone";
    EXPECT_EQ(qv_test::read_file(k_emb + "KEEP.DST.inf"), kept_sidecar);
    EXPECT_EQ(qv_test::read_file(k_emb + "notes.txt.inf"), "beside a file that is there");
    EXPECT_FALSE(present(k_emb + "SUB.DST.inf"));
    EXPECT_FALSE(present(k_emb + "ROSE.DST.tmp.inf"));

    qv_remove_tree(qv_path(k_emb));
    const emb_sidecar_repairs none = emb_sidecar_check(k_emb);
    EXPECT_EQ(none.rebuilt + none.removed, 0) << "a memory that is not mounted";
}

TEST_F(SidecarCheck, AFailedStoreLeavesBothFilesAsTheyWere)
{
    const std::string old_design = design_with(3);
    qv_test::write_file(k_emb + "ROSE.DST", old_design);
    ASSERT_TRUE(write_emb_sidecar(k_emb.c_str(), "ROSE.DST", record_for(old_design.size(), 4).get()));
    const std::string old_sidecar = qv_test::read_file(k_emb + "ROSE.DST.inf");
    const std::string file = design_with(50);
    for (const char* blocked : {"ROSE.DST.tmp", "ROSE.DST.inf.tmp", "NEW.DST.tmp", "NEW.DST.inf.tmp"}) {
        SCOPED_TRACE(blocked);
        // a folder where a temporary goes keeps that file from being written
        qv_test::make_dirs(k_emb + blocked);
        const char* name = blocked[0] == 'R' ? "ROSE.DST" : "NEW.DST";
        EXPECT_FALSE(write_emb_with_sidecar(k_emb.c_str(), name, file.data(), file.size(),
                                            record_for(file.size(), 51).get()));
        ASSERT_EQ(rmdir(qv_path(k_emb + blocked).c_str()), 0);
        EXPECT_EQ(qv_test::read_file(k_emb + "ROSE.DST"), old_design);
        EXPECT_EQ(qv_test::read_file(k_emb + "ROSE.DST.inf"), old_sidecar);
        EXPECT_FALSE(present(k_emb + "NEW.DST"));
        EXPECT_FALSE(present(k_emb + "NEW.DST.inf"));
    }
    qv_test::write_file("/mnt/udisk/NEW.DST", file);
    EXPECT_FALSE(copy_emb_with_sidecar("/mnt/udisk/MISSING.DST", k_emb.c_str(), "NEW.DST",
                                       record_for(file.size(), 51).get()));
    EXPECT_FALSE(present(k_emb + "NEW.DST.inf"));
    ASSERT_TRUE(copy_emb_with_sidecar("/mnt/udisk/NEW.DST", k_emb.c_str(), "NEW.DST",
                                      record_for(file.size(), 51).get()));
    EXPECT_EQ(qv_test::read_file(k_emb + "NEW.DST"), file);
    const _EMB_INFO s = read_sidecar(k_emb + "NEW.DST.inf");
    EXPECT_STREQ(s.filename, "NEW.DST");
    EXPECT_EQ(s.emb_base.src_stitches, 51u);
}

// A child process stores a design with its sidecar over and over and is
// killed at a different moment each round, half of the rounds a new design
// and half a replaced one of another size. A design is never left without
// its sidecar; what a kill between the two renames leaves (a sidecar without
// its design, or one made for the other size) the start-up check makes
// whole, and afterwards every design is listed with its own sidecar. The
// child only stores (no logging), so it is safe to fork.
TEST_F(SidecarCheck, AStoreKilledAtAnyMomentNeverLeavesADesignWithoutItsSidecar)
{
    const std::string files[2] = {design_with(2000), design_with(2001)};
    std::unique_ptr<_EMB_INFO> records[2] = {record_for(files[0].size(), 2001),
                                             record_for(files[1].size(), 2002)};
    const int k_rounds = 60;
    int killed = 0, repaired = 0;
    for (int round = 0; round < k_rounds; round++) {
        if (round % 2 == 0)
            clear();
        const bool ok = qv_test::kill_while_running(
            [&](int i) {
                const int v = (round + i) % 2;
                return write_emb_with_sidecar(k_emb.c_str(), "CUT.DST", files[v].data(), files[v].size(),
                                              records[v].get());
            },
            (round * 137) % 3000);
        killed += ok ? 1 : 0;
        if (present(k_emb + "CUT.DST")) {
            ASSERT_TRUE(present(k_emb + "CUT.DST.inf")) << "a design without its sidecar, round " << round;
        }
        // the next start
        durable_sweep(k_emb);
        const emb_sidecar_repairs r = emb_sidecar_check(k_emb);
        repaired += r.rebuilt + r.removed;
        if (!present(k_emb + "CUT.DST")) {
            EXPECT_FALSE(present(k_emb + "CUT.DST.inf")) << "round " << round;
            continue;
        }
        const std::string design = qv_test::read_file(k_emb + "CUT.DST");
        ASSERT_TRUE(design == files[0] || design == files[1]) << "a design half written, round " << round;
        EXPECT_EQ(read_sidecar(k_emb + "CUT.DST.inf").emb_base.filesize, design.size()) << "round " << round;
    }
    EXPECT_EQ(killed, k_rounds);
    // how many kills fell between the two renames of a store
    RecordProperty("repaired", repaired);
}
