// The command table and the senders that take their size and wait from it.
// No link runs here: the wait returns at once and the slot keeps what was
// queued.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_oprationcmd.h"

TEST(BoardCmdTable, RowsOfTheProtocol)
{
    const struct {
        uint8_t cmd1, cmd2;
        uint16_t nbyte;
        bool wait;
    } rows[] = {
        {2, 0, 66, true},     {2, 1, 770, true},  {2, 3, 200, true}, {2, 12, 1000, true}, {2, 13, 720, true},
        {2, 15, 2000, false}, {3, 0, 1540, true}, {3, 2, 512, true}, {4, 7, 2, true},     {4, 16, 20, true},
        {4, 20, 0, false},    {6, 0, 6, false},   {9, 0, 0, false},  {10, 22, 1, true},   {8, 128, 0, true},
    };
    for (const auto& r : rows) {
        const board_cmd_row* row = board_cmd_find(r.cmd1, r.cmd2);
        ASSERT_NE(row, nullptr) << int(r.cmd1) << "/" << int(r.cmd2);
        EXPECT_EQ(row->nbyte, r.nbyte) << int(r.cmd1) << "/" << int(r.cmd2);
        EXPECT_EQ(row->wait, r.wait) << int(r.cmd1) << "/" << int(r.cmd2);
    }
    EXPECT_EQ(board_cmd_find(6, 200), board_cmd_find(6, 1));
    EXPECT_EQ(board_cmd_find(2, 5), nullptr);
    EXPECT_EQ(board_cmd_find(1, 63), nullptr);  // polls never go through the slot
    EXPECT_EQ(board_cmd_find(10, 11), nullptr);
}

TEST(BoardCmdTable, SendersUseTheTable)
{
    InitOprationParam(0);
    uint8_t block[770];
    memset(block, 0x5A, sizeof(block));
    EXPECT_FALSE(SendParamBlockToBoard(1, block, 769, true));
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_FALSE(SendParamBlockToBoard(5, block, 8, true));
    EXPECT_TRUE(SendParamBlockToBoard(1, block, 770, true));
    EXPECT_EQ(g_cmd_send.cmd1.load(), 2);
    EXPECT_EQ(g_cmd_send.cmd2, 1);
    EXPECT_EQ(g_cmd_send.length, 770);
    EXPECT_EQ(memcmp(g_send_buff, block, 770), 0);

    EXPECT_TRUE(SendTableCmdToBoard(4, 7, 0x12345678));
    EXPECT_EQ(g_cmd_send.cmd1.load(), 4);
    EXPECT_EQ(g_cmd_send.length, 2);
    EXPECT_EQ(g_send_buff[0], 0x78);
    EXPECT_EQ(g_send_buff[1], 0x56);
    EXPECT_FALSE(SendTableCmdToBoard(4, 16, 0));  // 20 bytes of data
    EXPECT_FALSE(SendTableCmdToBoard(4, 1, 0));
}

TEST(BoardCmdApi, OversizedOrMissingDataIsRefused)
{
    InitOprationParam(0);
    static uint8_t big[CMD_DATA_MAX + 1];
    SendArrayToBoardCmd(2, 1, big, CMD_DATA_MAX + 1, false);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    SendArrayToBoardCmd(2, 1, nullptr, 4, false);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    SendSingleToBoardCmd(4, 7, 0xAABBCCDD, 9, false);  // at most four bytes
    EXPECT_EQ(g_cmd_send.length, 4);
    EXPECT_EQ(g_send_buff[3], 0xAA);
    // the data buffer may be filled in place after claiming it
    uint8_t* buf = board_cmd_claim_send_buff();
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    memset(buf, 0x33, 512);
    SendArrayToBoardCmd(3, 2, buf, 512, false);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 3);
    EXPECT_EQ(g_send_buff[511], 0x33);
}
