// The special-device window's parameter rows: one table per block, in the
// order of the snapshot log, each row bound by its caption to the block's
// catalogue and by its stem to its widgets. Ranges, display offsets and
// options come from the parameter files (option and file number rows) or
// from the catalogue's bounds (the presser-foot and laser numbers, entered
// with the window's fixed bounds).
//
// Threads: main-loop thread only.
#include <cstring>

#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_param_xml/param_tables.h"
#include "qv_win/win_set_special_emb_param.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

namespace
{

// clang-format off
const special_row_def k_foot_rows[FOOT_ROWS] = {
    {"压脚下降尺寸", "down_size",      ROW_FIXED_LABEL},
    {"压脚工作行程", "work_trip",      ROW_FIXED_LABEL},
    {"压脚下降系数", "down_ratio",     ROW_FIXED_LABEL},
    {"压脚传动比例", "trans_ratio",    ROW_FIXED_LABEL},
    {"压脚无效行程", "invalid_trip",   ROW_FIXED_LABEL},
    {"压脚限位回调", "limit_return",   ROW_FIXED_LABEL},
};

// Rows 0 to 31 are option cycles and 32 to 39 number entries; none has fixed bounds, so this block
// is displayed through its parameter file alone. Position matters: a row's index here plus
// FOOT_ROWS is its slot in m_rows, so left_way at index 3 sits in m_rows[9]. GOLD_ROWS has to
// match the list: with too few rows the array would end in entries with a null caption and stem.
const special_row_def k_gold_rows[GOLD_ROWS] = {
    {"金片刺绣限速", "gold_emb_limit",  ROW_OPTION},
    {"起落架类型",   "gold_shelf_type", ROW_OPTION},
    {"金片升降速度", "gold_lift_speed", ROW_OPTION},
    {"左金片的方式", "left_way",        ROW_OPTION},
    {"LA",           "left_A",          ROW_OPTION},
    {"LB",           "left_B",          ROW_OPTION},
    {"LC",           "left_C",          ROW_OPTION},
    {"LD",           "left_D",          ROW_OPTION},
    {"LE",           "left_E",          ROW_OPTION},
    {"LF",           "left_F",          ROW_OPTION},
    {"LG",           "left_G",          ROW_OPTION},
    {"LH",           "left_H",          ROW_OPTION},
    {"LI",           "left_I",          ROW_OPTION},
    {"LJ",           "left_J",          ROW_OPTION},
    {"LK",           "left_K",          ROW_OPTION},
    {"LL",           "left_L",          ROW_OPTION},
    {"右金片的方式", "right_way",       ROW_OPTION},
    {"RA",           "right_A",         ROW_OPTION},
    {"RB",           "right_B",         ROW_OPTION},
    {"RC",           "right_C",         ROW_OPTION},
    {"RD",           "right_D",         ROW_OPTION},
    {"RE",           "right_E",         ROW_OPTION},
    {"RF",           "right_F",         ROW_OPTION},
    {"RG",           "right_G",         ROW_OPTION},
    {"RH",           "right_H",         ROW_OPTION},
    {"RI",           "right_I",         ROW_OPTION},
    {"RJ",           "right_J",         ROW_OPTION},
    {"RK",           "right_K",         ROW_OPTION},
    {"RL",           "right_L",         ROW_OPTION},
    {"金片切片模式", "cut_mode",        ROW_OPTION},
    {"左金片的倍率", "left_rate",       ROW_OPTION},
    {"右金片的倍率", "right_rate",      ROW_OPTION},
    {"金片大小2mm",  "gold_2",          ROW_NUMBER},
    {"金片大小3mm",  "gold_3",          ROW_NUMBER},
    {"金片大小4mm",  "gold_4",          ROW_NUMBER},
    {"金片大小5mm",  "gold_5",          ROW_NUMBER},
    {"金片大小6mm",  "gold_6",          ROW_NUMBER},
    {"金片大小7mm",  "gold_7",          ROW_NUMBER},
    {"金片大小8mm",  "gold_8",          ROW_NUMBER},
    {"金片大小9mm",  "gold_9",          ROW_NUMBER},
};

// Three option rows, then 22 numbers entered on the file's bounds. From index 3 the rows run in
// threes, A, B, C for each setting, with the single cut_time last. log_snapshot walks the table
// from top to bottom, so moving a row also moves its line in the log.
const special_row_def k_bead_rows[BEAD_ROWS] = {
    {"珠子使用针杆", "use_needle",          ROW_OPTION},
    {"珠子升降时间", "rise_time",           ROW_OPTION},
    {"珠子刺绣限速", "emd_spd",             ROW_OPTION},
    {"A珠接珠设置",  "bead_A_in",           ROW_NUMBER},
    {"B珠接珠设置",  "bead_B_in",           ROW_NUMBER},
    {"C珠接珠设置",  "bead_C_in",           ROW_NUMBER},
    {"A珠出珠设置",  "bead_A_out",          ROW_NUMBER},
    {"B珠出珠设置",  "bead_B_out",          ROW_NUMBER},
    {"C珠出珠设置",  "bead_C_out",          ROW_NUMBER},
    {"A珠下珠颗数",  "bead_A_num",          ROW_NUMBER},
    {"B珠下珠颗数",  "bead_B_num",          ROW_NUMBER},
    {"C珠下珠颗数",  "bead_C_num",          ROW_NUMBER},
    {"A珠下珠速度",  "bead_A_spd",          ROW_NUMBER},
    {"B珠下珠速度",  "bead_B_spd",          ROW_NUMBER},
    {"C珠下珠速度",  "bead_C_spd",          ROW_NUMBER},
    {"A珠发送角度",  "bead_A_send_angle",   ROW_NUMBER},
    {"B珠发送角度",  "bead_B_send_angle",   ROW_NUMBER},
    {"C珠发送角度",  "bead_C_send_angle",   ROW_NUMBER},
    {"A珠发送时间",  "bead_A_send_time",    ROW_NUMBER},
    {"B珠发送时间",  "bead_B_send_time",    ROW_NUMBER},
    {"C珠发送时间",  "bead_C_send_time",    ROW_NUMBER},
    {"A珠回退角度",  "bead_A_back_angle",   ROW_NUMBER},
    {"B珠回退角度",  "bead_B_back_angle",   ROW_NUMBER},
    {"C珠回退角度",  "bead_C_back_angle",   ROW_NUMBER},
    {"珠片切刀时间", "cut_time",            ROW_NUMBER},
};

// Every cord row is an option cycle, so without the parameter file the whole block keeps its old
// display, unlike the laser block, whose fixed-bounds rows are still refreshed.
const special_row_def k_cord_rows[CORD_ROWS] = {
    {"绳绣绣针位置", "needle_pos",      ROW_OPTION},
    {"绳绣刺绣限速", "cord_emb_limit",  ROW_OPTION},
    {"绳绣架子类型", "cord_shelf_type", ROW_OPTION},
    {"绳绣升降方式", "cord_lift_way",   ROW_OPTION},
    {"绳绣摆幅调整", "amp_adj",         ROW_OPTION},
    {"绳绣松紧调整", "ela_adj",         ROW_OPTION},
    {"绳绣升降速度", "cord_lift_speed", ROW_OPTION},
    {"绳绣打环倍率", "cord_loop_rate",  ROW_OPTION},
};

// in the order of the click chain
const special_row_def k_laser_rows[LASER_ROWS] = {
    {"激光X向偏移",  "laser_xoff",     ROW_FIXED_TENTHS},
    {"激光Y向偏移",  "laser_yoff",     ROW_FIXED_TENTHS},
    {"激光使用针杆", "laser_needle",   ROW_OPTION},
    {"激光调光模式", "laser_mode",     ROW_OPTION},
    {"激光pwm模式",  "laser_pwm",      ROW_OPTION},
    {"激光管的类型", "laser_type",     ROW_OPTION},
    {"激光管的频率", "laser_freq",     ROW_FIXED},
    {"激光最小速度", "laser_minspeed", ROW_FIXED},
    {"激光最大速度", "laser_maxspeed", ROW_FIXED},
    {"激光最小光强", "laser_minlight", ROW_FIXED},
    {"激光最大光强", "laser_maxlight", ROW_FIXED},
};

// The rows of each block within m_rows, and the snapshot's tag of a block.
const struct {
    // The kind of a row is looked up here at each use, because bind_rows hands only the caption
    // and the stem to the binders.
    const special_row_def* rows;
    // Start of the block's slice of m_rows, the sum of the counts before it: 0, 6, 46, 71 and 79.
    // The laser slice ends at row 89, so the 90 slots are filled without gap or overlap. A block
    // that is added or moved must keep these sums in step, or two blocks would share rows.
    int first;
    int count;
    // Null for the presser foot, which logs whole sentences of its own, and for the laser, which
    // the snapshot leaves out. Only the three blocks with a tag may reach the %s in log_snapshot.
    const char* tag;
} k_tables[SPECIAL_BLOCKS] = {
    {k_foot_rows,  0,                                               FOOT_ROWS,  nullptr},
    {k_gold_rows,  FOOT_ROWS,                                       GOLD_ROWS,  "msequ"},
    {k_bead_rows,  FOOT_ROWS + GOLD_ROWS,                           BEAD_ROWS,  "bead"},
    {k_cord_rows,  FOOT_ROWS + GOLD_ROWS + BEAD_ROWS,               CORD_ROWS,  "cord"},
    {k_laser_rows, FOOT_ROWS + GOLD_ROWS + BEAD_ROWS + CORD_ROWS,   LASER_ROWS, nullptr},
};

// The presser-foot snapshot lines, in its table's order.
const char* const k_foot_snapshot[FOOT_ROWS] = {
    "压脚下降尺寸保存值为: %d", "压脚工作行程保存值为: %d", "压脚下降系数保存值为: %d",
    "压脚传动比例保存值为: %d", "压脚无效行程保存值为: %d", "压脚限位回调保存值为: %d",
};
// clang-format on

bool store_foot(void* b)
{
    // The block descriptor knows one store signature with an untyped pointer, hence these
    // adapters. The cast holds only for a pointer to a _FOOT_PARAM, so .store and the copies named
    // in bind_blocks must belong to the same block.
    return SetFootParam(static_cast<_FOOT_PARAM*>(b));
}
bool store_gold(void* b)
{
    return SetMsequParam(static_cast<_MSEQU_PARAM*>(b));
}
bool store_bead(void* b)
{
    return SetBeadParam(static_cast<_BEAD_PARAM*>(b));
}
bool store_cord(void* b)
{
    return SetCordParam(static_cast<_CORD_PARAM*>(b));
}
bool store_laser(void* b)
{
    return SetLaserParam(static_cast<_LASER_PARAM*>(b));
}

// A tenths row keeps a whole number: with one decimal a value of 125 reads 12.5, while for the
// other kinds it stays 125.
uint8_t decimals_of(special_row_kind k)
{
    return k == ROW_FIXED_TENTHS ? 1 : 0;
}

// Tells the rows that are drawn without the parameter file. A new fixed-bounds kind has to be
// added here, or show_block_rows would send it through the file and leave it stale when there is
// none.
bool fixed(special_row_kind k)
{
    return k == ROW_FIXED_LABEL || k == ROW_FIXED || k == ROW_FIXED_TENTHS;
}

}  // namespace

// Describes each block to the shared parameter code: its two copies, file, catalogue, board block
// and store function. It must run before bind_rows, which passes these descriptors on. Each
// assignment replaces the whole struct, so members not named here go back to their defaults.
void win_set_special_emb_param::bind_blocks()
{
    // clang-format off
    m_blocks[BLOCK_OF_FOOT] = {
        .saved = &g_foot_param, .edit = &g_ui_foot_param, .size = sizeof(_FOOT_PARAM),
        .file = e_param_foot, .table = g_foot_param_table, .count = &g_foot_param_count,
        .name = "param_foot.xml", .sub = BLOCK_FOOT, .checks = PARAM_FOOT, .store = store_foot,
    };
    // The sequin block goes by three names: msequ for its struct and file id, sequin for its
    // catalogue and board block, gold for its XML file, checks and rows.
    m_blocks[BLOCK_OF_GOLD] = {
        .saved = &g_msequ_param, .edit = &g_ui_msequ_param, .size = sizeof(_MSEQU_PARAM),
        .file = e_param_msequ, .table = g_sequin_param_table, .count = &g_sequin_param_count,
        .name = "param_gold.xml", .sub = BLOCK_SEQUIN, .checks = PARAM_GOLD, .store = store_gold,
    };
    // Index 2 is the beads here but the cord among the views, and index 3 the reverse, so a view
    // number must be mapped before it can index m_blocks or k_tables.
    m_blocks[BLOCK_OF_BEAD] = {
        .saved = &g_bead_param, .edit = &g_ui_bead_param, .size = sizeof(_BEAD_PARAM),
        .file = e_param_bead, .table = g_bead_param_table, .count = &g_bead_param_count,
        .name = "param_bead.xml", .sub = BLOCK_BEAD, .checks = PARAM_BEAD, .store = store_bead,
    };
    m_blocks[BLOCK_OF_CORD] = {
        .saved = &g_cord_param, .edit = &g_ui_cord_param, .size = sizeof(_CORD_PARAM),
        .file = e_param_cord, .table = g_cord_param_table, .count = &g_cord_param_count,
        .name = "param_cord.xml", .sub = BLOCK_CORD, .checks = PARAM_CORD, .store = store_cord,
    };
    m_blocks[BLOCK_OF_LASER] = {
        .saved = &g_laser_param, .edit = &g_ui_laser_param, .size = sizeof(_LASER_PARAM),
        .file = e_param_laser, .table = g_laser_param_table, .count = &g_laser_param_count,
        .name = "param_laser.xml", .sub = BLOCK_LASER, .checks = PARAM_LASER, .store = store_laser,
    };
    // clang-format on
}

// Fills m_rows slice by slice, so that row i of block b is m_rows[first + i], the same sum by
// which show_block_rows, row_clicked and log_snapshot find it again. m_blocks must be filled
// beforehand.
void win_set_special_emb_param::bind_rows()
{
    for (int b = 0; b < SPECIAL_BLOCKS; b++) {
        for (int i = 0; i < k_tables[b].count; i++) {
            const special_row_def& d = k_tables[b].rows[i];
            param_row* r = &m_rows[k_tables[b].first + i];
            const param_row_def def = {d.caption, d.stem};
            // The three fixed kinds are bound as numbers too; they part from ROW_NUMBER only
            // later, in how they are shown and entered.
            if (d.kind == ROW_OPTION)
                param_bind_option(r, m_blocks[b], p_xwin, def);
            else
                param_bind_number(r, m_blocks[b], p_xwin, def);
        }
    }
}

// Every displayed value of the block from its editing copy: the rows of the
// file through the file (kept as they are when it cannot be had), the
// fixed-bounds numbers as their labels.
void win_set_special_emb_param::show_block_rows(int block)
{
    const param_block& b = m_blocks[block];
    bool of_file = false;
    // One row that needs the file is enough to open it. The presser foot has none, so its file
    // stays closed; the laser has 4 option rows among its 11, so its file is opened.
    for (int i = 0; i < k_tables[block].count; i++)
        of_file = of_file || !fixed(k_tables[block].rows[i].kind);
    // Null means either that no row needs the file or that it could not be had. The loop treats
    // both alike and still draws the fixed-bounds rows.
    user_xml* file = of_file ? user_xml::Inst(b.file) : nullptr;
    for (int i = 0; i < k_tables[block].count; i++) {
        const param_row& r = m_rows[k_tables[block].first + i];
        const special_row_kind kind = k_tables[block].rows[i].kind;
        // A row without meta is passed over here as in row_clicked and log_snapshot, which read
        // the bounds and the tag name through that pointer.
        if (!r.meta)
            continue;
        if (fixed(kind))
            param_show_fixed(r, param_row_value(b, r), decimals_of(kind));
        else if (file)
            param_show_row(file, r, param_row_value(b, r));
    }
    // Pairs with the Inst above, and only when that call gave a file.
    if (file)
        user_xml::Release();
}

// Searches the rows of all blocks in table order for the owner of the widget and stops at the
// first match. True means that a row has handled the click, false that the widget belongs to none
// of them and nothing was changed.
bool win_set_special_emb_param::row_clicked(xobj* w)
{
    for (int b = 0; b < SPECIAL_BLOCKS; b++) {
        for (int i = 0; i < k_tables[b].count; i++) {
            const param_row& r = m_rows[k_tables[b].first + i];
            const special_row_kind kind = k_tables[b].rows[i].kind;
            if (!r.meta)
                continue;
            // The last argument carries the direction: true for the right key, false for the left.
            if (w == r.left || w == r.right) {
                param_option_cycle(m_blocks[b], r, w == r.right);
                return true;
            }
            if (w != r.button)
                continue;
            // A ROW_NUMBER entry gets no bounds from here, while the fixed kinds pass those of
            // meta. The start value differs as well: the presser foot begins with the number on
            // its label, the laser with its editing copy. try_foot writes both the editing copy
            // and the label, so an entry opened after a try-out starts from the tried size.
            if (kind == ROW_NUMBER)
                param_number_entry(m_blocks[b], r);
            else
                param_fixed_entry(m_blocks[b], r,
                                  kind == ROW_FIXED_LABEL ? param_label_value(r)
                                                          : param_row_value(m_blocks[b], r),
                                  r.meta->min, r.meta->max, decimals_of(kind));
            return true;
        }
    }
    return false;
}

// Logs what param_row_value reads from each block, which is the editing copy and so includes
// changes not yet stored.
void win_set_special_emb_param::log_snapshot() const
{
    log::d("====== 开始保存参数快照 ======");
    const param_block& foot = m_blocks[BLOCK_OF_FOOT];
    // The presser foot's slice starts at 0, so i indexes m_rows directly. Each string of
    // k_foot_snapshot is itself the format and must keep exactly one %d.
    for (int i = 0; i < FOOT_ROWS; i++)
        if (m_rows[i].meta)
            log::d(k_foot_snapshot[i], param_row_value(foot, m_rows[i]));
    for (int b : {BLOCK_OF_GOLD, BLOCK_OF_BEAD, BLOCK_OF_CORD})
        for (int i = 0; i < k_tables[b].count; i++) {
            const param_row& r = m_rows[k_tables[b].first + i];
            if (r.meta)
                log::d("[%s] %s : %d", k_tables[b].tag, r.meta->tag_name, param_row_value(m_blocks[b], r));
        }
    log::d("====== 参数快照结束 ======");
}
