// The panel viewer's window under a virtual X server (Xvfb), driven by
// xdotool as a person would: a click at a point of the window arrives at the
// panel program's touch driver as that point of the portrait screen (also
// the click that gives the window the focus), keys
// reach the simulated board's input as key lines, and the X display shows
// the page the program panned to, following each pan.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "drivers/qv_fbdev.h"
#include "panel_view_fixture.h"
#include "platform/qv_root.h"
#include "sim/qv_panel_run.h"
#include "tests/common/test_root.h"
#include "x_screen.h"

namespace
{

const double k_scale = 0.5;

// Output of a command line (xdotool), first line only; "" on failure.
std::string first_line(const std::string& cmd)
{
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    char buf[256] = {0};
    bool got = fgets(buf, sizeof(buf), p) != nullptr;
    pclose(p);
    std::string s = got ? buf : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

bool have(const char* tool)
{
    return !first_line(std::string("command -v ") + tool).empty();
}

class PanelWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(have("Xvfb") && have("xdotool")) << "Debian packages xvfb and xdotool are needed";
        start_x();
    }
    void TearDown() override
    {
        for (int* pid : {&m_viewer, &m_xvfb}) {
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                qv_sim::wait_process(*pid, 5);
            }
            *pid = -1;
        }
        panel_view::close_touch();
        qv_fbdev_deinit();
    }
    // Xvfb on a free display, told back through -displayfd.
    void start_x()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_xvfb = panel_view::spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                    "1024x1400x24", "-nolisten", "tcp"},
                                   {}, qv_path("/tmp/xvfb.log"));
        close(fds[1]);
        pollfd p = {fds[0], POLLIN, 0};
        char buf[32] = {0};
        ASSERT_GT(poll(&p, 1, 15000), 0) << qv_test::read_file("/tmp/xvfb.log");
        ASSERT_GT(read(fds[0], buf, sizeof(buf) - 1), 0);
        close(fds[0]);
        m_display = ":" + std::to_string(atoi(buf));
    }
    void start_viewer()
    {
        m_viewer =
            panel_view::spawn({QV_PANEL_VIEWER_PATH, "--scale", "0.5", "--board", qv_path("/tmp/board.in")},
                              {"QV_ROOT=" + qv_root(), "DISPLAY=" + m_display}, qv_path("/tmp/viewer.log"));
        // mapped, else the first click may go to the window below it
        m_window = first_line(xdo("search --sync --onlyvisible --name 'QV3KA90N panel'"));
        ASSERT_FALSE(m_window.empty()) << qv_test::read_file("/tmp/viewer.log");
    }
    std::string xdo(const std::string& args) const
    {
        return "DISPLAY=" + m_display + " timeout 20 xdotool " + args + " 2>&1";
    }
    // Pixels of the window where they are on the X display that differ
    // from picture(page) scaled down (the edges of regions left out).
    size_t differing(int page)
    {
        const int w = static_cast<int>(k_panel_w * k_scale), h = static_cast<int>(k_panel_h * k_scale);
        std::vector<uint32_t> img;
        if (!x_screen::grab_window(m_display, strtoul(m_window.c_str(), nullptr, 10), w, h, &img))
            return static_cast<size_t>(-1);
        size_t n = 0;
        for (int y = 2; y < h; y += 4) {
            for (int x = 2; x < w; x += 4) {
                const int px = static_cast<int>(x / k_scale), py = static_cast<int>(y / k_scale);
                if (std::abs(px - 400) < 8 || std::abs(py - 640) < 8 || std::abs(px - 40) < 8 ||
                    std::abs(py - 40) < 8)
                    continue;
                n += img[static_cast<size_t>(y) * w + x] != (panel_view::picture(page, px, py) & 0xFFFFFF);
            }
        }
        return n;
    }
    bool shows(int page)
    {
        return qv_test::eventually([&] { return differing(page) == 0; }, [] { usleep(50 * 1000); });
    }

    static constexpr int k_panel_w = 800, k_panel_h = 1280;
    int m_xvfb = -1, m_viewer = -1;
    std::string m_display, m_window;
};

}  // namespace

TEST_F(PanelWindow, ClicksKeysAndThePannedPage)
{
    panel_view::draw_pages(true);  // the second page shown
    panel_view::open_touch();
    qv_test::write_file("/tmp/board.in", "");
    start_viewer();

    const struct {
        int wx, wy;  // in the window
        int x, y;    // on the portrait screen
    } clicks[] = {{150, 300, 300, 600}, {399, 639, 798, 1278}, {3, 5, 6, 10}};
    for (const auto& c : clicks) {
        const std::string cmd = "mousemove --window " + m_window + " " + std::to_string(c.wx) + " " +
                                std::to_string(c.wy) + " click 1";
        ASSERT_EQ(first_line(xdo(cmd)), "");
        int x = -1, y = -1;
        ASSERT_TRUE(panel_view::read_tap(&x, &y)) << c.wx << "," << c.wy;
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }

    // a click that gives the window the focus presses too: the viewer,
    // stopped meanwhile, takes the focus change and the click in one batch
    const std::string root = first_line(xdo("search --maxdepth 0 --name ''"));
    ASSERT_FALSE(root.empty());
    kill(m_viewer, SIGSTOP);
    const std::string said = first_line(xdo("windowfocus --sync " + root + " windowfocus --sync " + m_window +
                                            " mousemove --window " + m_window + " 200 100 click 1"));
    kill(m_viewer, SIGCONT);
    ASSERT_EQ(said, "");
    int fx = -1, fy = -1;
    ASSERT_TRUE(panel_view::read_tap(&fx, &fy)) << "the focus click was dropped";
    EXPECT_EQ(fx, 400);
    EXPECT_EQ(fy, 200);

    EXPECT_TRUE(shows(1)) << differing(1) << " pixels differ from the panned page";
    ASSERT_TRUE(qv_fbdev_switch_page());
    EXPECT_TRUE(shows(0)) << differing(0) << " pixels differ after the pan back";

    ASSERT_EQ(first_line(xdo("key --window " + m_window + " s Right")), "");
    qv_test::eventually([] { return qv_test::read_file("/tmp/board.in").size() >= 48; });
    EXPECT_EQ(qv_test::read_file("/tmp/board.in"), "key start 1\nkey start 0\nkey right 1\nkey right 0\n");
}
