// param_bead.xml: bead parameters (block _BEAD_PARAM), left head and right head.
// The right head's captions are loaded and saved with the left head's file;
// a generated file has only the left head's rows.
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_bead_needle_bar[] = {
    {0, "dbid", "49004"},
    {1, "dbid", "49006"},
    {2, "dbid", "49007"},
    {3, "dbid", "80026"},
};

// Each field is one byte, so field and row number agree here, 0 to 24. Rows 3 to 23 come in groups
// of three, one each for A, B and C, with equal limits inside a group; the remaining four rows
// have no such split. A maximum of 255 already fills the byte and cannot grow without a wider
// type. limitspeed holds a small code because a speed in the hundreds would not fit: taken as code
// times multiplier plus offset, 0 gives 500, 3 gives 650 and 9 gives 950. risetime has value 2,
// its minimum, although its default column is 0.
const ParamMeta g_bead_param_table[] = {
//   caption         field  type        default  value  min  max       offset  multiplier  options
    {"珠子使用针杆",     0, TYPE_UINT8,       0,     0,   0,   3, k_no_offset,          0, QV_OPTS(opt_bead_needle_bar)},  //  0 useneedle
    {"珠子升降时间",     1, TYPE_UINT8,       0,     2,   2,  10,           0,          1, QV_NO_OPTS                  },  //  1 risetime
    {"珠子刺绣限速",     2, TYPE_UINT8,       0,     0,   0,   9,         500,         50, QV_NO_OPTS                  },  //  2 limitspeed
    {"A珠接珠设置",      3, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  3 getAset
    {"B珠接珠设置",      4, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  4 getBset
    {"C珠接珠设置",      5, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  5 getCset
    {"A珠出珠设置",      6, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  6 giveAset
    {"B珠出珠设置",      7, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  7 giveBset
    {"C珠出珠设置",      8, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                  },  //  8 giveCset
    {"A珠下珠颗数",      9, TYPE_UINT8,       0,     1,   0,  99,           0,          1, QV_NO_OPTS                  },  //  9 downAnum
    {"B珠下珠颗数",     10, TYPE_UINT8,       0,     1,   0,  99,           0,          1, QV_NO_OPTS                  },  // 10 downBnum
    {"C珠下珠颗数",     11, TYPE_UINT8,       0,     1,   0,  99,           0,          1, QV_NO_OPTS                  },  // 11 downCnum
    {"A珠下珠速度",     12, TYPE_UINT8,       0,     1,   0,  15,           0,          1, QV_NO_OPTS                  },  // 12 downAspeed
    {"B珠下珠速度",     13, TYPE_UINT8,       0,     1,   0,  15,           0,          1, QV_NO_OPTS                  },  // 13 downBspeed
    {"C珠下珠速度",     14, TYPE_UINT8,       0,     1,   0,  15,           0,          1, QV_NO_OPTS                  },  // 14 downCspeed
    {"A珠发送角度",     15, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 15 sendAangle
    {"B珠发送角度",     16, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 16 sendBangle
    {"C珠发送角度",     17, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 17 sendCangle
    {"A珠发送时间",     18, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 18 sendAtime
    {"B珠发送时间",     19, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 19 sendBtime
    {"C珠发送时间",     20, TYPE_UINT8,       0,     1,   0,  80,           0,          1, QV_NO_OPTS                  },  // 20 sendCtime
    {"A珠回退角度",     21, TYPE_UINT8,       0,     1,   0, 120,           0,          1, QV_NO_OPTS                  },  // 21 backAangle
    {"B珠回退角度",     22, TYPE_UINT8,       0,     1,   0, 120,           0,          1, QV_NO_OPTS                  },  // 22 backBangle
    {"C珠回退角度",     23, TYPE_UINT8,       0,     1,   0, 120,           0,          1, QV_NO_OPTS                  },  // 23 backCangle
    {"珠片切刀时间",    24, TYPE_UINT8,       0,     1,   0,  50,           0,          1, QV_NO_OPTS                  },  // 24 cuttime
};
// This comes to 25, the left head's rows alone; the right head's table is counted separately
// below. Code that walks both tables needs both counts, 49 rows together. The extern keyword gives
// the constant external linkage, which a namespace-scope const lacks by default, so other files
// can link to it.
extern const int g_bead_param_count = sizeof(g_bead_param_table) / sizeof(g_bead_param_table[0]);

// Apart from the caption, each row repeats the left head's row for the same field: type, value,
// limits, offset and multiplier. A limit changed for one head therefore has to be changed in both
// tables if the heads are to stay alike. The needle bar row has no counterpart, so field 0 is
// absent and the row number is one less than the field: limitspeed is row 1 here but row 2 on the
// left, both with field 2. Match rows by field, never by index. Fields repeat between the tables,
// so only the "右_" prefix keeps the captions of the two heads apart.
const ParamMeta g_bead_param_right_table[] = {
//   caption            field  type        default  value  min  max  offset  multiplier  options
    {"右_珠子升降时间",     1, TYPE_UINT8,       0,     2,   2,  10,      0,          1, QV_NO_OPTS},  //  0 risetime
    {"右_珠子刺绣限速",     2, TYPE_UINT8,       0,     0,   0,   9,    500,         50, QV_NO_OPTS},  //  1 limitspeed
    {"右_A珠接珠设置",      3, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  2 getAset
    {"右_B珠接珠设置",      4, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  3 getBset
    {"右_C珠接珠设置",      5, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  4 getCset
    {"右_A珠出珠设置",      6, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  5 giveAset
    {"右_B珠出珠设置",      7, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  6 giveBset
    {"右_C珠出珠设置",      8, TYPE_UINT8,       0,     1,   0, 255,      0,          1, QV_NO_OPTS},  //  7 giveCset
    {"右_A珠下珠颗数",      9, TYPE_UINT8,       0,     1,   0,  99,      0,          1, QV_NO_OPTS},  //  8 downAnum
    {"右_B珠下珠颗数",     10, TYPE_UINT8,       0,     1,   0,  99,      0,          1, QV_NO_OPTS},  //  9 downBnum
    {"右_C珠下珠颗数",     11, TYPE_UINT8,       0,     1,   0,  99,      0,          1, QV_NO_OPTS},  // 10 downCnum
    {"右_A珠下珠速度",     12, TYPE_UINT8,       0,     1,   0,  15,      0,          1, QV_NO_OPTS},  // 11 downAspeed
    {"右_B珠下珠速度",     13, TYPE_UINT8,       0,     1,   0,  15,      0,          1, QV_NO_OPTS},  // 12 downBspeed
    {"右_C珠下珠速度",     14, TYPE_UINT8,       0,     1,   0,  15,      0,          1, QV_NO_OPTS},  // 13 downCspeed
    {"右_A珠发送角度",     15, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 14 sendAangle
    {"右_B珠发送角度",     16, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 15 sendBangle
    {"右_C珠发送角度",     17, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 16 sendCangle
    {"右_A珠发送时间",     18, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 17 sendAtime
    {"右_B珠发送时间",     19, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 18 sendBtime
    {"右_C珠发送时间",     20, TYPE_UINT8,       0,     1,   0,  80,      0,          1, QV_NO_OPTS},  // 19 sendCtime
    {"右_A珠回退角度",     21, TYPE_UINT8,       0,     1,   0, 120,      0,          1, QV_NO_OPTS},  // 20 backAangle
    {"右_B珠回退角度",     22, TYPE_UINT8,       0,     1,   0, 120,      0,          1, QV_NO_OPTS},  // 21 backBangle
    {"右_C珠回退角度",     23, TYPE_UINT8,       0,     1,   0, 120,      0,          1, QV_NO_OPTS},  // 22 backCangle
    {"右_珠片切刀时间",    24, TYPE_UINT8,       0,     1,   0,  50,      0,          1, QV_NO_OPTS},  // 23 cuttime
};
// This is 24, one less than the left head's count, because the needle bar row is left out. The two
// counts are not interchangeable: a loop over this table run with the left count of 25 would read
// one row past its end. As the value is computed from the array, adding a row above needs no edit
// here, but the sum stays right only while the table and its element type named in the division
// belong together.
extern const int g_bead_param_right_count = sizeof(g_bead_param_right_table) / sizeof(g_bead_param_right_table[0]);
// clang-format on
