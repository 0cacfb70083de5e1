// The built-in parameter catalogue: sizes, the rules every row keeps, and
// sample rows checked field by field.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "qv_param_xml/param_tables.h"

namespace
{

// One catalogue table with its row count as built and as expected. A new table needs a line here
// to come under the count check and the row rules.
struct Table {
    const char* name;
    const ParamMeta* rows;
    int count;
    // Written by hand on purpose of comparison with count, so adding or removing a catalogue row
    // means changing this number too.
    int expected;
    // Turns on the extra rules for data type and display numbers that the axis, x and y tables
    // keep.
    bool motor;
};

// clang-format off
const Table k_tables[] = {
    {"emb",        g_emb_param_table,        g_emb_param_count,        46, false},
    {"mac",        g_mac_param_table,        g_mac_param_count,        33, false},
    {"foot",       g_foot_param_table,       g_foot_param_count,        6, false},
    {"config",     g_config_param_table,     g_config_param_count,     28, false},
    {"user",       g_user_param_table,       g_user_param_count,        2, false},
    {"sequin",     g_sequin_param_table,     g_sequin_param_count,     40, false},
    {"bead",       g_bead_param_table,       g_bead_param_count,       25, false},
    {"bead_right", g_bead_param_right_table, g_bead_param_right_count, 24, false},
    {"cord",       g_cord_param_table,       g_cord_param_count,        8, false},
    {"laser",      g_laser_param_table,      g_laser_param_count,      11, false},
    {"axis",       g_axis_param_table,       g_axis_param_count,       45, true},
    {"x",          g_x_param_table,          g_x_param_count,          31, true},
    {"y",          g_y_param_table,          g_y_param_count,          31, true},
};
// clang-format on

// A row as the catalogue lists it; options checked separately.
struct Row {
    // Table and index pick the catalogue row. Rows are taken by position, so one inserted in the
    // middle of a table shifts the samples after it, and their index here has to follow.
    const ParamMeta* table;
    int index;
    const char* caption;
    // Compared with offset_in_struct. Rows of one table need not be in offset order: in the emb
    // table row 12 has 82 and row 18 has 30.
    uint32_t offset;
    EMBParamType type;
    // Default and working value are separate and often differ, as in the first emb row with 0 and
    // 3. The working value may even lie outside the range: "新增绣框011" has 100 with min and max both
    // 0.
    int dflt, value, min, max, display_offset, multiplier, option_count;
};

// Short names that keep the columns below narrow. N fills display_offset for rows that show no
// converted number, and F fills offset for a row without a field. N is not the same as 0, which is
// a real display offset and comes with a multiplier of 1.
const int N = k_no_offset;
const uint32_t F = k_no_field;

// clang-format off
const Row k_rows[] = {
    // first rows of every table
    {g_emb_param_table,         0, "跳针剪线针数",        0, TYPE_UINT16,    0,    3,    0,     9,   N,  0, 10},
    {g_mac_param_table,         0, "最高限速",            0, TYPE_UINT16,    0,    4,    0,    14, 800, 50,  0},
    {g_foot_param_table,        0, "压脚下降尺寸",        0, TYPE_UINT8,    35,   35,   20,    50,   N,  0,  0},
    {g_config_param_table,      0, "当前语言id",          0, TYPE_INT16,     0,    0,    0,    10,   N,  0,  0},
    {g_user_param_table,        0, "屏幕旋转",            0, TYPE_UINT16,   90,   90,    0,   360,   N,  0,  0},
    {g_sequin_param_table,      0, "金片刺绣限速",        1, TYPE_UINT8,     0,    0,    0,    18, 300, 50,  0},
    {g_bead_param_table,        0, "珠子使用针杆",        0, TYPE_UINT8,     0,    0,    0,     3,   N,  0,  4},
    {g_bead_param_right_table,  0, "右_珠子升降时间",     1, TYPE_UINT8,     0,    2,    2,    10,   0,  1,  0},
    {g_cord_param_table,        0, "绳绣绣针位置",        0, TYPE_UINT8,     0,    0,    0,     2,   N,  0,  3},
    {g_laser_param_table,       0, "激光使用针杆",        0, TYPE_UINT16,    0,    0,    0,     2,   N,  0,  3},
    {g_axis_param_table,        0, "编码器方向",          0, TYPE_INT16,     0,    0,    0,     1,   N,  0,  2},
    {g_x_param_table,           0, "开环步进电机细分",    0, TYPE_UINT16,    0, 4000,  200, 60000,   0,  1,  0},
    {g_y_param_table,           0, "开环步进电机细分",    0, TYPE_UINT16,    0, 4000,  200, 60000,   0,  1,  0},
    // rows that differ from their neighbours
    {g_emb_param_table,        12, "挨针补偿设置",       82, TYPE_UINT16,    0,    0,    0,     5,   N,  0,  6},
    {g_emb_param_table,        18, "启动主轴转速",       30, TYPE_UINT16,    0,    4,    0,    14,  60, 10,  0},
    {g_emb_param_table,        44, "是否开启截屏",        F, TYPE_UINT16,    0,    0,    0,     1,   N,  0,  2},
    {g_emb_param_table,        45, "针杆颜色",          514, TYPE_COLOR_ARRAY, 0,  0,    0,     0,   N,  0,  0},
    {g_mac_param_table,         1, "最低限速",           64, TYPE_UINT16,    4,    4,    0,     4, 200, 50,  0},
    {g_mac_param_table,        12, "XY脉冲倍率",         22, TYPE_UINT16,    3,    3,    0,     5,   N,  0,  6},
    {g_mac_param_table,        28, "雕孔位置偏移",       50, TYPE_INT16,     0,    0, -300,   300,   0,  1,  0},
    {g_mac_param_table,        32, "独立压脚类型",       60, TYPE_UINT16,    0,    0,    0,     3,   N,  0,  4},
    {g_foot_param_table,        3, "压脚传动比例",        4, TYPE_UINT16, 1000, 4000,  200,  4000,   N,  0,  0},
    {g_foot_param_table,        5, "压脚限位回调",        8, TYPE_UINT16,    0,    1,    1,    50,   N,  0,  0},
    {g_config_param_table,      1, "wifi开关",            2, TYPE_STRING,    0,    0,    0,     0,   N,  0,  0},
    {g_config_param_table,     27, "新增绣框011",        66, TYPE_INT16,     0,  100,    0,     0,   N,  0,  0},
    {g_user_param_table,        1, "当前花版文件路径",    2, TYPE_STRING,   -1,    0,    0,     0,   N,  0,  0},
    {g_sequin_param_table,     29, "金片切片模式",        3, TYPE_UINT8,     0,    0,    0,     1,   N,  0,  2},
    {g_sequin_param_table,     39, "金片大小9mm",        39, TYPE_UINT8,     0,    1,    0,   255,   0,  1,  0},
    {g_bead_param_right_table, 23, "右_珠片切刀时间",    24, TYPE_UINT8,     0,    1,    0,    50,   0,  1,  0},
    {g_laser_param_table,       1, "激光X向偏移",         2, TYPE_INT16,     0,    0, -9999, 9999,   0,  1,  0},
    {g_laser_param_table,      10, "激光最大光强",       20, TYPE_UINT16,  200,  200,    1,  1000,   0,  1,  0},
    {g_axis_param_table,        4, "低速电流限制",        8, TYPE_UINT16,    0,  223,    1, 60000,   0,  1,  0},
    {g_axis_param_table,       44, "KZ2转矩滤波系数",    88, TYPE_INT16,     0,   50,    0, 30000,   0,  1,  0},
    {g_x_param_table,          10, "电机最大电流",        8, TYPE_INT16,     0,    0,   10,    80,   0,  1,  0},
    {g_x_param_table,          16, "KZX控制方式选择",     0, TYPE_INT16,     0,    0,    0,     2,   0,  1,  0},
    {g_y_param_table,           4, "两相电机最大电流",    2, TYPE_INT16,     0,   32,   10,    32,   0,  1,  0},
    {g_y_param_table,          22, "KZY伺服强制使能",    12, TYPE_INT16,     0,    0,    0,     1,   0,  1,  0},
    {g_y_param_table,          24, "KZ2速度比例增益",     2, TYPE_INT16,     0,  180,   10,   500,   0,  1,  0},
    {g_y_param_table,          27, "KZ2电机指令脉冲数",   8, TYPE_INT16,     0, 2560,    1, 30000,   0,  1,  0},
};

// options by table, row and index, as type and val
struct Opt {
    const ParamMeta* table;
    int row;
    // Position in the row's option list. It equals the option's code too, because the rules test
    // demands hex == k.
    int index;
    const char* type;
    const char* val;
};

// Text ids are compared as strings, since a number would lose the leading zero of "03341". Ids do
// not have to rise with the index either: in emb row 8, option 0 has 49001 and option 1 has 49000.
const Opt k_opts[] = {
    {g_emb_param_table,     0, 0, "dbid",   "3001"},
    {g_emb_param_table,     0, 9, "string", "9"},
    {g_emb_param_table,     8, 0, "dbid",   "49001"},
    {g_emb_param_table,     8, 1, "dbid",   "49000"},
    {g_emb_param_table,    13, 1, "string", "英寸"},
    {g_emb_param_table,    17, 0, "string", "60%"},
    {g_emb_param_table,    37, 0, "dbid",   "03341"},
    {g_emb_param_table,    37, 1, "dbid",   "03342"},
    {g_emb_param_table,    39, 1, "dbid",   "49003"},
    {g_mac_param_table,    14, 0, "dbid",   "07001"},
    {g_mac_param_table,    14, 4, "string", "KZ2"},
    {g_mac_param_table,    32, 3, "string", "特殊(合和)"},
    {g_sequin_param_table,  3, 6, "string", "A->F"},
    {g_sequin_param_table, 31, 10, "string", "2.0"},
    {g_bead_param_table,    0, 3, "dbid",   "80026"},
    {g_cord_param_table,    7, 1, "string", "2.5"},
    {g_laser_param_table,   6, 0, "string", "固态"},
    {g_axis_param_table,    2, 6, "string", "70-030"},
};
// clang-format on

}  // namespace

TEST(ParamTables, RowCounts)
{
    for (const Table& t : k_tables)
        EXPECT_EQ(t.count, t.expected) << t.name;
}

// Rules every row keeps: unique captions (rows are found by name), option
// codes equal to their index, an option row's range spanning its options
// and showing no number, known option kinds, text ids made of digits.
TEST(ParamTables, EveryRowKeepsTheCatalogueRules)
{
    for (const Table& t : k_tables) {
        // Made anew for each table, so a caption must be unique within its table only. "开环步进电机细分"
        // stands in both the x and the y table.
        std::set<std::string> captions;
        for (int i = 0; i < t.count; i++) {
            const ParamMeta& p = t.rows[i];
            SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(i));
            // Stops before the insert below, which builds a std::string from the pointer and must
            // not be given null.
            ASSERT_NE(p.tag_name, nullptr);
            // insert reports false in second when the caption is already in the set.
            EXPECT_TRUE(captions.insert(p.tag_name).second) << "duplicate " << p.tag_name;
            // Both sides must agree: a row has a list and a count above 0, or neither. The option
            // loop below relies on it when it reads p.options.
            EXPECT_EQ(p.options == nullptr, p.option_count == 0);
            if (p.option_count > 0) {
                EXPECT_EQ(p.min, 0);
                // Codes start at 0, so the last one is the count less one. The first emb row has
                // 10 options and a range of 0 to 9.
                EXPECT_EQ(p.max, p.option_count - 1);
                EXPECT_EQ(p.offset_val, k_no_offset);
                EXPECT_EQ(p.multiplier, 0);
            }
            // Does not run for a row without options, so the null list is not touched.
            for (int k = 0; k < p.option_count; k++) {
                const OptionMeta& o = p.options[k];
                EXPECT_EQ(o.hex, k);
                // The kind is a C string, so its characters have to be compared and not the
                // pointers.
                bool dbid = strcmp(o.type, "dbid") == 0;
                EXPECT_TRUE(dbid || strcmp(o.type, "string") == 0) << o.type;
                if (dbid) {
                    // An empty id would pass the digit loop below without a single check.
                    ASSERT_GT(strlen(o.val), 0u);
                    // isdigit is defined only for values that fit an unsigned char and for EOF.
                    // Bytes of UTF-8 text can be negative as plain char, hence the cast.
                    for (const char* c = o.val; *c; c++)
                        EXPECT_TRUE(isdigit(static_cast<unsigned char>(*c))) << o.val;
                }
            }
            EXPECT_NE(p.data_type, TYPE_APP_GLOBAL);
            if (t.motor) {
                // 32767 is the largest value a signed 16-bit field holds. A max of 60000, as in
                // the first x row, therefore needs TYPE_UINT16, while the 30000 of axis row 44
                // stays TYPE_INT16.
                EXPECT_EQ(p.data_type, p.max > 32767 ? TYPE_UINT16 : TYPE_INT16) << "kept range";
                // Motor rows with options were already held to k_no_offset and 0 above. The others
                // must have 0 and 1, so that the number shown is the stored one.
                if (p.option_count == 0) {
                    EXPECT_EQ(p.offset_val, 0);
                    EXPECT_EQ(p.multiplier, 1);
                }
            }
        }
    }
}

TEST(ParamTables, SampleRowsFieldByField)
{
    for (const Row& r : k_rows) {
        const ParamMeta& p = r.table[r.index];
        // Names the row in each failure message, since the comparisons below would print nothing
        // but two numbers.
        SCOPED_TRACE(r.caption);
        EXPECT_STREQ(p.tag_name, r.caption);
        EXPECT_EQ(p.offset_in_struct, r.offset);
        EXPECT_EQ(p.data_type, r.type);
        EXPECT_EQ(p.default_val, r.dflt);
        EXPECT_EQ(p.work_val, r.value);
        EXPECT_EQ(p.min, r.min);
        EXPECT_EQ(p.max, r.max);
        EXPECT_EQ(p.offset_val, r.display_offset);
        EXPECT_EQ(p.multiplier, r.multiplier);
        // Only the number of options is compared here; the second loop looks at single options
        // through k_opts.
        EXPECT_EQ(p.option_count, r.option_count);
    }
    for (const Opt& o : k_opts) {
        const ParamMeta& p = o.table[o.row];
        SCOPED_TRACE(std::string(p.tag_name) + " option " + std::to_string(o.index));
        // Guards the two reads below: with an index past the list, or a row without options, they
        // would go outside the array.
        ASSERT_LT(o.index, p.option_count);
        EXPECT_STREQ(p.options[o.index].type, o.type);
        EXPECT_STREQ(p.options[o.index].val, o.val);
    }
}

// Captions are element names in files written years ago: their bytes must
// not change with the encoding of a source file.
TEST(ParamTables, CaptionsAreExactUtf8)
{
    // Spelled out as bytes, the expected text does not depend on the encoding this test file is
    // saved or compiled in. A table file saved in another encoding would then fail here, even if
    // the captions in k_rows had changed along with it.
    EXPECT_STREQ(g_user_param_table[0].tag_name, "\xe5\xb1\x8f\xe5\xb9\x95\xe6\x97\x8b\xe8\xbd\xac");
    EXPECT_STREQ(g_emb_param_table[45].tag_name, "\xe9\x92\x88\xe6\x9d\x86\xe9\xa2\x9c\xe8\x89\xb2");
    // Letters of plain ASCII are one byte each in UTF-8, so they can stand as they are; only the
    // characters after them need escapes.
    EXPECT_STREQ(g_config_param_table[1].tag_name, "wifi\xe5\xbc\x80\xe5\x85\xb3");
}

// The Y motor table is the X table with "KZY" for "KZX" and three other
// working values.
TEST(ParamTables, YMotorTableFollowsTheXTable)
{
    // The loop runs by the x count and reads both tables, so unequal counts have to end the test
    // first.
    ASSERT_EQ(g_x_param_count, g_y_param_count);
    for (int i = 0; i < g_x_param_count; i++) {
        const ParamMeta& x = g_x_param_table[i];
        const ParamMeta& y = g_y_param_table[i];
        std::string cap = x.tag_name;
        size_t kzx = cap.find("KZX");
        // A caption without the prefix must be the same in both tables. "KZX控制方式选择" in row 16 is
        // looked for as "KZY控制方式选择".
        if (kzx != std::string::npos)
            cap.replace(kzx, 3, "KZY");
        EXPECT_EQ(cap, y.tag_name) << i;
        EXPECT_EQ(x.offset_in_struct, y.offset_in_struct) << i;
        EXPECT_EQ(x.data_type, y.data_type) << i;
        EXPECT_EQ(x.min, y.min) << i;
        EXPECT_EQ(x.max, y.max) << i;
        // These three must differ, not merely be allowed to: copying the x value over the y value
        // fails as well. The y side is pinned in k_rows with 32, 180 and 2560 for rows 4, 24 and
        // 27.
        if (i == 4 || i == 24 || i == 27)
            EXPECT_NE(x.work_val, y.work_val) << i;
        else
            EXPECT_EQ(x.work_val, y.work_val) << i;
    }
}
