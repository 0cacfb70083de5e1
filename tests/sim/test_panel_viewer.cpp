// The panel viewer: its script language, and the viewer program headless
// against the panel program's drivers: the PNG it writes is the page the
// program panned to, and its taps arrive at the touch driver as the points
// of the portrait screen.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drivers/qv_fbdev.h"
#include "panel_view_fixture.h"
#include "platform/qv_root.h"
#include "sim/qv_panel_frame.h"
#include "sim/qv_panel_run.h"
#include "sim/qv_panel_script.h"
#include "tests/common/test_root.h"

namespace
{

// Every action as a line of text.
class recorder : public qv_sim::panel_actions
{
public:
    // The entries stand in call order, so a test can compare the whole vector and catch a missing,
    // extra or misplaced action at once.
    std::vector<std::string> log;
    // Makes shot report failure after it has been recorded: add runs first in the && expression,
    // so the log still shows the attempt.
    bool fail_shots = false;
    bool press(int x, int y) override { return add("press " + xy(x, y)); }
    bool move(int x, int y) override { return add("move " + xy(x, y)); }
    bool release() override { return add("release"); }
    bool key(const std::string& n, bool down) override { return add("key " + n + (down ? " down" : " up")); }
    bool plug(const std::string& w, bool in) override { return add((in ? "plug " : "unplug ") + w); }
    bool shot(const std::string& f) override { return add("shot " + f) && !fail_shots; }
    void wait(int ms) override { add("wait " + std::to_string(ms)); }

private:
    static std::string xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    // Returns true so that an override can record its action and report success in one expression.
    bool add(const std::string& s)
    {
        log.push_back(s);
        return true;
    }
};

// Parses the script and plays it into a fresh recorder, then hands back what was recorded. The
// checks are EXPECT because the ASSERT macros cannot be used in a function that returns a value;
// after a failed parse the run still goes ahead with whatever cmds holds.
std::vector<std::string> run(const std::string& script)
{
    std::vector<qv_sim::script_cmd> cmds;
    std::string err;
    EXPECT_TRUE(qv_sim::parse_script(script, &cmds, &err)) << err;
    recorder r;
    EXPECT_TRUE(qv_sim::run_script(cmds, r, &err)) << err;
    return r.log;
}

}  // namespace

TEST(PanelScript, CommandsBecomeActions)
{
    // One tap becomes press, wait and release, with 100 as the hold when the line gives none; a
    // key is held for 200 by default. The points 0 1279 and 799 25 sit on the limits of the
    // screen, so they must still be accepted.
    const struct {
        const char* script;
        std::vector<std::string> actions;
    } cases[] = {
        {"tap 100 200", {"press 100 200", "wait 100", "release"}},
        {"tap 0 1279 40", {"press 0 1279", "wait 40", "release"}},
        {"press 10 20\nmove 11 25\nmove 799 25\nrelease",
         {"press 10 20", "move 11 25", "move 799 25", "release"}},
        {"key start", {"key start down", "wait 200", "key start up"}},
        {"key left 500", {"key left down", "wait 500", "key left up"}},
        {"wait 0\nwait 2500", {"wait 0", "wait 2500"}},
        {"plug udisk\nunplug mouse", {"plug udisk", "unplug mouse"}},
        {"  # a comment\n\n   shot  /tmp/a.png  ", {"shot /tmp/a.png"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.script), c.actions) << c.script;
}

TEST(PanelScript, BadLinesAreRefusedWithTheirNumber)
{
    // The points 800 10 and 10 1280 lie one past the last column and row. Lines count from 1, and
    // in the third case the good first line must not hide the number of the second.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"hop 1 2", "line 1: no command \"hop\""},
        {"tap 100", "line 1: a point needs X and Y"},
        {"wait 5\ntap 800 10", "line 2: a point lies within 0..799, 0..1279"},
        {"tap 10 1280", "line 1: a point lies within 0..799, 0..1279"},
        {"tap -1 5", "line 1: a point lies within 0..799, 0..1279"},
        {"tap 10 10 5 5", "line 1: too many arguments"},
        {"release now", "line 1: too many arguments"},
        {"wait", "line 1: too few arguments"},
        {"wait 1x", "line 1: milliseconds 0..3600000"},
        {"key enter", "line 1: no machine key \"enter\""},
        {"plug keyboard", "line 1: plug udisk or mouse"},
        {"shot", "line 1: too few arguments"},
    };
    // A new cmds and err for each case keep a message left by one script from satisfying the next.
    for (const auto& c : cases) {
        std::vector<qv_sim::script_cmd> cmds;
        std::string err;
        EXPECT_FALSE(qv_sim::parse_script(c.script, &cmds, &err)) << c.script;
        EXPECT_EQ(err, c.error) << c.script;
    }
    // a failing action stops the script at its line
    std::vector<qv_sim::script_cmd> cmds;
    std::string err;
    ASSERT_TRUE(qv_sim::parse_script("tap 1 1\nshot a.png\ntap 2 2", &cmds, &err));
    recorder r;
    r.fail_shots = true;
    EXPECT_FALSE(qv_sim::run_script(cmds, r, &err));
    EXPECT_EQ(err, "line 2: shot failed");
    // The shot being the last entry proves that the second tap was never begun.
    EXPECT_EQ(r.log.back(), "shot a.png");
}

TEST(PanelViewer, HeadlessShotIsThePannedPageAndTapsReachTheTouchDriver)
{
    // With pan the second page (1) must be in the PNG, without it the first (0), so a viewer that
    // always showed the same page would fail one pass.
    for (bool pan : {true, false}) {
        panel_view::draw_pages(pan);
        // The touch driver is opened before the viewer starts, so that it is there when the
        // script's tap is played.
        panel_view::open_touch();
        // The viewer is a separate process, so it gets both paths already resolved under the test
        // root; the PNG's path travels inside the script text.
        const std::string png = qv_path("/tmp/shot.png"), script = qv_path("/tmp/tour.txt");
        qv_test::write_file("/tmp/tour.txt", "tap 123 987 30\nshot " + png + "\n");
        int pid = panel_view::spawn({QV_PANEL_VIEWER_PATH, "--headless", "--script", script},
                                    {"QV_ROOT=" + qv_root()}, qv_path("/tmp/viewer.log"));
        // No point of the screen is -1, so a tap that never arrived cannot pass for a right one.
        int x = -1, y = -1;
        EXPECT_TRUE(panel_view::read_tap(&x, &y));
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 987);
        // The PNG is read only after the viewer has ended with status 0, so a half-written file is
        // not compared.
        ASSERT_EQ(qv_sim::wait_process(pid, 30), 0) << qv_test::read_file("/tmp/viewer.log");

        int w = 0, h = 0;
        std::vector<uint32_t> px;
        ASSERT_TRUE(panel_view::read_png(png, &w, &h, &px));
        ASSERT_EQ(w, qv_sim::PANEL_W);
        ASSERT_EQ(h, qv_sim::PANEL_H);
        // Differing pixels are counted and checked once; an expectation for each of 800 x 1280 =
        // 1,024,000 pixels would drown the report.
        size_t differ = 0;
        for (int yy = 0; yy < h; yy++)
            for (int xx = 0; xx < w; xx++)
                differ += px[static_cast<size_t>(yy) * w + xx] != panel_view::picture(pan ? 1 : 0, xx, yy);
        EXPECT_EQ(differ, 0u) << (pan ? "second page" : "first page");
        // Both drivers are shut down at the end of a pass, because the next pass draws its pages
        // and opens the touch again.
        panel_view::close_touch();
        qv_fbdev_deinit();
    }
}

TEST(PanelFrame, PortraitFromEitherQuarterTurn)
{
    for (uint32_t rot : {QV_DISP_ROT_90, QV_DISP_ROT_270}) {
        panel_view::draw_pages(false, rot);
        qv_sim::panel_frame f;
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.pages(), 2);
        EXPECT_EQ(f.visible_page(), 0);
        std::vector<uint32_t> px;
        ASSERT_TRUE(f.portrait(rot == QV_DISP_ROT_90 ? 90 : 270, &px));
        // The four corners show a wrong turn or a mirrored picture. The points 39,39 and 40,40 lie
        // either side of a region's edge, where an error of one pixel shows.
        const int pts[][2] = {{0, 0}, {799, 0}, {0, 1279}, {799, 1279}, {39, 39}, {40, 40}, {400, 640}};
        for (const auto& p : pts)
            EXPECT_EQ(px[static_cast<size_t>(p[1]) * 800 + p[0]], panel_view::picture(0, p[0], p[1]))
                << rot << ": " << p[0] << "," << p[1];
        // A half turn is not a quarter turn, so it has to be refused.
        EXPECT_FALSE(f.portrait(180, &px));
        qv_fbdev_deinit();
        // The rotation is a global, so it is put back for the tests that follow in this process.
        g_disp_drv = QV_DISP_ROT_90;
    }
}

TEST(PanelViewer, MachineKeysReachTheSimulatedBoard)
{
    // the board reads its scenario lines from a FIFO that stays open here
    const std::string fifo = qv_root() + "/.standin/board.in";
    // The result is not checked, as the directory may exist already; if it is really missing, the
    // mkfifo below fails.
    mkdir((qv_root() + "/.standin").c_str(), 0777);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // On Linux, opening a FIFO for reading and writing does not wait for another end. It also
    // keeps a writer on it, so the board does not meet end of file when the viewer closes its own
    // end.
    int keep = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(keep, 0);
    const std::string out = qv_path("/tmp/board.out");
    int board = panel_view::spawn({QV_BOARD_SIM_PATH, "--root", qv_root()}, {}, out, fifo);
    qv_test::write_file("/tmp/keys.txt", "key start 30\nkey right 30\n");
    int viewer = panel_view::spawn({QV_PANEL_VIEWER_PATH, "--headless", "--script", qv_path("/tmp/keys.txt")},
                                   {"QV_ROOT=" + qv_root()}, qv_path("/tmp/viewer.log"));
    EXPECT_EQ(qv_sim::wait_process(viewer, 30), 0) << qv_test::read_file("/tmp/viewer.log");
    // One key command gives two board lines, 1 for down and 0 for up, in the order of the script.
    const std::string lines = "ok: key start 1\nok: key start 0\nok: key right 1\nok: key right 0\n";
    // The viewer may have exited before the board has worked through its input, so the output is
    // polled. The expectation after it decides the result and prints what did arrive.
    qv_test::eventually(
        [&] { return qv_test::read_file("/tmp/board.out").find(lines) != std::string::npos; });
    EXPECT_NE(qv_test::read_file("/tmp/board.out").find(lines), std::string::npos)
        << qv_test::read_file("/tmp/board.out");
    kill(board, SIGTERM);
    EXPECT_EQ(qv_sim::wait_process(board, 30), 0);
    // Closed once the board has ended, so that its input stays open for its whole run.
    close(keep);
    unlink(fifo.c_str());
}
