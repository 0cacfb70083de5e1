// param_cord.xml: cord parameters (block _CORD_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_cord_needle_pos[] = {
    {0, "dbid", "49004"},
    {1, "dbid", "49006"},
    {2, "dbid", "49007"},
};
static const OptionMeta opt_cord_rack_type[] = {
    {0, "string", "JY"},
    {1, "string", "GJ"},
    {2, "string", "GJ2"},
};
static const OptionMeta opt_cord_lift_mode[] = {
    {0, "dbid", "49008"},
    {1, "dbid", "49005"},
};
static const OptionMeta opt_cord_loop_ratio[] = {
    {0, "string", "2.0"},
    {1, "string", "2.5"},
};

const ParamMeta g_cord_param_table[] = {
//   caption         field  type        default  value  min  max       offset  multiplier  options
    {"绳绣绣针位置",     0, TYPE_UINT8,       0,     0,   0,   2, k_no_offset,          0, QV_OPTS(opt_cord_needle_pos)},  //  0 needlepos
    {"绳绣刺绣限速",     1, TYPE_UINT8,       0,     0,   0,  14,         300,         50, QV_NO_OPTS                  },  //  1 emblimitspd
    {"绳绣架子类型",     2, TYPE_UINT8,       0,     0,   0,   2, k_no_offset,          0, QV_OPTS(opt_cord_rack_type) },  //  2 shelftype
    {"绳绣升降方式",     3, TYPE_UINT8,       0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_cord_lift_mode) },  //  3 riseway
    {"绳绣摆幅调整",     4, TYPE_UINT8,       0,     1,   0,  20,           0,          1, QV_NO_OPTS                  },  //  4 ampadjust
    {"绳绣松紧调整",     5, TYPE_UINT8,       0,     1,   0,   9,           0,          1, QV_NO_OPTS                  },  //  5 elasadjust
    {"绳绣升降速度",     6, TYPE_UINT8,       0,     1,   0,   4,           0,          1, QV_NO_OPTS                  },  //  6 risespeed
    {"绳绣打环倍率",     7, TYPE_UINT8,       0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_cord_loop_ratio)},  //  7 looprate
};
extern const int g_cord_param_count = sizeof(g_cord_param_table) / sizeof(g_cord_param_table[0]);
// clang-format on
