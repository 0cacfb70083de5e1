// The hoop kept in its small state file: stored only when it changes, read
// back as the frame type of the machine state before the board answers,
// and a file that holds no frame type left aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "machine/qv_hoop_state.h"
#include "machine/qv_macstate.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace
{

std::string stored_text()
{
    std::string t;
    FILE* f = fopen(qv_path(FRAME_TYPE_FILE).c_str(), "rb");
    if (!f)
        return "(none)";
    char buf[32];
    const size_t n = fread(buf, 1, sizeof(buf), f);
    fclose(f);
    return std::string(buf, n);
}

}  // namespace

TEST(HoopState, TheHoopIsStoredAndSeedsTheMachineStateAtStart)
{
    qv_test::make_dirs("/opt");
    InitMacState(&g_mac_state);
    seed_frame_type_from_store();
    EXPECT_EQ(g_mac_state.get().frame_type, 23) << "nothing stored: the state's own start";
    ASSERT_TRUE(store_frame_type(2));
    EXPECT_EQ(stored_text(), "2");
    struct stat before, after;
    ASSERT_EQ(stat(qv_path(FRAME_TYPE_FILE).c_str(), &before), 0);
    EXPECT_TRUE(store_frame_type(2));
    ASSERT_EQ(stat(qv_path(FRAME_TYPE_FILE).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same hoop: the file is not written again";
    InitMacState(&g_mac_state);
    seed_frame_type_from_store();
    EXPECT_EQ(g_mac_state.get().frame_type, 2);

    for (const char* bad : {"", "x", "24", "-1"}) {
        qv_test::write_file(FRAME_TYPE_FILE, bad);
        InitMacState(&g_mac_state);
        seed_frame_type_from_store();
        EXPECT_EQ(g_mac_state.get().frame_type, 23) << "\"" << bad << "\" is no frame type";
        uint8_t t = 99;
        EXPECT_FALSE(stored_frame_type(&t));
    }
    InitMacState(&g_mac_state);
}
