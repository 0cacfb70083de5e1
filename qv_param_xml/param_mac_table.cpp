// param_mac.xml: machine parameters (block _MAC_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_mac_break_detect[] = {
    {0, "dbid", "2011"},
    {1, "dbid", "2013"},
    {2, "dbid", "2012"},
};
// Codes count up from 0, so a code doubles as its index in the array. The machine table starts a
// fresh file at 1, which selects text id 49005.
static const OptionMeta opt_mac_lock_mode[] = {
    {0, "dbid", "2142"},
    {1, "dbid", "49005"},
};
// Entries of type "string" carry their own display text, so "360F" needs no text id. The fresh
// value 3 picks this last entry and equals the max of its row: adding an option here means raising
// that max as well.
static const OptionMeta opt_mac_cut_mode[] = {
    {0, "string", "360"},
    {1, "string", "180"},
    {2, "string", "90"},
    {3, "string", "360F"},
};
static const OptionMeta opt_mac_cut_knife[] = {
    {0, "dbid", "80044"},
    {1, "dbid", "80045"},
};
// Text ids and literal text are mixed, so type has to be looked at per option: 49004 is an id, NPN
// and PNP are shown as they stand. Id 49004 also serves code 0 of opt_mac_shake_mode and
// opt_mac_foot_type, so a change to that text shows in all three.
static const OptionMeta opt_mac_safe_mode[] = {
    {0, "dbid",   "49004"},
    {1, "string", "NPN"},
    {2, "string", "PNP"},
};
// The code acts as two sign bits: bit 0 turns X negative and bit 1 turns Y negative, so 2 gives
// X+Y- and 3 gives X-Y-.
static const OptionMeta opt_mac_xy_limit_type[] = {
    {0, "string", "X+Y+"},
    {1, "string", "X-Y+"},
    {2, "string", "X+Y-"},
    {3, "string", "X-Y-"},
};
static const OptionMeta opt_mac_xy_limit_addr[] = {
    {0, "dbid", "2161"},
    {1, "dbid", "2162"},
    {2, "dbid", "2163"},
    {3, "dbid", "2164"},
};
// The stored code is not the factor itself. Codes 0 to 3 stand for 1 shifted left by the code, so
// the fresh value 3 shows 8; codes 4 and 5 leave that pattern and name X and Y separately.
static const OptionMeta opt_mac_xy_pulse[] = {
    {0, "string", "1"},
    {1, "string", "2"},
    {2, "string", "4"},
    {3, "string", "8"},
    {4, "string", "X2Y4"},
    {5, "string", "X4Y2"},
};
static const OptionMeta opt_mac_type[] = {
    {0, "string", "MT"},
    {1, "string", "BZ1"},
    {2, "string", "BZ2"},
    {3, "string", "MTB"},
};
// Shares entries with opt_mac_main_motor under different codes: 07005 is 3 here and 2 there, KZ2
// is 4 here and 3 there. A code from one row must not be looked up in the other list.
static const OptionMeta opt_mac_xy_motor[] = {
    {0, "dbid",   "07001"},
    {1, "dbid",   "07002"},
    {2, "dbid",   "07003"},
    {3, "dbid",   "07005"},
    {4, "string", "KZ2"},
};
static const OptionMeta opt_mac_main_motor[] = {
    {0, "dbid",   "07001"},
    {1, "dbid",   "07004"},
    {2, "dbid",   "07005"},
    {3, "string", "KZ2"},
};
static const OptionMeta opt_mac_shake_mode[] = {
    {0, "dbid", "49004"},
    {1, "dbid", "49003"},
};
static const OptionMeta opt_mac_color_order[] = {
    {0, "dbid", "49009"},
    {1, "dbid", "49010"},
};
// The last entry puts Chinese text straight into the file. libxml2 takes its strings as UTF-8, so
// the literal has to reach it in that encoding.
static const OptionMeta opt_mac_foot_type[] = {
    {0, "dbid",   "49004"},
    {1, "dbid",   "80042"},
    {2, "dbid",   "80043"},
    {3, "string", "特殊(合和)"},
};

// Field offsets are independent of row order: minspeed is the second element but sits at byte 64,
// so rows can be moved as long as each keeps its offset. Value, min and max are raw numbers;
// maxspeed gets val 4 in the range 0 to 14, with 800 and 50 written beside it as offset and
// multiplier. On rows with options, max is the option count less one. An offset of 0 is still
// written, while k_no_offset and a multiplier of 0 drop their attributes. Row 28 is signed because
// its range starts at -300.
const ParamMeta g_mac_param_table[] = {
//   caption         field  type         default  value   min    max       offset  multiplier  options
    {"最高限速",         0, TYPE_UINT16,       0,     4,    0,    14,         800,         50, QV_NO_OPTS                    },  //  0 maxspeed
    {"最低限速",        64, TYPE_UINT16,       4,     4,    0,     4,         200,         50, QV_NO_OPTS                    },  //  1 minspeed
    {"面线断线检测",     2, TYPE_UINT16,       0,     2,    0,     2, k_no_offset,          0, QV_OPTS(opt_mac_break_detect) },  //  2 breakline
    {"锁头方式",         4, TYPE_UINT16,       0,     1,    0,     1, k_no_offset,          0, QV_OPTS(opt_mac_lock_mode)    },  //  3 lockmode
    {"剪线方式",         6, TYPE_UINT16,       0,     3,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_cut_mode)     },  //  4 cutmode
    {"剪线开刀方式",     8, TYPE_UINT16,       0,     1,    0,     1, k_no_offset,          0, QV_OPTS(opt_mac_cut_knife)    },  //  5 cutkaidaomode
    {"剪线电机电流",    10, TYPE_UINT16,       0,     2,    0,     3,           1,          1, QV_NO_OPTS                    },  //  6 cutelectric
    {"勾线电机电流",    12, TYPE_UINT16,       0,     2,    0,     5,           1,          1, QV_NO_OPTS                    },  //  7 hokelectric
    {"换色电机电流",    14, TYPE_UINT16,       0,     2,    0,     4,           1,          1, QV_NO_OPTS                    },  //  8 colorelectric
    {"光栅模式",        16, TYPE_UINT16,       0,     0,    0,     2, k_no_offset,          0, QV_OPTS(opt_mac_safe_mode)    },  //  9 safemode
    {"XY限位方式",      18, TYPE_UINT16,       0,     0,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_xy_limit_type)},  // 10 xylimittype
    {"XY限位位置",      20, TYPE_UINT16,       0,     3,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_xy_limit_addr)},  // 11 xylimitaddr
    {"XY脉冲倍率",      22, TYPE_UINT16,       3,     3,    0,     5, k_no_offset,          0, QV_OPTS(opt_mac_xy_pulse)     },  // 12 xypulserate
    {"机器使用类型",    24, TYPE_UINT16,       0,     0,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_type)         },  // 13 machinetype
    {"XY电机模式",      26, TYPE_UINT16,       0,     2,    0,     4, k_no_offset,          0, QV_OPTS(opt_mac_xy_motor)     },  // 14 xymotormode
    {"主轴电机模式",    28, TYPE_UINT16,       0,     1,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_main_motor)   },  // 15 mmotormode
    {"电机调试模式",    30, TYPE_UINT16,       0,     0,    0,     1, k_no_offset,          0, QV_OPTS(opt_mac_shake_mode)   },  // 16 motorshakemode
    {"换色脉冲倍率",    54, TYPE_UINT16,       0,     1,    0,     4,           1,          1, QV_NO_OPTS                    },  // 17 colorpulmul
    {"换色针杆顺序",    62, TYPE_UINT16,       0,     0,    0,     1, k_no_offset,          0, QV_OPTS(opt_mac_color_order)  },  // 18 changecolor
    {"主传动比",        32, TYPE_UINT16,       0,   300,  180,   400,           0,          1, QV_NO_OPTS                    },  // 19 mainratio
    {"锁头步长",        34, TYPE_UINT16,       0,   200,    0,   255,           0,          1, QV_NO_OPTS                    },  // 20 lockstep
    {"剪线起始角度",    36, TYPE_UINT16,       0,   280,  240,   320,           0,          1, QV_NO_OPTS                    },  // 21 trimstartangle
    {"剪线闭合延时",    38, TYPE_UINT16,       0,     0,    0,   250,           0,          1, QV_NO_OPTS                    },  // 22 cutclosedelay
    {"剪线停止脉冲",    40, TYPE_UINT16,       0,    20,    0,   255,           0,          1, QV_NO_OPTS                    },  // 23 cutstoppluse
    {"剪线主轴延时",    42, TYPE_UINT16,       0,   100,    0,  1000,           0,          1, QV_NO_OPTS                    },  // 24 cutmainaxisdelay
    {"勾线起始角度",    44, TYPE_UINT16,       0,   200,   70,   350,           0,          1, QV_NO_OPTS                    },  // 25 hookstartAngle
    {"勾线运行角度",    46, TYPE_UINT16,       0,    95,    0,   255,           0,          1, QV_NO_OPTS                    },  // 26 hookrunangle
    {"勾线停止脉冲",    48, TYPE_UINT16,       0,     3,    0,   255,           0,          1, QV_NO_OPTS                    },  // 27 hokstoppluse
    {"雕孔位置偏移",    50, TYPE_INT16,        0,     0, -300,   300,           0,          1, QV_NO_OPTS                    },  // 28 diaokongoffset
    {"独立压脚功能",    52, TYPE_UINT16,       0,     0,    0, 10000,           0,          1, QV_NO_OPTS                    },  // 29 footfunction
    {"剪线电机脉冲",    56, TYPE_UINT16,       0,    93,    0,   200,           0,          1, QV_NO_OPTS                    },  // 30 cutelecpul
    {"勾线回退脉冲",    58, TYPE_UINT16,       0,     0,    0,   255,           0,          1, QV_NO_OPTS                    },  // 31 hookbackpul
    {"独立压脚类型",    60, TYPE_UINT16,       0,     0,    0,     3, k_no_offset,          0, QV_OPTS(opt_mac_foot_type)    },  // 32 cutdaoweipluse
};
// Derived from the array, so a new row is counted without further edits. A const at namespace
// scope is private to its source file by default; extern makes the count visible to the generator,
// and the table itself gets the same effect from its declaration in param_tables.h.
extern const int g_mac_param_count = sizeof(g_mac_param_table) / sizeof(g_mac_param_table[0]);
// clang-format on
