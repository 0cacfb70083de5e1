// The combine job: designs stored in the test root decoded with their
// orientation and drawn, and saved as one design with their placement.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "design/qv_combine_job.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;

namespace
{

const std::string k_emb = "/mnt/emb/";

// A square of side 2 * half (0.1 mm) around its start point, in stitches of
// at most 100.
std::vector<stitch> square(int half)
{
    std::vector<stitch> s;
    // Cuts a line into steps of at most 100 per axis, with the rest in the last one: 250 gives
    // 100, 100 and 50. For the diagonals len counts along each axis.
    auto line = [&](kind k, int dx, int dy, int len) {
        for (int done = 0; done < len; done += 100)
            s.push_back({k, dx * std::min(100, len - done), dy * std::min(100, len - done)});
    };
    line(kind::jump, -1, -1, half);  // to the bottom left corner
    const int d[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& k : d)
        line(kind::stitch, k[0], k[1], 2 * half);
    // Ending where it began gives the square an end point of zero, and its extents are half on all
    // four sides.
    line(kind::jump, 1, 1, half);  // back to the middle
    return s;
}

class CombineJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_emb_param.satincomplevel = 0;
        qv_test::make_dirs(k_emb);
        // A save takes the first free number, so files left from an earlier run would shift the
        // names the tests expect. The job itself is global and is cleared too.
        for (int n = 1; n <= 3; n++) {
            unlink(qv_path(k_emb + name(n)).c_str());
            unlink(qv_path(k_emb + name(n) + ".inf").c_str());
        }
        memset(&m_combine_info, 0, sizeof(m_combine_info));
    }
    static std::string name(int n)
    {
        char s[32];
        snprintf(s, sizeof(s), "comb%04d.DST", n);
        return s;
    }
    // Stores a design and records it in the job's next slot.
    void add(const std::string& file_name, const std::vector<stitch>& s)
    {
        const std::string file = dst_file(s);
        qv_test::write_file(k_emb + file_name, file);
        // The slot is the count before it is raised, so the first design goes to slot 0.
        const uint8_t slot = (uint8_t)m_combine_info.file_totle++;
        combine_edit_name(slot, k_emb.c_str(), file_name.c_str(), (uint32_t)file.size());
    }
    // Orientation and gaps are indexed by slot. A test that removes a design has to set the gaps
    // for the slots as they are afterwards.
    int decode() { return maincombineembhandle(orient, gap_x, gap_y, combine_area{}); }
    // The records handed to the builder lie at a fixed place in shared memory. The tests read them
    // after a save and before the next one overwrites them.
    const _COMBINE_FLOWER* records() const
    {
        return reinterpret_cast<const _COMBINE_FLOWER*>(MEM_COMBINE_BASE);
    }

    combine_orient orient[4];
    int gap_x[4] = {}, gap_y[4] = {};
};

TEST_F(CombineJob, TwoDesignsFiftyMillimetresApartAreSavedAsOne)
{
    add("A.DST", square(200));
    add("B.DST", square(300));
    // The gaps are measured from a common middle, in 0.1 mm, so -250 and 250 put the designs 500
    // units or 50 mm apart.
    gap_x[0] = -250;
    gap_x[1] = 250;
    ASSERT_EQ(decode(), ERROR_NOTHING);
    const _COMBINE_FILE_BASE* b = m_combine_info.combine_base;
    EXPECT_EQ(b[0].flw_info.xn, 200);
    EXPECT_EQ(b[1].flw_info.xp, 300);
    EXPECT_EQ(b[0].draw_pos.x, -250);
    EXPECT_EQ(b[1].draw_pos.x, 250);
    EXPECT_EQ(b[1].data_addr, b[0].data_size);  // the designs share the buffer, one after another
    // Number 1 is taken, so the save has to move on to number 2 and leave this file as it was.
    qv_test::write_file(k_emb + name(1), "an older combined design");
    ASSERT_EQ(savacombinefile(orient), ERROR_NOTHING);
    // The builder wants offsets from the first design, not from the middle: 250 - (-250) is 500,
    // and the first design itself gets 0.
    EXPECT_EQ(records()[1].xspace, 500);
    EXPECT_EQ(records()[1].yspace, 0);
    EXPECT_EQ(records()[0].xspace, 0);
    EXPECT_EQ(qv_test::read_file(k_emb + name(1)), "an older combined design");
    const std::string file = qv_test::read_file(k_emb + name(2));
    ASSERT_GT(file.size(), 512u);
    const std::string inf = qv_test::read_file(k_emb + name(2) + ".inf");
    // The sidecar is the bare structure, so its size has to match before the bytes are copied over
    // it.
    ASSERT_EQ(inf.size(), sizeof(_EMB_INFO));
    _EMB_INFO info;
    memcpy(&info, inf.data(), sizeof(info));
    EXPECT_STREQ(info.filename, "comb0002.DST");
    EXPECT_EQ(info.emb_base.filesize, file.size());
    EXPECT_EQ(info.emb_base.cur_colors, 2);  // the join adds a colour change
    // the combined design spans both squares: from -200 to 500 + 300
    EXPECT_EQ(info.emb_base.cur_xnegative, 200);
    EXPECT_EQ(info.emb_base.cur_xplusa, 800);
    // A header of 512 bytes, three bytes per counted stitch and one closing byte.
    EXPECT_EQ(file.size(), 512u + 3 * info.emb_base.cur_stitches + 1);
}

// The angle is split into whole quarter turns and a rest below 90, and a mirror adds 4 to the
// turns: 300 gives dir 3 and rest 30, and 270 mirrored gives dir 7 and rest 0. The rate keeps its
// low byte, so 0x1C8 arrives as 0xC8.
TEST_F(CombineJob, OrientationGoesToTheDecoderAsQuarterTurnsMirrorAndRest)
{
    struct {
        uint16_t angle;
        bool mirror;
        uint16_t xrate;
        uint8_t dir, rest, xrate_byte;
    } cases[] = {
        {0, false, 100, 0, 0, 100}, {90, false, 150, 1, 0, 150},    {300, false, 200, 3, 30, 200},
        {45, true, 50, 4, 45, 50},  {270, true, 0x1C8, 7, 0, 0xC8},
    };
    _COMBINE_FILE_BASE b{};
    for (const auto& c : cases) {
        combine_orient o;
        o.angle = c.angle, o.mirror = c.mirror, o.xrate = c.xrate;
        const _COMBINE_FLOWER f = combine_flower_of(b, o, 2);
        EXPECT_EQ(f.dir, c.dir) << c.angle;
        EXPECT_EQ(f.angle, c.rest) << c.angle;
        EXPECT_EQ(f.xrate, c.xrate_byte) << c.angle;
        EXPECT_EQ(f.file_No, 2);
    }
}

TEST_F(CombineJob, ARemovedDesignIsLeftOutOfTheSavedDesign)
{
    add("A.DST", square(100));
    add("B.DST", square(400));
    add("C.DST", square(100));
    // The designs behind the removed one move up, so C takes slot 1 and the gap set below applies
    // to it.
    combine_remove_design(1);
    ASSERT_EQ(m_combine_info.file_totle, 2);
    EXPECT_STREQ(m_combine_info.combine_base[1].name, "C.DST");
    gap_x[1] = 300;
    ASSERT_EQ(decode(), ERROR_NOTHING);
    ASSERT_EQ(savacombinefile(orient), ERROR_NOTHING);
    EXPECT_STREQ(records()[0].name, "A.DST");
    EXPECT_STREQ(records()[1].name, "C.DST");
    const _EMB_INFO info = read_sidecar(k_emb + name(1) + ".inf");
    // C is placed at 300 and reaches 100 further.
    EXPECT_EQ(info.emb_base.cur_xplusa, 400);  // B's 400 would reach further
    EXPECT_EQ(info.emb_base.cur_ynegative, 100);
}

TEST_F(CombineJob, DrawingsUseTheColourTablesAndStayInTheirCanvas)
{
    // a maker-format design of six colour blocks: its fifth and sixth take
    // the first two of its four colours again
    std::vector<stitch> s;
    for (int b = 0; b < 6; b++) {
        s.push_back({b ? kind::color : kind::stitch, 0, -100});
        for (int i = 0; i < 20; i++)
            s.push_back({kind::stitch, 100, 0});
        for (int i = 0; i < 20; i++)
            s.push_back({kind::jump, -100, 0});
    }
    add("M.QVP", s);
    // and a DST design twice as wide as the work area
    std::vector<stitch> wide;
    // 200 steps of 100 are 20000 units, against the 10000 of the work area.
    for (int i = 0; i < 200; i++)
        wide.push_back({kind::stitch, 100, i % 2 ? 50 : -50});
    add("W.DST", wide);
    ASSERT_EQ(decode(), ERROR_NOTHING);
    const _COMBINE_FILE_BASE& m = m_combine_info.combine_base[0];
    EXPECT_EQ(m.file_type, FILE_QVP);
    const uint32_t expect[6] = {211, 187, 35, 7, 211, 187};
    for (int b = 0; b < 6; b++) {
        // block b's line lies 10 mm (b + 1) below the start
        const int row = (int)((m.flw_info.yp + 100 * (b + 1)) * (m.image_height - 2.0) / m.image_height *
                              std::min(596 / 10000.0, 396 / 6720.0)) +
                        1;
        // The middle column is certain to cross the line, as the ends could be shifted by
        // rounding.
        const uint32_t px = m.image_addr[row * m.image_wide + m.image_wide / 2];
        EXPECT_EQ(px, Get216Color((uint8_t)expect[b])) << b;
    }
    const _COMBINE_FILE_BASE& w = m_combine_info.combine_base[1];
    EXPECT_LE(w.image_wide, CANVAS_W);
    EXPECT_LT(w.image_height, CANVAS_H);
    EXPECT_EQ(w.image_addr, MEM_COMBINE_IMAGE_BASE[5]);
    // a design not selected is shown white, a selected one as drawn
    combine_build_display_canvas(1, false);
    bool white = false;
    // Looks for a pixel that is set in the drawing and white in the display canvas. Pixels empty
    // in the drawing prove nothing and are passed over.
    for (int i = 0; i < CANVAS_PIXELS; i++)
        white = white || (w.image_addr[i] != 0 && MEM_COMBINE_IMAGE_BASE[1][i] == 0xFFFFFFFF);
    EXPECT_TRUE(white);
    combine_build_display_canvas(1, true);
    // For a selected design the display canvas has to be an exact copy of the drawing.
    EXPECT_EQ(memcmp(MEM_COMBINE_IMAGE_BASE[1], w.image_addr, CANVAS_BYTES), 0);
}

TEST_F(CombineJob, AFileThatCannotBeReadFailsTheDecodeAndEveryNumberTakenFailsTheSave)
{
    add("A.DST", square(100));
    add("B.DST", square(100));
    // The design stays recorded in its slot while its file is gone, so the failure comes up in the
    // decode.
    unlink(qv_path(k_emb + "B.DST").c_str());
    EXPECT_EQ(decode(), ERROR_NO_SPACE_IN_MEMORY);
    // This stores the file again but records it in a third slot. The count is therefore set back
    // to 2 and slot 1 recorded anew.
    add("B.DST", square(100));
    m_combine_info.file_totle = 2;
    combine_edit_name(1, k_emb.c_str(), "B.DST", (uint32_t)dst_file(square(100)).size());
    ASSERT_EQ(decode(), ERROR_NOTHING);
    for (int n = 1; n <= 1000; n++)
        qv_test::write_file(k_emb + name(n), "taken");
    EXPECT_EQ(savacombinefile(orient), ERROR_NO_SPACE_IN_MEMORY);
    // With no number free, the last file must keep its content and must not get a sidecar.
    EXPECT_EQ(qv_test::read_file(k_emb + name(1000)), "taken");
    EXPECT_EQ(access(qv_path(k_emb + name(1000) + ".inf").c_str(), F_OK), -1);
    // SetUp clears the first three numbers only, so the rest has to be removed here or later saves
    // would find them taken.
    for (int n = 1; n <= 1000; n++)
        unlink(qv_path(k_emb + name(n)).c_str());
}

}  // namespace
