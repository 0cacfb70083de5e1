// param_x.xml: X motor parameters of every motor kind (_MOTOR_PARAM views).
// Rows whose range reaches above 32767 (up to 60000) are unsigned 16-bit:
// their block fields are unsigned and the value must keep its range.
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
const ParamMeta g_x_param_table[] = {
//   caption                field  type         default  value   min    max  offset  multiplier  options
    {"开环步进电机细分",        0, TYPE_UINT16,       0,  4000,  200, 60000,      0,          1, QV_NO_OPTS},  //  0 open_param m_PB_subdivision
    {"开环电机最大电流",        2, TYPE_INT16,        0,    25,   10,    58,      0,          1, QV_NO_OPTS},  //  1 open_param m_PB_current
    {"开环抱轴电流比例",        4, TYPE_INT16,        0,    30,   30,    69,      0,          1, QV_NO_OPTS},  //  2 open_param m_PB_coefficient
    {"两相步进电机细分",        0, TYPE_UINT16,       0,  4000,  200, 60000,      0,          1, QV_NO_OPTS},  //  3 open_param m_PB_subdivision
    {"两相电机最大电流",        2, TYPE_INT16,        0,    30,   10,    32,      0,          1, QV_NO_OPTS},  //  4 open_param m_PB_current
    {"两相抱轴电流比例",        4, TYPE_INT16,        0,    40,   30,    69,      0,          1, QV_NO_OPTS},  //  5 open_param m_PB_coefficient
    {"电流环比例",              0, TYPE_INT16,        0,  3000, 1000,  9000,      0,          1, QV_NO_OPTS},  //  6 cloop_param m_PA_000
    {"位置环增益",              2, TYPE_INT16,        0,   100,   10,  2000,      0,          1, QV_NO_OPTS},  //  7 cloop_param m_PA_003
    {"速度环比例",              4, TYPE_INT16,        0,  2500, 1000,  3000,      0,          1, QV_NO_OPTS},  //  8 cloop_param m_PA_005
    {"速度环积分",              6, TYPE_INT16,        0,    25,   10,    30,      0,          1, QV_NO_OPTS},  //  9 cloop_param m_PA_006
    {"电机最大电流",            8, TYPE_INT16,        0,     0,   10,    80,      0,          1, QV_NO_OPTS},  // 10 cloop_param m_PA_008
    {"指令脉冲方向",           10, TYPE_INT16,        0,     0,    0,     1,      0,          1, QV_NO_OPTS},  // 11 cloop_param m_PA_015
    {"初始电流",               12, TYPE_INT16,        0,    10,   10,    80,      0,          1, QV_NO_OPTS},  // 12 cloop_param m_PA_019
    {"步进电机细分",           14, TYPE_INT16,        0,  2400,    1, 10000,      0,          1, QV_NO_OPTS},  // 13 cloop_param m_PA_021
    {"电流环动态增益",         16, TYPE_INT16,        0,    20,    1,  3000,      0,          1, QV_NO_OPTS},  // 14 cloop_param m_PA_027
    {"电流环积分",             18, TYPE_INT16,        0,    25,   10,   100,      0,          1, QV_NO_OPTS},  // 15 cloop_param m_PA_001
    {"KZX控制方式选择",         0, TYPE_INT16,        0,     0,    0,     2,      0,          1, QV_NO_OPTS},  // 16 servo_param_kz_x m_P0_01
    {"KZX速度比例增益",         2, TYPE_INT16,        0,   200,    5,  2000,      0,          1, QV_NO_OPTS},  // 17 servo_param_kz_x m_P1_00
    {"KZX速度积分常数",         4, TYPE_INT16,        0,    75,    1,  1000,      0,          1, QV_NO_OPTS},  // 18 servo_param_kz_x m_P1_01
    {"KZX位置比例增益",         6, TYPE_INT16,        0,    80,    1,  1000,      0,          1, QV_NO_OPTS},  // 19 servo_param_kz_x m_P1_02
    {"KZX电机指令脉冲数",       8, TYPE_INT16,        0, 10000,    0, 30000,      0,          1, QV_NO_OPTS},  // 20 servo_param_kz_x m_P2_03
    {"KZX位置指令脉冲方向",    10, TYPE_INT16,        0,     0,    0,     1,      0,          1, QV_NO_OPTS},  // 21 servo_param_kz_x m_P0_05
    {"KZX伺服强制使能",        12, TYPE_INT16,        0,     0,    0,     1,      0,          1, QV_NO_OPTS},  // 22 servo_param_kz_x m_P5_10
    {"KZ2控制方式选择",         0, TYPE_INT16,        0,     0,    0,     2,      0,          1, QV_NO_OPTS},  // 23 servo_param_kz2_x m_Pn_001
    {"KZ2速度比例增益",         2, TYPE_INT16,        0,   200,   10,   500,      0,          1, QV_NO_OPTS},  // 24 servo_param_kz2_x m_Pn_100
    {"KZ2速度积分常数",         4, TYPE_INT16,        0,     4,    1,  1000,      0,          1, QV_NO_OPTS},  // 25 servo_param_kz2_x m_Pn_101
    {"KZ2位置比例增益",         6, TYPE_INT16,        0,   200,    1,  1000,      0,          1, QV_NO_OPTS},  // 26 servo_param_kz2_x m_Pn_102
    {"KZ2电机指令脉冲数",       8, TYPE_INT16,        0,  1910,    1, 30000,      0,          1, QV_NO_OPTS},  // 27 servo_param_kz2_x m_Pn_20E
    {"KZ2位置指令脉冲方向",    10, TYPE_INT16,        0,     1,    0,     1,      0,          1, QV_NO_OPTS},  // 28 servo_param_kz2_x m_Pn_000
    {"KZ2伺服强制使能",        12, TYPE_INT16,        0,     1,    0,     1,      0,          1, QV_NO_OPTS},  // 29 servo_param_kz2_x m_Pn_500
    {"KZ2转矩滤波系数",        14, TYPE_INT16,        0,    18,    0, 30000,      0,          1, QV_NO_OPTS},  // 30 servo_param_kz2_x m_Pn_401
};
extern const int g_x_param_count = sizeof(g_x_param_table) / sizeof(g_x_param_table[0]);
// clang-format on
