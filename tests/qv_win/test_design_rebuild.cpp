// Rebuilding the working design from a design file built by code, against
// the simulated board: the design edit page's save with its two fallbacks
// and the frame page's rebuild for a new hoop, with what reaches the board,
// the sidecar and the main window.
#include <cstring>

#include "design/qv_design_load.h"
#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "qv_win/design_rebuild.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/machine/link_fixture.h"

using namespace dst_fixture;

namespace
{

// These records are written by the callbacks in k_ui, which capture nothing and so need file
// scope. SetUp resets them, a test then calls one rebuild function, and the assertions compare the
// records with the board's commands, the sidecar and the globals.
int s_refresh = 0, s_reset = 0, s_beep = 0;
uint32_t s_time = 0;
// at the moment the page was put on screen
qv_sim::board* s_board = nullptr;
// The start values -1 and 99 differ from the expected 1 and 0, so the order checks can't pass
// unless the show callback has run.
int s_refresh_shown = -1;
size_t s_sent_shown = 99;
// The show callback takes a snapshot of the refresh count and the number of commands sent so far.
// That is how the order of drawing, showing and sending becomes testable.
const design_rebuild_ui k_ui = {
    .refresh_frame = [] { s_refresh++; },
    .show =
        [] {
            s_refresh_shown = s_refresh;
            s_sent_shown = s_board->commands().size();
        },
    .main_reset = [] { s_reset++; },
    .update_total_time = [](uint32_t t) { s_time = t; },
    .beep = [] { s_beep++; },
};

class DesignRebuild : public LinkLive
{
protected:
    // The order matters: the design file has to exist before selfileforwork builds from it, the
    // sidecar is written from the finished settings, and the records are cleared after connect so
    // that a test sees just the commands of its own rebuild.
    void SetUp() override
    {
        LinkLive::SetUp();
        s_refresh = s_reset = s_beep = 0;
        s_time = 0;
        s_board = &board;
        s_refresh_shown = -1;
        s_sent_shown = 99;
        Outline_InitContext();
        std::vector<stitch> s;
        // The first colour runs 300 x 20 = 6000 to the right in a zigzag, and the second runs the
        // same distance back. The x extents are therefore 0 to 6000 in two colours, which the src_
        // fields below repeat.
        for (int i = 0; i < 300; i++)
            s.push_back({kind::stitch, 20, i % 2 ? 15 : -15});
        s.push_back({kind::color, 0, 0});
        for (int i = 0; i < 300; i++)
            s.push_back({kind::stitch, -20, 5});
        m_file = dst_file(s);
        qv_test::write_file("/mnt/emb/WAVE.DST", m_file);
        InitEmbInfo(1, &g_emb_info);
        snprintf(g_emb_info.filepath, sizeof(g_emb_info.filepath), "/mnt/emb/");
        snprintf(g_emb_info.filename, sizeof(g_emb_info.filename), "WAVE.DST");
        g_emb_info.emb_base.filesize = (uint32_t)m_file.size();
        g_emb_info.emb_base.src_colors = 2;
        g_emb_info.emb_base.src_xplusa = 6000;
        g_emb_info.emb_base.src_xnegative = 0;
        // The two colours get different values, so the second byte of the colour command can be
        // told from the first.
        g_emb_info.color[0] = 1, g_emb_info.color[1] = 2;
        ASSERT_EQ(selfileforwork("/mnt/emb/", "WAVE.DST", &g_emb_info.emb_base), 0u);
        ASSERT_TRUE(writeembinfo("/mnt/emb/", "WAVE.DST", &g_emb_info));
        connect();
        board.clear_records();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so the show callback keeps no pointer to the
        // board of a finished test.
        s_board = nullptr;
        LinkLive::TearDown();
    }
    // Gives each recorded command as "cmd1/cmd2:length", so one comparison checks order, kind and
    // size together.
    std::vector<std::string> sent()
    {
        std::vector<std::string> out;
        for (const qv_sim::sim_frame& f : board.commands())
            out.push_back(std::to_string(f.cmd1) + "/" + std::to_string(f.cmd2) + ":" +
                          std::to_string(f.data.size()));
        return out;
    }
    // Reads the design settings out of command i. A missing command or one of another size gives
    // an all-zero struct instead of a read out of bounds.
    _EMB_BASE sent_base(size_t i)
    {
        _EMB_BASE b = {};
        const std::vector<qv_sim::sim_frame> c = board.commands();
        if (i < c.size() && c[i].data.size() == sizeof(b))
            memcpy(&b, c[i].data.data(), sizeof(b));
        return b;
    }
    // Reads the file again on each call, so it shows what was really saved. The pointer leads to
    // m_side, which the next call overwrites.
    _EMB_INFO* sidecar()
    {
        m_side = {};
        EXPECT_TRUE(readembinfo("/mnt/emb/", "WAVE.DST", &m_side));
        return &m_side;
    }

    std::string m_file;
    _EMB_INFO m_side;
};

typedef std::vector<std::string> texts;

}  // namespace

TEST_F(DesignRebuild, SaveSendsTheNewSettingsEverywhere)
{
    _EMB_BASE edited = g_emb_info.emb_base;
    // The full width before the change. At a rate of 150 the sent width must be 1.5 times this,
    // with 3 units left for rounding.
    const uint16_t wide = edited.cur_xplusa + edited.cur_xnegative;
    edited.xrate = 150;
    ASSERT_TRUE(design_edit_apply(edited, k_ui));
    EXPECT_EQ(g_sys_error, 0);
    // The settings go first and the colour sequence second; sent_base(0) and commands()[1] rely on
    // this order.
    EXPECT_EQ(sent(), (texts{"2/3:200", "2/12:1000", "3/0:1540"}));
    EXPECT_EQ(sent_base(0).xrate, 150);
    EXPECT_NEAR(sent_base(0).cur_xplusa + sent_base(0).cur_xnegative, wide * 1.5, 3.0);
    EXPECT_EQ(board.commands()[1].data[1], 2) << "the colour sequence";
    EXPECT_EQ(sidecar()->emb_base.xrate, 150);
    EXPECT_EQ(s_refresh, 1);
    EXPECT_EQ(s_refresh_shown, 1) << "the rebuilt design is drawn before it is shown";
    EXPECT_EQ(s_sent_shown, 0u) << "and shown before the board's waits";
    EXPECT_EQ(s_beep, 1);
    EXPECT_EQ(s_time, g_pattern_all_time);
    EXPECT_GT(s_time, 0u);
    EXPECT_TRUE(g_outline_ctx.valid) << "the outline follows the new stitches";
    EXPECT_EQ(g_outline_ctx.outline_info.emb_base.cur_xplusa, g_emb_info.emb_base.cur_xplusa);
}

TEST_F(DesignRebuild, AFailedSaveRestoresTheSidecarsSettings)
{
    _EMB_BASE edited = g_emb_info.emb_base;
    edited.xrepeat = 6;
    edited.xtransition = 9000;  // five spacings of 900 mm and the design: beyond 3 m
    // The result is false although a design is loaded again afterwards: it reports the requested
    // edit, not the fallback.
    EXPECT_FALSE(design_edit_apply(edited, k_ui));
    EXPECT_EQ(g_sys_error, ERROR_FILE_AREA_LIMIT) << "the code of the failed build is kept";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 1);
    EXPECT_EQ(g_emb_info.emb_base.xrepeat, 1) << "the sidecar's settings";
    // The board gets the same three commands as after a good save, now with the restored settings.
    EXPECT_EQ(sent(), (texts{"2/3:200", "2/12:1000", "3/0:1540"}));
    EXPECT_EQ(sent_base(0).xrepeat, 1);
    EXPECT_EQ(sidecar()->emb_base.xrepeat, 1);
    // The fallback still has a design to work with, so the main window isn't reset.
    EXPECT_EQ(s_reset, 0);
}

TEST_F(DesignRebuild, ADoubleFailureUnloadsTheDesign)
{
    qv_test::write_file("/mnt/emb/WAVE.DST.inf", "");  // the sidecar is gone
    // A marker value, so that the later zero proves the unload cleared the move table.
    MEM_EMB_MOVE_BASE[100] = 5;
    _EMB_BASE edited = g_emb_info.emb_base;
    // Four spacings of -999.9 mm reach about 4 m the other way, so the limit applies to negative
    // spacings too.
    edited.ytransition = -9999;
    edited.yrepeat = 5;
    EXPECT_FALSE(design_edit_apply(edited, k_ui));
    EXPECT_EQ(g_sys_error, ERROR_FILE_AREA_LIMIT) << "the second failure keeps the first code";
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    EXPECT_EQ(MEM_EMB_MOVE_BASE[100], 0);
    // After the unload just the settings command goes out, with neither the colour sequence nor
    // the 3/0 command.
    EXPECT_EQ(sent(), (texts{"2/3:200"}));
    EXPECT_EQ(sent_base(0).mem_No, 0) << "the board is told there is no design";
    EXPECT_EQ(s_refresh, 1);
    EXPECT_EQ(s_reset, 1) << "the main window goes back to its work page";
    // The beep belongs to a successful save; the frame is refreshed in both cases.
    EXPECT_EQ(s_beep, 0);
}

TEST_F(DesignRebuild, HoopChangeTurnsTheDesignForItsKind)
{
    struct {
        uint16_t frametype;
        uint8_t direction;
    } cases[] = {{0, 2}, {1, 0}, {5, 0}};
    for (const auto& c : cases) {
        // One hoop number is used throughout and just its kind changes, so the expected direction
        // depends on frametype alone.
        g_frame_param[PARAM_FRAME_C].frametype = c.frametype;
        ASSERT_TRUE(link_test::board_reports(
            board, [](qv_sim::sim_status& s) { s.frame_type = PARAM_FRAME_C; },
            [](const _MAC_STATE& st) { return st.frame_type == PARAM_FRAME_C; }));
        // A leftover angle, set again in each pass, shows that the rebuild clears it and doesn't
        // merely find it at 0.
        g_emb_info.emb_base.angle = 33;
        board.clear_records();
        ASSERT_TRUE(design_rebuild_for_hoop(k_ui));
        EXPECT_EQ(g_emb_info.emb_base.direction, c.direction) << c.frametype;
        EXPECT_EQ(g_emb_info.emb_base.angle, 0);
        // A hoop change leaves the colours as they are, so the 2/12 command of the save is absent
        // here.
        EXPECT_EQ(sent(), (texts{"2/3:200", "3/0:1540"}));
        EXPECT_EQ(sent_base(0).direction, c.direction);
        EXPECT_EQ(sidecar()->emb_base.direction, c.direction);
    }
    // a design file that is gone: the design is unloaded
    qv_test::write_file("/mnt/emb/WAVE.DST", "");
    board.clear_records();
    // There is no fallback to older settings on this path: when the file can't be built, the
    // design is unloaded and the board gets one command with mem_No 0.
    EXPECT_FALSE(design_rebuild_for_hoop(k_ui));
    EXPECT_NE(g_sys_error, 0);
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    EXPECT_EQ(sent(), (texts{"2/3:200"}));
}
