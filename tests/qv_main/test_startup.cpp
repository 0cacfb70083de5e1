// Start-up steps in the test root: the flash partition count, the volume
// commands issued through the tool stand-ins, and the handshake file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "sim/qv_panel_run.h"
#include "tests/common/test_root.h"
#include "tests/qv_main/volume_calls.h"
#include "uilt/log.h"

namespace
{

std::vector<std::string> volume_calls()
{
    return volume_test::volume_calls(qv_test::standin_calls());
}

// The variable is set for these tests alone and removed again, so that it does not reach later
// tests of the same process.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override { setenv("QV_STARTUP_SLEEP_PERCENT", "0", 1); }
    void TearDown() override { unsetenv("QV_STARTUP_SLEEP_PERCENT"); }
};

}  // namespace

TEST_F(Startup, FlashPartitionsCountedOverTheWholeListing)
{
    // The counts around 15 matter because only 15 leads to mounting. The row with the rescan line
    // holds "mtd" twice without being a partition and must stay at 3.
    struct {
        std::string listing;
        int partitions;
    } cases[] = {
        {qv_sim::mtd_listing(15), 15},
        {qv_sim::mtd_listing(14), 14},
        {qv_sim::mtd_listing(16), 16},
        {qv_sim::mtd_listing(15, 200), 15},  // past 2,000 bytes
        {qv_sim::mtd_listing(3) + "nand: mtd rescan \"mtdx\"\n", 3},
        {"", 0},
    };
    for (const auto& c : cases) {
        qv_test::write_file("/proc/mtd", c.listing);
        EXPECT_EQ(get_disk_tol(), c.partitions) << c.listing.substr(0, 80);
    }
    // A listing that cannot be opened counts as 0, the same as an empty one.
    unlink(qv_path("/proc/mtd").c_str());
    EXPECT_EQ(get_disk_tol(), 0);
}

TEST_F(Startup, FifteenPartitionsMountBothVolumesThroughTheTools)
{
    qv_test::write_file("/proc/mtd", qv_sim::mtd_listing(15));
    proc3(nullptr);
    // The whole sequence is compared: attach, create and mount for factory, then the same three
    // for emb.
    EXPECT_EQ(volume_calls(), volume_test::both_volumes(qv_test::root()));
    EXPECT_EQ(access(qv_path("/mnt/factory").c_str(), F_OK), 0);
    EXPECT_TRUE(qv_test::log_has("proc3 e"));
}

TEST_F(Startup, OtherPartitionCountsMountNothing)
{
    // One below and one above 15, so the condition has to be an exact match and not a minimum.
    for (int n : {14, 16}) {
        qv_test::write_file("/proc/mtd", qv_sim::mtd_listing(n));
        proc3(nullptr);
        EXPECT_TRUE(volume_calls().empty()) << n;
    }
}

TEST_F(Startup, HandshakeFile)
{
    create_handshake_signal();
    EXPECT_EQ(qv_test::read_file(HANDSHAKE_FILE), "ready");
    EXPECT_TRUE(qv_test::log_has("Handshake file created: /tmp/qv_app_is_ready"));
    // The file has to go first, or no folder could be made at the same path.
    unlink(qv_path(HANDSHAKE_FILE).c_str());
    qv_test::make_dirs(HANDSHAKE_FILE);  // a folder in its place: the file cannot be made
    create_handshake_signal();
    EXPECT_TRUE(qv_test::log_has("Error: Failed to create handshake file!"));
}

// ---- a child of this program whose user interface throws ----------------

TEST(StartupChild, ThrowingStepEndsTheProgram)
{
    // In an ordinary run this test is skipped. StartupFailure sets the variable for a child
    // process, since run_or_end ends the process it runs in when the step throws.
    if (!getenv("QV_THROW_CHILD"))
        GTEST_SKIP() << "runs as a child of StartupFailure";
    run_or_end([]() -> int { throw std::runtime_error("no window could be built"); });
    // Reached only if run_or_end came back after the exception; the parent checks that this line
    // is not in the log.
    log::d("still running after the exception");
}

TEST(StartupFailure, AnExceptionIsLoggedAndEndsTheProgramWithAFailureStatus)
{
    int status = qv_test::run_self("StartupChild.*", {"QV_THROW_CHILD=1"}, "/tmp/throw.err");
    // An exception that nobody caught would abort the child with a signal, and this would then be
    // false; a normal exit with a failure status is wanted.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
    EXPECT_TRUE(qv_test::log_has("[main] exception: no window could be built"));
    EXPECT_TRUE(
        qv_test::log_has("[main] the user interface stopped; the program ends so that it is started again"));
    EXPECT_FALSE(qv_test::log_has("still running after the exception"));
    // Without an exception the step's own result is passed through and the process goes on.
    EXPECT_EQ(run_or_end([] { return 7; }), 7);
}
