// param_emb.xml: embroidery parameters (block _EMB_PARAM).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_jump_trim[] = {
    {0, "dbid",   "3001"},
    {1, "string", "1"},
    {2, "string", "2"},
    {3, "string", "3"},
    {4, "string", "4"},
    {5, "string", "5"},
    {6, "string", "6"},
    {7, "string", "7"},
    {8, "string", "8"},
    {9, "string", "9"},
};
// Values 1 to 7 carry the ids 3021 to 3027 in ascending order, so topTBdetect's value 5 selects
// 3025. Value 0 has an id from a different range and cannot be derived from that run.
static const OptionMeta opt_top_detect[] = {
    {0, "dbid", "49002"},
    {1, "dbid", "3021"},
    {2, "dbid", "3022"},
    {3, "dbid", "3023"},
    {4, "dbid", "3024"},
    {5, "dbid", "3025"},
    {6, "dbid", "3026"},
    {7, "dbid", "3027"},
};
// The ids run against the values here: 1 selects 3033 and 3 selects 3031. An id computed from the
// value, as the upper-thread list might suggest, would pick the wrong text. Value 0 shares id
// 49002 with that list.
static const OptionMeta opt_bottom_detect[] = {
    {0, "dbid", "49002"},
    {1, "dbid", "3033"},
    {2, "dbid", "3032"},
    {3, "dbid", "3031"},
};
// The parameter holds the index and not the angle. Each step adds 10, so index 3 stands for "230"
// and uplinelockangle's value 0 for "200".
static const OptionMeta opt_clamp_angle[] = {
    {0, "string", "200"},
    {1, "string", "210"},
    {2, "string", "220"},
    {3, "string", "230"},
    {4, "string", "240"},
    {5, "string", "250"},
};
// Index i stands for 0.5 mm plus i times 0.1 mm; the value 3 of jumplocklen therefore means
// "0.8mm".
static const OptionMeta opt_trim_lock_len[] = {
    {0, "string", "0.5mm"},
    {1, "string", "0.6mm"},
    {2, "string", "0.7mm"},
    {3, "string", "0.8mm"},
    {4, "string", "0.9mm"},
    {5, "string", "1.0mm"},
};
// Two-state list shared by many rows of the table, so changing a text id here changes all of those
// parameters at once. The ids descend: 0 selects 49001 and 1 selects 49000.
static const OptionMeta opt_switch_common_A[] = {
    {0, "dbid", "49001"},
    {1, "dbid", "49000"},
};
static const OptionMeta opt_big_step[] = {
    {0, "dbid", "3101"},
    {1, "dbid", "3102"},
};
// The texts equal the indices, but the row still goes through the option list, unlike
// jumplocktimes, which has no options and uses offset 0 with multiplier 1.
static const OptionMeta opt_satin_comp[] = {
    {0, "string", "0"},
    {1, "string", "1"},
    {2, "string", "2"},
    {3, "string", "3"},
    {4, "string", "4"},
    {5, "string", "5"},
};
// The texts are literal (millimetre, inch) and not ids, so they have no dbid to look up.
static const OptionMeta opt_unit_convert[] = {
    {0, "string", "毫米"},
    {1, "string", "英寸"},
};
// Literal texts again: 0 is the current needle, 1 the default needle.
static const OptionMeta opt_frame_needle[] = {
    {0, "string", "当前针"},
    {1, "string", "默认针"},
};
// Index i stands for 6.5 mm plus i times 0.5 mm, so jumpsteps with value 1 means "7.0mm".
static const OptionMeta opt_auto_jump[] = {
    {0, "string", "6.5mm"},
    {1, "string", "7.0mm"},
    {2, "string", "7.5mm"},
    {3, "string", "8.0mm"},
    {4, "string", "8.5mm"},
};
// Steps of 1 mm starting at 2.0 mm: index 0, the value in the table, is "2.0mm" and index 7 is
// "9.0mm". The index is therefore two less than the length in millimetres.
static const OptionMeta opt_auto_slow[] = {
    {0, "string", "2.0mm"},
    {1, "string", "3.0mm"},
    {2, "string", "4.0mm"},
    {3, "string", "5.0mm"},
    {4, "string", "6.0mm"},
    {5, "string", "7.0mm"},
    {6, "string", "8.0mm"},
    {7, "string", "9.0mm"},
};
// Index i stands for 60 plus 10 times i percent, so a larger index means a higher percentage;
// jumpspddown starts at "60%".
static const OptionMeta opt_jump_slow[] = {
    {0, "string", "60%"},
    {1, "string", "70%"},
    {2, "string", "80%"},
    {3, "string", "90%"},
};
// The kind is set per option and not per list: 0 takes its text from an id, while 1 to 3 are
// literal digits.
static const OptionMeta opt_break_beep[] = {
    {0, "dbid",   "49004"},
    {1, "string", "1"},
    {2, "string", "2"},
    {3, "string", "3"},
};
// These ids begin with a zero. They are strings, so the zero is kept; written as a number, 03341
// would be an octal literal with the value 1761.
static const OptionMeta opt_head_patch[] = {
    {0, "dbid", "03341"},
    {1, "dbid", "03342"},
};
// Second two-state list, with other text ids than opt_switch_common_A. Only ifthickmaterial and
// completebeep use it, so the two lists cannot be swapped without changing the wording shown for a
// row.
static const OptionMeta opt_switch_common_B[] = {
    {0, "dbid", "49004"},
    {1, "dbid", "49003"},
};
static const OptionMeta opt_red_light[] = {
    {0, "dbid", "80040"},
    {1, "dbid", "80041"},
};

// Row order is file order, not block order: fields 82, 84 and 86 sit between 22 and 24. Fields
// step by 2, the width of a TYPE_UINT16, and none repeats. In rows with options, max is the last
// option index, so a longer list needs a larger max too. The other numeric rows store a step:
// maxlimitspd with value 4, offset 800 and multiplier 50 gives 800 + 4 * 50 = 1000. The last two
// rows are special: one has k_no_field and so no place in the block, the other is a colour array
// whose range columns are all 0.
const ParamMeta g_emb_param_table[] = {
//   caption              field  type              default  value  min  max       offset  multiplier  options
    {"跳针剪线针数",          0, TYPE_UINT16,            0,     3,   0,   9, k_no_offset,          0, QV_OPTS(opt_jump_trim)      },  //  0 jumptrimstNum
    {"面线剪线长度",          2, TYPE_UINT16,            0,     3,   0,   5,           1,          1, QV_NO_OPTS                  },  //  1 toptrimlen
    {"面线断线检测",          4, TYPE_UINT16,            1,     5,   0,   7, k_no_offset,          0, QV_OPTS(opt_top_detect)     },  //  2 topTBdetect
    {"底线断线检测",          6, TYPE_UINT16,            1,     3,   0,   3, k_no_offset,          0, QV_OPTS(opt_bottom_detect)  },  //  3 bottonTBdetect
    {"线夹锁线角度",          8, TYPE_UINT16,            0,     0,   0,   5, k_no_offset,          0, QV_OPTS(opt_clamp_angle)    },  //  4 uplinelockangle
    {"剪线锁针次数",         10, TYPE_UINT16,            0,     1,   0,   3,           0,          1, QV_NO_OPTS                  },  //  5 jumplocktimes
    {"剪线锁针长度",         12, TYPE_UINT16,            0,     3,   0,   5, k_no_offset,          0, QV_OPTS(opt_trim_lock_len)  },  //  6 jumplocklen
    {"断线自动回退",         14, TYPE_UINT16,            0,     8,   0,   9,           0,          1, QV_NO_OPTS                  },  //  7 breakback
    {"自动设置起点",         16, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  //  8 autosetstart
    {"自动返回起点",         18, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  //  9 autobackstart
    {"拉杆连续倒针",         20, TYPE_UINT16,            0,     0,   0,   9,           0,          1, QV_NO_OPTS                  },  // 10 backstnum
    {"大步刺绣方式",         22, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_big_step)       },  // 11 longembtype
    {"挨针补偿设置",         82, TYPE_UINT16,            0,     0,   0,   5, k_no_offset,          0, QV_OPTS(opt_satin_comp)     },  // 12 satincomplevel
    {"毫米英寸转换",         84, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_unit_convert)   },  // 13 unitconvertmode
    {"走框使用针杆",         86, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_frame_needle)   },  // 14 framenneedlemode
    {"自动跳跃针步",         24, TYPE_UINT16,            0,     1,   0,   4, k_no_offset,          0, QV_OPTS(opt_auto_jump)      },  // 15 jumpsteps
    {"自动降速针步",         26, TYPE_UINT16,            0,     0,   0,   7, k_no_offset,          0, QV_OPTS(opt_auto_slow)      },  // 16 spddownsteps
    {"连续跳针降速",         28, TYPE_UINT16,            0,     0,   0,   3, k_no_offset,          0, QV_OPTS(opt_jump_slow)      },  // 17 jumpspddown
    {"启动主轴转速",         30, TYPE_UINT16,            0,     4,   0,  14,          60,         10, QV_NO_OPTS                  },  // 18 mainaxisspd
    {"最高限制速度",         32, TYPE_UINT16,            0,     4,   0,  14,         800,         50, QV_NO_OPTS                  },  // 19 maxlimitspd
    {"最高移框速度",         34, TYPE_UINT16,            0,     2,   0,   8,           1,          1, QV_NO_OPTS                  },  // 20 maxmoveframespd
    {"步进换色速度",         36, TYPE_UINT16,            0,     5,   0,   9,           0,          1, QV_NO_OPTS                  },  // 21 chgcolorspd
    {"同色自动启动",         38, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 22 samecolorauto
    {"越框拉杆停机",         40, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 23 movestopframe
    {"刺绣机针杆数",         42, TYPE_UINT16,            0,    14,   0,  14,           1,          1, QV_NO_OPTS                  },  // 24 stitchnumber
    {"雕孔刀针位置",         44, TYPE_UINT16,            0,     0,   0,  15,           0,          1, QV_NO_OPTS                  },  // 25 boringpos
    {"花版循环刺绣",         46, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 26 repeatemb
    {"是否使用剪线",         48, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 27 usetrim
    {"断线升起落架",         50, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 28 breakthreadup
    {"上电复位绣框",         52, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 29 framerest
    {"变速针步数值",         54, TYPE_UINT16,            0,    15,   0,  15,           0,          1, QV_NO_OPTS                  },  // 30 chgspeedstnum
    {"主轴刹车延迟",         56, TYPE_UINT16,            0,     7,   0,  19,           1,          1, QV_NO_OPTS                  },  // 31 brakedelay
    {"剪线后动绣框",         58, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 32 cutframemove
    {"勾线电机速度",         60, TYPE_UINT16,            0,     4,   0,   4,           1,          1, QV_NO_OPTS                  },  // 33 hookmotorspeed
    {"断线声音间隔",         62, TYPE_UINT16,            1,     1,   0,   3, k_no_offset,          0, QV_OPTS(opt_break_beep)     },  // 34 breakbeep
    {"自动返回偏移",         64, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 35 autobackoffset
    {"全头补绣针数",         66, TYPE_UINT16,            0,     0,   0,   6,           0,          1, QV_NO_OPTS                  },  // 36 allpatchnumber
    {"机头补绣方式",         68, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_head_patch)     },  // 37 patchmethod
    {"启动慢动针数",         70, TYPE_UINT16,            0,     0,   0,   9,           0,          1, QV_NO_OPTS                  },  // 38 slowneedle
    {"是否刺绣厚料",         72, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_B)},  // 39 ifthickmaterial
    {"是否停止锁轴",         74, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 40 stoplockaxes
    {"定位红光模式",         76, TYPE_UINT16,            0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_red_light)      },  // 41 lightstitchtype
    {"启动回停机点",         78, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 42 startgobackstop
    {"完成声音提示",         80, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_B)},  // 43 completebeep
    {"是否开启截屏", k_no_field, TYPE_UINT16,            0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_switch_common_A)},  // 44 no block field
    {"针杆颜色",            514, TYPE_COLOR_ARRAY,       0,     0,   0,   0, k_no_offset,          0, QV_NO_OPTS                  },  // 45 change_color
};
// The division works because the array's full type is visible here; through a pointer it would not
// give the row count. It yields 46 and follows added or removed rows by itself. A namespace-scope
// const has internal linkage by default in C++, so extern is needed for other source files to link
// to the count.
extern const int g_emb_param_count = sizeof(g_emb_param_table) / sizeof(g_emb_param_table[0]);
// clang-format on
