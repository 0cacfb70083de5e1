// The class-2 rows of the command table carry exactly the records they send.
#include <gtest/gtest.h>

#include "machine/qv_boardcmd_table.h"
#include "machine/qv_devparam.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"

// SendParamBlockToBoard() refuses a block whose size differs from its row, so a record that grows
// or shrinks without its table row would no longer reach the board. Subs 8 to 10 share one record
// type, and 12 and 13 are measured on the global objects themselves.
TEST(BlockSizes, EveryParameterBlockRowMatchesItsRecord)
{
    const struct {
        uint8_t sub;
        size_t size;
        const char* record;
    } rows[] = {
        {0, sizeof(_MAC_PARAM), "_MAC_PARAM"},
        {1, sizeof(_EMB_PARAM), "_EMB_PARAM"},
        {2, sizeof(_EMB_FRAME), "_EMB_FRAME"},
        {3, sizeof(_EMB_BASE), "_EMB_BASE"},
        {4, sizeof(_CORD_PARAM), "_CORD_PARAM"},
        {6, sizeof(_MSEQU_PARAM), "_MSEQU_PARAM"},
        {7, sizeof(_FOOT_PARAM), "_FOOT_PARAM"},
        {8, sizeof(_MOTOR_PARAM), "_MOTOR_PARAM"},
        {9, sizeof(_MOTOR_PARAM), "_MOTOR_PARAM"},
        {10, sizeof(_MOTOR_PARAM), "_MOTOR_PARAM"},
        {11, sizeof(_BEAD_PARAM), "_BEAD_PARAM"},
        {12, sizeof(g_emb_info.color), "colour sequence"},
        {13, sizeof(g_curve_param), "three _CURVE_PARAM"},
        {14, sizeof(_LASER_PARAM), "_LASER_PARAM"},
    };
    for (const auto& r : rows) {
        const board_cmd_row* row = board_cmd_find(CMD1_PARAM, r.sub);
        // Stops the test on a missing row, because the next line dereferences it.
        ASSERT_NE(row, nullptr) << r.record;
        EXPECT_EQ(row->nbyte, r.size) << "sub " << int(r.sub) << " " << r.record;
    }
}

// Sub 0 has a row, but for the size of _MAC_PARAM, so the _EMB_PARAM record is refused. Sub 5 has
// no row, so no size would be accepted.
TEST(BlockSizes, ABlockOfTheWrongSizeIsNotSent)
{
    EXPECT_FALSE(SendParamBlockToBoard(0, &g_emb_param, sizeof(g_emb_param), false));
    EXPECT_FALSE(SendParamBlockToBoard(5, &g_mac_param, sizeof(g_mac_param), false));
}
