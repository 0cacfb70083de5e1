// Publishing the active design to the simulated board: the design base,
// the colour sequence and the first blocks of the outline in outline mode,
// of the working design otherwise.
#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "machine/qv_embinfo.h"
#include "tests/design/design_fixture.h"
#include "tests/machine/link_fixture.h"

using design_fixture::mv;
using link_test::bytes;

namespace
{

bytes bytes_of(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return bytes(b, b + n);
}

}  // namespace

class OutlinePublish : public LinkLive
{
protected:
    void SetUp() override
    {
        LinkLive::SetUp();
        design_fixture::reset_all();
        link_test::reset_machine();
        Outline_InitContext();
        // a square of 100 x 100 in 2.0 mm stitches, longer than the first blocks
        design_fixture::words w;
        for (int rep = 0; rep < 200; rep++)
            for (auto step : {mv(20, 0), mv(0, 20), mv(-20, 0), mv(0, -20)})
                for (int i = 0; i < 5; i++)
                    w.push_back(step);
        w.push_back(ST_END);
        design_fixture::load(w);
        g_emb_info.color[0] = 0x43;
        g_emb_info.color[1] = 2;
        ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
        connect();
        board.clear_records();
    }
    // The three transfers of one publication.
    std::vector<qv_sim::sim_frame> publish()
    {
        EXPECT_EQ(Outline_PublishCurrentModeToBoard(), 1);
        return board.payloads();
    }
};

TEST_F(OutlinePublish, OutlineModeSendsTheOutline)
{
    ASSERT_TRUE(Outline_SetMode(true));
    board.clear_records();
    const std::vector<qv_sim::sim_frame> p = publish();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].cmd1, 2);
    EXPECT_EQ(p[0].cmd2, 3);
    ASSERT_EQ(p[0].data.size(), 200u);
    EXPECT_EQ(p[0].data, bytes_of(&g_outline_ctx.outline_info.emb_base, 200));
    _EMB_BASE sent;
    memcpy(&sent, p[0].data.data(), sizeof(sent));
    EXPECT_EQ(sent.memory_totle, g_outline_ctx.stitch_count);
    EXPECT_EQ(sent.cur_colors, 1);
    EXPECT_EQ(p[1].cmd1, 2);
    EXPECT_EQ(p[1].cmd2, 12);
    ASSERT_EQ(p[1].data.size(), 1000u);
    EXPECT_EQ(p[1].data[0], 0x43);
    EXPECT_EQ(p[1].data[1], 0);  // the outline has one colour
    EXPECT_EQ(p[2].cmd1, 3);
    EXPECT_EQ(p[2].cmd2, 0);
    ASSERT_EQ(p[2].data.size(), 1540u);
    // the outline's words (23 with the end word), zeros after them, and check number 0
    bytes expect = bytes_of(g_outline_data, g_outline_ctx.stitch_count * 2);
    expect.resize(1540, 0);
    EXPECT_EQ(p[2].data, expect);
}

TEST_F(OutlinePublish, NormalModeSendsTheWorkingDesign)
{
    const std::vector<qv_sim::sim_frame> p = publish();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].data, bytes_of(&g_emb_info.emb_base, 200));
    EXPECT_EQ(p[1].data, bytes_of(g_emb_info.color, 1000));
    ASSERT_EQ(p[2].data.size(), 1540u);
    EXPECT_EQ(bytes(p[2].data.begin(), p[2].data.begin() + 1536), bytes_of(MEM_FILE_START, 1536));
    EXPECT_EQ(bytes(p[2].data.begin() + 1536, p[2].data.end()), bytes(4, 0));
    // the board's outline flag alone switches the publication over
    board.update_status([](qv_sim::sim_status& s) { s.if_special = 1; });
    ASSERT_TRUE(link_test::eventually([] { return g_mac_state.get().if_special == 1; }));
    board.clear_records();
    const std::vector<qv_sim::sim_frame> q = publish();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[1].data[0], 0x43);
    EXPECT_EQ(q[1].data[1], 0);
}
