// The control-module register module's own code over the kernel API
// stand-in: its device, its one-opener rule and its three requests on the
// simulated register page of the control module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "kernel/core/regwin.h"
#include "kernel/standin/kstandin_ctl.h"
#include "platform/qv_ioremap_seam.h"

extern "C" {
KSTANDIN_MODULE_DECLARE(ctrlmap);
}

namespace
{

const unsigned long k_window = 0x44E10000;

// An ioctl argument travels as an unsigned long, so the pointee must live until the call returns.
// request() passes the address of its own parameter, which suits the two requests that only take a
// value; read_reg() takes the caller's pointer because the module writes through it.
unsigned long arg(uint32_t* p)
{
    return reinterpret_cast<unsigned long>(p);
}

class Ctrlmap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kstandin_reset();
        ASSERT_EQ(load(), 0);
    }
    void TearDown() override
    {
        // 0 is a valid descriptor and -1 means none. The close has to come before the unload,
        // which an open file turns into -EBUSY.
        if (fd >= 0) {
            EXPECT_EQ(kstandin_chr_close(fd), 0);
        }
        if (kstandin_loaded(&ctrlmap_this_module)) {
            EXPECT_EQ(unload(), 0);
        }
        // Has to come before the reset, while the events of this test are still there to be
        // printed on failure.
        EXPECT_EQ(kstandin_live(), 0) << kstandin_events();
        kstandin_reset();
    }
    static int load() { return kstandin_load(&ctrlmap_this_module, ctrlmap_init_module); }
    static int unload() { return kstandin_unload(&ctrlmap_this_module, ctrlmap_cleanup_module); }
    static int open_device() { return kstandin_chr_open(kstandin_device_devt("qv_ioremap")); }
    // A failed open leaves its negative code in fd, which TearDown takes as nothing to close.
    void open_once() { ASSERT_GE(fd = open_device(), 0); }
    long request(unsigned int nr, uint32_t value) { return kstandin_chr_ioctl(fd, nr, arg(&value)); }
    long read_reg(uint32_t* value) { return kstandin_chr_ioctl(fd, REGWIN_READ, arg(value)); }
    static uint32_t reg(unsigned off) { return kstandin_reg_read(k_window + off); }

    int fd = -1;
};

TEST(CtrlmapRequests, NumbersAreTheKernelEncodingAndThoseTheMainProgramSends)
{
    // The literal pins the encoding: direction write 1 << 30, size 4 << 16, type 'k' 0x6B << 8,
    // number 1, together 0x40046B01. The macros alone would follow a changed definition.
    EXPECT_EQ(REGWIN_SET_OFFSET, 0x40046B01u);
    EXPECT_EQ(REGWIN_SET_OFFSET, static_cast<unsigned>(_IOW('k', 1, int32_t)));
    EXPECT_EQ(REGWIN_WRITE, static_cast<unsigned>(_IOW('k', 2, int32_t)));
    EXPECT_EQ(REGWIN_READ, static_cast<unsigned>(_IOR('k', 3, int32_t)));
    EXPECT_EQ(REGWIN_SET_OFFSET, QV_IOREMAP_SELECT);
    EXPECT_EQ(REGWIN_WRITE, QV_IOREMAP_WRITE);
}

TEST_F(Ctrlmap, LoadMakesTheRootOnlyDeviceAndUnloadReleasesIt)
{
    EXPECT_STREQ(kstandin_log(), "<6>qv_ioremap_init() ok,major=250,minor=0\n");
    EXPECT_STREQ(kstandin_events(), "alloc_chrdev_region qv_ioremap 1\n"
                                    "class_create qv_ioremap_class\n"
                                    "ioremap 0x44e10000 4096\n"
                                    "cdev_add 250:0 1\n"
                                    "device_create qv_ioremap 250:0 parent=-\n");
    EXPECT_EQ(kstandin_device_mode("qv_ioremap"), 0600u);

    // A copy of the events so far; cutting its length off the later text leaves what the unload
    // added, which must be the load steps in reverse.
    std::string before = kstandin_events();
    ASSERT_EQ(unload(), 0);
    EXPECT_EQ(std::string(kstandin_events()).substr(before.size()), "device_unregister qv_ioremap\n"
                                                                    "cdev_del 250:0\n"
                                                                    "iounmap 0x44e10000\n"
                                                                    "class_destroy qv_ioremap_class\n"
                                                                    "unregister_chrdev_region 250:0 1\n");
    EXPECT_THAT(kstandin_log(), ::testing::EndsWith("<6>qv_ioremap_exit() ok\n"));
}

// Each case fails one step and expects the earlier ones undone, last first. The return code is not
// always the injected one: a failed alloc_chrdev_region or cdev_add gives -1, while class_create
// and device_create hand on their error. ioremap reports failure by a null pointer without a code,
// hence err 0 and -ENOMEM.
TEST(CtrlmapLoad, FailureUndoesTheEarlierStepsAndFails)
{
    const std::string number = "alloc_chrdev_region qv_ioremap 1\n",
                      release_number = "unregister_chrdev_region 250:0 1\n";
    const std::string cls = "class_create qv_ioremap_class\n",
                      destroy_class = "class_destroy qv_ioremap_class\n";
    const std::string map = "ioremap 0x44e10000 4096\n", unmap = "iounmap 0x44e10000\n";
    const std::string cdev = "cdev_add 250:0 1\n";
    struct Case {
        const char* fail;
        int err;
        int rc;
        std::string log;
        std::string events;
    } cases[] = {
        {"alloc_chrdev_region", -EBUSY, -1, "<3>Failed to allocate device number\n",
         "alloc_chrdev_region qv_ioremap 1 failed\n"},
        {"class_create", -ENOMEM, -ENOMEM, "<3>Failed to create class\n",
         number + "class_create qv_ioremap_class failed\n" + release_number},
        {"ioremap", 0, -ENOMEM, "<3>Failed to map control module\n",
         number + cls + "ioremap 0x44e10000 4096 failed\n" + destroy_class + release_number},
        {"cdev_add", -EBUSY, -1, "<3>Failed to add cdev\n",
         number + cls + map + "cdev_add 250:0 1 failed\n" + unmap + destroy_class + release_number},
        {"device_create", -ENOMEM, -ENOMEM, "<3>Failed to create device\n",
         number + cls + map + cdev + "device_create qv_ioremap 250:0 parent=- failed\ncdev_del 250:0\n" +
             unmap + destroy_class + release_number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        // Drops the failure, log and events of the round before, since the comparisons below take
        // the whole text.
        kstandin_reset();
        kstandin_fail(c.fail, c.err);
        EXPECT_EQ(kstandin_load(&ctrlmap_this_module, ctrlmap_init_module), c.rc);
        EXPECT_EQ(kstandin_log(), c.log);
        EXPECT_EQ(kstandin_events(), c.events);
        EXPECT_EQ(kstandin_live(), 0);
        EXPECT_FALSE(kstandin_loaded(&ctrlmap_this_module));
    }
    kstandin_reset();
}

TEST_F(Ctrlmap, PadSetUpOfTheMainProgramSetsTheFourTouchPads)
{
    const uint32_t pads[][2] = {{0x950, 0x27}, {0x954, 0x37}, {0x958, 0x27}, {0x95C, 0x17}};
    open_once();
    EXPECT_EQ(fd, 0) << "the first descriptor may be 0: success is >= 0";
    // All four pads are written before any is checked, so a write that also hit a neighbour 4
    // bytes away would show.
    for (const auto& p : pads) {
        EXPECT_EQ(request(QV_IOREMAP_SELECT, p[0]), 0);
        EXPECT_EQ(request(QV_IOREMAP_WRITE, p[1]), 0);
    }
    for (const auto& p : pads) {
        // Looks at the page directly first, so a write and a read request that were wrong in the
        // same way could not hide each other.
        EXPECT_EQ(reg(p[0]), p[1]);
        uint32_t back = 0;
        EXPECT_EQ(request(REGWIN_SET_OFFSET, p[0]), 0);
        EXPECT_EQ(read_reg(&back), 0);
        EXPECT_EQ(back, p[1]);
    }
}

// Pad registers span 0x800 to 0xA37, and an offset is rounded down to its 4-byte register: 0x953
// reaches 0x950. 0xFFFFFFFF would pass an upper limit compared as a signed number (-1), and
// 0x80000950 would reach 0x950 if its top bit were dropped.
TEST_F(Ctrlmap, OffsetsReachTheirPadRegisterOrNothing)
{
    struct Case {
        uint32_t offset;
        long rc;
        unsigned reg;  // the register reached
    } cases[] = {
        {0x950, 0, 0x950},        {0x951, 0, 0x950},   {0x952, 0, 0x950},    {0x953, 0, 0x950},
        {0x800, 0, 0x800},        {0xA34, 0, 0xA34},   {0xA37, 0, 0xA34},    {0x7FC, -EINVAL, 0},
        {0xA38, -EINVAL, 0},      {0xFFC, -EINVAL, 0}, {0x1000, -EINVAL, 0}, {0xFFFFFFFF, -EINVAL, 0},
        {0x80000950, -EINVAL, 0},
    };
    open_once();
    uint32_t value = 0x5A000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A new value for each case, 0x5A000001 for the first, so that what an earlier case left
        // in the same register cannot pass for this write.
        value++;
        EXPECT_EQ(request(REGWIN_SET_OFFSET, c.offset), 0) << "every offset is taken";
        unsigned long accesses = kstandin_io_count();
        EXPECT_EQ(request(REGWIN_WRITE, value), c.rc);
        // A marker that a refused read must leave in place.
        uint32_t back = 0xDEAD;
        EXPECT_EQ(read_reg(&back), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(reg(c.reg), value);
            EXPECT_EQ(back, value);
            EXPECT_EQ(kstandin_io_count(), accesses + 2) << "one access each";
        } else {
            EXPECT_EQ(back, 0xDEADu);
            EXPECT_EQ(kstandin_io_count(), accesses) << "no register touched";
        }
    }
}

// The first four numbers each differ from a valid request in one part: number, direction, size or
// type. A module that compared only the low byte would accept some of them.
TEST_F(Ctrlmap, OtherRequestsAreRefusedAndChangeNothing)
{
    const unsigned int others[] = {
        static_cast<unsigned>(_IOW('k', 4, int32_t)),  // number 4
        static_cast<unsigned>(_IOR('k', 1, int32_t)),  // set offset the wrong way
        static_cast<unsigned>(_IOW('k', 1, int16_t)),  // set offset with 2 bytes
        static_cast<unsigned>(_IOW('j', 2, int32_t)),  // another type
        0,
    };
    open_once();
    ASSERT_EQ(request(REGWIN_SET_OFFSET, 0x958), 0);
    unsigned long accesses = kstandin_io_count();
    // The argument 0x950 differs from the selected 0x958, so a refused request that still stored
    // it would send the write of 7 below to the wrong register.
    for (unsigned int nr : others)
        EXPECT_EQ(request(nr, 0x950), -ENOTTY) << std::hex << nr;
    EXPECT_EQ(kstandin_io_count(), accesses);
    EXPECT_EQ(request(REGWIN_WRITE, 7), 0);
    EXPECT_EQ(reg(0x958), 7u) << "the offset is as it was";
    EXPECT_EQ(reg(0x950), 0u);
}

TEST_F(Ctrlmap, ArgumentThatCannotBeCopiedFails)
{
    const unsigned long bad = kstandin_bad_user_address();
    open_once();
    ASSERT_EQ(request(REGWIN_SET_OFFSET, 0x950), 0);
    EXPECT_EQ(kstandin_chr_ioctl(fd, REGWIN_SET_OFFSET, bad), -EFAULT);

    unsigned long accesses = kstandin_io_count();
    EXPECT_EQ(kstandin_chr_ioctl(fd, REGWIN_WRITE, bad), -EFAULT);
    EXPECT_EQ(kstandin_io_count(), accesses) << "nothing written";
    EXPECT_EQ(kstandin_chr_ioctl(fd, REGWIN_READ, bad), -EFAULT);
    // The read request fetches the register first and fails only when copying the value out, so
    // one access counts; the write request fails before it touches the page.
    EXPECT_EQ(kstandin_io_count(), accesses + 1) << "the register was read";

    EXPECT_EQ(request(REGWIN_WRITE, 0x27), 0);
    EXPECT_EQ(reg(0x950), 0x27u) << "the offset stayed";
}

TEST_F(Ctrlmap, OneOpenerAtATime)
{
    open_once();
    EXPECT_EQ(open_device(), -EBUSY);
    EXPECT_EQ(kstandin_chr_read(fd), -EINVAL) << "no read operation";
    EXPECT_EQ(kstandin_chr_write(fd), -EINVAL) << "no write operation";
    // The refused unload leaves the module working: the next request on the same descriptor
    // succeeds.
    EXPECT_EQ(unload(), -EBUSY) << "an open file holds the module";
    EXPECT_EQ(request(REGWIN_SET_OFFSET, 0x950), 0);
    EXPECT_EQ(kstandin_chr_close(fd), 0);
    // Keeps TearDown from closing the same descriptor again if the next open fails.
    fd = -1;
    open_once();
    EXPECT_EQ(kstandin_chr_close(fd), 0);
    fd = -1;
    EXPECT_EQ(unload(), 0);
}

TEST_F(Ctrlmap, OffsetLastsWhileLoadedAndStartsAtZero)
{
    open_once();
    ASSERT_EQ(request(REGWIN_SET_OFFSET, 0x954), 0);
    ASSERT_EQ(kstandin_chr_close(fd), 0);
    // The new opener selects nothing, so its write reaches 0x954 only if the offset outlived the
    // close.
    open_once();
    EXPECT_EQ(request(REGWIN_WRITE, 0x37), 0);
    EXPECT_EQ(reg(0x954), 0x37u);
    ASSERT_EQ(kstandin_chr_close(fd), 0);
    fd = -1;

    ASSERT_EQ(unload(), 0);
    ASSERT_EQ(load(), 0);
    open_once();
    uint32_t back = 0;
    // offset 0 is no pad register
    EXPECT_EQ(request(REGWIN_WRITE, 0x17), -EINVAL);
    // 0 lies below 0x800, so both requests fail until an offset is selected. The last check shows
    // that the refused 0x17 did not go to the offset of the former load.
    EXPECT_EQ(read_reg(&back), -EINVAL);
    EXPECT_EQ(reg(0x954), 0x37u);
}

}  // namespace
