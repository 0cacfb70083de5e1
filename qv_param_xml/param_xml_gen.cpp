/*
 * Builds parameter files as libxml2 trees from built-in tables and writes each out in one piece.
 * generate creates a document with a "data" root, lets a callback fill it and passes it to
 * save_document, which serialises and frees it before replacing the target. Table-driven files go
 * through generate_table_file, where write_row picks an attribute writer by file kind and then
 * adds the options; the hoop and curve files fill the tree from their own structures. No state is
 * carried from one call to the next.
 */
#include "qv_param_xml/param_xml_gen.h"

#include <libxml/parser.h>

#include <string>

#include "qv_param_xml/param_tables.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/tstr.h"
#include "uilt/xml.h"
#include "uilt/xml_node.h"

namespace
{

// How the rows of a table file are written.
enum file_kind : int {
    k_generic,  // default, val, min, max, offset, multiplier
    k_emb,      // generic, and the needle colour list
    k_config,   // on/off texts, no bounds, "up" on the hoop rows
    k_user,     // on/off texts, attributes only where they say something
};

// How an option's "hex" code is written.
enum hex_form : int { k_hex4, k_decimal };

// count is a pointer because param_tables.h only declares the row counts; the number is read when
// a file is generated.
struct table_file {
    const ParamMeta* rows;
    const int* count;
    file_kind kind;
    hex_form hex;
};

// clang-format off
const table_file k_emb_file    = {g_emb_param_table,    &g_emb_param_count,    k_emb,     k_hex4};
const table_file k_mac_file    = {g_mac_param_table,    &g_mac_param_count,    k_generic, k_hex4};
const table_file k_axis_file   = {g_axis_param_table,   &g_axis_param_count,   k_generic, k_decimal};
const table_file k_bead_file   = {g_bead_param_table,   &g_bead_param_count,   k_generic, k_hex4};
const table_file k_config_file = {g_config_param_table, &g_config_param_count, k_config,  k_hex4};
const table_file k_foot_file   = {g_foot_param_table,   &g_foot_param_count,   k_generic, k_hex4};
// All rows of the X table are without options, so the hex form has no effect on this file.
const table_file k_x_file      = {g_x_param_table,      &g_x_param_count,      k_generic, k_decimal};
const table_file k_y_file      = {g_y_param_table,      &g_y_param_count,      k_generic, k_decimal};
const table_file k_cord_file   = {g_cord_param_table,   &g_cord_param_count,   k_generic, k_hex4};
const table_file k_laser_file  = {g_laser_param_table,  &g_laser_param_count,  k_generic, k_hex4};
const table_file k_gold_file   = {g_sequin_param_table, &g_sequin_param_count, k_generic, k_hex4};
const table_file k_user_file   = {g_user_param_table,   &g_user_param_count,   k_user,    k_hex4};
// clang-format on

const char* const k_hoop_comment = "CN:框基础参数 EN:Frame basic parameters";
// rows of the configuration and user files that name a hoop get an "up" attribute
const char* const k_hoop_caption = "绣框";

// xmlNewProp copies the value, so temporaries are fine, but it does not look for an existing
// attribute. Setting the same name twice on a node would produce XML that is not well-formed, so
// every writer sets a name once per node.
void set_text(xmlNode* node, const char* name, const std::string& value)
{
    xmlNewProp(node, reinterpret_cast<const xmlChar*>(name), xml_chars(value));
}

void set_num(xmlNode* node, const char* name, int value)
{
    set_text(node, name, tprintf("%d", value));
}

// Appends after the existing children, so the order of calls is the order of elements in the file.
// libxml2 does not check the name here: a caption must itself be a legal XML name, without spaces
// or a leading digit.
xmlNode* new_child(xmlNode* parent, const char* name)
{
    return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// Colours 1, 2 and 3 give "1,2,3", or "1,2,3," with trailing_comma; a count of 0 gives an empty
// text either way. count must not exceed the length of g_default_needle_colors.
std::string color_list(int count, bool trailing_comma)
{
    std::string s;
    for (int i = 0; i < count; i++) {
        if (i > 0)
            s += ",";
        s += tprintf("%d", g_default_needle_colors[i]);
    }
    return trailing_comma && count > 0 ? s + "," : s;
}

// "on" for 1, "off" for 0, otherwise the number (the user file: "" for -1)
std::string switch_text(int v, bool minus_one_empty)
{
    if (v == 1)
        return "on";
    if (v == 0)
        return "off";
    // The path row of the user table has default -1 and so gets an empty "default"; without the
    // flag the same value comes out as "-1".
    if (v == -1 && minus_one_empty)
        return "";
    return tprintf("%d", v);
}

// Absence is marked differently for the two fields: k_no_offset for the offset, 0 for the
// multiplier. An offset of 0 is therefore written, as on the X motor rows, which get offset 0 and
// multiplier 1.
void write_scale(xmlNode* n, const ParamMeta& r)
{
    if (r.offset_val != k_no_offset)
        set_num(n, "offset", r.offset_val);
    if (r.multiplier != 0)
        set_num(n, "multiplier", r.multiplier);
}

// The maxspeed row becomes default 0, val 4, min 0, max 14, offset 800, multiplier 50.
void write_generic(xmlNode* n, const ParamMeta& r)
{
    set_num(n, "default", r.default_val);
    set_num(n, "val", r.work_val);
    set_num(n, "min", r.min);
    set_num(n, "max", r.max);
    write_scale(n, r);
}

void write_emb(xmlNode* n, const ParamMeta& r)
{
    if (r.data_type == TYPE_UINT16) {
        write_generic(n, r);
    } else if (r.data_type == TYPE_COLOR_ARRAY) {
        // The row's own default and value are ignored for colours. The two lists differ in length
        // constant and in the closing comma, so one cannot be copied from the other.
        set_text(n, "default", color_list(DEFAULT_NEEDLE_COLORS, false));
        set_text(n, "val", color_list(FRESH_FILE_NEEDLE_COLORS, true));
    } else {
        // Remaining types get nothing but a "val" of 0: no default, bounds or scale.
        set_text(n, "val", "0");
    }
}

void write_config(xmlNode* n, const ParamMeta& r)
{
    if (r.data_type == TYPE_STRING) {
        set_text(n, "default", switch_text(r.default_val, false));
        // Anything but 1 turns into "off" here, while "default" above would show a value such as 2
        // as a number.
        set_text(n, "val", r.work_val == 1 ? "on" : "off");
    } else {
        set_num(n, "default", r.default_val);
        set_num(n, "val", r.work_val);
    }
    write_scale(n, r);
}

void write_user(xmlNode* n, const ParamMeta& r)
{
    if (r.data_type == TYPE_STRING) {
        set_text(n, "default", switch_text(r.default_val, true));
        // Text rows start empty whatever work_val says.
        set_text(n, "val", "");
    } else {
        set_num(n, "default", r.default_val);
        set_num(n, "val", r.work_val);
    }
    // Equal bounds mean no range, as on the path row with 0 and 0.
    if (r.min != r.max) {
        set_num(n, "min", r.min);
        set_num(n, "max", r.max);
    }
    // Stricter than write_scale: an offset of 0 and a multiplier of 1 are left out too. Screen
    // rotation ends up with default 90, val 90, min 0 and max 360 only.
    if (r.offset_val != 0 && r.offset_val != k_no_offset)
        set_num(n, "offset", r.offset_val);
    if (r.multiplier != 0 && r.multiplier != 1)
        set_num(n, "multiplier", r.multiplier);
}

void write_options(xmlNode* n, const ParamMeta& r, hex_form hex)
{
    // Rows without options have a null pointer and a count of 0, so the loop never touches the
    // pointer.
    for (int i = 0; i < r.option_count; i++) {
        const OptionMeta& o = r.options[i];
        xmlNode* v = new_child(n, "value");
        // Code 10 is written as "000A" in the four-digit form and as "10" in the decimal one.
        set_text(v, "hex", tprintf(hex == k_hex4 ? "%04X" : "%d", o.hex));
        set_text(v, "type", o.type);
        set_text(v, "val", o.val);
    }
}

void write_row(xmlNode* root, const ParamMeta& r, const table_file& f)
{
    xmlNode* n = new_child(root, r.tag_name);
    switch (f.kind) {
    case k_emb: write_emb(n, r); break;
    case k_config: write_config(n, r); break;
    case k_user: write_user(n, r); break;
    case k_generic: write_generic(n, r); break;
    }
    // The caption is searched for the hoop word anywhere in it, and "up" is added with an empty
    // value. Other file kinds never get this attribute, even if a caption contains the word.
    if ((f.kind == k_config || f.kind == k_user) &&
        std::string(r.tag_name).find(k_hoop_caption) != std::string::npos)
        set_text(n, "up", "");
    write_options(n, r, f.hex);
}

// ---- documents -----------------------------------------------------------------------------------

xmlDoc* new_document(xmlNode** root)
{
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc)
        return nullptr;
    *root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("data"));
    if (!*root) {
        // The document has no root yet and nobody else holds it, so it is freed here.
        xmlFreeDoc(doc);
        return nullptr;
    }
    // From here the document owns the root, and freeing the document frees the whole tree.
    xmlDocSetRootElement(doc, *root);
    return doc;
}

// Writes the document formatted and frees it.
bool save_document(xmlDoc* doc, const char* path)
{
    std::string bytes;
    bool dumped = xml_dump(doc, &bytes);
    // Freed before the result is tested, so the failure path does not leak the tree. The bytes are
    // complete in memory by then, and a failed dump leaves the target untouched.
    xmlFreeDoc(doc);
    if (!dumped) {
        log::d("generate %s: cannot serialise", path);
        return false;
    }
    return durable_replace(path, bytes);
}

// Builds a document below a fresh root with fill(doc, root) and writes it.
template <class Fill>
bool generate(const char* path, Fill fill)
{
    xmlNode* root = nullptr;
    // A null path skips creating the document and ends in false like a failed allocation. fill
    // returns nothing, so problems while filling are not reported through the result.
    xmlDoc* doc = path ? new_document(&root) : nullptr;
    if (!doc)
        return false;
    fill(doc, root);
    return save_document(doc, path);
}

bool generate_table_file(const char* path, const table_file& f)
{
    return generate(path, [&f](xmlDoc*, xmlNode* root) {
        for (int i = 0; i < *f.count; i++)
            write_row(root, f.rows[i], f);
    });
}

void write_reg_arrays(xmlNode* parent, const Curve_Regs_Def& regs)
{
    // The array name is used three times: as element name, as attribute prefix and as the key that
    // finds the values in regs.
    for (const char* name : TAG_REG_ARRAYS)
        WriteCurveArray(new_child(parent, name), name, curve_regs_array(regs, name));
}

}  // namespace

// ---- curve and hoop elements ---------------------------------------------------------------------

void WriteCurveArray(xmlNode* node, const char* attrPrefix, const uint16_t* data)
{
    // With null data the element made by the caller stays in the file without attributes.
    if (!node || !data)
        return;
    // Index 7 under the prefix "abc" becomes "abc_07". data must hold at least CURVE_REG_VALUES
    // entries, since no length is passed.
    for (int i = 0; i < CURVE_REG_VALUES; i++)
        set_num(node, tprintf("%s_%02d", attrPrefix, i).c_str(), data[i]);
}

// Each value sits in a child element that carries an attribute of the same name, unlike
// WriteFrameBase, which puts all its values on one element.
void WriteAxisNode(xmlNode* parent, const char* tagName, const Curve_Axis_Def& axis)
{
    xmlNode* a = new_child(parent, tagName);
    set_num(new_child(a, "move_curve"), "move_curve", axis.move_curve);
    set_num(new_child(a, "start_angle"), "start_angle", axis.start_angle);
    set_num(new_child(a, "response_delay"), "response_delay", axis.response_delay);
}

// Has no move_curve child; the register arrays follow the two timing values instead.
void WriteAxisWithRegs(xmlNode* parent, const char* tagName, uint16_t start_angle, uint16_t response_delay,
                       const Curve_Regs_Def& regs)
{
    xmlNode* a = new_child(parent, tagName);
    set_num(new_child(a, "start_angle"), "start_angle", start_angle);
    set_num(new_child(a, "response_delay"), "response_delay", response_delay);
    write_reg_arrays(a, regs);
}

void WriteFrameBase(xmlNode* parent, const Frame_Geometry_Def& frame)
{
    xmlNode* b = new_child(parent, "FRAME_BASE");
    set_num(b, "x_center", frame.x_center);
    set_num(b, "y_center", frame.y_center);
    set_num(b, "x_size", frame.x_size);
    set_num(b, "y_size", frame.y_size);
    set_num(b, "rangle", frame.rangle);
    set_num(b, "main_speed", frame.main_speed);
    set_num(b, "frame_type", frame.frame_type);
}

// ---- generators ----------------------------------------------------------------------------------

bool GenerateEmbParamXml(const char* path)
{
    return generate_table_file(path, k_emb_file);
}

bool GenerateMacParamXml(const char* path)
{
    return generate_table_file(path, k_mac_file);
}

bool GenerateAxisParamXml(const char* path)
{
    return generate_table_file(path, k_axis_file);
}

bool GenerateBeadParamXml(const char* path)
{
    return generate_table_file(path, k_bead_file);
}

bool GenerateConfigParamXml(const char* path)
{
    return generate_table_file(path, k_config_file);
}

bool GenerateFootParamXml(const char* path)
{
    return generate_table_file(path, k_foot_file);
}

bool GenerateXParamXml(const char* path)
{
    // Field offsets repeat in the X table because the motor kinds have separate blocks. That does
    // not matter here, since offsets are not written and elements are told apart by caption.
    return generate_table_file(path, k_x_file);
}

bool GenerateYParamXml(const char* path)
{
    return generate_table_file(path, k_y_file);
}

bool GenerateCordParamXml(const char* path)
{
    return generate_table_file(path, k_cord_file);
}

bool GenerateLaserParamXml(const char* path)
{
    return generate_table_file(path, k_laser_file);
}

bool GenerateGoldParamXml(const char* path)
{
    return generate_table_file(path, k_gold_file);
}

bool GenerateUserParamXml(const char* path)
{
    return generate_table_file(path, k_user_file);
}

bool GenerateParamFrameXML(const char* path)
{
    return generate(path, [](xmlDoc* doc, xmlNode* root) {
        for (const Frame_Geometry_Def& hoop : g_frame_geo_table) {
            xmlNode* h = new_child(root, hoop.tagName);
            // The comment node is created for this document and then handed to the tree, which
            // frees it. It goes in before FRAME_BASE because children keep their order of
            // insertion.
            xmlAddChild(h, xmlNewDocComment(doc, reinterpret_cast<const xmlChar*>(k_hoop_comment)));
            WriteFrameBase(h, hoop);
            // Every axis of a hoop gets the same start angle, delay and registers, as the hoop
            // record holds a single set.
            for (const char* axis : TAG_AXIS_NODES)
                WriteAxisWithRegs(h, axis, hoop.start_angle, hoop.response_delay, hoop.regs);
        }
    });
}

bool GenerateCurveDefaultXml(const char* path)
{
    return generate(path, [](xmlDoc*, xmlNode* root) {
        // f indexes both the defaults table and TAG_CURVE_TYPES, so the two must keep the same
        // order; the same holds for a with TAG_AXIS_NODES and r with TAG_F_NODES.
        for (int f = 0; f < CURVE_FAMILIES; f++) {
            const Curve_Type_Def& def = g_curve_default_table[f];
            xmlNode* fam = new_child(root, TAG_CURVE_TYPES[f]);
            for (int a = 0; a < CURVE_AXES; a++)
                WriteAxisNode(fam, TAG_AXIS_NODES[a], def.axes[a]);
            for (int r = 0; r < CURVE_REG_SETS; r++)
                write_reg_arrays(new_child(fam, TAG_F_NODES[r]), def.regs[r]);
        }
    });
}
