#include <gtest/gtest.h>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"

TEST(QvRoot, MapsEverySystemFolderUnderTheRoot)
{
    const std::string r = qv_test::root();
    ASSERT_FALSE(r.empty());
    EXPECT_FALSE(qv_on_panel());
    const char* paths[] = {
        "/opt/QV3KA90N_param/param_emb.xml", "/mnt/emb/", "/tmp/qv_app_is_ready", "/dev/ttyO1",
        "/etc/qv_touch_adjust.dat",          "/proc/mtd", "/sys/class/rtc"};
    for (const char* p : paths) {
        EXPECT_EQ(qv_path(p), r + p) << p;
        EXPECT_EQ(qv_unpath(qv_path(p)), p) << p;
    }
}

TEST(QvRoot, LeavesRelativeAndMappedPathsAlone)
{
    EXPECT_EQ(qv_path("resources/db/"), "resources/db/");
    EXPECT_EQ(qv_path(""), "");
    const std::string mapped = qv_path("/opt/x.log");
    EXPECT_EQ(qv_path(mapped), mapped);
}
