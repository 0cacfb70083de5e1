// The system error code: machine errors 1..36 reported by the board and the
// panel's own errors from 200. The main loop's error handler shows the text
// with id 60000 + code and clears it.
//
// Threads: g_sys_error is one atomic byte; the board link, the PC data
// thread and the main loop store it, only the main loop reads and clears
// it. A later store replaces a code not yet shown.
#pragma once

#include <atomic>
#include <cstdint>

enum SYS_ERROR : uint8_t {
    ERROR_NOTHING = 0,
    ERROR_MAIN_TURN_BACK = 1,
    ERROR_MAIN_AXIS_NOT_WORK = 2,
    ERROR_INFO_X_MOTO_DRIVER = 3,
    ERROR_INFO_Y_MOTO_DRIVER = 4,
    ERROR_SEQUINS_ST = 5,
    ERROR_COLOR_CHANGE_TIME = 6,
    ERROR_MAIN_AXIS_ZERO = 7,
    ERROR_CUT_NOT_POSITION = 8,
    ERROR_POSITIVE_X_LIMIT = 9,
    ERROR_POSITIVE_Y_LIMIT = 10,
    ERROR_NEGATIVE_X_LIMIT = 11,
    ERROR_NEGATIVE_Y_LIMIT = 12,
    ERROR_NO_NEEDLE = 13,
    ERROR_HOOK_NOT_POSITION = 14,
    ERROR_BOARD_ALL = 15,
    ERROR_BOARD_ONE = 16,
    ERROR_BOARD_TWO = 17,
    ERROR_PIECE_UP = 18,
    ERROR_PIECE_DOWN = 19,
    ERROR_SIZE_IS_BIG = 20,
    ERROR_MSEQU1_UP = 21,
    ERROR_MSEQU2_UP = 22,
    ERROR_MSEQU1_DOWN = 23,
    ERROR_MSEQU2_DOWN = 24,
    ERROR_FOOT_DOWN = 25,
    ERROR_FOOT_UP = 26,
    ERROR_FOOT_RUNNING = 27,
    ERROR_JIANYI_CORD_STOP = 28,
    ERROR_JIANYI_CORD_COMPLETE = 29,
    ERROR_X_CLOSED_LOOP_ERROR = 30,
    ERROR_Y_CLOSED_LOOP_ERROR = 31,
    ERROR_M_CLOSED_LOOP_ERROR = 32,
    ERROR_INFO_M_MOTO_DRIVER = 33,
    ERROR_ZHUPIAN_STORING = 34,
    ERROR_EMB_BREAK_LINE = 35,
    ERROR_EMB_COMPLETE = 36,
    ERROR_NO_SPACE_IN_MEMORY = 200,
    ERROR_READ_DEVICE_ERROR = 201,
    ERROR_ILLEGAL_FILE = 202,
    ERROR_SYSTEM_ONLY_SUPPORT_MAX_NO = 203,
    ERROR_FILE_AREA_LIMIT = 204,
    ERROR_FILE_WRITE_USB = 205,
    ERROR_MSG_TIMEOUT = 206,
    ERROR_READ_FALSH_FILE = 207,
    ERROR_SUDDEN_STOP = 209,
    ERROR_VERSION_WRONG = 210,
    ERROR_WIFI_STATE = 211,
    ERROR_WIFI_DATA = 212,
    ERROR_NO_USB = 213,
    ERROR_F407_TEMPERATURE_ALARM = 214,
};

extern std::atomic<uint8_t> g_sys_error;

struct sys_error_row {
    uint8_t code;
    const char* name;
};

// Every named code, in ascending order.
extern const sys_error_row g_sys_error_table[];
extern const int g_sys_error_table_size;

// The name of a code ("" when it has none).
const char* sys_error_name(int code);
