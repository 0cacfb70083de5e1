// The engineer window's rows: the machine rows and, by motor kind, the rows
// of each motor's pages; how they are shown and edited.
//
// A motor kind's rows are one entry of its motor's kind table: the register
// set whose view they write (the field of a row is where the store moves
// its element), the prefix of the kind's element names, its option rows
// and its number rows. The widgets are "txt_<stem>", "btn_<stem>_left" and
// "btn_<stem>_right" of an option row, "btn_<stem>" of a number row, the X
// and Y stems led by "x_" and "y_". A kind without an entry shows no rows.
//
// Threads: main-loop thread only.
#include <cctype>
#include <cstdlib>

#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_paramblock.h"
#include "machine/qv_paramflash.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_param_xml/param_tables.h"
#include "qv_win/win_set_engineer_machine.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/qv_factory.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

// clang-format off
// The machine rows, in the order they are shown.
const param_row_def k_mac_options[] = {
    {"最高限速",       "limit_speed"},
    {"最低限速",       "min_speed"},
    {"面线断线检测",   "cut_check"},
    {"剪线方式",       "cut_way"},
    {"剪线开刀方式",   "pun_way"},
    {"锁头方式",       "lock_head"},
    {"勾线电机电流",   "checkmark_motor"},
    {"剪线电机电流",   "cut_motor"},
    {"换色电机电流",   "color_motor"},
    {"光栅模式",       "grat_mode"},
    {"XY限位方式",     "limit_way"},
    {"XY限位位置",     "limit_pos"},
    {"XY脉冲倍率",     "pul_mag"},
    {"机器使用类型",   "mac_type"},
    {"XY电机模式",     "xy_motor_mode"},
    {"主轴电机模式",   "axis_motor_mode"},
    {"电机调试模式",   "adjust_mode"},
    {"换色脉冲倍率",   "pul_mul"},
    {"换色针杆顺序",   "change_color"},
};
const param_row_def k_mac_numbers[] = {
    {"主传动比",       "gear_ratio"},
    {"剪线起始角度",   "cut_start_angle"},
    {"勾线起始角度",   "checkmark_angle"},
    {"勾线运行角度",   "checkmark_run_angle"},
    {"锁头步长",       "lock_head_step"},
    {"剪线闭合延时",   "cut_close_delay"},
    {"剪线停止脉冲",   "cut_stop_pul"},
    {"勾线停止脉冲",   "checkmark_stop_pul"},
    {"剪线主轴延时",   "cut_axis_delay"},
    {"雕孔位置偏移",   "pos_shift"},
    {"独立压脚功能",   "foot_function"},
    {"剪线电机脉冲",   "elec_pul"},
    {"勾线回退脉冲",   "back_pul"},
};

// The main motor, open loop (entry M).
const param_row_def k_main_open_options[] = {
    {"电机型号",       "motor_type"},
    {"主轴编码器值",   "encoder_val"},
    {"指令脉冲方向",   "pul_dir"},
    {"编码器方向",     "encoder_dir"},
};
const param_row_def k_main_open_numbers[] = {
    {"低速电流限制",   "low_elec_limit"},
    {"高速电流限制",   "high_elec_limit"},
};
// The main motor, servo (entries M1 and M2).
const param_row_def k_main_servo_options[] = {
    {"编码器方向",     "m1_coder_dir"},
    {"主轴编码器值",   "m1_coder_val"},
};
const param_row_def k_main_servo_numbers[] = {
    {"速度检测滤波",   "PA_8"},
    {"型号代码",       "PA_1"},
    {"速度比例增益",   "PA_5"},
    {"速度积分常数",   "PA_6"},
    {"位置比例增益",   "PA_9"},
    {"电机指令脉冲数", "PA_11"},
    {"位置指令脉冲输入", "PA_14"},
    {"位置指令脉冲方向", "PA_15"},
    {"电流参数1",      "P2_1"},
    {"电流参数2",      "P2_2"},
    {"最大电流限制",   "P2_20"},
    {"转子惯量",       "P2_6"},
    {"额定力矩",       "P2_7"},
    {"额定转速",       "P2_8"},
    {"峰值转速",       "P2_9"},
    {"额定线电流",     "P2_10"},
    {"力矩系数",       "P2_11"},
    {"保护电流",       "P2_26"},
    {"位置超差无效",   "PA_18"},
    {"指令脉冲滤波",   "PA_19"},
    {"负载惯量比",     "PA_93"},
    {"编码器位数",     "PA_95"},
    {"电机极对数",     "PA_96"},
    {"零位偏置角",     "PA_97"},
};

// The X and Y motors (stems after "x_" or "y_"): the stepper kinds, whose
// elements are the caption led by the kind's prefix, and the closed loop.
const param_row_def k_stepper_numbers[] = {
    {"步进电机细分",   "motor_sub"},
    {"电机最大电流",   "max_elec"},
    {"抱轴电流比例",   "elec_ratio"},
};
const param_row_def k_closed_numbers[] = {
    {"电流环比例",     "close_00"},
    {"位置环增益",     "close_01"},
    {"速度环比例",     "close_02"},
    {"速度环积分",     "close_03"},
    {"电机最大电流",   "close_04"},
    {"指令脉冲方向",   "close_05"},
    {"初始电流",       "close_06"},
    {"步进电机细分",   "close_07"},
    {"电流环动态增益", "close_08"},
    {"电流环积分",     "close_09"},
};

// The KZ servo: one caption set per motor (KZM, KZX, KZY), the same stems.
const param_row_def k_kzm_options[] = {
    {"KZM控制方式选择",     "ctl_mode"},
    {"KZM位置指令脉冲方向", "pos_cmd"},
    {"KZM伺服强制使能",     "enable"},
};
const param_row_def k_kzm_numbers[] = {
    {"KZM速度比例增益",     "speed_ratio"},
    {"KZM速度积分常数",     "speed_int"},
    {"KZM位置比例增益",     "pos_ratio"},
    {"KZM电机指令脉冲数",   "motor_cmd"},
};
const param_row_def k_kzx_options[] = {
    {"KZX控制方式选择",     "ctl_mode"},
    {"KZX位置指令脉冲方向", "pos_cmd"},
    {"KZX伺服强制使能",     "enable"},
};
const param_row_def k_kzx_numbers[] = {
    {"KZX速度比例增益",     "speed_ratio"},
    {"KZX速度积分常数",     "speed_int"},
    {"KZX位置比例增益",     "pos_ratio"},
    {"KZX电机指令脉冲数",   "motor_cmd"},
};
const param_row_def k_kzy_options[] = {
    {"KZY控制方式选择",     "ctl_mode"},
    {"KZY位置指令脉冲方向", "pos_cmd"},
    {"KZY伺服强制使能",     "enable"},
};
const param_row_def k_kzy_numbers[] = {
    {"KZY速度比例增益",     "speed_ratio"},
    {"KZY速度积分常数",     "speed_int"},
    {"KZY位置比例增益",     "pos_ratio"},
    {"KZY电机指令脉冲数",   "motor_cmd"},
};
// The KZ2 servo: one caption set for the three motors (each reads its own
// file); the main motor's stems are led by "m_".
const param_row_def k_kz2_options[] = {
    {"KZ2控制方式选择",     "kz2_ctl_mode"},
    {"KZ2位置指令脉冲方向", "kz2_pos_cmd"},
    {"KZ2伺服强制使能",     "kz2_enable"},
};
const param_row_def k_kz2_numbers[] = {
    {"KZ2速度比例增益",     "kz2_speed_ratio"},
    {"KZ2速度积分常数",     "kz2_speed_int"},
    {"KZ2位置比例增益",     "kz2_pos_ratio"},
    {"KZ2电机指令脉冲数",   "kz2_motor_cmd"},
    {"KZ2转矩滤波系数",     "kz2_filter_ratio"},
};
const param_row_def k_m_kz2_options[] = {
    {"KZ2控制方式选择",     "m_kz2_ctl_mode"},
    {"KZ2位置指令脉冲方向", "m_kz2_pos_cmd"},
    {"KZ2伺服强制使能",     "m_kz2_enable"},
};
const param_row_def k_m_kz2_numbers[] = {
    {"KZ2速度比例增益",     "m_kz2_speed_ratio"},
    {"KZ2速度积分常数",     "m_kz2_speed_int"},
    {"KZ2位置比例增益",     "m_kz2_pos_ratio"},
    {"KZ2电机指令脉冲数",   "m_kz2_motor_cmd"},
    {"KZ2转矩滤波系数",     "m_kz2_filter_ratio"},
};

#define QV_ROWS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))
#define QV_NO_ROWS nullptr, 0

// The rows of one motor kind.
struct kind_table {
    int kind;             // the motor's kind in the saved machine block
    _PARAM_TYPE set;      // the register set whose view the rows write
    const char* prefix;   // of the kind's element names
    const param_row_def* options;
    int n_options;
    const param_row_def* numbers;
    int n_numbers;
};

const kind_table k_main_kinds[] = {
    // kind  register set          prefix  options                         numbers
    {0,      PARAM_M_OPEN,         "",     QV_ROWS(k_main_open_options),   QV_ROWS(k_main_open_numbers)},
    {1,      PARAM_M_SERVO_LOWER,  "",     QV_ROWS(k_main_servo_options),  QV_ROWS(k_main_servo_numbers)},
    {2,      PARAM_M_SERVO,        "",     QV_ROWS(k_kzm_options),         QV_ROWS(k_kzm_numbers)},
    {3,      PARAM_M_KZ2,          "",     QV_ROWS(k_m_kz2_options),       QV_ROWS(k_m_kz2_numbers)},
};
const kind_table k_x_kinds[] = {
    // kind  register set          prefix  options                 numbers
    {0,      PARAM_X_OPEN,         "开环", QV_NO_ROWS,             QV_ROWS(k_stepper_numbers)},
    {1,      PARAM_X_CLOSE,        "",     QV_NO_ROWS,             QV_ROWS(k_closed_numbers)},
    {2,      PARAM_X_TWO_PHASE,    "两相", QV_NO_ROWS,             QV_ROWS(k_stepper_numbers)},
    {3,      PARAM_X_SERVO,        "",     QV_ROWS(k_kzx_options), QV_ROWS(k_kzx_numbers)},
    {4,      PARAM_X_KZ2,          "",     QV_ROWS(k_kz2_options), QV_ROWS(k_kz2_numbers)},
};
const kind_table k_y_kinds[] = {
    // kind  register set          prefix  options                 numbers
    {0,      PARAM_Y_OPEN,         "开环", QV_NO_ROWS,             QV_ROWS(k_stepper_numbers)},
    {1,      PARAM_Y_CLOSE,        "",     QV_NO_ROWS,             QV_ROWS(k_closed_numbers)},
    {2,      PARAM_Y_TWO_PHASE,    "两相", QV_NO_ROWS,             QV_ROWS(k_stepper_numbers)},
    {3,      PARAM_Y_SERVO,        "",     QV_ROWS(k_kzy_options), QV_ROWS(k_kzy_numbers)},
    {4,      PARAM_Y_KZ2,          "",     QV_ROWS(k_kz2_options), QV_ROWS(k_kz2_numbers)},
};
// clang-format on
#undef QV_ROWS
#undef QV_NO_ROWS

static_assert(sizeof(k_mac_options) / sizeof(k_mac_options[0]) +
                      sizeof(k_mac_numbers) / sizeof(k_mac_numbers[0]) ==
                  ENGINEER_MAC_ROWS,
              "the machine rows");

// The two-phase stepper's maximum current on the machines whose type code
// sets it; the element's own bound on the others.
constexpr const char* TWO_PHASE_CURRENT = "两相电机最大电流";
constexpr uint16_t TWO_PHASE_CURRENT_MAX_JY = 32;
constexpr uint16_t TWO_PHASE_CURRENT_MAX_PT = 58;

// The machine type code: the first two characters of the identity's
// machine type in lower case (a NUL ends it); "" without the identity.
std::string machine_type_code()
{
    _qv_factory f;
    if (!read_qv_factory(&f))
        return "";
    std::string code;
    for (int i = 0; i < 2 && f.mac_type[i] != 0; i++)
        code += static_cast<char>(tolower(static_cast<unsigned char>(f.mac_type[i])));
    return code;
}

uint16_t attr_u16(user_xml* file, const std::string& element, const char* attr)
{
    return static_cast<uint16_t>(atoi(file->get_val(element, attr).c_str()));
}

// A number row shown from the file: offset + value x multiplier, each cut to
// 16 unsigned bits first.
void show_file_number(user_xml* file, qvbtn2* button, const std::string& element)
{
    if (!button)
        return;
    const uint16_t value = static_cast<uint16_t>(file->get_hex(element));
    const uint16_t offset = static_cast<uint16_t>(atol(file->get_val(element, "offset").c_str()));
    const uint16_t multiplier = static_cast<uint16_t>(atol(file->get_val(element, "multiplier").c_str()));
    button->set_txt(
        tprintf("%lld", static_cast<long long>(offset) + static_cast<long long>(value) * multiplier));
}

bool store_x(void* b)
{
    return SetXMotorParam(static_cast<_PARAM_TYPE>(PARAM_X_OPEN + win_set_engineer_machine::xy_kind()),
                          static_cast<_MOTOR_PARAM*>(b));
}

bool store_y(void* b)
{
    return SetYMotorParam(static_cast<_PARAM_TYPE>(PARAM_Y_OPEN + win_set_engineer_machine::xy_kind()),
                          static_cast<_MOTOR_PARAM*>(b));
}

bool store_main(void* b)
{
    return SetMainMotorParam(static_cast<_PARAM_TYPE>(PARAM_M_OPEN + win_set_engineer_machine::main_kind()),
                             static_cast<_MOTOR_PARAM*>(b));
}

bool store_mac(void* b)
{
    return SetMacParam(static_cast<_MAC_PARAM*>(b));
}

param_block motor_block(_MOTOR_PARAM* saved, _MOTOR_PARAM* edit, e_param_type file, const ParamMeta* table,
                        const int* count, const char* name, uint8_t sub, _PARAM_TYPE checks,
                        bool (*store)(void*))
{
    return {
        .saved = saved,
        .edit = edit,
        .size = sizeof(_MOTOR_PARAM),
        .file = file,
        .table = table,
        .count = count,
        .name = name,
        .sub = sub,
        .checks = checks,  // no range checks: the entries keep the registers in their bounds
        .store = store,
    };
}

// A motor's rows of each kind of its table, bound to the widgets under root.
void bind_motor(win_set_engineer_machine::motor* m, const kind_table* kinds, int n,
                const std::string& stem_lead, xobj* root)
{
    for (int k = 0; k < n; k++) {
        const kind_table& t = kinds[k];
        win_set_engineer_machine::motor_rows rows;
        rows.kind = t.kind;
        rows.prefix = t.prefix;
        for (int i = 0; i < t.n_options; i++) {
            const std::string stem = stem_lead + t.options[i].stem;
            param_row r;
            uint32_t offset = k_no_field;
            field_kind kind = k_field_u16;
            param_bind_option(&r, m->block, root, {t.options[i].caption, stem.c_str()});
            if (Flash_FieldOf(t.set, std::string(t.prefix) + t.options[i].caption, &offset, &kind)) {
                param_row_place(&r, offset, kind);
            } else {
                log::d("engineer window: register set %d has no %s", t.set, t.options[i].caption);
                r.meta = nullptr;
            }
            rows.options.push_back(r);
        }
        for (int i = 0; i < t.n_numbers; i++) {
            win_set_engineer_machine::motor_number r;
            r.caption = t.numbers[i].caption;
            r.button = param_widget<qvbtn2>(root, "btn_" + stem_lead + t.numbers[i].stem);
            if (!Flash_FieldOf(t.set, std::string(t.prefix) + r.caption, &r.field, &r.kind))
                log::d("engineer window: register set %d has no %s%s", t.set, t.prefix, r.caption);
            rows.numbers.push_back(r);
        }
        m->kinds.push_back(rows);
    }
}

}  // namespace

// ---- binding ------------------------------------------------------------------------------------

void win_set_engineer_machine::bind_rows(xobj* root)
{
    m_mac = {
        .saved = &g_mac_param,
        .edit = &g_ui_mac_param,
        .size = sizeof(_MAC_PARAM),
        .file = e_param_mac,
        .table = g_mac_param_table,
        .count = &g_mac_param_count,
        .name = "param_mac.xml",
        .sub = BLOCK_MAC,
        .checks = PARAM_MAC,
        .store = store_mac,
    };
    int n = 0;
    for (const param_row_def& d : k_mac_options)
        param_bind_option(&m_mac_rows[n++], m_mac, root, d);
    for (const param_row_def& d : k_mac_numbers)
        param_bind_number(&m_mac_rows[n++], m_mac, root, d);

    m_x.block = motor_block(&g_x_cloop_param, &g_ui_x_cloop_param, e_param_x, g_x_param_table,
                            &g_x_param_count, "param_x.xml", BLOCK_X_MOTOR, PARAM_X, store_x);
    m_y.block = motor_block(&g_y_cloop_param, &g_ui_y_cloop_param, e_param_y, g_y_param_table,
                            &g_y_param_count, "param_y.xml", BLOCK_Y_MOTOR, PARAM_Y, store_y);
    m_main.block = motor_block(&g_main_motor_param, &g_ui_main_motor_param, e_param_axis, g_axis_param_table,
                               &g_axis_param_count, "param_axis.xml", BLOCK_MAIN_MOTOR, PARAM_M, store_main);
    m_x.axis = 'X';
    m_y.axis = 'Y';
    m_main.axis = 0;
    bind_motor(&m_x, k_x_kinds, sizeof(k_x_kinds) / sizeof(k_x_kinds[0]), "x_", root);
    bind_motor(&m_y, k_y_kinds, sizeof(k_y_kinds) / sizeof(k_y_kinds[0]), "y_", root);
    bind_motor(&m_main, k_main_kinds, sizeof(k_main_kinds) / sizeof(k_main_kinds[0]), "", root);
}

// ---- showing ------------------------------------------------------------------------------------

void win_set_engineer_machine::OnReset()
{
    param_block_reset(m_mac);
    for (const motor* m : {&m_x, &m_y, &m_main})
        param_block_reset(m->block);
    param_show_rows(m_mac, m_mac_rows, ENGINEER_MAC_ROWS);
    show_motor(m_main);
    show_motor(m_x);
    show_motor(m_y);
}

// The rows of the motor's saved kind: the options from the editing copy,
// the numbers from the file.
void win_set_engineer_machine::show_motor(const motor& m)
{
    const int kind = m.axis ? xy_kind() : main_kind();
    for (const motor_rows& rows : m.kinds) {
        if (rows.kind != kind)
            continue;
        user_xml* file = user_xml::Inst(m.block.file);
        if (!file)
            return;
        for (const param_row& r : rows.options)
            if (r.meta)
                param_show_row(file, r, param_row_value(m.block, r));
        for (const motor_number& r : rows.numbers)
            show_file_number(file, r.button, std::string(rows.prefix) + r.caption);
        user_xml::Release();
        return;
    }
}

// ---- edits --------------------------------------------------------------------------------------

// A click on a motor row, whatever page shows it: an arrow cycles its
// option, a number key types in its register.
bool win_set_engineer_machine::motor_clicked(const xobj* w)
{
    for (const motor* m : {&m_x, &m_y, &m_main})
        for (const motor_rows& rows : m->kinds) {
            for (const param_row& r : rows.options)
                if (w == r.left || w == r.right) {
                    param_option_cycle(m->block, r, w == r.right);
                    return true;
                }
            for (const motor_number& r : rows.numbers)
                if (w == r.button) {
                    motor_number_entry(*m, r);
                    return true;
                }
        }
    return false;
}

// The number entry of a motor register, in unsigned 16 bits. The element
// follows the saved XY kind on the stepper pages ("开环" or "两相" before
// the caption), else it is the caption; a two-phase maximum current is
// bounded by the machine type for this entry alone (the file keeps its
// own). A row whose element or multiplier the file lacks is refused.
void win_set_engineer_machine::motor_number_entry(const motor& m, const motor_number& r)
{
    if (!app || !r.button)
        return;
    user_xml* file = user_xml::Inst(m.block.file);
    if (!file)
        return;
    const int xy = g_mac_param.xymotormode;
    char axis = 0;
    if (engineer_mac_entry == ebtn_x_open_entry)
        axis = 'X';
    else if (engineer_mac_entry == ebtn_y_open_entry)
        axis = 'Y';
    const bool stepper = axis != 0 && (xy == 0 || xy == 2);
    const std::string prefix = !stepper ? "" : xy == 0 ? "开环" : "两相";
    const std::string element = prefix + r.caption;
    const bool found = file->find_node(element).exist();
    uint16_t value = static_cast<uint16_t>(file->get_hex(element));
    uint16_t max = attr_u16(file, element, "max");
    uint16_t min = attr_u16(file, element, "min");
    const uint16_t offset = attr_u16(file, element, "offset");
    const uint16_t multiplier = attr_u16(file, element, "multiplier");
    user_xml::Release();
    if (!found || multiplier == 0 || r.field == k_no_field) {
        log::d("engineer window: %s has no %s, not entered", element.c_str(),
               !found            ? "element"
               : multiplier == 0 ? "multiplier"
                                 : "register");
        r.button->set_state(QV_STATE_DEFAULT);
        return;
    }
    if (element == TWO_PHASE_CURRENT) {
        const std::string code = machine_type_code();
        if (code == "jy")
            max = TWO_PHASE_CURRENT_MAX_JY;
        else if (code == "pt")
            max = TWO_PHASE_CURRENT_MAX_PT;
    }
    auto shown = [&](uint16_t v) {
        return static_cast<uint16_t>(static_cast<uint32_t>(v) * multiplier + offset);
    };
    value = shown(value);
    if (app->show_pop(e_number, KBD_UINT16, &value, shown(max), shown(min), 0)) {
        r.button->set_txt(tprintf("%d", value));
        field_set(m.block.edit, r.field, r.kind,
                  (static_cast<int>(value) - static_cast<int>(offset)) / multiplier);
        const std::string head = stepper ? tprintf("%c轴%s", axis, prefix.c_str()) : std::string();
        log::d("%s%s 修改后的值是 %d", head.c_str(), r.caption, static_cast<int>(value));
    }
    r.button->set_state(QV_STATE_DEFAULT);
}
