// The U-disk mount of the updater and the launcher on the stand-ins: which
// node is mounted, an existing mount, no disk at all, the exact mount
// point, and the search of the disk that carries the package.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_bsp/qv_udisk.h"
#include "tool/uilt/shell.h"

using tool::qv_mount_udisk;

namespace
{

class ToolUdisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv_test::make_dirs("/mnt/udisk");
        qv_test::write_file("/proc/mounts", "");
        unlink(qv_path("/.standin/calls.log").c_str());
    }
    void TearDown() override
    {
        // The result is ignored, as some tests end with nothing mounted.
        tool::shell::cmd("umount " + tool::shell::arg("/mnt/udisk"));
        // A node with another name would stay for the following tests, so a new name used in a
        // test belongs in this list.
        for (const char* n : {"sda", "sda1", "sdb", "sdb1"})
            unlink(qv_path(std::string("/dev/") + n).c_str());
        tool::shell::cmd("rm -rf " + tool::shell::arg("/.standin/disk"));
    }
    // a disk node; its contents folder when it holds a file system
    static void node(const std::string& name, bool fs, const std::string& package = "")
    {
        qv_test::write_file("/dev/" + name, "");
        if (fs)
            qv_test::make_dirs("/.standin/disk/" + name);
        if (!package.empty())
            qv_test::make_dirs("/.standin/disk/" + name + "/" + package);
    }
    static std::vector<std::string> mounts()
    {
        std::vector<std::string> out;
        // rfind with position 0 tests the start of the line only, which leaves out the "umount"
        // calls.
        for (const std::string& c : qv_test::standin_calls())
            if (c.rfind("mount ", 0) == 0)
                out.push_back(c);
        return out;
    }
    static std::string mount_of(const std::string& n)
    {
        return "mount " + qv_path("/dev/" + n) + " " + qv_path("/mnt/udisk");
    }
};

}  // namespace

TEST_F(ToolUdisk, TheLastNodeOfTheLaterDiskIsMounted)
{
    node("sda", false);
    node("sda1", true);
    node("sdb", false);
    node("sdb1", true);
    tool_test::stderr_capture err;
    EXPECT_TRUE(qv_mount_udisk());
    // One command in all: sdb1 is taken at once, without a try at sdb or at the first disk.
    EXPECT_EQ(mounts(), std::vector<std::string>{mount_of("sdb1")});
    EXPECT_NE(err.text().find("Detect USB: /dev/sdb1, mounting..."), std::string::npos);
    EXPECT_NE(err.text().find("is_path_mounted: Found /mnt/udisk in /proc/mounts!!"), std::string::npos);
}

TEST_F(ToolUdisk, AnExistingMountIsKeptAndNoDiskMeansNoMountTableRead)
{
    node("sda1", true);
    // The device named here is not the node made above, so the mount is recognised by its mount
    // point alone.
    qv_test::write_file("/proc/mounts", "/dev/sdz1 " + qv_path("/mnt/udisk") + " vfat rw 0 0\n");
    {
        tool_test::stderr_capture err;
        EXPECT_TRUE(qv_mount_udisk());
        EXPECT_NE(err.text().find("USB already mounted."), std::string::npos);
        EXPECT_TRUE(mounts().empty());
    }
    // The mount table still lists the mount; only the node is gone, and that is enough for false.
    unlink(qv_path("/dev/sda1").c_str());
    tool_test::stderr_capture err;
    EXPECT_FALSE(qv_mount_udisk()) << "a stick pulled out without unmounting";
    EXPECT_EQ(err.text(), "") << "nothing logged: the mount table was not read";
    EXPECT_TRUE(mounts().empty());
}

TEST_F(ToolUdisk, OnlyTheExactMountPointCounts)
{
    node("sda1", true);
    qv_test::write_file("/proc/mounts", "/dev/sdz1 " + qv_path("/mnt/udisk2") + " vfat rw 0 0\n");
    EXPECT_TRUE(qv_mount_udisk());
    EXPECT_EQ(mounts(), std::vector<std::string>{mount_of("sda1")}) << "/mnt/udisk2 is not /mnt/udisk";
    // In /proc/mounts a space is written as \040, so this entry is a folder named "udisk x" and
    // must not match by its beginning.
    qv_test::write_file("/proc/mounts", "/dev/sdz1 " + qv_path("/mnt/udisk") + "\\040x vfat rw 0 0\n");
    EXPECT_FALSE(tool::is_path_mounted("/mnt/udisk"));
}

TEST_F(ToolUdisk, NodesAreTriedUntilThePackageIsFound)
{
    node("sda", false);
    node("sda1", true, "QV3KA90N");
    node("sdb", false);
    node("sdb1", true);  // no package
    EXPECT_TRUE(qv_mount_udisk("QV3KA90N"));
    // sdb1 mounts but lacks the package, sdb has no file system, and sda1 carries the package and
    // ends the search, so sda is not tried.
    EXPECT_EQ(mounts(), (std::vector<std::string>{mount_of("sdb1"), mount_of("sdb"), mount_of("sda1")}));
    EXPECT_TRUE(tool_test::exists(qv_path("/mnt/udisk/QV3KA90N")));

    // already mounted, with the package: kept
    unlink(qv_path("/.standin/calls.log").c_str());
    // The call log was just removed, so an empty list means that this second call mounted nothing.
    EXPECT_TRUE(qv_mount_udisk("QV3KA90N"));
    EXPECT_TRUE(mounts().empty());

    // no disk with the package: false, nothing left mounted
    tool::shell::cmd("rm -rf " + tool::shell::arg("/.standin/disk/sda1/QV3KA90N"));
    // The disk is still mounted when its package is taken away, so the existing mount is not kept
    // this time and has to be released as well.
    EXPECT_FALSE(qv_mount_udisk("QV3KA90N"));
    EXPECT_FALSE(tool::is_path_mounted("/mnt/udisk"));
}
