// The panel program end to end: the real program, installed into a fresh
// root of its own beside the simulated board, starts as on the panel, and
// the test looks at its log, at what went through the tool stand-ins and at
// the screen it left on the framebuffer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "sim/qv_panel_frame.h"
#include "sim/qv_panel_run.h"
#include "tests/common/test_root.h"
#include "tests/qv_main/volume_calls.h"

namespace
{

const char* const k_program = QV_PROGRAM;
const char* const k_board = QV_BOARD_SIM;
const char* const k_stage = QV_STAGE_ROOT;

struct panel_run {
    std::string root;  // host path of the run's own root
    std::string log;
    std::vector<std::string> calls;
    int status = -2;
    std::vector<uint32_t> screen;  // the portrait screen as left on the framebuffer
};

struct run_setup {
    const char* name;
    bool identity;
    int partitions;
    const char* broken_layout;       // a layout file replaced by a broken one, or null
    bool stale_temporaries = false;  // the temporaries of writes a kill cut short, planted
};

// Where a kill during a durable write leaves its temporary, and one that
// only looks like one (a folder).
const char* const k_stale[] = {"/mnt/emb/ROSE.DST.inf.tmp",
                               "/mnt/emb/ROSE.DST.tmp",
                               "/mnt/factory/qv_statistic.dat.tmp",
                               "/opt/QV3KA90N_param/param_emb.xml.tmp",
                               "/opt/QV3KA90N_user/param_user.xml.bak.tmp",
                               "/opt/qv_emb_path.txt.tmp",
                               "/etc/qv_touch_adjust.dat.tmp"};

// Installs the program into a fresh root, runs it for a second beside the
// simulated board and collects what it left.
panel_run run_program(const run_setup& s)
{
    panel_run r;
    r.root = qv_test::root() + "/" + s.name;
    EXPECT_TRUE(qv_sim::lay_out_panel_root(r.root, k_stage, k_program, s.partitions, s.identity));
    if (s.broken_layout)
        qv_sim::write_host_file(r.root + "/opt/QV3KA90N/" + s.broken_layout, "<xwin name=\"broken\"");
    if (s.stale_temporaries) {
        for (const char* t : k_stale) {
            const std::string host = r.root + t;
            mkdir(host.substr(0, host.rfind('/')).c_str(), 0777);
            qv_sim::write_host_file(host, "half written");
        }
        mkdir((r.root + "/mnt/emb/kept.tmp").c_str(), 0777);
    }

    pid_t board = qv_sim::start_board_program(k_board, r.root);
    pid_t program =
        qv_sim::start_process({r.root + "/opt/QV3KA90N/QV3KA90N"},
                              {"QV_ROOT=" + r.root, "QV_RUN_SECONDS=1", "QV_STARTUP_SLEEP_PERCENT=0"});
    r.status = qv_sim::wait_process(program, 120);
    kill(board, SIGTERM);
    qv_sim::wait_process(board, 10);

    r.log = qv_sim::read_host_file(r.root + (s.identity ? "/opt/ABjy01P9N007.log" : "/opt/000000000000.log"));
    const std::string calls = qv_sim::read_host_file(r.root + "/.standin/calls.log");
    for (size_t a = 0, b; (b = calls.find('\n', a)) != std::string::npos; a = b + 1)
        r.calls.push_back(calls.substr(a, b - a));

    const std::string outer = qv_root();
    qv_set_root(r.root);
    qv_sim::panel_frame fb;
    EXPECT_TRUE(fb.open());
    EXPECT_TRUE(fb.portrait(90, &r.screen));
    fb.close();
    qv_set_root(outer);
    qv_sim::write_png(qv_test::root() + "/" + s.name + ".png", r.screen.data(), qv_sim::PANEL_W,
                      qv_sim::PANEL_H);
    return r;
}

size_t pos(const std::string& text, const std::string& what)
{
    size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << "missing in the log: " << what;
    return p;
}

std::vector<std::string> volume_calls(const panel_run& r)
{
    return volume_test::volume_calls(r.calls);
}

uint32_t px(const panel_run& r, int x, int y)
{
    return r.screen.empty() ? 0 : r.screen[static_cast<size_t>(y) * qv_sim::PANEL_W + x] & 0xFFFFFF;
}

}  // namespace

TEST(ProgramEntry, StartsLikeThePanelAndShowsTheMainWindow)
{
    panel_run r = run_program({"main", true, 15, nullptr});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(qv_sim::read_host_file(r.root + "/tmp/qv_app_is_ready"), "ready");
    // every window of the list was built before the handshake
    EXPECT_LT(pos(r.log, "app.xml load finish"), pos(r.log, "Handshake file created: /tmp/qv_app_is_ready"));
    EXPECT_NE(r.log.find("[main] 35 windows loaded"), std::string::npos);
    EXPECT_EQ(r.log.find("xwin name="), std::string::npos) << "no window failed";
    EXPECT_EQ(r.log.find("[WIN] show_win win_factory"), std::string::npos);
    // the flash volumes, through the tool stand-ins
    EXPECT_EQ(volume_calls(r), volume_test::both_volumes(r.root));
    // the board was handed its parameters, and the loop ran to the end
    EXPECT_LT(pos(r.log, "Handshake file created"), pos(r.log, "qv_app do_while entry"));
    pos(r.log, "qv_app do_while exit");
    // the screen: the main window with its title bar, status column and work image
    ASSERT_EQ(r.screen.size(), static_cast<size_t>(qv_sim::PANEL_W) * qv_sim::PANEL_H);
    std::set<uint32_t> colours;
    for (uint32_t p : r.screen)
        colours.insert(p & 0xFFFFFF);
    EXPECT_GT(colours.size(), 20u) << "a blank screen";
    EXPECT_EQ(px(r, 300, 4), 0x17418Du) << "the title bar";
    EXPECT_EQ(px(r, 795, 600), 0xF1F3F9u) << "the status column";
    EXPECT_EQ(px(r, 100, 100), 0xFFFFFFu) << "the hoop's background through the empty work image";
}

TEST(ProgramEntry, WithoutIdentityTheIdentityWindowComesFirst)
{
    // also: a window whose layout is broken is left out, and the panel still comes up
    panel_run r = run_program({"factory", false, 14, "win_set/win_set.xml"});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(qv_sim::read_host_file(r.root + "/tmp/qv_app_is_ready"), "ready");
    EXPECT_LT(pos(r.log, "xwin name=win_set,"), pos(r.log, "app.xml load finish"));
    EXPECT_LT(pos(r.log, "app.xml load finish"), pos(r.log, "Handshake file created"));
    EXPECT_LT(pos(r.log, "Handshake file created"), pos(r.log, "[WIN] show_win win_factory"));
    EXPECT_EQ(r.log.rfind("[WIN] show_win "), r.log.rfind("[WIN] show_win win_factory"))
        << "the identity window stays in front for the whole run";
    EXPECT_TRUE(volume_calls(r).empty()) << "14 partitions: nothing to mount";
    EXPECT_EQ(px(r, 300, 4), 0x17418Du) << "the band at the top of the identity window";
    EXPECT_EQ(px(r, 400, 530), 0xFFFFFFu) << "the identity window's body";
}

TEST(ProgramEntry, SixteenPartitionsMountNothing)
{
    panel_run r = run_program({"sixteen", true, 16, nullptr});
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(volume_calls(r).empty());
    EXPECT_EQ(qv_sim::read_host_file(r.root + "/tmp/qv_app_is_ready"), "ready");
}

// A kill during a durable write leaves "<path>.tmp" behind: the next start
// removes each one, in the program's folders and on the flash volumes once
// they are mounted, and keeps a folder of such a name.
TEST(ProgramEntry, StaleTemporariesAreRemovedAtStartUp)
{
    run_setup s = {"stale", true, 15, nullptr};
    s.stale_temporaries = true;
    panel_run r = run_program(s);
    ASSERT_EQ(r.status, 0) << r.log;
    for (const char* t : k_stale) {
        EXPECT_NE(access((r.root + t).c_str(), F_OK), 0) << t << " is still there";
        EXPECT_NE(r.log.find(std::string("durable_sweep() removed the stale temporary ") + t),
                  std::string::npos)
            << t;
    }
    EXPECT_EQ(access((r.root + "/mnt/emb/kept.tmp").c_str(), F_OK), 0) << "a folder is kept";
}
