// param_foot.xml: presser-foot parameters (block _FOOT_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
const ParamMeta g_foot_param_table[] = {
//   caption         field  type         default  value  min   max       offset  multiplier  options
    {"压脚下降尺寸",     0, TYPE_UINT8,       35,    35,  20,   50, k_no_offset,          0, QV_NO_OPTS},  //  0 updownsize
    {"压脚工作行程",     1, TYPE_UINT8,        5,     5,   3,   15, k_no_offset,          0, QV_NO_OPTS},  //  1 worksize
    {"压脚下降系数",     2, TYPE_INT16,        8,     8,  -5,    9, k_no_offset,          0, QV_NO_OPTS},  //  2 footmodulus
    {"压脚传动比例",     4, TYPE_UINT16,    1000,  4000, 200, 4000, k_no_offset,          0, QV_NO_OPTS},  //  3 udrate
    {"压脚无效行程",     6, TYPE_UINT16,       0,     0,   0,   50, k_no_offset,          0, QV_NO_OPTS},  //  4 invalidsize
    {"压脚限位回调",     8, TYPE_UINT16,       0,     1,   1,   50, k_no_offset,          0, QV_NO_OPTS},  //  5 limitreturn
};
extern const int g_foot_param_count = sizeof(g_foot_param_table) / sizeof(g_foot_param_table[0]);
// clang-format on
