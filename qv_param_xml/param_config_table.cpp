// param_config.xml: the panel's own settings, read by caption (_CONFIG_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
const ParamMeta g_config_param_table[] = {
//   caption        field  type         default  value  min  max       offset  multiplier  options
    {"当前语言id",      0, TYPE_INT16,        0,     0,   0,  10, k_no_offset,          0, QV_NO_OPTS},  //  0 lang_id
    {"wifi开关",        2, TYPE_STRING,       0,     0,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  1 wifi_switch
    {"按键音",         10, TYPE_STRING,       0,     0,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  2 key_sound
    {"屏幕亮度",       18, TYPE_INT16,      100,   100,   0, 100, k_no_offset,          0, QV_NO_OPTS},  //  3 brightness
    {"绣框000",        20, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  4 hoops entry 0
    {"绣框001",        22, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  5 hoops entry 1
    {"绣框002",        24, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  6 hoops entry 2
    {"绣框003",        26, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  7 hoops entry 3
    {"绣框004",        28, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  8 hoops entry 4
    {"绣框005",        30, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  9 hoops entry 5
    {"绣框006",        32, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 10 hoops entry 6
    {"绣框007",        34, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 11 hoops entry 7
    {"绣框008",        36, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 12 hoops entry 8
    {"绣框009",        38, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 13 hoops entry 9
    {"绣框010",        40, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 14 hoops entry 10
    {"绣框011",        42, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 15 hoops entry 11
    {"新增绣框000",    44, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 16 new_hoops entry 0
    {"新增绣框001",    46, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 17 new_hoops entry 1
    {"新增绣框002",    48, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 18 new_hoops entry 2
    {"新增绣框003",    50, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 19 new_hoops entry 3
    {"新增绣框004",    52, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 20 new_hoops entry 4
    {"新增绣框005",    54, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 21 new_hoops entry 5
    {"新增绣框006",    56, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 22 new_hoops entry 6
    {"新增绣框007",    58, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 23 new_hoops entry 7
    {"新增绣框008",    60, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 24 new_hoops entry 8
    {"新增绣框009",    62, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 25 new_hoops entry 9
    {"新增绣框010",    64, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 26 new_hoops entry 10
    {"新增绣框011",    66, TYPE_INT16,        0,   100,   0,   0, k_no_offset,          0, QV_NO_OPTS},  // 27 new_hoops entry 11
};
extern const int g_config_param_count = sizeof(g_config_param_table) / sizeof(g_config_param_table[0]);
// clang-format on
