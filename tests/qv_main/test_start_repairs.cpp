// The panel program end to end after a power cut: the real program in a root
// of its own beside the simulated board starts with what cuts left behind
// (a broken window list, an emptied wired network set-up, a design without
// its sidecar, a sidecar without its design, a parameter backup moved
// aside). It says each in its log, makes each whole, comes up with every
// window, and tells the operator in the notice once the screen is up, which
// the operator closes with a finger.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "sim/qv_panel_io.h"
#include "sim/qv_panel_run.h"
#include "sim/qv_sim_board.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

namespace
{

const char* const k_program = QV_PROGRAM;
const char* const k_stage = QV_STAGE_ROOT;
const char* const k_log = "/opt/ABjy01P9N007.log";
// the centre of the message box's OK key on the portrait screen
const int k_ok_x = 400, k_ok_y = 780;

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}

class StartRepairs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_outer = qv_root();
        m_root = qv_test::root() + "/start_repairs";
        ASSERT_TRUE(qv_sim::lay_out_panel_root(m_root, k_stage, k_program, 15, true));
        qv_set_root(m_root);
        ASSERT_TRUE(board.open());
        ASSERT_TRUE(board.start());
    }
    void TearDown() override
    {
        if (m_program > 0) {
            kill(m_program, SIGTERM);
            qv_sim::wait_process(m_program, 30);
        }
        board.close();
        qv_set_root(m_outer);
    }
    std::string host(const std::string& sys_path) const { return m_root + sys_path; }
    void plant(const std::string& sys_path, const std::string& bytes)
    {
        const std::string h = host(sys_path);
        ASSERT_TRUE(qv_sim::wait_process(
                        qv_sim::start_process({"/bin/mkdir", "-p", h.substr(0, h.rfind('/'))}, {}), 30) == 0);
        ASSERT_TRUE(qv_sim::write_host_file(h, bytes));
    }
    std::string log() const { return qv_sim::read_host_file(host(k_log)); }
    // Until the log holds the text n times (it is flushed every second).
    bool log_shows(const std::string& what, size_t n = 1, int seconds = 60) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (count(log(), what) < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            usleep(20000);
        }
        return true;
    }
    bool present(const std::string& sys_path) const
    {
        struct stat st;
        return lstat(host(sys_path).c_str(), &st) == 0;
    }

    qv_sim::board board;
    pid_t m_program = -1;

private:
    std::string m_outer;
    std::string m_root;
};

}  // namespace

TEST_F(StartRepairs, WhatACutLeftIsSaidMadeWholeAndShownOnceTheScreenIsUp)
{
    const std::string list = qv_sim::read_host_file(host("/opt/QV3KA90N/app.xml"));
    ASSERT_FALSE(list.empty());
    plant("/opt/QV3KA90N/app.xml", list.substr(0, list.size() / 3));
    plant("/opt/qv_Ethernet.conf", "");
    const std::string rose =
        dst_fixture::dst_file(std::vector<dst_fixture::stitch>(60, {dst_fixture::kind::stitch, 4, 3}));
    plant("/mnt/emb/ROSE.DST", rose);
    plant("/mnt/emb/GONE.DST.inf", std::string(83504, '\0'));
    plant("/mnt/factory/old_backup/param_emb.xml", "<data/>\n");

    m_program =
        qv_sim::start_process({host("/opt/QV3KA90N/QV3KA90N")},
                              {"QV_ROOT=" + host(""), "QV_RUN_SECONDS=240", "QV_STARTUP_SLEEP_PERCENT=0"});
    ASSERT_GT(m_program, 0);
    ASSERT_TRUE(log_shows("qv_app do_while entry")) << log();
    ASSERT_TRUE(log_shows("POP_STACK push name=pop_msgbox")) << "the notice";
    const std::string at_notice = log();
    EXPECT_LT(at_notice.find("qv_app do_while entry"), at_notice.find("POP_STACK push name=pop_msgbox"))
        << "the operator is told once the screen is up";
    {
        qv_sim::panel_io io(90, "");
        ASSERT_TRUE(io.ready());
        ASSERT_TRUE(io.press(k_ok_x, k_ok_y));
        io.wait(120);
        ASSERT_TRUE(io.release());
    }
    ASSERT_TRUE(log_shows("show_pop do_while exit")) << "the operator closed the notice";

    const std::string l = log();
    for (const char* said : {
             "[main] the window list /opt/QV3KA90N/app.xml is missing or broken",
             "[main] the window list /opt/QV3KA90N/app.xml restored from "
             "/opt/QV3KA90N/resources/default/app.xml",
             "[main] /opt/qv_Ethernet.conf is broken",
             "[main] /opt/qv_Ethernet.conf restored from /opt/QV3KA90N/resources/default/qv_Ethernet.conf",
             "design memory: the sidecar of /mnt/emb/ROSE.DST was missing; made again from the design",
             "design memory: the sidecar /mnt/emb/GONE.DST.inf without its design removed",
             "param backup: a backup was cut short; the previous one is back in /mnt/factory/QV3KA90N_param",
             "[main] 35 windows loaded",
         })
        EXPECT_NE(l.find(said), std::string::npos) << said;
    EXPECT_EQ(l.find("xwin name="), std::string::npos) << "no window failed";
    EXPECT_EQ(qv_sim::read_host_file(host("/opt/QV3KA90N/app.xml")), list);
    EXPECT_EQ(qv_sim::read_host_file(host("/opt/qv_Ethernet.conf")),
              qv_sim::read_host_file(host("/opt/QV3KA90N/resources/default/qv_Ethernet.conf")));
    EXPECT_EQ(qv_sim::read_host_file(host("/mnt/emb/ROSE.DST")), rose);
    EXPECT_EQ(qv_sim::read_host_file(host("/mnt/emb/ROSE.DST.inf")).size(), 83504u);
    EXPECT_FALSE(present("/mnt/emb/GONE.DST.inf"));
    EXPECT_EQ(qv_sim::read_host_file(host("/mnt/factory/QV3KA90N_param/param_emb.xml")), "<data/>\n");
    EXPECT_FALSE(present("/mnt/factory/old_backup"));
    EXPECT_EQ(count(l, "POP_STACK push name=pop_msgbox"), 1u) << "told once";
}
