// param_gold.xml: sequin parameters (block _MSEQU_PARAM, every field u8).
// Data only: one row per parameter, in the element order of a generated file.
#include "qv_param_xml/param_tables.h"

// clang-format off
static const OptionMeta opt_seq_lift_type[] = {
    {0, "dbid", "49005"},
    {1, "dbid", "49008"},
};
// Shared by leftmode and rightmode, so an edit here changes both sides. The value 5 in both rows
// selects "ABCD"; "AB+CD" is a separate choice at 4. Only 0 takes its text from an id, the rest
// are literal. A new entry belongs at the end, since inserting one would give stored values
// another meaning, and max in both rows has to grow with it.
static const OptionMeta opt_seq_side_mode[] = {
    {0, "dbid",   "49004"},
    {1, "string", "A"},
    {2, "string", "AB"},
    {3, "string", "ABC"},
    {4, "string", "AB+CD"},
    {5, "string", "ABCD"},
    {6, "string", "A->F"},
};
// Id 49005 stands at value 1 here but at value 0 in opt_seq_lift_type. An id names a text and says
// nothing about the number stored, so the two lists cannot replace each other although both have
// two entries.
static const OptionMeta opt_seq_cut_mode[] = {
    {0, "dbid", "49004"},
    {1, "dbid", "49005"},
};
// Index i stands for a rate of 1.0 plus i times 0.1. The value 5 in leftrate and rightrate
// therefore means "1.5", and the highest index, 10, means "2.0". The parameter holds the index, so
// code that needs the factor has to convert it first.
static const OptionMeta opt_seq_rate[] = {
    { 0, "string", "1.0"},
    { 1, "string", "1.1"},
    { 2, "string", "1.2"},
    { 3, "string", "1.3"},
    { 4, "string", "1.4"},
    { 5, "string", "1.5"},
    { 6, "string", "1.6"},
    { 7, "string", "1.7"},
    { 8, "string", "1.8"},
    { 9, "string", "1.9"},
    {10, "string", "2.0"},
};

// Rows follow the file while the field column gives the place in the block, and the two differ:
// sequinsmaxspd comes first but has field 1, and cutmode, leftrate and rightrate come after the
// size rows yet use fields 3 to 5. Together the rows cover fields 0 to 39 once each; a repeated
// number would make two parameters share a byte. Speeds are kept as steps because the result would
// not fit a u8: the maximum 18 gives 300 + 18 * 50 = 1200. The last eight rows use the whole u8
// range, up to 255.
const ParamMeta g_sequin_param_table[] = {
//   caption         field  type        default  value  min  max       offset  multiplier  options
    {"金片刺绣限速",     1, TYPE_UINT8,       0,     0,   0,  18,         300,         50, QV_NO_OPTS                },  //  0 sequinsmaxspd
    {"起落架类型",       0, TYPE_UINT8,       0,     1,   0,   1, k_no_offset,          0, QV_OPTS(opt_seq_lift_type)},  //  1 sequintype
    {"金片升降速度",     2, TYPE_UINT8,       0,     0,   0,   3,           1,          1, QV_NO_OPTS                },  //  2 piecespd
    {"左金片的方式",     6, TYPE_UINT8,       0,     5,   0,   6, k_no_offset,          0, QV_OPTS(opt_seq_side_mode)},  //  3 leftmode
    {"LA",               7, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  4 leftsizeA
    {"LB",               8, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  5 leftsizeB
    {"LC",               9, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  6 leftsizeC
    {"LD",              10, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  7 leftsizeD
    {"LE",              11, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  8 leftsizeE
    {"LF",              12, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  //  9 leftsizeF
    {"LG",              13, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 10 leftsizeG
    {"LH",              14, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 11 leftsizeH
    {"LI",              15, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 12 leftsizeI
    {"LJ",              16, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 13 leftsizeJ
    {"LK",              17, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 14 leftsizeK
    {"LL",              18, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 15 leftsizeL
    {"右金片的方式",    19, TYPE_UINT8,       0,     5,   0,   6, k_no_offset,          0, QV_OPTS(opt_seq_side_mode)},  // 16 rightmode
    {"RA",              20, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 17 rightsizeA
    {"RB",              21, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 18 rightsizeB
    {"RC",              22, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 19 rightsizeC
    {"RD",              23, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 20 rightsizeD
    {"RE",              24, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 21 rightsizeE
    {"RF",              25, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 22 rightsizeF
    {"RG",              26, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 23 rightsizeG
    {"RH",              27, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 24 rightsizeH
    {"RI",              28, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 25 rightsizeI
    {"RJ",              29, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 26 rightsizeJ
    {"RK",              30, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 27 rightsizeK
    {"RL",              31, TYPE_UINT8,       0,     2,   2,   9,           0,          1, QV_NO_OPTS                },  // 28 rightsizeL
    {"金片切片模式",     3, TYPE_UINT8,       0,     0,   0,   1, k_no_offset,          0, QV_OPTS(opt_seq_cut_mode) },  // 29 cutmode
    {"左金片的倍率",     4, TYPE_UINT8,       0,     5,   0,  10, k_no_offset,          0, QV_OPTS(opt_seq_rate)     },  // 30 leftrate
    {"右金片的倍率",     5, TYPE_UINT8,       0,     5,   0,  10, k_no_offset,          0, QV_OPTS(opt_seq_rate)     },  // 31 rightrate
    {"金片大小2mm",     32, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 32 sequin_2mm
    {"金片大小3mm",     33, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 33 sequin_3mm
    {"金片大小4mm",     34, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 34 sequin_4mm
    {"金片大小5mm",     35, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 35 sequin_5mm
    {"金片大小6mm",     36, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 36 sequin_6mm
    {"金片大小7mm",     37, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 37 sequin_7mm
    {"金片大小8mm",     38, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 38 sequin_8mm
    {"金片大小9mm",     39, TYPE_UINT8,       0,     1,   0, 255,           0,          1, QV_NO_OPTS                },  // 39 sequin_9mm
};
// Evaluates to 40, one for each row and also one for each block field, as every row here has a
// field of its own. The sum must stay in this file, where the array's size is known. Without
// extern the constant would be local to this source file and could not be linked from elsewhere.
extern const int g_sequin_param_count = sizeof(g_sequin_param_table) / sizeof(g_sequin_param_table[0]);
// clang-format on
