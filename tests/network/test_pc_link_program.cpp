// The PC link end to end: the panel program in a root of its own beside the
// simulated board brings its wired network up from its stored set-up
// through the tool stand-ins (DHCP gives the address) and listens on the
// port it is given; the repository's PC client program
// uploads a design made here, lists it and downloads it again.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "machine/qv_embinfo.h"
#include "sim/qv_panel_run.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

namespace
{

const char* const k_program = QV_PROGRAM;
const char* const k_board = QV_BOARD_SIM;
const char* const k_stage = QV_STAGE_ROOT;
const char* const k_client = QV_PC_CLIENT;

// A port nothing listens on now.
int free_port()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        a.sin_port = 0;
    close(s);
    return ntohs(a.sin_port);
}

// Waits until the file holds the text, while the program runs (the limit
// only ends a run that would hang).
bool wait_for_text(const std::string& path, const std::string& text, pid_t program)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (qv_sim::read_host_file(path).find(text) == std::string::npos) {
        if (kill(program, 0) != 0 || std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int client(const std::string& port, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {k_client, "--port", port};
    argv.insert(argv.end(), args.begin(), args.end());
    return qv_sim::wait_process(qv_sim::start_process(argv, {}), 120);
}

// The programs of the run, ended however the test ends.
struct running {
    pid_t pid;
    ~running()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            qv_sim::wait_process(pid, 30);
        }
    }
};

std::string design()
{
    std::vector<dst_fixture::stitch> st;
    for (int i = 0; i < 5000; i++)
        st.push_back({i % 700 == 699 ? dst_fixture::kind::color : dst_fixture::kind::stitch,
                      (i / 50) % 2 ? -20 : 20, i % 50 == 0 ? 15 : 0});
    return dst_fixture::dst_file(st);
}

}  // namespace

TEST(PcLinkProgram, UploadListAndDownloadThroughThePanelProgram)
{
    const std::string root = qv_test::root() + "/pclink";
    ASSERT_TRUE(qv_sim::lay_out_panel_root(root, k_stage, k_program, 15, true));
    ASSERT_TRUE(qv_sim::lay_out_wired_network(root, "192.168.1.50"));
    ASSERT_EQ(qv_sim::wait_process(
                  qv_sim::start_process(
                      {"/bin/mkdir", "-p", root + "/mnt/emb", root + "/.standin", root + "/tmp/pc"}, {}),
                  30),
              0);
    // the design volume as the panel's disk report shows it
    ASSERT_TRUE(qv_sim::write_host_file(
        root + "/.standin/df.out", "/dev/ubi2_0             197.5M     20.1M    177.4M  10% /mnt/emb\n"));
    const std::string port = std::to_string(free_port());
    const running board{qv_sim::start_board_program(k_board, root)};
    const pid_t program = qv_sim::start_process(
        {root + "/opt/QV3KA90N/QV3KA90N"},
        {"QV_ROOT=" + root, "QV_RUN_SECONDS=600", "QV_STARTUP_SLEEP_PERCENT=0", "QV_PCLINK_PORT=" + port});
    const running panel{program};
    const std::string log = root + "/opt/ABjy01P9N007.log";
    ASSERT_TRUE(wait_for_text(log, "PC link: listening on 127.0.0.1:" + port, program))
        << qv_sim::read_host_file(log).substr(0, 4000);
    EXPECT_NE(qv_sim::read_host_file(root + "/.standin/calls.log").find("udhcpc -i eth0"), std::string::npos)
        << "the wired network came up through the stand-ins";
    EXPECT_NE(qv_sim::read_host_file(log).find("WiredNet: Network is fully READY (ON)"), std::string::npos);

    const std::string file = design();
    ASSERT_TRUE(qv_sim::write_host_file(root + "/tmp/pc/PCROSE.DST", file));
    EXPECT_EQ(client(port, {"upload", root + "/tmp/pc/PCROSE.DST"}), 0);
    EXPECT_EQ(qv_sim::read_host_file(root + "/mnt/emb/PCROSE.DST"), file);
    const std::string list = root + "/tmp/pc/list.txt";
    EXPECT_EQ(qv_sim::wait_process(
                  qv_sim::start_process(
                      {"/bin/sh", "-c", std::string(k_client) + " --port " + port + " list > " + list}, {}),
                  120),
              0);
    EXPECT_NE(qv_sim::read_host_file(list).find("\t" + std::to_string(file.size()) + "\tPCROSE.DST\n"),
              std::string::npos)
        << qv_sim::read_host_file(list);
    EXPECT_EQ(client(port, {"download", "PCROSE.DST", root + "/tmp/pc/back.dst"}), 0);
    EXPECT_EQ(qv_sim::read_host_file(root + "/tmp/pc/back.dst"), file) << "byte for byte";

    // the design's sidecar, for the design browser
    const std::string sidecar = qv_sim::read_host_file(root + "/mnt/emb/PCROSE.DST.inf");
    ASSERT_EQ(sidecar.size(), sizeof(_EMB_INFO));
    _EMB_INFO rec;
    memcpy(&rec, sidecar.data(), sizeof(rec));
    EXPECT_STREQ(rec.filename, "PCROSE.DST");
    EXPECT_EQ(rec.emb_base.mem_No, 1);
    EXPECT_EQ(rec.emb_base.src_stitches, 5001u);
    EXPECT_EQ(rec.emb_base.filesize, file.size());
    EXPECT_NE(std::string(reinterpret_cast<const char*>(rec.image), 125 * 153 * 4),
              std::string(125 * 153 * 4, '\0'))
        << "a thumbnail was drawn";
}
