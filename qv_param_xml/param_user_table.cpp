// param_user.xml (user folder): screen rotation and current design (_User_Param).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
const ParamMeta g_user_param_table[] = {
//   caption             field  type         default  value  min  max       offset  multiplier  options
    {"屏幕旋转",             0, TYPE_UINT16,      90,    90,   0, 360, k_no_offset,          0, QV_NO_OPTS},  //  0 screen_rotate
    {"当前花版文件路径",     2, TYPE_STRING,      -1,     0,   0,   0, k_no_offset,          0, QV_NO_OPTS},  //  1 cur_pattern_path
};
extern const int g_user_param_count = sizeof(g_user_param_table) / sizeof(g_user_param_table[0]);
// clang-format on
