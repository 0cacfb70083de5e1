// The hoop file and the curve file: records moved in batches, the axis
// mapping of the curve file, and the refusal of a second open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "machine/qv_curve_xml.h"
#include "machine/qv_embparam.h"
#include "machine/qv_frame_xml.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"

namespace
{

// The qv_test and param_set helpers take these paths as they are; a direct system call such as
// unlink needs qv_path around them.
const std::string k_frame = "/opt/QV3KA90N_param/param_frame.xml";
const std::string k_curve = "/opt/QV3KA90N_param/param_curve.xml";

// Both files are generated anew before each test, so a test may edit, damage or delete them. A
// failed assertion in SetUp keeps the test body from running on a missing file.
class HoopCurveFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_set::fill_g();
        ASSERT_TRUE(param_set::generate_one(k_frame));
        ASSERT_TRUE(param_set::generate_one(k_curve));
    }
    static std::string read(const std::string& p) { return qv_test::read_file(p); }
    static xml_node node_of(xml* doc, const std::vector<std::string>& path)
    {
        return param_set::at(xml_node(doc->root()), path);
    }
};

_EMB_FRAME hoop(int16_t xc, uint16_t rangle)
{
    _EMB_FRAME f;
    // The fill pattern gives the members not set below a known non-zero content, so a stray copy
    // of them would show.
    memset(&f, 0xAB, sizeof(f));
    f.x_center = xc;
    f.y_center = 7;
    f.x_size = 3000;
    // A negative size and the caller's choice of rangle exercise both signed and unsigned storage.
    f.y_size = -1;
    f.rangle = rangle;
    f.maxspeed = 1200;
    f.frametype = 2;
    return f;
}

// The fields are compared one by one because a record read back is not equal as a whole: its array
// member is not taken from the file.
bool same_stored_fields(const _EMB_FRAME& a, const _EMB_FRAME& b)
{
    return a.x_center == b.x_center && a.y_center == b.y_center && a.x_size == b.x_size &&
           a.y_size == b.y_size && a.rangle == b.rangle && a.maxspeed == b.maxspeed &&
           a.frametype == b.frametype;
}

}  // namespace

TEST_F(HoopCurveFiles, HoopRecordRoundTripsWithSignAndFullRange)
{
    frame_xml* x = frame_xml::Inst();
    ASSERT_NE(x, nullptr);
    const _EMB_FRAME in = hoop(-1200, 65535);
    x->WriteFrame(PARAM_FRAME_D, &in);
    // Release ends the batch. The file on disk is looked at only after it, here through a separate
    // xml load that does not depend on frame_xml.
    EXPECT_TRUE(frame_xml::Release());

    std::unique_ptr<xml> doc(xml::load(k_frame));
    ASSERT_TRUE(doc);
    // The text shows the types kept apart: x_center keeps its sign, while 65535 in rangle is
    // written unsigned and not as -1.
    EXPECT_EQ(param_set::attrs_of(node_of(doc.get(), {"SEQUINS_EMBBOARD_D", "FRAME_BASE"})),
              (std::vector<std::string>{"x_center=-1200", "y_center=7", "x_size=3000", "y_size=-1",
                                        "rangle=65535", "main_speed=1200", "frame_type=2"}));
    EXPECT_EQ(read(k_frame + ".bak"), read(k_frame));

    x = frame_xml::Inst();
    ASSERT_NE(x, nullptr);
    _EMB_FRAME out;
    // Each array word must still be 0x1111 after the read, which shows that ReadFrame leaves the
    // array as the caller had it.
    memset(&out, 0x11, sizeof(out));
    x->ReadFrame(PARAM_FRAME_D, &out);
    EXPECT_TRUE(same_stored_fields(out, in));
    for (uint16_t w : out.array)
        EXPECT_EQ(w, 0x1111);
    // hoop L is record 13
    x->ReadFrame(PARAM_FRAME_L, &out);
    EXPECT_EQ(out.maxspeed, 1000);
    EXPECT_EQ(out.x_size, 0);
    EXPECT_TRUE(frame_xml::Release());
}

TEST_F(HoopCurveFiles, MissingHoopValuesReadAsZeroAndAreNotCreated)
{
    // A null value removes the attribute. The x_size of 55 set next shows that the remaining
    // attributes of the same node are still read.
    param_set::edit_attr(k_frame, {"SEQUINS_EMBBOARD_L", "FRAME_BASE"}, "frame_type", nullptr);
    param_set::edit_attr(k_frame, {"SEQUINS_EMBBOARD_L", "FRAME_BASE"}, "x_size", "55");
    param_set::edit(k_frame, [](xml_node root) {
        xml_node m = root.child_find("SEQUINS_EMBBOARD_M");
        // xmlFreeNode does not detach a node by itself; without the unlink first, the document
        // would keep pointers to freed memory.
        xmlUnlinkNode(m.m_p_node);
        xmlFreeNode(m.m_p_node);
    });
    frame_xml* x = frame_xml::Inst();
    ASSERT_NE(x, nullptr);
    // The record starts with non-zero values, so a zero afterwards was put there by ReadFrame and
    // is not left over.
    _EMB_FRAME f = hoop(9, 9);
    x->ReadFrame(PARAM_FRAME_L, &f);
    EXPECT_EQ(f.frametype, 0);
    EXPECT_EQ(f.x_size, 55);
    EXPECT_EQ(f.maxspeed, 1000);
    f = hoop(9, 9);
    x->ReadFrame(PARAM_FRAME_M, &f);
    EXPECT_EQ(f.x_center, 0);
    EXPECT_EQ(f.maxspeed, 0);
    // Writing to a record whose node is absent is dropped without an error, and the search in the
    // saved text below confirms that no node was made.
    x->WriteFrame(PARAM_FRAME_M, &f);
    EXPECT_TRUE(frame_xml::Release());
    EXPECT_EQ(read(k_frame).find("SEQUINS_EMBBOARD_M"), std::string::npos);
}

TEST_F(HoopCurveFiles, ABatchThatOnlyReadStillRewritesBothCopies)
{
    // the same document unformatted
    std::string text = read(k_frame);
    std::string flat;
    for (char c : text)
        if (c != '\n')
            flat += c;
    // Without its line breaks the file has the same content but different text, so a rewrite by
    // Release can be told from a file left alone.
    qv_test::write_file(k_frame, flat);
    frame_xml* x = frame_xml::Inst();
    ASSERT_NE(x, nullptr);
    _EMB_FRAME all[FRAME_TYPE_COUNT];
    for (int i = 0; i < FRAME_TYPE_COUNT; i++)
        x->ReadFrame(i, &all[i]);
    EXPECT_TRUE(frame_xml::Release());
    EXPECT_EQ(read(k_frame + ".bak"), read(k_frame));
    EXPECT_NE(read(k_frame), flat);
    EXPECT_EQ(all[0].x_center, -60);
    EXPECT_EQ(all[23].x_size, 3000);
}

TEST_F(HoopCurveFiles, ASecondOpenIsRefusedAtOnce)
{
    frame_xml* x = frame_xml::Inst();
    ASSERT_NE(x, nullptr);
    // The refusal must come back at once even on the thread that holds the batch; waiting for the
    // lock here would never end.
    EXPECT_EQ(frame_xml::Inst(), nullptr);
    // the U-disk copy shares the lock: refused rather than waiting for ourselves
    qv_test::write_file("/mnt/udisk/QV3KA90N/param_frame.xml", read(k_frame));
    EXPECT_EQ(frame_xml::Inst_udisk(), nullptr);
    // Both flags start as true, so the checks for false pass only if the thread really stored its
    // results. They also show that a thread which did not open the batch cannot release it.
    std::atomic<bool> other_got{true};
    std::atomic<bool> other_released{true};
    std::thread t([&] {
        other_got = frame_xml::Inst() != nullptr;
        other_released = frame_xml::Release();
    });
    t.join();
    EXPECT_FALSE(other_got);
    EXPECT_FALSE(other_released);
    // the first instance stays usable
    _EMB_FRAME f;
    x->ReadFrame(0, &f);
    EXPECT_EQ(f.x_center, -60);
    EXPECT_TRUE(frame_xml::Release());
    // The batch is already closed, so a second Release reports false.
    EXPECT_FALSE(frame_xml::Release());

    frame_xml* u = frame_xml::Inst_udisk();
    ASSERT_NE(u, nullptr);
    const _EMB_FRAME in = hoop(-5, 5);
    u->WriteFrame(0, &in);
    EXPECT_TRUE(frame_xml::Release_udisk());
    EXPECT_NE(read("/mnt/udisk/QV3KA90N/param_frame.xml").find("x_center=\"-5\""), std::string::npos);
    // The U-disk instance writes its own file; the internal one must not pick up the change.
    EXPECT_EQ(read(k_frame).find("x_center=\"-5\""), std::string::npos);
}

TEST_F(HoopCurveFiles, InternalAndUdiskBatchesTakeTurns)
{
    qv_test::write_file("/mnt/udisk/QV3KA90N/param_curve.xml", read(k_curve));
    curve_xml* x = curve_xml::Inst();
    ASSERT_NE(x, nullptr);
    // Step 0 means the thread has not started, 1 that it is about to open the U-disk file, 2 that
    // it got the batch and -1 that it was refused.
    std::atomic<int> step{0};
    std::thread t([&] {
        step = 1;
        curve_xml* u = curve_xml::Inst_udisk();  // waits for the internal batch
        step = u ? 2 : -1;
        if (u)
            curve_xml::Release_udisk();
    });
    while (step.load() == 0)
        std::this_thread::yield();
    // give the other thread the chance to run into the lock: it must not pass
    for (int i = 0; i < 1000; i++)
        std::this_thread::yield();
    // While the internal batch is open, step cannot pass 1, so a slow thread cannot make this
    // check fail by chance.
    EXPECT_EQ(step.load(), 1);
    // Release has to come before the join, since the other thread is waiting for this batch to
    // end.
    EXPECT_TRUE(curve_xml::Release());
    t.join();
    EXPECT_EQ(step.load(), 2);
}

TEST_F(HoopCurveFiles, MissingFilesGiveNoBatch)
{
    unlink(qv_path(k_frame).c_str());
    unlink(qv_path("/mnt/udisk/QV3KA90N/param_curve.xml").c_str());
    EXPECT_EQ(frame_xml::Inst(), nullptr);
    EXPECT_EQ(curve_xml::Inst_udisk(), nullptr);
    EXPECT_FALSE(frame_xml::Release());
    // A failed open must not keep the lock. trylock returns 0 only if it was free, and it is
    // unlocked again at once so that the next open is not blocked.
    EXPECT_EQ(pthread_mutex_trylock(&frame_xml::m_lock), 0);
    pthread_mutex_unlock(&frame_xml::m_lock);
    // A file that exists but is not well-formed XML gives no batch either.
    qv_test::write_file(k_frame, "<data>");
    EXPECT_EQ(frame_xml::Inst(), nullptr);
}

TEST_F(HoopCurveFiles, CurveFamilyRoundTripsEveryValue)
{
    // The block is filled as plain 16-bit words, so each value is covered without naming it. The
    // step of 97 gives neighbouring words different values, and i = 1 already gives 32797, above
    // the signed range. Two swapped or dropped values would therefore show in the memcmp below.
    uint16_t* words = reinterpret_cast<uint16_t*>(&g_curve_param[1]);
    const int n = sizeof(_CURVE_PARAM) / 2;
    for (int i = 0; i < n; i++)
        words[i] = static_cast<uint16_t>(32700 + 97 * i);  // many above 32767
    const _CURVE_PARAM saved = g_curve_param[1];
    curve_xml* x = curve_xml::Inst();
    ASSERT_NE(x, nullptr);
    x->Writecurve(1);
    EXPECT_TRUE(curve_xml::Release());
    EXPECT_EQ(read(k_curve + ".bak"), read(k_curve));

    // The block is cleared first, so equality with the saved copy can only come from the file.
    memset(&g_curve_param[1], 0, sizeof(_CURVE_PARAM));
    x = curve_xml::Inst();
    ASSERT_NE(x, nullptr);
    x->Readcurve(1);
    EXPECT_TRUE(curve_xml::Release());
    EXPECT_EQ(memcmp(&g_curve_param[1], &saved, sizeof(saved)), 0);

    std::unique_ptr<xml> doc(xml::load(k_curve));
    ASSERT_TRUE(doc);
    auto val = [&](const std::vector<std::string>& path, const char* atr) {
        return node_of(doc.get(), path).attr(atr, "");
    };
    // The names cross over: node XT holds the y values, YA the x2 values and YT the y2 values. F
    // nodes count from 1 and curve_regs from 0, so F2 is curve_regs[1], while the attribute suffix
    // is the array index itself.
    EXPECT_EQ(val({"GARMENT", "XT", "start_angle"}, "start_angle"), std::to_string(saved.yframemoveangle));
    EXPECT_EQ(val({"GARMENT", "YA", "start_angle"}, "start_angle"), std::to_string(saved.x2framemoveangle));
    EXPECT_EQ(val({"GARMENT", "YT", "response_delay"}, "response_delay"), std::to_string(saved.y2delaytime));
    EXPECT_EQ(val({"GARMENT", "F2", "ks2"}, "ks2_04"), std::to_string(saved.curve_regs[1].KS2[4]));
    EXPECT_EQ(val({"GARMENT", "F3", "n"}, "n_05"), std::to_string(saved.curve_regs[2].N[5]));
    // the values the block does not hold stay as they were
    EXPECT_EQ(val({"GARMENT", "F1", "k1"}, "k1_06"), "510");
    EXPECT_EQ(val({"GARMENT", "F1", "ks2"}, "ks2_09"), "1024");
    // the other families are untouched
    EXPECT_EQ(val({"CAP", "F1", "ks2"}, "ks2_05"), "350");
}

TEST_F(HoopCurveFiles, CurveValuesReadByName)
{
    param_set::edit_attr(k_curve, {"FLAT", "F2", "k1"}, "k1_03", nullptr);
    // With 0xEE everywhere, the zero expected for the removed k1_03 must come from Readcurve,
    // while K1[2] next to it still gets its 510.
    memset(g_curve_param, 0xEE, sizeof(g_curve_param));
    curve_xml* x = curve_xml::Inst();
    ASSERT_NE(x, nullptr);
    for (int k = 0; k < 4; k++)
        x->Readcurve(k);
    EXPECT_TRUE(curve_xml::Release());
    const _CURVE_PARAM& flat = g_curve_param[2];
    EXPECT_EQ(flat.curve_regs[1].K1[3], 0);
    EXPECT_EQ(flat.curve_regs[1].K1[2], 510);
    EXPECT_EQ(flat.curve_regs[1].K2[1], 480);
    EXPECT_EQ(flat.ydelaytime, 8);  // XT
    EXPECT_EQ(flat.x2framemoveangle, 0);
    EXPECT_EQ(flat.xframemoveangle, 4);
    EXPECT_EQ(g_curve_param[0].curve_regs[0].KS2[5], 350);
    EXPECT_EQ(g_curve_param[0].curve_regs[0].KS2[4], 1024);
    EXPECT_EQ(g_curve_param[0].curve_regs[0].M[3], 400);
}

TEST_F(HoopCurveFiles, FamiliesOutsideTheFileDoNothing)
{
    memset(g_curve_param, 0x5A, sizeof(g_curve_param));
    // Release writes the file even when nothing was changed. The text can still be compared as a
    // whole because the generated file already has the layout that is written.
    const std::string before = read(k_curve);
    curve_xml* x = curve_xml::Inst();
    ASSERT_NE(x, nullptr);
    // Families 0 to 2 are in the file. For 3 and -1 neither the memory nor the file may change, so
    // the 0x5A fill must survive in each block.
    x->Readcurve(3);
    x->Writecurve(3);
    x->Readcurve(-1);
    EXPECT_TRUE(curve_xml::Release());
    for (const _CURVE_PARAM& c : g_curve_param)
        EXPECT_EQ(c.xframectrltype, 0x5A5A);
    EXPECT_EQ(read(k_curve), before);
}
