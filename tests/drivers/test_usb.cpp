// U-disk and mouse hot-plug against the stand-ins: mounting the partition
// through the mount stand-in, a failed mount, a lazy unmount on removal,
// the hot-plug thread fed by plug events, the mouse found by its
// capabilities, moved and clicked through its FIFO, closed by the polling
// thread, and the flash partition lookup.
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "drivers/qv_mouse.h"
#include "drivers/qv_touch_thread.h"
#include "drivers/qv_usb.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "tests/common/test_root.h"

namespace
{

// Messages arrive from the driver's threads while the test polls the list, so both sides take this
// lock.
std::mutex s_msgs_lock;
std::vector<std::pair<uint32_t, int32_t>> s_msgs;

void record_msg(uint32_t p1, int32_t p2)
{
    std::lock_guard<std::mutex> lk(s_msgs_lock);
    s_msgs.push_back({p1, p2});
}

std::vector<std::pair<uint32_t, int32_t>> msgs()
{
    std::lock_guard<std::mutex> lk(s_msgs_lock);
    // Returns a copy, so callers can index the result after the lock is released.
    return s_msgs;
}

bool wait_for(const std::function<bool()>& cond)
{
    // The condition is evaluated again and again until it holds or the wait gives up, so it must
    // bear being repeated.
    return qv_test::eventually(cond);
}

bool contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class Usb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv_panel_standin_setup());
        {
            // The inner scope releases the lock before the hook is installed.
            std::lock_guard<std::mutex> lk(s_msgs_lock);
            s_msgs.clear();
        }
        qv_usb_set_app_msg_hook(record_msg);
        // One test makes mount fail, and the return code would otherwise carry over to the next.
        qv_test::standin_set_rc("mount", 0);
        unlink(qv_path("/.standin/calls.log").c_str());
    }
    void TearDown() override
    {
        qv_usb_standin_unplug_disk("sda");
        qv_usb_standin_unplug_disk("sdb");
        qv_usb_standin_unplug_mouse(2);
        // With the disks gone, this pass lets the driver notice it and unmount what a test left
        // mounted.
        qv_mount_udisk();
        qv_mouse_deinit();
        qv_usb_deinit();
        qv_touch_thread_stop();
        // Comes after the hot-plug and touch threads are shut down, as both can still report a
        // mouse until then.
        qv_usb_set_app_msg_hook(nullptr);
    }
    // Set when the fixture object is built, before SetUp, so the test root has to exist by then.
    const std::string m_mnt = qv_path("/mnt/udisk");
};

}  // namespace

TEST_F(Usb, DiskMountsItsLastPartitionAndUnmountsLazily)
{
    ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
    qv_test::write_file("/.standin/disk/sda1/design.dst", "stitches");
    qv_mount_udisk();
    EXPECT_EQ(qv_udisk_tol(), 1);
    EXPECT_TRUE(contains(qv_test::standin_calls(), "mount " + qv_path("/dev/sda1") + " " + m_mnt));
    EXPECT_EQ(qv_test::read_file("/mnt/udisk/design.dst"), "stitches")
        << "the disk's files under the mount point";

    qv_mount_udisk();  // the same disk again: not mounted twice
    // The log was emptied in SetUp, so one entry means the second pass ran no command at all.
    EXPECT_EQ(qv_test::standin_calls().size(), 1u);

    qv_usb_standin_unplug_disk("sda");
    // Unplugging by itself unmounts nothing; the next pass finds the node missing and does it.
    qv_mount_udisk();
    EXPECT_EQ(qv_udisk_tol(), 0);
    EXPECT_EQ(qv_test::standin_calls().back(), "umount -l " + m_mnt);
    EXPECT_EQ(qv_test::read_file("/mnt/udisk/design.dst"), "");
}

TEST_F(Usb, OnlyTheLastBlockNodeIsMountedAndAFailedMountListsNothing)
{
    ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
    ASSERT_TRUE(qv_usb_standin_plug_disk("sdb"));
    // Its name sorts after sdb, so choosing by name alone would pick this directory instead of the
    // real disk.
    mkdir(qv_path("/dev/sdz").c_str(), 0777);  // not a block device
    qv_mount_udisk();
    rmdir(qv_path("/dev/sdz").c_str());
    EXPECT_EQ(qv_udisk_tol(), 1);
    EXPECT_EQ(qv_test::standin_calls().back(), "mount " + qv_path("/dev/sdb1") + " " + m_mnt);

    qv_usb_standin_unplug_disk("sdb");  // sda1 takes its place
    qv_mount_udisk();
    std::vector<std::string> calls = qv_test::standin_calls();
    // Guards the index below. Changing disks takes two commands, the unmount of the old one and
    // then the mount of the new, so the last two entries are compared.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "umount -l " + m_mnt);
    EXPECT_EQ(calls.back(), "mount " + qv_path("/dev/sda1") + " " + m_mnt);

    qv_usb_standin_unplug_disk("sda");
    // Unmounts sda1 first, so that plugging it in again below leads to a new mount attempt.
    qv_mount_udisk();
    qv_test::standin_set_rc("mount", 32);
    ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
    qv_mount_udisk();
    EXPECT_EQ(qv_udisk_tol(), 0) << "a disk that did not mount is not offered";
    EXPECT_TRUE(qv_test::log_has("udisk: mounting /dev/sda1 failed"));
}

TEST_F(Usb, HotPlugThreadFollowsDiskAndMouseEvents)
{
    qv_usb_init();
    // The disk is plugged in again on each try, so an event sent before the thread is listening is
    // made up for by a later one.
    ASSERT_TRUE(wait_for([] { return qv_usb_standin_plug_disk("sda") && qv_udisk_tol() == 1; }));
    EXPECT_TRUE(contains(qv_test::standin_calls(), "mount " + qv_path("/dev/sda1") + " " + m_mnt));

    ASSERT_TRUE(qv_usb_standin_plug_mouse(2));
    ASSERT_TRUE(wait_for([] { return msgs().size() == 1; }));
    EXPECT_TRUE(b_have_usb_mouse());
    EXPECT_EQ(msgs()[0].first, MSG_PARAM1_USB_MOUSE_TO_APP_INSERT);
    // The message's second value is the mouse's descriptor. The delete message must carry the same
    // number, so the receiver can tell which device went away.
    const int32_t fd = msgs()[0].second;
    EXPECT_GE(fd, 0);

    // Started only now: the insert message needs no polling, but the removal is noticed by the
    // thread that reads the mouse.
    ASSERT_TRUE(qv_touch_thread_start());  // the mouse is polled, and closed, there
    qv_usb_standin_unplug_mouse(2);
    ASSERT_TRUE(wait_for([] { return msgs().size() == 2; }));
    EXPECT_FALSE(b_have_usb_mouse());
    EXPECT_EQ(msgs()[1].first, MSG_PARAM1_USB_MOUSE_TO_APP_DELETE);
    EXPECT_EQ(msgs()[1].second, fd);

    qv_usb_standin_unplug_disk("sda");
    ASSERT_TRUE(wait_for([] { return qv_udisk_tol() == 0; }));
    EXPECT_EQ(qv_test::standin_calls().back(), "umount -l " + m_mnt);
}

TEST_F(Usb, MouseIsFoundByItsAxesAndMovesWithinTheScreen)
{
    // a keyboard and an absolute-axis node are not mice
    ASSERT_TRUE(qv_evdev_standin_create("/dev/input/event4", {{EV_KEY, {KEY_A, KEY_B}}}));
    // This node reports REL_X alone, which is not enough to count as a mouse.
    ASSERT_TRUE(qv_evdev_standin_create("/dev/input/event5", {{EV_REL, {REL_X}}}));
    EXPECT_EQ(find_mouse_event_node(), "");
    EXPECT_FALSE(qv_mouse_init());
    ASSERT_TRUE(qv_usb_standin_plug_mouse(7));
    EXPECT_EQ(find_mouse_event_node(), "/dev/input/event7");
    ASSERT_TRUE(qv_mouse_init());
    EXPECT_FALSE(qv_mouse_init()) << "a second mouse is ignored";

    int w = qv_evdev_open_writer("/dev/input/event7");
    ASSERT_GE(w, 0);
    lv_mouse_move_to(20, 1270);
    // The steps build on each other, starting from (20, 1270). x goes 20 - 50, held at 0, then
    // 730, then 830, held at 800; y goes 1370, held at 1280, and finally down to 0. The wheel, the
    // right button and the sync event must change neither point nor state.
    const struct {
        uint16_t type, code;
        int32_t value;
        short x, y;
        bool pressed;
    } steps[] = {
        {EV_REL, REL_X, -50, 0, 1270, false},    {EV_REL, REL_Y, 100, 0, 1280, false},
        {EV_REL, REL_X, 730, 730, 1280, false},  {EV_REL, REL_X, 100, 800, 1280, false},
        {EV_KEY, BTN_LEFT, 1, 800, 1280, true},  {EV_REL, REL_WHEEL, 3, 800, 1280, true},
        {EV_KEY, BTN_RIGHT, 0, 800, 1280, true}, {EV_SYN, 0, 0, 800, 1280, true},
        {EV_KEY, BTN_LEFT, 0, 800, 1280, false}, {EV_REL, REL_Y, -2000, 800, 0, false},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(qv_evdev_write(w, s.type, s.code, s.value));
        // Takes the event from the FIFO into the driver's state; the callback after it only
        // reports that state.
        qv_mouse_scanf();
        lv_indev_data_t d{};
        lv_mouse_read_cb(nullptr, &d);
        EXPECT_EQ(d.point.x, s.x) << s.type << "/" << s.code << " " << s.value;
        EXPECT_EQ(d.point.y, s.y) << s.type << "/" << s.code << " " << s.value;
        EXPECT_EQ(d.state == LV_INDEV_STATE_PRESSED, s.pressed) << s.type << "/" << s.code;
    }
    close(w);
    qv_usb_standin_unplug_mouse(7);
    qv_mouse_deinit();  // no touch thread polls: closed here
    EXPECT_FALSE(b_have_usb_mouse());
    // TearDown unplugs mouse 2 only, so the nodes made here are removed by hand, or a later search
    // would see them.
    qv_evdev_standin_remove("/dev/input/event4");
    qv_evdev_standin_remove("/dev/input/event5");
}

TEST(Mtd, PartitionNodeByName)
{
    qv_test::write_file("/proc/mtd", "dev:    size   erasesize  name\n"
                                     "mtd0: 00020000 00020000 \"SPL\"\n"
                                     "mtd5: 00200000 00020000 \"log.kerner\"\n"
                                     "mtd6: 00200000 00020000 \"log.kerner.bak\"\n");
    // log.kerner is also the start of log.kerner.bak, so the whole name has to match to give mtd5
    // and not mtd6. erasesize occurs only in the heading line, which names no partition.
    const struct {
        const char* keyword;
        const char* node;
    } cases[] = {
        {"log.kerner", "/dev/mtd5"},
        {"SPL", "/dev/mtd0"},
        {"erasesize", ""},
        {"nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_mtd_device(c.keyword), c.node) << c.keyword;
}
