/*
 * Moves parameter blocks between packed memory and their XML files. A selector's row in
 * k_selectors names the file and the fields; fields_of turns it into a list of caption, offset and
 * width, and read_block, write_block and Flash_FieldOf all use that list, so they agree on the
 * layout. Hoops, curves and the design record have their own paths, chosen before the table is
 * searched. A file object obtained from Inst is given back with Release before the function
 * returns.
 */
#include "machine/qv_paramflash.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/qv_curve_xml.h"
#include "machine/qv_frame_xml.h"
#include "machine/qv_paramfield.h"
#include "qv_param_xml/param_tables.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

// a field's width as the catalogue gives it
const int k_by_table = -1;

// How one selector's block lies in its file. The fields are either catalogue
// rows [first, first + n) at their own offsets (n < 0: every row), or a list
// of captions of consecutive 16-bit fields.
struct selector_def {
    _PARAM_TYPE type;
    e_param_type file;
    const ParamMeta* rows;
    // Null for caption lists; otherwise read only when fields_of builds the list.
    const int* count;
    int first;
    int n;
    const char* const* captions;
    int caption_count;
    // For caption lists it must be a real field_kind, since they have no catalogue row to take a
    // width from.
    int kind;           // field_kind, or k_by_table
    const char* skip;   // a catalogue row the block does not load or save
    const char* label;  // the file as the error lines name it
    const char* what;   // what the error lines say could not be moved
};

// main-shaft register sets, field by field (the axis file's own offsets do not apply)
// clang-format off
const char* const k_main_open[] = {
    "电机型号", "指令脉冲方向", "低速电流限制", "高速电流限制", "编码器方向", "主轴编码器值",
};
// The position in the list is the layout: entry i lies at byte 2 * i, so inserting a caption moves
// all later fields. The first two captions also stand in k_main_open, where they lie at bytes 8
// and 10 instead of 0 and 2.
const char* const k_main_low[] = {
    "编码器方向", "主轴编码器值", "型号代码", "速度比例增益", "速度积分常数", "位置比例增益",
    "电机指令脉冲数", "位置指令脉冲输入", "位置指令脉冲方向", "转子惯量", "额定力矩", "额定转速",
    "峰值转速", "额定线电流", "力矩系数", "保护电流", "负载惯量比", "编码器位数", "电机极对数",
    "零位偏置角", "速度检测滤波", "电流参数1", "电流参数2", "最大电流限制", "位置超差无效",
    "指令脉冲滤波",
};
// The prefix keeps these values apart from those of the other register sets in the same axis file.
const char* const k_main_kzm[] = {
    "KZM控制方式选择", "KZM速度比例增益", "KZM速度积分常数", "KZM位置比例增益",
    "KZM电机指令脉冲数", "KZM位置指令脉冲方向", "KZM伺服强制使能",
};
const char* const k_main_kz2[] = {
    "KZ2控制方式选择", "KZ2速度比例增益", "KZ2速度积分常数", "KZ2位置比例增益",
    "KZ2电机指令脉冲数", "KZ2位置指令脉冲方向", "KZ2伺服强制使能", "KZ2转矩滤波系数",
};

// Fills captions and caption_count. It needs the array itself, because sizeof on a pointer would
// give a wrong count.
#define QV_CAPTIONS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))
#define QV_ROWS(t, first, n) t##_table, &t##_count, first, n, nullptr, 0

// For the X and Y motors the first index and count cut one catalogue table into register sets:
// rows 0-2 open, 3-5 two-phase, 6-15 close, 16-22 servo and 23-30 KZ2. Reordering the catalogue
// rows would therefore shift values between sets. The left and right bead blocks share one file
// but use separate catalogue tables.
const selector_def k_selectors[] = {
    // selector           file           fields                                        kind          skip            label               what
    {PARAM_EMB,           e_param_emb,   QV_ROWS(g_emb_param, 0, -1),            k_by_table,   nullptr,        "param_emb.xml",    "参数"},
    {PARAM_MAC,           e_param_mac,   QV_ROWS(g_mac_param, 0, -1),            k_by_table,   "独立压脚类型", "param_mac.xml",    "参数"},
    {PARAM_FOOT,          e_param_foot,  QV_ROWS(g_foot_param, 0, -1),           k_by_table,   nullptr,        "param_foot.xml",   "参数"},
    {PARAM_GOLD,          e_param_msequ, QV_ROWS(g_sequin_param, 0, -1),         k_by_table,   nullptr,        "param_msequ.xml",  "参数"},
    {PARAM_CORD,          e_param_cord,  QV_ROWS(g_cord_param, 0, -1),           k_by_table,   nullptr,        "param_cord.xml",   "参数"},
    {PARAM_BEAD,          e_param_bead,  QV_ROWS(g_bead_param, 0, -1),           k_by_table,   nullptr,        "param_bead.xml",   "参数"},
    {PARAM_BEAD_RIGHT,    e_param_bead,  QV_ROWS(g_bead_param_right, 0, -1),     k_by_table,   nullptr,        "param_bead.xml",   "右针杆参数"},
    {PARAM_LASER,         e_param_laser, QV_ROWS(g_laser_param, 0, -1),          k_by_table,   nullptr,        "param_laser.xml",  "参数"},
    {PARAM_X_OPEN,        e_param_x,     QV_ROWS(g_x_param, 0, 3),               k_field_u16,  nullptr,        "param_x.xml",      "参数"},
    {PARAM_X_CLOSE,       e_param_x,     QV_ROWS(g_x_param, 6, 10),              k_field_s16,  nullptr,        "param_x.xml",      "参数"},
    {PARAM_X_TWO_PHASE,   e_param_x,     QV_ROWS(g_x_param, 3, 3),               k_field_u16,  nullptr,        "param_x.xml",      "参数"},
    {PARAM_X_SERVO,       e_param_x,     QV_ROWS(g_x_param, 16, 7),              k_field_s16,  nullptr,        "param_x.xml",      "参数"},
    {PARAM_X_KZ2,         e_param_x,     QV_ROWS(g_x_param, 23, 8),              k_field_s16,  nullptr,        "param_x.xml",      "参数"},
    {PARAM_Y_OPEN,        e_param_y,     QV_ROWS(g_y_param, 0, 3),               k_field_u16,  nullptr,        "param_y.xml",      "参数"},
    {PARAM_Y_CLOSE,       e_param_y,     QV_ROWS(g_y_param, 6, 10),              k_field_s16,  nullptr,        "param_y.xml",      "参数"},
    {PARAM_Y_TWO_PHASE,   e_param_y,     QV_ROWS(g_y_param, 3, 3),               k_field_u16,  nullptr,        "param_y.xml",      "参数"},
    {PARAM_Y_SERVO,       e_param_y,     QV_ROWS(g_y_param, 16, 7),              k_field_s16,  nullptr,        "param_y.xml",      "参数"},
    {PARAM_Y_KZ2,         e_param_y,     QV_ROWS(g_y_param, 23, 8),              k_field_s16,  nullptr,        "param_y.xml",      "参数"},
    {PARAM_M_OPEN,        e_param_axis,  nullptr, nullptr, 0, 0, QV_CAPTIONS(k_main_open), k_field_u16, nullptr,  "param_axis.xml",   "参数"},
    {PARAM_M_SERVO_LOWER, e_param_axis,  nullptr, nullptr, 0, 0, QV_CAPTIONS(k_main_low),  k_field_s16, nullptr,  "param_axis.xml",   "参数"},
    {PARAM_M_SERVO,       e_param_axis,  nullptr, nullptr, 0, 0, QV_CAPTIONS(k_main_kzm),  k_field_s16, nullptr,  "param_axis.xml",   "参数"},
    {PARAM_M_KZ2,         e_param_axis,  nullptr, nullptr, 0, 0, QV_CAPTIONS(k_main_kz2),  k_field_s16, nullptr,  "param_axis.xml",   "参数"},
};
// clang-format on
#undef QV_ROWS
#undef QV_CAPTIONS

// the minimum-speed row that older machine files lack, with its attributes in order
const char* const k_min_speed = "最低限速";
const char* const k_min_speed_attrs[][2] = {
    {"default", "4"}, {"val", "4"}, {"min", "0"}, {"max", "4"}, {"offset", "200"}, {"multiplier", "50"},
};

// The needle colours are stored as one text under this caption, not as numeric fields.
const char* const k_color_caption = "针杆颜色";

// The caption is borrowed from the static tables; the offset counts bytes from the start of the
// block.
struct block_field {
    const char* caption;
    uint32_t offset;
    field_kind kind;
};

// Null for a selector without a row, which callers must test before using the result.
const selector_def* find_selector(_PARAM_TYPE type)
{
    for (const selector_def& s : k_selectors)
        if (s.type == type)
            return &s;
    return nullptr;
}

// Builds the field list afresh on each call, in table order. PARAM_X_SERVO, with first 16 and n 7,
// gives rows 16 to 22, less those without a plain field.
std::vector<block_field> fields_of(const selector_def& s)
{
    std::vector<block_field> out;
    for (int i = 0; i < s.caption_count; i++)
        out.push_back({s.captions[i], static_cast<uint32_t>(2 * i), static_cast<field_kind>(s.kind)});
    // A caption list ends here; its count pointer is null too and must not be reached below.
    if (!s.rows)
        return out;
    int last = s.n < 0 ? *s.count : s.first + s.n;
    for (int i = s.first; i < last; i++) {
        const ParamMeta& r = s.rows[i];
        bool skipped = s.skip && std::string(s.skip) == r.tag_name;
        // A row left out here is neither loaded nor saved: a load keeps the caller's bytes and a
        // save leaves the file's value alone.
        if (r.offset_in_struct == k_no_field || r.data_type == TYPE_COLOR_ARRAY || skipped)
            continue;
        // A fixed kind overrides the catalogue's type. The sign matters on a save: bytes FF FF are
        // written as -1 with k_field_s16 but as 65535 with k_field_u16.
        field_kind kind = s.kind == k_by_table ? field_kind_of(r.data_type) : static_cast<field_kind>(s.kind);
        out.push_back({r.tag_name, r.offset_in_struct, kind});
    }
    return out;
}

void log_missing_file(const selector_def& s, bool load)
{
    log::d(std::string("严重错误: ") + s.label + " 加载失败，无法" + (load ? "获取" : "写入") + s.what +
           "！");
}

// An older machine file gains the minimum-speed row, saved at once.
void add_min_speed(user_xml* x)
{
    // An existing row keeps its value, so this can run on each load of the machine block.
    if (x->find_node(k_min_speed).exist())
        return;
    x->add_tag(k_min_speed);
    for (const auto& a : k_min_speed_attrs)
        x->set_val(k_min_speed, a[0], a[1]);
    // A failed save is only logged; the load goes on.
    if (!x->save())
        log::d("param_mac.xml: the added %s row could not be saved", k_min_speed);
}

// Returns false only when the file object cannot be had, and data is then untouched. Bytes that no
// listed field covers keep what the caller put there.
bool read_block(const selector_def& s, unsigned char* data)
{
    user_xml* x = user_xml::Inst(s.file);
    if (!x) {
        log_missing_file(s, true);
        return false;
    }
    // Comes before the field loop so that a row just added is already there for this load.
    if (s.type == PARAM_MAC)
        add_min_speed(x);
    for (const block_field& f : fields_of(s))
        field_set(data, f.offset, f.kind, x->get_hex(f.caption));
    // The number of colours comes from the block's stitchnumber, so the numeric fields must be in
    // place first.
    if (s.type == PARAM_EMB)
        emb_color_load(reinterpret_cast<_EMB_PARAM*>(data), x->get_val(k_color_caption, "val"));
    user_xml::Release();
    return true;
}

// Sets all values in the file object and then saves once; captions outside the list are not
// touched.
bool write_block(const selector_def& s, const unsigned char* data)
{
    user_xml* x = user_xml::Inst(s.file);
    if (!x) {
        log_missing_file(s, false);
        return false;
    }
    for (const block_field& f : fields_of(s))
        x->set_val(f.caption, "val", field_get(data, f.offset, f.kind));
    if (s.type == PARAM_EMB)
        x->set_val(k_color_caption, "val", emb_color_text(*reinterpret_cast<const _EMB_PARAM*>(data)));
    // The result is kept across Release, so the object is given back after a failed save as well.
    bool ok = x->save();
    user_xml::Release();
    return ok;
}

// The frame type is the index, so frames must hold FRAME_TYPE_COUNT records.
bool move_frames(_EMB_FRAME* frames, bool load)
{
    frame_xml* x = frame_xml::Inst();
    if (!x)
        return false;
    for (int i = 0; i < FRAME_TYPE_COUNT; i++) {
        if (load)
            x->ReadFrame(i, &frames[i]);
        else
            x->WriteFrame(i, &frames[i]);
    }
    // The outcome of Release is the result for loads and saves alike.
    return frame_xml::Release();
}

// Takes no block, because the curve reader and writer are given only the curve's index.
bool move_curves(bool load)
{
    curve_xml* x = curve_xml::Inst();
    if (!x)
        return false;
    for (int k = 0; k < CURVE_KIND_COUNT; k++) {
        if (load)
            x->Readcurve(k);
        else
            x->Writecurve(k);
    }
    return curve_xml::Release();
}

// the colour entries a file holds: 0 .. stitchnumber, at most all of them
int color_count(const _EMB_PARAM& p)
{
    // A stitchnumber of 5 gives 6 entries, 0 to 5.
    int n = p.stitchnumber + 1;
    return n < EMB_NEEDLE_COLORS ? n : EMB_NEEDLE_COLORS;
}

}  // namespace

// Each number is followed by a comma, the last one too: stitchnumber 2 with colours 3, 1 and 7
// gives "3,1,7,".
std::string emb_color_text(const _EMB_PARAM& p)
{
    std::string s;
    for (int i = 0; i < color_count(p); i++)
        s += tprintf("%u,", static_cast<unsigned>(p.change_color[i]));
    return s;
}

void emb_color_load(_EMB_PARAM* p, const std::string& text)
{
    const std::vector<std::string> pieces = tsplit(text, ",");
    const int n = color_count(*p);
    // Stops at the shorter of the entry count and the pieces found. Entries without a piece, or
    // with an empty one, keep their value; a piece that does not start with a number becomes 0.
    for (int i = 0; i < n && i < static_cast<int>(pieces.size()); i++)
        if (!pieces[i].empty())
            p->change_color[i] = static_cast<uint16_t>(strtol(pieces[i].c_str(), nullptr, 10));
}

// The selector decides what data really points at, so the caller must pass a block of the matching
// type. An unknown selector returns false without touching data.
bool Flash_ReadParam(_PARAM_TYPE type, unsigned char* data)
{
    if (type == PARAM_EMB_INFO)
        return LoadEmbInfoFile(get_emb_info_path(), reinterpret_cast<_EMB_INFO*>(data));
    if (type == PARAM_ALL_FRAME)
        return move_frames(reinterpret_cast<_EMB_FRAME*>(data), true);
    // data is not used for the curves.
    if (type == PARAM_ALL_CURVE)
        return move_curves(true);
    const selector_def* s = find_selector(type);
    return s && read_block(*s, data);
}

// PARAM_EMB_INFO has neither a branch here nor a table row, so it returns false and writes
// nothing.
bool Flash_WriteParam(_PARAM_TYPE type, unsigned char* data)
{
    if (type == PARAM_ALL_FRAME)
        return move_frames(reinterpret_cast<_EMB_FRAME*>(data), false);
    if (type == PARAM_ALL_CURVE)
        return move_curves(false);
    const selector_def* s = find_selector(type);
    return s && write_block(*s, data);
}

// Sets offset and kind only when it returns true. For PARAM_M_SERVO the caption "KZM位置比例增益" is
// entry 3, which gives offset 6 and k_field_s16.
bool Flash_FieldOf(_PARAM_TYPE type, const std::string& caption, uint32_t* offset, field_kind* kind)
{
    const selector_def* s = find_selector(type);
    if (!s)
        return false;
    // Searches the list that loads and saves use, so a caption they leave out, such as the
    // colours, is not found.
    for (const block_field& f : fields_of(*s)) {
        if (caption != f.caption)
            continue;
        *offset = f.offset;
        *kind = f.kind;
        return true;
    }
    return false;
}
