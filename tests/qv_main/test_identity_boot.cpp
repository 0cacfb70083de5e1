// The panel program end to end without device identity: the real program
// in a root of its own beside the simulated board boots to the identity
// window and leaves the board link idle; the operator types the identity
// with a finger on the touch panel and saves it; started again, the program
// boots to the main window and hands over to the board.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "sim/qv_panel_io.h"
#include "sim/qv_panel_run.h"
#include "sim/qv_sim_board.h"
#include "tests/common/test_root.h"

namespace
{

const char* const k_program = QV_PROGRAM;
const char* const k_stage = QV_STAGE_ROOT;
const char* const k_click = "win_factory::OnClicked() -> name=";

struct point {
    int x, y;
};

// Centres of the identity window's fields and keys on the portrait screen.
// clang-format off
const point k_factory = {295, 205}, k_mac = {295, 295}, k_small = {295, 385};
const point k_year = {675, 205}, k_month = {675, 295}, k_day = {675, 385}, k_num = {675, 475};
const point k_yes = {207, 710}, k_save = {592, 710};
const point k_letter_a = {88, 996}, k_letter_b = {478, 1090}, k_letter_c = {322, 1090},
            k_letter_d = {244, 996}, k_letter_e = {205, 902}, k_letter_f = {322, 996};
const point k_digit_0 = {385, 1184}, k_digit_1 = {245, 902}, k_digit_2 = {385, 902}, k_digit_6 = {525, 996},
            k_digit_7 = {245, 1090};
// clang-format on

std::string tail(const std::string& text)
{
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}

class IdentityBoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_outer = qv_root();
        m_root = qv_test::root() + "/identity_boot";
        ASSERT_TRUE(qv_sim::lay_out_panel_root(m_root, k_stage, k_program, 15, false));
        qv_set_root(m_root);
        ASSERT_TRUE(board.open());
        ASSERT_TRUE(board.start());
    }
    void TearDown() override
    {
        stop_program();
        board.close();
        qv_set_root(m_outer);
    }

    void start_program()
    {
        m_program =
            qv_sim::start_process({m_root + "/opt/QV3KA90N/QV3KA90N"},
                                  {"QV_ROOT=" + m_root, "QV_RUN_SECONDS=240", "QV_STARTUP_SLEEP_PERCENT=0"});
        ASSERT_GT(m_program, 0);
    }
    void stop_program()
    {
        if (m_program <= 0)
            return;
        kill(m_program, SIGTERM);
        qv_sim::wait_process(m_program, 30);
        m_program = -1;
    }
    std::string log(const char* name) const { return qv_sim::read_host_file(m_root + "/opt/" + name); }
    // Until the log holds the text n times (the log is flushed every second).
    bool log_shows(const char* name, const std::string& what, size_t n = 1, int seconds = 60)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (count(log(name), what) < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            usleep(20000);
        }
        return true;
    }
    // A finger's tap; then until the window has taken it.
    void tap(qv_sim::panel_io& io, point p)
    {
        ASSERT_EQ(kill(m_program, 0), 0) << "the program ended; the log ends:\n" << tail(log(k_no_id_log));
        const size_t before = count(log(k_no_id_log), k_click);
        ASSERT_TRUE(io.press(p.x, p.y));
        io.wait(120);  // the finger rests on the key
        ASSERT_TRUE(io.release());
        ASSERT_TRUE(log_shows(k_no_id_log, k_click, before + 1, 20))
            << "a tap at " << p.x << ", " << p.y << "; the log ends:\n"
            << tail(log(k_no_id_log));
    }

    std::string host(const char* sys_path) const { return m_root + sys_path; }

    qv_sim::board board;
    static constexpr const char* k_no_id_log = "000000000000.log";

private:
    std::string m_outer;
    std::string m_root;
    pid_t m_program = -1;
};

}  // namespace

TEST_F(IdentityBoot, WithoutIdentityTheIdentityWindowThenTheMainWindow)
{
    start_program();
    ASSERT_TRUE(log_shows(k_no_id_log, "[WIN] show_win win_factory"));
    {
        qv_sim::panel_io io(90, "");
        ASSERT_TRUE(io.ready());
        for (point p :
             {k_factory,  k_letter_a, k_letter_b, k_mac,     k_letter_c, k_letter_d, k_small, k_letter_e,
              k_letter_f, k_year,     k_digit_2,  k_digit_0, k_digit_2,  k_digit_6,  k_month, k_digit_1,
              k_day,      k_digit_2,  k_num,      k_digit_7, k_yes,      k_save})
            tap(io, p);
    }
    ASSERT_TRUE(log_shows(k_no_id_log, "[WIN] show_win win_main", 2)) << "once at the start, once after save";
    EXPECT_EQ(qv_sim::read_host_file(host("/mnt/factory/qv_factory.dat")), "ABCDEF");
    EXPECT_EQ(qv_sim::read_host_file(host("/mnt/factory/qv_factory_id.dat")),
              std::string("\x9A\x10\x07\x00", 4))
        << "26 + 1 x 128 + 2 x 2,048; 7";
    EXPECT_TRUE(board.received().empty()) << "the link stayed idle: not even a poll";
    stop_program();

    start_program();
    const char* coded_log = "ABCDEFQ12007.log";
    ASSERT_TRUE(log_shows(coded_log, "qv_app do_while entry"));
    EXPECT_TRUE(board.wait_commands(1, 30000)) << "the hand-over sends the parameter blocks";
    EXPECT_GT(board.polls(), 0u);
    EXPECT_EQ(log(coded_log).find("show_win win_factory"), std::string::npos);
}
