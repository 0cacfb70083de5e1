// param_laser.xml: laser parameters (block _LASER_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_laser_needle[] = {
    {0, "string", "关闭"},
    {1, "string", "左"},
    {2, "string", "右"},
};
static const OptionMeta opt_laser_mode[] = {
    {0, "string", "占空比"},
    {1, "string", "频率"},
};
static const OptionMeta opt_laser_pwm[] = {
    {0, "string", "PNP"},
    {1, "string", "NPN"},
};
static const OptionMeta opt_laser_type[] = {
    {0, "string", "固态"},
    {1, "string", "玻璃"},
};

const ParamMeta g_laser_param_table[] = {
//   caption         field  type         default  value    min   max       offset  multiplier  options
    {"激光使用针杆",     0, TYPE_UINT16,       0,     0,     0,    2, k_no_offset,          0, QV_OPTS(opt_laser_needle)},  //  0 laserneedle
    {"激光X向偏移",      2, TYPE_INT16,        0,     0, -9999, 9999,           0,          1, QV_NO_OPTS               },  //  1 laserxoff
    {"激光Y向偏移",      4, TYPE_INT16,        0,     0, -9999, 9999,           0,          1, QV_NO_OPTS               },  //  2 laseryoff
    {"激光调光模式",     6, TYPE_UINT16,       0,     0,     0,    1, k_no_offset,          0, QV_OPTS(opt_laser_mode)  },  //  3 lasermode
    {"激光pwm模式",      8, TYPE_UINT16,       0,     0,     0,    1, k_no_offset,          0, QV_OPTS(opt_laser_pwm)   },  //  4 laserpwmmode
    {"激光管的频率",    10, TYPE_UINT16,      50,    50,     1,  100,           0,          1, QV_NO_OPTS               },  //  5 laserfrequency
    {"激光管的类型",    12, TYPE_UINT16,       0,     0,     0,    1, k_no_offset,          0, QV_OPTS(opt_laser_type)  },  //  6 lasertype
    {"激光最小速度",    14, TYPE_UINT16,      10,    10,     1,  200,           0,          1, QV_NO_OPTS               },  //  7 minspeed
    {"激光最大速度",    16, TYPE_UINT16,      30,    30,     1,  200,           0,          1, QV_NO_OPTS               },  //  8 maxspeed
    {"激光最小光强",    18, TYPE_UINT16,      10,    10,     1, 1000,           0,          1, QV_NO_OPTS               },  //  9 minlight
    {"激光最大光强",    20, TYPE_UINT16,     200,   200,     1, 1000,           0,          1, QV_NO_OPTS               },  // 10 maxlight
};
extern const int g_laser_param_count = sizeof(g_laser_param_table) / sizeof(g_laser_param_table[0]);
// clang-format on
