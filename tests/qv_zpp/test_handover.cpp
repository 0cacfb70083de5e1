// The start-of-work hand-over and the headless job against the simulated
// board: the download order, the design reload and its first blocks, the
// board sewing the streamed design to its end, and a pulled link followed by
// a new hand-over with the sewing going on from the board's stitch.
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "design/qv_sidecar.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramdownload.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_pop_standin.h"
#include "qv_zpp/qv_sample_design.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_zpp/handover_cmds.h"
#include "uilt/emb_path.h"

using link_test::bytes;
using link_test::eventually;
using namespace handover_test;

namespace
{

std::vector<uint16_t> work_words()
{
    return std::vector<uint16_t>(MEM_FILE_START, MEM_FILE_START + g_emb_info.emb_base.memory_totle);
}

}  // namespace

class Handover : public ::testing::Test
{
protected:
    qv_sim::board board;

    void SetUp() override
    {
        link_test::reset_machine();
        pop_standin::clear();
        pop_standin::set_answer(false);
        connect_dsb_reset();
        InitEmbInfo(0, &g_emb_info);
        memset(&g_emb_param, 0, sizeof(g_emb_param));
        memset(&g_bead_param, 0, sizeof(g_bead_param));
        memset(&g_bead_param_right, 0, sizeof(g_bead_param_right));
        qv_test::write_file("/mnt/factory/qv_factory_id.dat", std::string("\x19\x4B\x07\x00", 4));
        qv_test::write_file("/mnt/factory/qv_factory.dat", "ABjy01");
        qv_test::make_dirs("/mnt/emb");
        ASSERT_TRUE(make_sample_design("/mnt/emb/", "HO.DST", 8));
        set_emb_path("/mnt/emb/HO.DST");
        ASSERT_TRUE(board.open());
        ASSERT_TRUE(board.start());
        board.set_sew_speed(2000);
        // the board answers the boot hand-over however loaded the machine
        handover_set_boot_wait([](unsigned) {
            eventually([] { return g_output_sci.cmd_type.load() == LINK_ANSWERED; }, 10000);
        });
        uart_init();
    }
    void TearDown() override
    {
        handover_set_boot_wait(nullptr);
        uart_deinit();
        board.close();
    }
};

TEST_F(Handover, BootSendsEveryBlockInOrderThenTheReloadedDesign)
{
    g_emb_param.framerest = 1;
    auto made = std::make_unique<_EMB_INFO>();
    ASSERT_TRUE(read_emb_sidecar("/mnt/emb/", "HO.DST", made.get()));
    connect_dsb_init_load();
    ASSERT_EQ(g_output_sci.cmd_type.load(), LINK_READY);
    // the design record came from the sidecar the path names, and was built
    EXPECT_STREQ(g_emb_info.filename, "HO.DST");
    EXPECT_EQ(work_words(), sample_design_words(8));
    EXPECT_EQ(made->emb_base.cur_stitches, g_emb_info.emb_base.cur_stitches)
        << "one stitch count: the sample's record before the build and the built design";
    const std::vector<cmd> expect = join({k_download, k_publish, k_publish, {{10, 22, 1}}});
    EXPECT_EQ(cmds_of(board.commands()), expect);
    // the board has the built design's first blocks and base record
    std::vector<uint16_t> stream = board.sew_stream();
    const std::vector<uint16_t> words = work_words();
    ASSERT_GE(words.size(), 768u);
    EXPECT_EQ(stream, std::vector<uint16_t>(words.begin(), words.begin() + 768));
    const std::vector<qv_sim::sim_frame> c = board.commands();
    _EMB_BASE sent;
    memcpy(&sent, c[c.size() - 4].data.data(), sizeof(sent));
    EXPECT_EQ(sent.memory_totle, g_emb_info.emb_base.memory_totle);
    EXPECT_EQ(sent.mem_No, 1);
    // the board-ready input is high: the frame question is asked; no
    // identity window is due, so the main window shows
    const std::vector<std::string> pops = pop_standin::events();
    EXPECT_EQ(pops, (std::vector<std::string>{"busy on", "busy off", "ask 60305 no", "busy on", "busy off",
                                              "show win_main"}));
    EXPECT_TRUE(link_test::log_has("[STAT] NewBuild path=/mnt/emb/HO.DST"));
}

TEST_F(Handover, ADesignThatCannotBeLoadedIsDroppedFromWork)
{
    qv_test::write_file("/mnt/emb/HO.DST", "");  // the file is gone, its sidecar is not
    connect_dsb_init_load();
    EXPECT_EQ(g_sys_error.load(), ERROR_NO_SPACE_IN_MEMORY);
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    const std::vector<qv_sim::sim_frame> c = board.commands();
    std::vector<cmd> tail = cmds_of(c);
    tail.erase(tail.begin(), tail.begin() + k_download.size() + k_publish.size());
    EXPECT_EQ(tail, join({{{2, 3, 200}, {4, 11, 1}}, k_publish, {{10, 22, 1}}}));
    _EMB_BASE sent;
    memcpy(&sent, c[k_download.size() + k_publish.size()].data.data(), sizeof(sent));
    EXPECT_EQ(sent.mem_No, 0);
    EXPECT_EQ(c[k_download.size() + k_publish.size() + 1].data, bytes{0});
}

TEST_F(Handover, TheBoardSewsTheStreamedDesignToItsEndThroughAPulledLink)
{
    g_bead_param.useneedle = 2;  // the right bead head works
    g_bead_param_right.risetime = 77;
    g_emb_param.framerest = 1;
    board.sew_break_at(700);
    std::atomic<bool> pulled{false};
    std::thread puller([&] {
        if (!eventually([&] { return board.status().cur_stitch >= 1400; }, 20000))
            return;
        // silent until the link gives the board up, however slow its ticks
        board.set_silent(true);
        pulled = eventually([] { return g_output_sci.cmd_type.load() == LINK_LOST; }, 20000);
        board.set_silent(false);
    });
    char* text = nullptr;
    size_t text_len = 0;
    FILE* out = open_memstream(&text, &text_len);
    headless_job_options o;
    o.limit_seconds = 40;
    o.out = out;
    const int rc = headless_job_run(o);
    fclose(out);
    const std::string lines(text, text_len);
    free(text);
    puller.join();
    ASSERT_EQ(rc, 0) << lines;
    EXPECT_TRUE(pulled.load());
    // the board reassembled exactly the design and sewed it to the end
    const qv_sim::sew_report r = board.sew_result();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(board.sew_stream(), work_words());
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.unrequested, 0u);
    EXPECT_EQ(board.status().cur_stitch, g_emb_info.emb_base.memory_totle - 1) << "it stands on the end word";
    // never back to the start: every word was sewn once
    EXPECT_EQ(r.words_sewn, g_emb_info.emb_base.memory_totle - 1);
    EXPECT_NE(lines.find("(thread break); the operator starts it again"), std::string::npos) << lines;
    EXPECT_NE(lines.find("system error 206"), std::string::npos) << lines;
    // after the pulled link a second hand-over: the whole download again,
    // with the right bead head's block, and the design's first blocks
    std::vector<qv_sim::sim_frame> c = board.commands();
    size_t downloads = 0;
    for (size_t i = 0; i < c.size(); i++)
        if (c[i].cmd1 == 2 && c[i].cmd2 == 0 && ++downloads == 2) {
            std::vector<cmd> seen =
                cmds_of(std::vector<qv_sim::sim_frame>(c.begin() + i, c.begin() + i + 19));
            EXPECT_EQ(seen, join({k_download, k_publish, {{10, 22, 1}}}));
            EXPECT_EQ(c[i + 4].data[1], 77) << "the polled hand-over sends the right head's bead block";
        }
    EXPECT_EQ(downloads, 2u);
    // the start-up blocks after it were those around the stitch the board stood on
    const std::vector<uint16_t> w = work_words();
    size_t seen_downloads = 0;
    int standing_block = -1;
    for (const qv_sim::sim_frame& f : c) {
        seen_downloads += f.cmd1 == 2 && f.cmd2 == 0;
        if (seen_downloads < 2 || f.cmd1 != 3 || f.cmd2 != 1)
            continue;
        // the board stalls where its ring ran out, up to the design's last
        // (partial) block; words past the design go as zeros
        for (uint32_t b = 1; 256 * b < w.size() && standing_block < 0; b++) {
            std::vector<uint16_t> slots(768, 0);
            for (uint32_t n = b - 1; n <= b + 1; n++)
                for (uint32_t i = 0; i < 256 && 256 * n + i < w.size(); i++)
                    slots[256 * (n % 3) + i] = w[256 * n + i];
            if (memcmp(slots.data(), f.data.data(), 1536) == 0)
                standing_block = (int)b;
        }
        break;
    }
    EXPECT_GE(standing_block, 1400 / 256) << "not the first blocks again";
    const std::vector<std::string> pops = pop_standin::events();
    EXPECT_EQ(std::count(pops.begin(), pops.end(), "ask 60305 no"), 2) << "asked at boot and after the pull";
}

TEST_F(Handover, ASidecarThatCannotBeReadAtBootClearsTheCurrentDesign)
{
    qv_test::write_file("/mnt/emb/HO.DST.inf", "");  // the design is there, its record is not
    connect_dsb_init_load();
    ASSERT_EQ(g_output_sci.cmd_type.load(), LINK_READY);
    EXPECT_EQ(get_emb_path(), "");
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 0);
    const std::vector<qv_sim::sim_frame> c = board.commands();
    const std::vector<cmd> seen = cmds_of(c);
    ASSERT_GE(seen.size(), 2 + k_download.size());
    EXPECT_EQ(std::vector<cmd>(seen.begin(), seen.begin() + 2 + k_download.size()),
              join({{{2, 3, 200}, {4, 11, 1}}, k_download}))
        << "the board told before the download";
    _EMB_BASE sent;
    memcpy(&sent, c[0].data.data(), sizeof(sent));
    EXPECT_EQ(sent.mem_No, 0);
    EXPECT_EQ(seen.back(), (cmd{10, 22, 1}));
}
