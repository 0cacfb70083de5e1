/*
 * Holds the one pending error code and a constant table that pairs the codes with their spelling,
 * so that a number can be turned into a name. The two are independent: the lookup works on the
 * code it is given and neither reads nor clears the pending one.
 */
#include "machine/qv_syserror.h"

// Stored as a plain byte, so codes have to stay within 0..255. It starts as ERROR_NOTHING, so no
// error is pending until one is stored.
std::atomic<uint8_t> g_sys_error{ERROR_NOTHING};

// clang-format off
const sys_error_row g_sys_error_table[] = {
    {ERROR_NOTHING,                    "ERROR_NOTHING"},
    {ERROR_MAIN_TURN_BACK,             "ERROR_MAIN_TURN_BACK"},
    {ERROR_MAIN_AXIS_NOT_WORK,         "ERROR_MAIN_AXIS_NOT_WORK"},
    {ERROR_INFO_X_MOTO_DRIVER,         "ERROR_INFO_X_MOTO_DRIVER"},
    {ERROR_INFO_Y_MOTO_DRIVER,         "ERROR_INFO_Y_MOTO_DRIVER"},
    {ERROR_SEQUINS_ST,                 "ERROR_SEQUINS_ST"},
    {ERROR_COLOR_CHANGE_TIME,          "ERROR_COLOR_CHANGE_TIME"},
    {ERROR_MAIN_AXIS_ZERO,             "ERROR_MAIN_AXIS_ZERO"},
    {ERROR_CUT_NOT_POSITION,           "ERROR_CUT_NOT_POSITION"},
    {ERROR_POSITIVE_X_LIMIT,           "ERROR_POSITIVE_X_LIMIT"},
    {ERROR_POSITIVE_Y_LIMIT,           "ERROR_POSITIVE_Y_LIMIT"},
    {ERROR_NEGATIVE_X_LIMIT,           "ERROR_NEGATIVE_X_LIMIT"},
    {ERROR_NEGATIVE_Y_LIMIT,           "ERROR_NEGATIVE_Y_LIMIT"},
    {ERROR_NO_NEEDLE,                  "ERROR_NO_NEEDLE"},
    {ERROR_HOOK_NOT_POSITION,          "ERROR_HOOK_NOT_POSITION"},
    {ERROR_BOARD_ALL,                  "ERROR_BOARD_ALL"},
    {ERROR_BOARD_ONE,                  "ERROR_BOARD_ONE"},
    {ERROR_BOARD_TWO,                  "ERROR_BOARD_TWO"},
    {ERROR_PIECE_UP,                   "ERROR_PIECE_UP"},
    {ERROR_PIECE_DOWN,                 "ERROR_PIECE_DOWN"},
    {ERROR_SIZE_IS_BIG,                "ERROR_SIZE_IS_BIG"},
    {ERROR_MSEQU1_UP,                  "ERROR_MSEQU1_UP"},
    {ERROR_MSEQU2_UP,                  "ERROR_MSEQU2_UP"},
    {ERROR_MSEQU1_DOWN,                "ERROR_MSEQU1_DOWN"},
    {ERROR_MSEQU2_DOWN,                "ERROR_MSEQU2_DOWN"},
    {ERROR_FOOT_DOWN,                  "ERROR_FOOT_DOWN"},
    {ERROR_FOOT_UP,                    "ERROR_FOOT_UP"},
    {ERROR_FOOT_RUNNING,               "ERROR_FOOT_RUNNING"},
    {ERROR_JIANYI_CORD_STOP,           "ERROR_JIANYI_CORD_STOP"},
    {ERROR_JIANYI_CORD_COMPLETE,       "ERROR_JIANYI_CORD_COMPLETE"},
    {ERROR_X_CLOSED_LOOP_ERROR,        "ERROR_X_CLOSED_LOOP_ERROR"},
    {ERROR_Y_CLOSED_LOOP_ERROR,        "ERROR_Y_CLOSED_LOOP_ERROR"},
    {ERROR_M_CLOSED_LOOP_ERROR,        "ERROR_M_CLOSED_LOOP_ERROR"},
    {ERROR_INFO_M_MOTO_DRIVER,         "ERROR_INFO_M_MOTO_DRIVER"},
    {ERROR_ZHUPIAN_STORING,            "ERROR_ZHUPIAN_STORING"},
    {ERROR_EMB_BREAK_LINE,             "ERROR_EMB_BREAK_LINE"},
    {ERROR_EMB_COMPLETE,               "ERROR_EMB_COMPLETE"},
    {ERROR_NO_SPACE_IN_MEMORY,         "ERROR_NO_SPACE_IN_MEMORY"},
    {ERROR_READ_DEVICE_ERROR,          "ERROR_READ_DEVICE_ERROR"},
    {ERROR_ILLEGAL_FILE,               "ERROR_ILLEGAL_FILE"},
    {ERROR_SYSTEM_ONLY_SUPPORT_MAX_NO, "ERROR_SYSTEM_ONLY_SUPPORT_MAX_NO"},
    {ERROR_FILE_AREA_LIMIT,            "ERROR_FILE_AREA_LIMIT"},
    {ERROR_FILE_WRITE_USB,             "ERROR_FILE_WRITE_USB"},
    {ERROR_MSG_TIMEOUT,                "ERROR_MSG_TIMEOUT"},
    {ERROR_READ_FALSH_FILE,            "ERROR_READ_FALSH_FILE"},
    {ERROR_SUDDEN_STOP,                "ERROR_SUDDEN_STOP"},
    {ERROR_VERSION_WRONG,              "ERROR_VERSION_WRONG"},
    {ERROR_WIFI_STATE,                 "ERROR_WIFI_STATE"},
    {ERROR_WIFI_DATA,                  "ERROR_WIFI_DATA"},
    {ERROR_NO_USB,                     "ERROR_NO_USB"},
    {ERROR_F407_TEMPERATURE_ALARM,     "ERROR_F407_TEMPERATURE_ALARM"},
};
// clang-format on

const int g_sys_error_table_size = sizeof(g_sys_error_table) / sizeof(g_sys_error_table[0]);

// Compares the whole int with each row, so a value outside the byte range matches nothing: 257 is
// not taken for 1. Code 0 has a row too and gives "ERROR_NOTHING", not the empty string.
const char* sys_error_name(int code)
{
    // The codes have gaps, so a code cannot serve as the row index: 200 stands in row 37, right
    // after 36. The bound comes from the array's size, so a new row is found without further
    // changes, but a new enum value needs its row added by hand.
    for (int i = 0; i < g_sys_error_table_size; i++)
        if (g_sys_error_table[i].code == code)
            return g_sys_error_table[i].name;
    // An unknown code such as 208 ends here. The result is never null and points to constant text,
    // so callers can print it directly and must not free it.
    return "";
}
