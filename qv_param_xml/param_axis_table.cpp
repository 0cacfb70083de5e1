// param_axis.xml: main-shaft motor parameters of every motor kind (_AXIS_PARAM,
// 45 u16 fields in row order).
// Rows whose range reaches above 32767 (up to 60000) are unsigned 16-bit:
// their block fields are unsigned and the value must keep its range.
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_axis_enc_dir[] = {
    {0, "dbid", "80050"},
    {1, "dbid", "80051"},
};
// The field of the row using this list holds the code on the left, not the number in the text: its
// value 2 selects "2000", while 2000 itself would lie outside the row's range of 0 to 3. The texts
// here are literal strings, unlike the encoder direction entries above, which carry a number
// marked "dbid". The codes run without a gap over the row's min to max, so an added entry needs
// the row's max raised with it.
static const OptionMeta opt_axis_enc_val[] = {
    {0, "string", "0"},
    {1, "string", "1000"},
    {2, "string", "2000"},
    {3, "string", "4000"},
};
// The code, not the position in an ordered list of names, ties a number to a motor: the texts
// follow no sorted order, and "70-030" comes last as 6. Add a model at the end with code 7 and
// raise the max of the motorModel row from 6 to 7. Renumbering the entries would make a code that
// is already held name another motor; the row's value 5, for example, selects "80-330" only while
// this order stands.
static const OptionMeta opt_axis_motor_model[] = {
    {0, "string", "70-330"},
    {1, "string", "70-342"},
    {2, "string", "57-355"},
    {3, "string", "60-355"},
    {4, "string", "70-025"},
    {5, "string", "80-330"},
    {6, "string", "70-030"},
};
// Text and code are the same here, so code 1 reads "1", and the texts need no "dbid" number. Only
// the pulseDir row takes this list. The other pulse direction rows, posPulseDir, kzmPosPulseDir
// and kz2PosPulseDir, have the same range of 0 to 1 but no options, with offset 0 and multiplier 1
// like the plain numbers.
static const OptionMeta opt_axis_pulse_dir[] = {
    {0, "string", "0"},
    {1, "string", "1"},
};

// Field is the byte position in the block: two bytes per row make it twice the row number, from 0
// to 88, and the block 90 bytes long. A new row must keep that step and agree with the block's
// layout. The two current limits need TYPE_UINT16, since 60000 read as a signed 16-bit number
// would be -5536. Rows with an option list have k_no_offset and multiplier 0, the others offset 0
// and multiplier 1. The default column is 0 even where min is higher (speedFilter starts at 10),
// whereas the value column lies within min and max in every row.
const ParamMeta g_axis_param_table[] = {
//   caption                field  type         default  value   min    max       offset  multiplier  options
    {"编码器方向",              0, TYPE_INT16,        0,     0,    0,     1, k_no_offset,          0, QV_OPTS(opt_axis_enc_dir)    },  //  0 encoderDir
    {"主轴编码器值",            2, TYPE_INT16,        0,     2,    0,     3, k_no_offset,          0, QV_OPTS(opt_axis_enc_val)    },  //  1 encoderVal
    {"电机型号",                4, TYPE_INT16,        0,     5,    0,     6, k_no_offset,          0, QV_OPTS(opt_axis_motor_model)},  //  2 motorModel
    {"指令脉冲方向",            6, TYPE_INT16,        0,     0,    0,     1, k_no_offset,          0, QV_OPTS(opt_axis_pulse_dir)  },  //  3 pulseDir
    {"低速电流限制",            8, TYPE_UINT16,       0,   223,    1, 60000,           0,          1, QV_NO_OPTS                   },  //  4 lowSpeedCurrent
    {"高速电流限制",           10, TYPE_UINT16,       0,   334,    1, 60000,           0,          1, QV_NO_OPTS                   },  //  5 highSpeedCurrent
    {"速度检测滤波",           12, TYPE_INT16,        0,   100,   10,  1000,           0,          1, QV_NO_OPTS                   },  //  6 speedFilter
    {"型号代码",               14, TYPE_INT16,        0,     0,    0,     2,           0,          1, QV_NO_OPTS                   },  //  7 modelCode
    {"速度比例增益",           16, TYPE_INT16,        0,   100,    5,  2000,           0,          1, QV_NO_OPTS                   },  //  8 speedPropGain
    {"速度积分常数",           18, TYPE_INT16,        0,   100,    1,  1000,           0,          1, QV_NO_OPTS                   },  //  9 speedIntConst
    {"位置比例增益",           20, TYPE_INT16,        0,    25,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 10 posPropGain
    {"电机指令脉冲数",         22, TYPE_INT16,        0,   522,    0, 30000,           0,          1, QV_NO_OPTS                   },  // 11 motorPulseNum
    {"位置指令脉冲输入",       24, TYPE_INT16,        0,     0,    0,     0,           0,          1, QV_NO_OPTS                   },  // 12 posPulseInput
    {"位置指令脉冲方向",       26, TYPE_INT16,        0,     0,    0,     1,           0,          1, QV_NO_OPTS                   },  // 13 posPulseDir
    {"位置超差无效",           28, TYPE_INT16,        0,     1,    0,     1,           0,          1, QV_NO_OPTS                   },  // 14 posErrorInvalid
    {"指令脉冲滤波",           30, TYPE_INT16,        0,     0,    0,   100,           0,          1, QV_NO_OPTS                   },  // 15 pulseFilter
    {"电流参数1",              32, TYPE_INT16,        0,    36,   10,    80,           0,          1, QV_NO_OPTS                   },  // 16 currentParam1
    {"电流参数2",              34, TYPE_INT16,        0,    75,   10,   120,           0,          1, QV_NO_OPTS                   },  // 17 currentParam2
    {"最大电流限制",           36, TYPE_INT16,        0,  1500, 1000,  3000,           0,          1, QV_NO_OPTS                   },  // 18 maxCurrentLimit
    {"转子惯量",               38, TYPE_INT16,        0,    25,   10,   156,           0,          1, QV_NO_OPTS                   },  // 19 rotorInertia
    {"额定力矩",               40, TYPE_INT16,        0,    50,   20,   500,           0,          1, QV_NO_OPTS                   },  // 20 ratedTorque
    {"额定转速",               42, TYPE_INT16,        0,  2400, 2000,  5000,           0,          1, QV_NO_OPTS                   },  // 21 ratedSpeed
    {"峰值转速",               44, TYPE_INT16,        0,  3500, 2000,  8000,           0,          1, QV_NO_OPTS                   },  // 22 peakSpeed
    {"额定线电流",             46, TYPE_INT16,        0,   500,  200,  2000,           0,          1, QV_NO_OPTS                   },  // 23 ratedLineCurrent
    {"力矩系数",               48, TYPE_INT16,        0,    10,    5,    50,           0,          1, QV_NO_OPTS                   },  // 24 torqueCoeff
    {"保护电流",               50, TYPE_INT16,        0,   330,  100,   500,           0,          1, QV_NO_OPTS                   },  // 25 protectCurrent
    {"负载惯量比",             52, TYPE_INT16,        0,   100,  100,  1000,           0,          1, QV_NO_OPTS                   },  // 26 loadInertiaRatio
    {"编码器位数",             54, TYPE_INT16,        0,  1000,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 27 encoderBits
    {"电机极对数",             56, TYPE_INT16,        0,     5,    4,     5,           0,          1, QV_NO_OPTS                   },  // 28 motorPoles
    {"零位偏置角",             58, TYPE_INT16,        0,  1800,    0,  3600,           0,          1, QV_NO_OPTS                   },  // 29 zeroOffsetAngle
    {"KZM控制方式选择",        60, TYPE_INT16,        0,     0,    0,     2,           0,          1, QV_NO_OPTS                   },  // 30 kzmControlMode
    {"KZM速度比例增益",        62, TYPE_INT16,        0,   200,    5,  2000,           0,          1, QV_NO_OPTS                   },  // 31 kzmSpeedPropGain
    {"KZM速度积分常数",        64, TYPE_INT16,        0,    75,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 32 kzmSpeedIntConst
    {"KZM位置比例增益",        66, TYPE_INT16,        0,    80,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 33 kzmPosPropGain
    {"KZM电机指令脉冲数",      68, TYPE_INT16,        0, 10000,    0, 30000,           0,          1, QV_NO_OPTS                   },  // 34 kzmMotorPulseNum
    {"KZM位置指令脉冲方向",    70, TYPE_INT16,        0,     0,    0,     1,           0,          1, QV_NO_OPTS                   },  // 35 kzmPosPulseDir
    {"KZM伺服强制使能",        72, TYPE_INT16,        0,     0,    0,     1,           0,          1, QV_NO_OPTS                   },  // 36 kzmServoEnable
    {"KZ2控制方式选择",        74, TYPE_INT16,        0,     0,    0,     2,           0,          1, QV_NO_OPTS                   },  // 37 kz2ControlMode
    {"KZ2速度比例增益",        76, TYPE_INT16,        0,   200,   10,   500,           0,          1, QV_NO_OPTS                   },  // 38 kz2SpeedPropGain
    {"KZ2速度积分常数",        78, TYPE_INT16,        0,    75,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 39 kz2SpeedIntConst
    {"KZ2位置比例增益",        80, TYPE_INT16,        0,    80,    1,  1000,           0,          1, QV_NO_OPTS                   },  // 40 kz2PosPropGain
    {"KZ2电机指令脉冲数",      82, TYPE_INT16,        0, 10000,    1, 30000,           0,          1, QV_NO_OPTS                   },  // 41 kz2MotorPulseNum
    {"KZ2位置指令脉冲方向",    84, TYPE_INT16,        0,     0,    0,     1,           0,          1, QV_NO_OPTS                   },  // 42 kz2PosPulseDir
    {"KZ2伺服强制使能",        86, TYPE_INT16,        0,     0,    0,     1,           0,          1, QV_NO_OPTS                   },  // 43 kz2ServoEnable
    {"KZ2转矩滤波系数",        88, TYPE_INT16,        0,    50,    0, 30000,           0,          1, QV_NO_OPTS                   },  // 44 kz2TorqueFilter
};
// The division gives the number of rows, 45, so the count follows the table when a row is added or
// removed. It has to stand after the table in this file, where the array's full size is known; a
// declaration without a bound gives sizeof nothing to measure. A const at namespace scope is
// private to its file by default in C++, and extern makes the count visible to other files. Being
// a constant expression, it is set before any start-up code runs.
extern const int g_axis_param_count = sizeof(g_axis_param_table) / sizeof(g_axis_param_table[0]);
// clang-format on
