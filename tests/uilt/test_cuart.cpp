// The serial port against a pseudo-terminal published at the mapped "/dev/ttyO1".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/CUart.h"

namespace
{

// The test plays the far end of the line on m_master, while CUart opens the slave side through the
// link at its usual device path.
class Pty : public testing::Test
{
protected:
    void SetUp() override
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        // The slave side can't be opened until it has been granted and unlocked.
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        std::string slave = ptsname(m_master);
        // keep the slave side open so that early bytes wait in its queue
        m_hold = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(m_hold, 0);
        // symlink fails when the name exists, so TearDown has to remove it for the next test.
        ASSERT_EQ(symlink(slave.c_str(), qv_path("/dev/ttyO1").c_str()), 0);
    }
    void TearDown() override
    {
        unlink(qv_path("/dev/ttyO1").c_str());
        close(m_hold);
        close(m_master);
    }
    // Reads until n bytes came (at most 30 s).
    static std::string read_n(int fd, size_t n)
    {
        std::string got;
        char buf[256];
        pollfd p = {fd, POLLIN, 0};
        while (got.size() < n && poll(&p, 1, 30000) > 0) {
            // Asks for no more than is still missing, so later bytes stay queued. A timeout, end
            // or error returns what came so far, and the caller's comparison fails.
            ssize_t r = read(fd, buf, std::min(sizeof(buf), n - got.size()));
            if (r <= 0)
                break;
            got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }
    int m_master = -1;
    int m_hold = -1;
};

}  // namespace

TEST(CUartOpen, MissingDeviceIsReportedAndLogged)
{
    // Starts as the opposite of the expected value, so the constructor has to set it.
    bool ok = true;
    CUart uart("/dev/ttyO9", uart_link_termios(), ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(uart.m_fd, 0);
    EXPECT_NE(qv_test::log_text().find(" open /dev/ttyO9 err\n"), std::string::npos);
}

TEST_F(Pty, BytesWrittenBeforeTheOpenAreNotRead)
{
    // the slave side raw, so that it reports the early bytes as queued
    termios raw;
    ASSERT_EQ(tcgetattr(m_hold, &raw), 0);
    // In line mode poll would wait for a line end, which "stale" doesn't have.
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(m_hold, TCSANOW, &raw), 0);
    ASSERT_EQ(write(m_master, "stale", 5), 5);
    pollfd queued = {m_hold, POLLIN, 0};
    // Without this wait the bytes could arrive after the open and be read as new ones.
    ASSERT_EQ(poll(&queued, 1, 30000), 1) << "the early bytes reach the slave's queue";
    bool ok = false;
    CUart uart("/dev/ttyO1", uart_link_termios(), ok);
    ASSERT_TRUE(ok);
    // The literal is split because the 'f' of "fresh" would otherwise be taken as a further digit
    // of \x61.
    ASSERT_EQ(write(m_master,
                    "\x3C\x61"
                    "fresh",
                    7),
              7);
    // Had the early bytes survived, these 7 would begin with "stale".
    EXPECT_EQ(read_n(uart.m_fd, 7), "\x3C\x61"
                                    "fresh");
}

TEST_F(Pty, RawLinkSettingsAppliedAndBothDirectionsCarryBinary)
{
    bool ok = false;
    CUart uart("/dev/ttyO1", uart_link_termios(), ok);
    ASSERT_TRUE(ok);
    termios now;
    ASSERT_EQ(tcgetattr(uart.m_fd, &now), 0);
    EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B921600));
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    // Holds bytes a terminal in its usual mode changes or acts on: with newline translation 0x0A
    // would go out as 0x0D 0x0A and shift the rest, and 0x03 coming in would be taken as an
    // interrupt.
    const unsigned char frame[] = {0x3C, 0x61, 0x00, 0x00, 0x0A, 0x0D, 0x03, 0x01, 0x3F};
    ASSERT_EQ(write(uart.m_fd, frame, sizeof(frame)), static_cast<ssize_t>(sizeof(frame)));
    EXPECT_EQ(read_n(m_master, sizeof(frame)),
              std::string(reinterpret_cast<const char*>(frame), sizeof(frame)));
    ASSERT_EQ(write(m_master, frame, sizeof(frame)), static_cast<ssize_t>(sizeof(frame)));
    EXPECT_EQ(read_n(uart.m_fd, sizeof(frame)),
              std::string(reinterpret_cast<const char*>(frame), sizeof(frame)));
}
