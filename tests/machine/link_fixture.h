// Shared set-up of the board-link tests: a simulated board on a real
// pseudo-terminal at the mapped "/dev/ttyO1", the machine state and the
// error code reset, and helpers that drive the link tick by tick.
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "drivers/qv_gpio.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"
#include "tests/common/test_root.h"
#include "uilt/log.h"

namespace link_test
{

typedef std::vector<uint8_t> bytes;

inline void reset_machine()
{
    InitMacState(&g_mac_state);
    g_sys_error = 0;
    ASSERT_TRUE(gpio_init());
    gpio_reg_write(p_group_data_in[1], 0xFFFFFFFFu);
}

// Waits until the link's port has at least n bytes to read.
inline bool wait_readable(size_t n)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int avail = 0;
        if (ioctl(uart_link_fd(), FIONREAD, &avail) == 0 && static_cast<size_t>(avail) >= n)
            return true;
        usleep(100);
    }
    return false;
}

// The longest wait for a state a test needs (the board's reply, a published
// status) before the test fails.
constexpr int k_state_wait_ms = 30000;

// Polls a condition for up to timeout_ms (never less than the bound above).
template <class F>
bool eventually(F cond, int timeout_ms = k_state_wait_ms)
{
    // a bound only for a state that never comes: a loaded machine may take
    // long, and a passing wait ends as soon as the state is there
    if (timeout_ms < k_state_wait_ms)
        timeout_ms = k_state_wait_ms;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        usleep(200);
    }
    return true;
}

// Waits until the board has every command the program put in the command
// slot: the slot is empty (the board acknowledged the last one) or the link
// gave it up. Then a check of what the board received sees them all.
inline bool board_took_commands()
{
    return eventually([] {
        const uint8_t phase = g_output_sci.cmd_type;
        return g_cmd_send.cmd1.load(std::memory_order_acquire) == 0 || phase == LINK_IDLE ||
               phase == LINK_LOST || !link_thread_running();
    });
}

// The board reports a changed status; true once the published machine
// state shows it (arrived tells).
template <class Change, class Arrived>
bool board_reports(qv_sim::board& b, Change change, Arrived arrived)
{
    b.update_status(change);
    return eventually([&] { return arrived(g_mac_state.get()); });
}

using qv_test::log_has;
using qv_test::log_text;

}  // namespace link_test

// The link driven by hand, one link_tick() per tick; the board is driven by
// the test too (it answers nothing unless told).
class LinkByTick : public ::testing::Test
{
protected:
    qv_sim::board board;

    void SetUp() override
    {
        link_test::reset_machine();
        ASSERT_TRUE(board.open());
        board.set_silent(true);
        ASSERT_TRUE(uart_open());
        InitOprationParam(LINK_CONNECTING);
    }
    void TearDown() override
    {
        uart_deinit();
        board.close();
    }

    // The board writes bytes; the next tick reads them all.
    void deliver(const link_test::bytes& b)
    {
        ASSERT_TRUE(board.send_raw(b));
        ASSERT_TRUE(link_test::wait_readable(b.size()));
    }
    void deliver_frame(uint8_t cmd1, uint8_t cmd2, uint8_t no, const link_test::bytes& data,
                       int sum_delta = 0)
    {
        deliver(qv_sim::wire_encode(cmd1, cmd2, no, data, sum_delta));
    }
    void deliver_status(uint8_t sub, uint8_t no) { deliver_frame(1, sub, no, board.status().encode()); }
    int tick() { return link_tick(0); }
    // Ticks until the link writes something (at most limit ticks); the
    // number of ticks run, or -1.
    int ticks_until_write(int limit = 30)
    {
        for (int i = 1; i <= limit; i++)
            if (tick() > 0)
                return i;
        return -1;
    }
    // The n-th frame the board received (waits for it).
    qv_sim::sim_frame board_frame(size_t n)
    {
        EXPECT_TRUE(board.wait_received(n + 1, 30000));
        std::vector<qv_sim::sim_frame> r = board.received();
        return r.size() > n ? r[n] : qv_sim::sim_frame();
    }
};

// The link thread and the board thread both running, as on the panel.
class LinkLive : public ::testing::Test
{
protected:
    qv_sim::board board;

    void SetUp() override
    {
        link_test::reset_machine();
        ASSERT_TRUE(board.open());
        ASSERT_TRUE(board.start());
        uart_init();
        ASSERT_TRUE(link_thread_running());
    }
    void TearDown() override
    {
        uart_deinit();
        board.close();
    }
    // Connects as the hand-over does: phase 1, the board answers (phase 2),
    // then ready (phase 3).
    void connect()
    {
        InitOprationParam(LINK_CONNECTING);
        ASSERT_TRUE(link_test::eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }));
        g_output_sci.cmd_type = LINK_READY;
    }
};
