// The numbers of the board protocol: frame marks, command classes and the
// sub-commands of each class. The command table (qv_boardcmd_table) gives
// each command's data size and whether senders wait for it.
//
// Threads: constants only.
#pragma once

#include <cstdint>

// Frame: '<' 'a', data length (u16), sum of the data (u16), number, class,
// sub-command, data; little-endian.
enum e_board_frame : uint8_t {
    FRAME_HEAD0 = 0x3C,  // '<'
    FRAME_HEAD1 = 0x61,  // 'a'
    FRAME_OVERHEAD = 9,  // bytes before the data
};

enum e_board_cmd1 : uint8_t {
    CMD1_QUERY = 1,       // status poll and reply
    CMD1_PARAM = 2,       // parameter blocks
    CMD1_EMB_DATA = 3,    // design stitch data
    CMD1_OPERATE = 4,     // machine operations
    CMD1_DSP_UPDATE = 6,  // board firmware transfer
    CMD1_ERROR = 7,       // error report (received; sub-command: the error code)
    CMD1_JOG = 8,         // jog
    CMD1_RUN = 9,         // run control
    CMD1_TEST = 10,       // device tests
};

// Class 1: the panel's polls and the board's status replies.
enum e_board_query : uint8_t {
    QUERY_DONE = 2,      // a status reply acknowledging the command with its number
    QUERY_REFUSED = 3,   // a status reply refusing the command in hand
    QUERY_IDLE = 63,     // poll with the slot empty
    QUERY_PENDING = 64,  // poll while a command is pending
    QUERY_LOST = 191,    // poll while the link is lost
};

// Class 2: the parameter blocks.
enum e_board_param : uint8_t {
    BLOCK_MAC = 0,
    BLOCK_EMB = 1,
    BLOCK_FRAME = 2,
    BLOCK_EMB_BASE = 3,
    BLOCK_CORD = 4,
    BLOCK_SEQUIN = 6,
    BLOCK_FOOT = 7,
    BLOCK_X_MOTOR = 8,
    BLOCK_Y_MOTOR = 9,
    BLOCK_MAIN_MOTOR = 10,
    BLOCK_BEAD = 11,
    BLOCK_NEEDLE_COLOURS = 12,
    BLOCK_FRAME_CURVE = 13,
    BLOCK_LASER = 14,
    BLOCK_LASER_LIGHT_MAX = 15,
    BLOCK_LASER_LIGHT_MIN = 16,
    BLOCK_LASER_SPEED_MAX = 17,
    BLOCK_LASER_SPEED_MIN = 18,
};

// Class 3: design stitch data.
enum e_board_emb_data : uint8_t {
    EMB_DATA_FRONT = 0,     // first blocks and check number
    EMB_DATA_START_UP = 1,  // three blocks around the current stitch
    EMB_DATA_NEXT = 2,      // next block
    EMB_DATA_PREVIOUS = 3,  // previous block
};

// Class 4: machine operations.
enum e_board_operate : uint8_t {
    OP_TO_ORIGIN = 0,
    OP_TO_OFFSET_POINT = 2,
    OP_SET_OFFSET_POINT = 3,
    OP_TO_STOP_POINT = 4,
    OP_TRIM = 5,
    OP_TRACE_OUTLINE = 6,
    OP_SHAFT_TO_ANGLE = 7,
    OP_CHANGE_NEEDLE = 8,
    OP_FRAME_TYPE = 9,
    OP_COLOUR_CHANGE_TYPE = 10,
    OP_WORK_MODE = 11,
    OP_NEXT_EMB_METHOD = 12,
    OP_JOG_SPEED = 13,
    OP_SPEED_STEP = 14,
    OP_ORIGIN = 15,
    OP_QUICK_MOVE = 16,
    OP_QUICK_MOVE_BACK = 17,
    OP_OUTLINE_MODE = 18,
    OP_FRAME_TO_STITCH = 19,
    OP_TRIMMER_CONFIRMED = 20,
    OP_HOOK_CONFIRMED = 21,
    OP_LIGHT = 22,
    OP_QUICK_MOVE_END = 23,
    OP_X_ALARM_CLEARED = 26,
    OP_Y_ALARM_CLEARED = 27,
    OP_SUDDEN_STOP_PRESSED = 28,
    OP_SUDDEN_STOP_RELEASED = 29,
    OP_CLEAR_STITCHES = 100,
    OP_CLEAR_TRIMS = 101,
    OP_CLEAR_POWER_TIME = 102,
};
// The data of OP_OUTLINE_MODE.
enum e_board_outline_mode : uint8_t {
    OUTLINE_MODE_OFF = 0,
    OUTLINE_MODE_ON = 2,
};

// Class 6: board firmware transfer; piece k (1..255) is sub-command k.
enum e_board_dsp_update : uint8_t {
    DSP_UPDATE_HEAD = 0,
    DSP_UPDATE_FIRST_PIECE = 1,
};

// Class 8: jog.
enum e_board_jog : uint8_t {
    JOG_UP = 1,
    JOG_DOWN = 2,
    JOG_LEFT = 3,
    JOG_RIGHT = 4,
    JOG_STOP = 128,
};

// Class 9: run control.
enum e_board_run : uint8_t {
    RUN_KEY_END = 0,
    RUN_FORWARD = 1,
    RUN_STOP = 2,
    RUN_BACKWARD = 3,
};

// Class 10: device tests.
enum e_board_test : uint8_t {
    TEST_HOOK = 0,
    TEST_TRIM = 1,
    TEST_PUSH = 2,
    TEST_BEAD_LEFT = 3,
    TEST_BEAD_RIGHT = 4,
    TEST_CORD = 5,
    TEST_X_MOTOR = 6,
    TEST_Y_MOTOR = 7,
    TEST_MAIN_SHAFT = 8,
    TEST_ENCODER = 9,
    TEST_LOCK_LINE = 10,
    TEST_SEQUIN_LEFT_1 = 12,
    TEST_SEQUIN_LEFT_2 = 13,
    TEST_SEQUIN_RIGHT_1 = 14,
    TEST_SEQUIN_RIGHT_2 = 15,
    TEST_SEQUIN_A = 16,
    TEST_SEQUIN_B = 17,
    TEST_SEQUIN_C = 18,
    TEST_SEQUIN_D = 19,
    TEST_FOOT = 20,
    TEST_FOOT_RESET = 21,
    TEST_NEEDLE_MODE = 22,
    TEST_FOOT_DOWN = 24,
    TEST_LOCK = 25,
    TEST_SEQUIN_E = 26,
    TEST_SEQUIN_F = 27,
    TEST_SEQUIN_G = 28,
    TEST_SEQUIN_H = 29,
    TEST_SEQUIN_I = 30,
    TEST_SEQUIN_J = 31,
    TEST_SEQUIN_K = 32,
    TEST_SEQUIN_L = 33,
    TEST_LASER_ON = 34,
    TEST_LASER_OFF = 35,
};
