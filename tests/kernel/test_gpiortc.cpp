// The clock-chip module's own code over the kernel API stand-in, talking to
// the simulated chip on the simulated GPIO banks. Every test ends with no
// breach of the chip's timing or of the bus (Ds1302Sim::violations).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "kernel/standin/kstandin_ctl.h"
#include "tests/kernel/ds1302_sim.h"

extern "C" {
// Loads the real clock module against the simulated kernel and a simulated chip, sets and reads
// the time through the registered clock, and compares the result with the chip's registers and its
// list of transfers. The fixture creates the chip but leaves loading to the tests, since many
// prepare the chip or a failure first. Each round must run in the order reset, chip, load, unload,
// check, drop the chip; finish() and fresh() keep it, also for tests that go through several
// rounds. Time is virtual, so the tests can place the end of a second inside a transfer and
// measure how long a call takes.
KSTANDIN_MODULE_DECLARE(gpiortc);
// C linkage, to match the symbol the module exports. The load test calls it after the unload, when
// the banks are no longer mapped.
void ds1302_disable(unsigned char v);
}

namespace
{

using Bytes = std::vector<uint8_t>;

struct Time {
    int year, mon, mday, hour, min, sec;  // year in full, month 1..12
};

// Uses the kernel's offsets: 2024 becomes 124 and March becomes 2. The weekday stays 0, whatever
// the date, as set_time does not write it to the chip.
rtc_time tm_of(const Time& t)
{
    rtc_time tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.mon - 1;
    tm.tm_mday = t.mday;
    tm.tm_hour = t.hour;
    tm.tm_min = t.min;
    tm.tm_sec = t.sec;
    return tm;
}

// the weekday by the C library's calendar
int weekday_of(const Time& t)
{
    struct tm c {
    };
    c.tm_year = t.year - 1900;
    c.tm_mon = t.mon - 1;
    c.tm_mday = t.mday;
    // timegm works in UTC, so the time zone of the test machine has no influence, and gmtime_r
    // then fills in the weekday: 2024-03-05 gives 2, a Tuesday.
    c.tm_hour = 12;
    time_t at = timegm(&c);
    gmtime_r(&at, &c);
    return c.tm_wday;
}

void expect_time(const rtc_time& tm, const Time& t)
{
    EXPECT_EQ(tm.tm_year, t.year - 1900);
    EXPECT_EQ(tm.tm_mon, t.mon - 1);
    EXPECT_EQ(tm.tm_mday, t.mday);
    EXPECT_EQ(tm.tm_hour, t.hour);
    EXPECT_EQ(tm.tm_min, t.min);
    EXPECT_EQ(tm.tm_sec, t.sec);
    // The weekday must follow from the date and not from the chip's register: the set-time test
    // leaves 4 there and still expects 2.
    EXPECT_EQ(tm.tm_wday, weekday_of(t));
}

// Returns a result instead of failing, for the test that accepts either of two times. The weekday
// is not compared.
bool same_time(const rtc_time& tm, const Time& t)
{
    return tm.tm_year == t.year - 1900 && tm.tm_mon == t.mon - 1 && tm.tm_mday == t.mday &&
           tm.tm_hour == t.hour && tm.tm_min == t.min && tm.tm_sec == t.sec;
}

class Gpiortc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kstandin_reset();
        sim = std::make_unique<Ds1302Sim>();
    }
    void TearDown() override
    {
        finish();
        kstandin_reset();
    }
    // unloads, checks that nothing is left and that the chip saw no breach
    void finish()
    {
        // The chip is still attached during the unload, so the module's last register writes are
        // watched too before the breaches are counted.
        if (kstandin_loaded(&gpiortc_this_module)) {
            EXPECT_EQ(unload(), 0);
        }
        EXPECT_EQ(kstandin_live(), 0) << kstandin_events();
        EXPECT_THAT(sim->violations(), ::testing::IsEmpty());
        sim.reset();
    }
    // a fresh stand-in and chip within one test
    void fresh()
    {
        // Ends the old round with all its checks, so a loop that calls this has the breaches of
        // each round checked and not just those of the last.
        finish();
        kstandin_reset();
        sim = std::make_unique<Ds1302Sim>();
    }
    int load() { return kstandin_load(&gpiortc_this_module, gpiortc_init_module); }
    int unload() { return kstandin_unload(&gpiortc_this_module, gpiortc_cleanup_module); }
    // what the module wrote to the chip: command and value
    std::vector<std::pair<int, int>> writes() const
    {
        // Bit 0 of a command byte marks a read, so 0x8E is listed and 0xBF is not. Only the first
        // data byte is kept, and -1 stands for a command without data.
        std::vector<std::pair<int, int>> out;
        for (const Ds1302Sim::Transfer& t : sim->transfers())
            if (!(t.command & 1))
                out.push_back({t.command, t.data.empty() ? -1 : t.data[0]});
        return out;
    }
    static unsigned reg(unsigned long bank, unsigned off) { return kstandin_reg_read(bank + off); }

    std::unique_ptr<Ds1302Sim> sim;
};

TEST_F(Gpiortc, LoadRegistersTheClockUnderItsDeviceAndUnloadReleasesItAll)
{
    ASSERT_EQ(load(), 0);
    // three messages without line ends: one line of the kernel log
    EXPECT_STREQ(kstandin_log(), "pmas() -> pmas v1.0.2pmas() -> g_pdev okpmas() -> g_prtc ok");
    EXPECT_STREQ(kstandin_events(), "ioremap 0x44e07000 4096\n"
                                    "ioremap 0x4804c000 4096\n"
                                    "class_create class_rtc\n"
                                    "device_create dev_rtc 0:0 parent=-\n"
                                    "rtc_device_register register_rtc parent=dev_rtc\n");
    // the three lines are outputs, CE and SCLK low; every other line is as it was
    EXPECT_EQ(reg(Ds1302Sim::k_bank0, Ds1302Sim::k_oe), ~0x3000u);
    // A clear bit in the output-enable register makes a line an output. Out of reset all bits are
    // set, so just 0x2000 and 0x1000 may be gone in the first bank and 0x100 in the second.
    EXPECT_EQ(reg(Ds1302Sim::k_bank1, Ds1302Sim::k_oe), ~0x100u);
    EXPECT_EQ(reg(Ds1302Sim::k_bank0, Ds1302Sim::k_dataout) & Ds1302Sim::k_ce, 0u);
    EXPECT_EQ(reg(Ds1302Sim::k_bank1, Ds1302Sim::k_dataout) & Ds1302Sim::k_sclk, 0u);
    // the chip has no interrupt: no alarm, ioctl or other operation that would only pretend
    for (const char* member :
         {"ioctl", "read_alarm", "set_alarm", "alarm_irq_enable", "set_mmss", "read_callback"})
        EXPECT_FALSE(kstandin_rtc_has_op(member)) << member;
    EXPECT_TRUE(kstandin_rtc_has_op("read_time"));
    EXPECT_TRUE(kstandin_rtc_has_op("set_time"));

    std::string before = kstandin_events();
    ASSERT_EQ(unload(), 0);
    EXPECT_EQ(std::string(kstandin_events()).substr(before.size()), "rtc_device_unregister register_rtc\n"
                                                                    "device_unregister dev_rtc\n"
                                                                    "class_destroy class_rtc\n"
                                                                    "iounmap 0x4804c000\n"
                                                                    "iounmap 0x44e07000\n");
    EXPECT_THAT(kstandin_log(), ::testing::EndsWith("pmas() -> drv_rtc_exit\n"));
    // the exported call touches no register once the banks are gone
    unsigned long accesses = kstandin_io_count();
    ds1302_disable(0x80);
    EXPECT_EQ(kstandin_io_count(), accesses);
}

// A failure is picked by the start of its event text, so the address tells the two ioremap calls
// apart. Both mappings are tried before either is checked: when the first fails, the second is
// still made and then released. The logged number is the returned code, -12 for ENOMEM, -22 for
// EINVAL and -16 for EBUSY.
TEST_F(Gpiortc, LoadFailureUndoesTheEarlierStepsAndFails)
{
    const std::string maps = "ioremap 0x44e07000 4096\nioremap 0x4804c000 4096\n";
    const std::string unmaps = "iounmap 0x4804c000\niounmap 0x44e07000\n";
    const std::string start = "pmas() -> pmas v1.0.2";
    struct Case {
        const char* fail;
        int err;
        int rc;
        std::string events;
        std::string log;
    } cases[] = {
        {"ioremap 0x44e07000", 0, -ENOMEM,
         "ioremap 0x44e07000 4096 failed\nioremap 0x4804c000 4096\niounmap 0x4804c000\n",
         start + "pmas() -> ioremap failed -12\n"},
        {"ioremap 0x4804c000", 0, -ENOMEM,
         "ioremap 0x44e07000 4096\nioremap 0x4804c000 4096 failed\niounmap 0x44e07000\n",
         start + "pmas() -> ioremap failed -12\n"},
        {"class_create", -ENOMEM, -ENOMEM, maps + "class_create class_rtc failed\n" + unmaps,
         start + "pmas() -> class_create failed -12\n"},
        {"device_create", -EINVAL, -EINVAL,
         maps +
             "class_create class_rtc\ndevice_create dev_rtc 0:0 parent=- failed\nclass_destroy class_rtc\n" +
             unmaps,
         start + "pmas() -> device_create failed -22\n"},
        {"rtc_device_register", -EBUSY, -EBUSY,
         maps +
             "class_create class_rtc\ndevice_create dev_rtc 0:0 parent=-\n"
             "rtc_device_register register_rtc parent=dev_rtc failed\n"
             "device_unregister dev_rtc\nclass_destroy class_rtc\n" +
             unmaps,
         start + "pmas() -> g_pdev okpmas() -> rtc_device_register failed -16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        fresh();
        kstandin_fail(c.fail, c.err);
        EXPECT_EQ(load(), c.rc);
        EXPECT_EQ(kstandin_events(), c.events);
        EXPECT_EQ(kstandin_log(), c.log);
        EXPECT_EQ(kstandin_live(), 0);
        EXPECT_FALSE(kstandin_rtc_has_op("read_time")) << "no clock";
        EXPECT_EQ(unload(), -ENOENT) << "a failed load leaves nothing to unload";
    }
}

TEST_F(Gpiortc, SetTimeWritesYearToSecondsWithTheClockHaltedBetweenProtectionOffAndOn)
{
    // a chip halted, in 12-hour mode and write-protected, with a weekday of its own
    sim->set_clock({0x85, 0x59, 0x92, 0x28, 0x02, 0x04, 0x23});
    // Bit 7 of the control register is the write protection; a chip in this state takes no other
    // write until it is cleared.
    sim->set_reg(7, 0x80);
    ASSERT_EQ(load(), 0);
    // Drops any transfer made by the load, so the list below is that of set_time alone.
    sim->clear_transfers();

    rtc_time tm = tm_of({2024, 3, 5, 10, 20, 30});
    ASSERT_EQ(kstandin_rtc_set_time(&tm), 0);
    // command bytes 0x80 | reg << 1, as the chip decodes them least significant bit first
    std::vector<std::pair<int, int>> expected = {
        {0x8E, 0x00},  // protection off
        {0x80, 0x80},  // oscillator halted
        {0x8C, 0x24}, {0x88, 0x03}, {0x86, 0x05},
        {0x84, 0x10}, {0x82, 0x20}, {0x80, 0x30},  // seconds last: the oscillator runs again
        {0x8E, 0x80},                              // protection on
    };
    // A worked entry: the year is register 6, so its command is 0x80 | 6 << 1 = 0x8C, and 24 goes
    // out in BCD as 0x24. Register 5, the weekday, would be 0x8A and is missing on purpose. The
    // halt keeps a second from being counted between the separate writes, and 0x30 has bit 7
    // clear, which starts the oscillator again.
    EXPECT_EQ(writes(), expected);
    // writes() leaves reads out, so equal counts mean there were none.
    EXPECT_EQ(writes().size(), sim->transfers().size()) << "nothing read";
    // 24-hour mode, running, the weekday register untouched
    EXPECT_EQ(sim->clock(), (Bytes{0x30, 0x20, 0x10, 0x05, 0x03, 0x04, 0x24}));
    EXPECT_EQ(sim->reg(7), 0x80);
    EXPECT_THAT(kstandin_log(), ::testing::EndsWith("pmas() -> set_time() ok\n"));

    rtc_time back{};
    ASSERT_EQ(kstandin_rtc_read_time(&back), 0);
    expect_time(back, {2024, 3, 5, 10, 20, 30});
}

// The chip keeps two year digits, read as 1970 to 2069. Beyond that a year would come back as
// another one: 1969 as 2069, 2070 as 1970 and 2100 as 2000.
TEST_F(Gpiortc, SetTimeRefusesYearsTheChipCannotHold)
{
    const Bytes chip = {0x30, 0x20, 0x10, 0x05, 0x03, 0x04, 0x24};
    sim->set_clock(chip);
    ASSERT_EQ(load(), 0);
    for (int year : {1969, 2070, 2100}) {
        SCOPED_TRACE(year);
        sim->clear_transfers();
        rtc_time tm = tm_of({year, 1, 1, 0, 0, 0});
        EXPECT_EQ(kstandin_rtc_set_time(&tm), -EINVAL);
        // Refused before the first transfer, so not even the write protection has been lifted.
        EXPECT_TRUE(sim->transfers().empty());
        EXPECT_EQ(sim->clock(), chip);
    }
}

// In 12-hour mode the hour register has bit 7 set, and bit 5 means PM. 0xB1 is 0x80 + 0x20 + BCD
// 11, so 23 h; 0x92 is 12 AM, so 0 h; 0xB2 is 12 PM, so 12 h. 0x80 holds hour 0, which does not
// exist in that mode.
TEST_F(Gpiortc, ReadTimeGivesTheChipsTimeOrAnErrorForAnInvalidOne)
{
    struct Case {
        const char* what;
        Bytes regs;  // seconds to year
        int rc;
        Time time;
    } cases[] = {
        {"chip year 69 is 2069", {0x07, 0x06, 0x05, 0x04, 0x03, 0x01, 0x69}, 0, {2069, 3, 4, 5, 6, 7}},
        {"chip year 70 is 1970", {0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x70}, 0, {1970, 1, 1, 0, 0, 0}},
        {"chip year 00 is 2000", {0x59, 0x59, 0x23, 0x31, 0x12, 0x01, 0x00}, 0, {2000, 12, 31, 23, 59, 59}},
        {"clock-halt bit left out", {0x85, 0x20, 0x10, 0x05, 0x03, 0x01, 0x24}, 0, {2024, 3, 5, 10, 20, 5}},
        {"12-hour mode, 11 PM", {0x00, 0x00, 0xB1, 0x05, 0x03, 0x01, 0x24}, 0, {2024, 3, 5, 23, 0, 0}},
        {"12-hour mode, 12 AM", {0x00, 0x00, 0x92, 0x05, 0x03, 0x01, 0x24}, 0, {2024, 3, 5, 0, 0, 0}},
        {"12-hour mode, 12 PM", {0x00, 0x00, 0xB2, 0x05, 0x03, 0x01, 0x24}, 0, {2024, 3, 5, 12, 0, 0}},
        {"29 February of a leap year", {0x00, 0x00, 0x00, 0x29, 0x02, 0x01, 0x24}, 0, {2024, 2, 29, 0, 0, 0}},
        {"weekday register out of range",
         {0x00, 0x00, 0x00, 0x05, 0x03, 0x00, 0x24},
         0,
         {2024, 3, 5, 0, 0, 0}},
        {"29 February of another year", {0x00, 0x00, 0x00, 0x29, 0x02, 0x01, 0x23}, -EINVAL, {}},
        {"not a BCD digit", {0x00, 0x5A, 0x00, 0x05, 0x03, 0x01, 0x24}, -EINVAL, {}},
        {"hour 24", {0x00, 0x00, 0x24, 0x05, 0x03, 0x01, 0x24}, -EINVAL, {}},
        {"12-hour mode, hour 0", {0x00, 0x00, 0x80, 0x05, 0x03, 0x01, 0x24}, -EINVAL, {}},
        {"month 13", {0x00, 0x00, 0x00, 0x05, 0x13, 0x01, 0x24}, -EINVAL, {}},
        {"seconds 60", {0x60, 0x00, 0x00, 0x05, 0x03, 0x01, 0x24}, -EINVAL, {}},
        {"all registers 0", {0, 0, 0, 0, 0, 0, 0}, -EINVAL, {}},
        {"all registers 0xFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -EINVAL, {}},
    };
    ASSERT_EQ(load(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->set_clock(c.regs);
        // Protection starts out off in each round, so the check below sees the read turn it on.
        sim->set_reg(7, 0x00);
        sim->clear_transfers();
        rtc_time tm{};
        ASSERT_EQ(kstandin_rtc_read_time(&tm), c.rc);
        if (c.rc == 0)
            expect_time(tm, c.time);
        else
            EXPECT_THAT(kstandin_log(), ::testing::EndsWith("pmas() -> read_time() no valid time\n"));
        // one clock burst, then write protection on; the chip is not changed
        ASSERT_EQ(sim->transfers().size(), 2u);
        // 0xBF is the burst read of the clock registers: 0x80 | 31 << 1 | 1. It fetches them in
        // one transfer, where single reads could be split by the end of a second.
        EXPECT_EQ(sim->transfers()[0].command, 0xBF);
        EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0x8E, 0x80}}));
        EXPECT_EQ(sim->clock(), c.regs);
    }
    // The logged fields have the kernel's offsets: 2069 gives 169 and March gives 2. It is the
    // message of the first case, still in the log because nothing in the loop resets it.
    EXPECT_THAT(kstandin_log(), ::testing::HasSubstr("pmas() -> read_time() e y=169,m=2,d=4\n"));
}

// A line floating low reads as zeros, so day and month are 0; one floating high reads as 0xFF,
// which is no BCD. Both end as an invalid time, like the last two cases of the test above.
TEST_F(Gpiortc, DeadChipGivesNoTime)
{
    for (bool level : {false, true}) {
        SCOPED_TRACE(level ? "I/O floats high" : "I/O floats low");
        fresh();
        sim->set_dead(level);
        ASSERT_EQ(load(), 0);
        rtc_time tm{};
        EXPECT_EQ(kstandin_rtc_read_time(&tm), -EINVAL);
    }
}

// The chip counts on while the module works: a second that ends during a
// read or a write must not leave a mixed time behind.
TEST_F(Gpiortc, TimeStaysWholeWhenASecondEndsDuringATransfer)
{
    // The next second carries through all six fields, so a mixed reading stands out: seconds from
    // before and the rest from after would give 2024-01-01 00:00:59.
    const Bytes last_second = {0x59, 0x59, 0x23, 0x31, 0x12, 0x07, 0x23};  // 2023-12-31 23:59:59
    ASSERT_EQ(load(), 0);
    // Moves the end of the second through the calls in 27 steps, from 10 to 790 us after the
    // start.
    for (unsigned long at = 10; at < 800; at += 30) {
        SCOPED_TRACE("next second after " + std::to_string(at) + " us");
        sim->set_clock(last_second);
        sim->set_next_second_in(at);
        rtc_time tm{};
        ASSERT_EQ(kstandin_rtc_read_time(&tm), 0);
        // Either side of the boundary is right, depending on when the chip's registers were
        // captured.
        EXPECT_TRUE(same_time(tm, {2023, 12, 31, 23, 59, 59}) || same_time(tm, {2024, 1, 1, 0, 0, 0}))
            << tm.tm_year + 1900 << "-" << tm.tm_mon + 1 << "-" << tm.tm_mday << " " << tm.tm_hour << ":"
            << tm.tm_min << ":" << tm.tm_sec;

        sim->set_clock(last_second);
        // Arms the boundary again, as the read above has used up virtual time and may have passed
        // it.
        sim->set_next_second_in(at);
        tm = tm_of({2024, 3, 5, 10, 20, 30});
        ASSERT_EQ(kstandin_rtc_set_time(&tm), 0);
        Bytes now = sim->clock();
        now[5] = 0;  // the weekday is not written
        // Without the halt, a carry out of 31 December just after the year was written as 24 would
        // turn it into 25. The seconds must be exactly 30 as well, so no second may be counted
        // between the restart and the return.
        EXPECT_EQ(now, (Bytes{0x30, 0x20, 0x10, 0x05, 0x03, 0, 0x24}));
    }
}

// A set is nine transfers of 16 bits. With SCLK at least 1 us high and 1 us low for each bit, the
// clock alone takes 288 us, so the limit of 1000 us leaves room for the other waits but not for
// any in milliseconds.
TEST_F(Gpiortc, TransfersArePacedInMicroseconds)
{
    sim->set_clock({0x30, 0x20, 0x10, 0x05, 0x03, 0x04, 0x24});
    ASSERT_EQ(load(), 0);
    rtc_time tm = tm_of({2024, 3, 5, 10, 20, 30});
    unsigned long long start = kstandin_now_us();
    ASSERT_EQ(kstandin_rtc_set_time(&tm), 0);
    unsigned long long set_us = kstandin_now_us() - start;
    start = kstandin_now_us();
    ASSERT_EQ(kstandin_rtc_read_time(&tm), 0);
    unsigned long long read_us = kstandin_now_us() - start;
    // the simulated chip checks that no wait is too short; none may be long
    EXPECT_LT(set_us, 1000u);
    EXPECT_LT(read_us, 1000u);
    EXPECT_LE(kstandin_longest_delay_us(), 2000u);
}

// User space drives other lines of the same banks, and the simulation changes them right after
// each register read of the module. A module that read data-out, changed its bit and wrote the
// word back would undo such a change.
TEST_F(Gpiortc, OtherLinesOfTheBanksKeepTheirLevelsAndDirections)
{
    const uint32_t module0 = Ds1302Sim::k_ce | Ds1302Sim::k_io, module1 = Ds1302Sim::k_sclk;
    const uint32_t user0 = 0x00400020, user1 = 0x00000808;  // the main program's outputs
    kstandin_reg_write(Ds1302Sim::k_bank0 + Ds1302Sim::k_oe, ~user0);
    kstandin_reg_write(Ds1302Sim::k_bank1 + Ds1302Sim::k_oe, ~user1);
    // Bit 5 belongs to user space, bit 31 to neither side, so a line that nobody should touch is
    // watched as well; bit 16 has that part in the second bank.
    kstandin_reg_write(Ds1302Sim::k_bank0 + Ds1302Sim::k_dataout, 0x80000020);
    kstandin_reg_write(Ds1302Sim::k_bank1 + Ds1302Sim::k_dataout, 0x00010800);
    sim->set_user_lines(user0, user1);
    sim->set_clock({0x30, 0x20, 0x10, 0x05, 0x03, 0x04, 0x24});

    ASSERT_EQ(load(), 0);
    rtc_time tm = tm_of({2024, 3, 5, 10, 20, 30});
    ASSERT_EQ(kstandin_rtc_set_time(&tm), 0);
    ASSERT_EQ(kstandin_rtc_read_time(&tm), 0);
    // Unloads before the checks, so they cover what the exit function does to the banks too.
    ASSERT_EQ(unload(), 0);

    // Guards the test itself: without a register read by the module, user space would never have
    // run in between and the checks below would prove little.
    EXPECT_GT(sim->user_runs(), 0u) << "user space changed its lines meanwhile";
    EXPECT_EQ(reg(Ds1302Sim::k_bank0, Ds1302Sim::k_oe) & ~module0, ~user0 & ~module0);
    EXPECT_EQ(reg(Ds1302Sim::k_bank1, Ds1302Sim::k_oe) & ~module1, ~user1 & ~module1);
    // The module's own lines are masked out; what remains is the untouched bit 31 and the levels
    // user space set last.
    EXPECT_EQ(reg(Ds1302Sim::k_bank0, Ds1302Sim::k_dataout) & ~module0, 0x80000000 | sim->user_levels(0));
    EXPECT_EQ(reg(Ds1302Sim::k_bank1, Ds1302Sim::k_dataout) & ~module1, 0x00010000 | sim->user_levels(1));
    // The presets written by the test itself are not counted here.
    EXPECT_EQ(sim->direct_dataout_writes(), 0u) << "levels change through set and clear only";
}

}  // namespace
