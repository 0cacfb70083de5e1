// Default parameter files generated from the built-in tables: element order,
// attributes by file kind, options, the colour row, and the hoop and curve
// files from the default hoops and curves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qv_param_xml/param_defaults.h"
#include "qv_param_xml/param_tables.h"
#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "uilt/tstr.h"

using param_set::at;
using param_set::attrs_of;
using param_set::child_names;
using strings = std::vector<std::string>;

namespace
{

// Ends with a slash because file names are appended to it directly.
const std::string k_dir = "/opt/gen/";

// Runs one generator and loads its file again, so the tests judge what a reader of the file would
// get. The caller owns the document.
std::unique_ptr<xml> generated(bool (*gen)(const char*), const std::string& name)
{
    // The folder has to be there first; in a missing folder the generators return false.
    qv_test::make_dirs(k_dir);
    const std::string path = k_dir + name;
    // An ASSERT can only be used in a function returning void, so a failure is noted here and the
    // callers stop on the null document.
    EXPECT_TRUE(gen(path.c_str())) << name;
    return std::unique_ptr<xml>(xml::load(path));
}

struct table_file {
    const char* name;
    bool (*gen)(const char*);
    const ParamMeta* rows;
    // A pointer, so the count is read when the test runs and not while this table is being
    // initialised, when a variable of another source file might not be set yet.
    const int* count;
    // True for the axis, x and y files. The option with code 10 would be "10" there and "000A" in
    // the others.
    bool decimal_hex;  // option codes written as plain numbers
};

// clang-format off
const table_file k_files[] = {
    {"param_emb.xml",    GenerateEmbParamXml,    g_emb_param_table,    &g_emb_param_count,    false},
    {"param_mac.xml",    GenerateMacParamXml,    g_mac_param_table,    &g_mac_param_count,    false},
    {"param_foot.xml",   GenerateFootParamXml,   g_foot_param_table,   &g_foot_param_count,   false},
    {"param_gold.xml",   GenerateGoldParamXml,   g_sequin_param_table, &g_sequin_param_count, false},
    {"param_cord.xml",   GenerateCordParamXml,   g_cord_param_table,   &g_cord_param_count,   false},
    {"param_bead.xml",   GenerateBeadParamXml,   g_bead_param_table,   &g_bead_param_count,   false},
    {"param_laser.xml",  GenerateLaserParamXml,  g_laser_param_table,  &g_laser_param_count,  false},
    {"param_axis.xml",   GenerateAxisParamXml,   g_axis_param_table,   &g_axis_param_count,   true},
    {"param_x.xml",      GenerateXParamXml,      g_x_param_table,      &g_x_param_count,      true},
    {"param_y.xml",      GenerateYParamXml,      g_y_param_table,      &g_y_param_count,      true},
    {"param_config.xml", GenerateConfigParamXml, g_config_param_table, &g_config_param_count, false},
    {"param_user.xml",   GenerateUserParamXml,   g_user_param_table,   &g_user_param_count,   false},
};
// clang-format on

}  // namespace

// Takes its expectation from the same tables the generators use, so a new table row needs no
// change here. What it proves is that nothing is lost, added or moved on the way into the file.
TEST(ParamXmlGen, ElementsFollowTheTableWithTheirOptions)
{
    for (const table_file& f : k_files) {
        auto doc = generated(f.gen, f.name);
        ASSERT_TRUE(doc) << f.name;
        xml_node root(doc->root());
        EXPECT_EQ(root.tag(), "data");
        strings expect;
        for (int i = 0; i < *f.count; i++)
            expect.push_back(f.rows[i].tag_name);
        // Compares the whole list, and with it the order. It must stop on a difference, because
        // the loop below pairs the element at position i with table row i.
        ASSERT_EQ(child_names(root), expect) << f.name;
        int i = 0;
        for (xml_node row = root.child_first(); row.exist(); row = row.brother_next(), i++) {
            const ParamMeta& r = f.rows[i];
            // Equal counts keep the index k inside the row's option list.
            ASSERT_EQ(row.child_count(), r.option_count) << f.name << " " << r.tag_name;
            int k = 0;
            for (xml_node o = row.child_first(); o.exist(); o = o.brother_next(), k++) {
                // Option 10 of sequin row 31 shows the padding: param_gold.xml has hex "000A" for
                // it, four digits with capital letters.
                std::string hex = f.decimal_hex ? std::to_string(k) : tprintf("%04X", k);
                EXPECT_EQ(o.tag(), "value");
                // attrs_of lists name and value in file order, so hex, type and val must also come
                // in this order.
                EXPECT_EQ(attrs_of(o), (strings{"hex=" + hex, std::string("type=") + r.options[k].type,
                                                std::string("val=") + r.options[k].val}))
                    << f.name << " " << r.tag_name << " option " << k;
            }
        }
    }
    // The loop above follows the table wherever it goes. These two captions are written by hand,
    // so a change of the table's own first rows is noticed.
    auto mac = generated(GenerateMacParamXml, "param_mac.xml");
    strings names = child_names(xml_node(mac->root()));
    EXPECT_EQ(strings(names.begin(), names.begin() + 2), (strings{"最高限速", "最低限速"}));
}

TEST(ParamXmlGen, AttributesFollowTheFileKind)
{
    // One element with its full attribute list, compared as a whole: an attribute too many fails
    // just like a missing one or a changed order.
    struct row {
        bool (*gen)(const char*);
        const char* file;
        const char* caption;
        // offset and multiplier appear only for rows with a display offset, and 0 counts as one,
        // as in "剪线锁针次数". Config rows leave out min and max even where the table has them. Hoop
        // rows there add an empty up. The colour row has 16 numbers in default but 8 in val, with
        // a comma after the last.
        strings attrs;
    };
    // clang-format off
    const row rows[] = {
        {GenerateEmbParamXml,    "param_emb.xml",    "跳针剪线针数",     {"default=0", "val=3", "min=0", "max=9"}},
        {GenerateEmbParamXml,    "param_emb.xml",    "面线剪线长度",     {"default=0", "val=3", "min=0", "max=5", "offset=1", "multiplier=1"}},
        {GenerateEmbParamXml,    "param_emb.xml",    "剪线锁针次数",     {"default=0", "val=1", "min=0", "max=3", "offset=0", "multiplier=1"}},
        {GenerateEmbParamXml,    "param_emb.xml",    "最高限制速度",     {"default=0", "val=4", "min=0", "max=14", "offset=800", "multiplier=50"}},
        {GenerateEmbParamXml,    "param_emb.xml",    "针杆颜色",         {"default=187,5,30,210,71,154,6,36,69,120,129,209,198,136,0,215",
                                                                         "val=187,5,30,210,71,154,6,36,"}},
        {GenerateMacParamXml,    "param_mac.xml",    "最低限速",         {"default=4", "val=4", "min=0", "max=4", "offset=200", "multiplier=50"}},
        {GenerateMacParamXml,    "param_mac.xml",    "雕孔位置偏移",     {"default=0", "val=0", "min=-300", "max=300", "offset=0", "multiplier=1"}},
        {GenerateFootParamXml,   "param_foot.xml",   "压脚传动比例",     {"default=1000", "val=4000", "min=200", "max=4000"}},
        {GenerateXParamXml,      "param_x.xml",      "电机最大电流",     {"default=0", "val=0", "min=10", "max=80", "offset=0", "multiplier=1"}},
        {GenerateAxisParamXml,   "param_axis.xml",   "电机型号",         {"default=0", "val=5", "min=0", "max=6"}},
        {GenerateConfigParamXml, "param_config.xml", "wifi开关",         {"default=off", "val=off"}},
        {GenerateConfigParamXml, "param_config.xml", "按键音",           {"default=off", "val=off"}},
        {GenerateConfigParamXml, "param_config.xml", "屏幕亮度",         {"default=100", "val=100"}},
        {GenerateConfigParamXml, "param_config.xml", "绣框000",          {"default=0", "val=100", "up="}},
        {GenerateConfigParamXml, "param_config.xml", "新增绣框011",      {"default=0", "val=100", "up="}},
        {GenerateUserParamXml,   "param_user.xml",   "屏幕旋转",         {"default=90", "val=90", "min=0", "max=360"}},
        {GenerateUserParamXml,   "param_user.xml",   "当前花版文件路径", {"default=", "val="}},
    };
    // clang-format on
    for (const row& r : rows) {
        // Generated again for each row, so no case depends on an earlier one.
        auto doc = generated(r.gen, r.file);
        ASSERT_TRUE(doc);
        EXPECT_EQ(attrs_of(at(xml_node(doc->root()), {r.caption})), r.attrs) << r.file << " " << r.caption;
    }
}

// The other tests read parsed documents and would not see a change of layout. This one compares
// the text of the file: the declaration, two spaces of indent, one element a line and a line break
// at the end.
TEST(ParamXmlGen, FormattedOneElementALine)
{
    // The returned document is dropped at once; the call is made for the file it leaves behind.
    generated(GenerateFootParamXml, "param_foot.xml");
    EXPECT_EQ(qv_test::read_file(k_dir + "param_foot.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<data>\n"
              "  <压脚下降尺寸 default=\"35\" val=\"35\" min=\"20\" max=\"50\"/>\n"
              "  <压脚工作行程 default=\"5\" val=\"5\" min=\"3\" max=\"15\"/>\n"
              "  <压脚下降系数 default=\"8\" val=\"8\" min=\"-5\" max=\"9\"/>\n"
              "  <压脚传动比例 default=\"1000\" val=\"4000\" min=\"200\" max=\"4000\"/>\n"
              "  <压脚无效行程 default=\"0\" val=\"0\" min=\"0\" max=\"50\"/>\n"
              "  <压脚限位回调 default=\"0\" val=\"1\" min=\"1\" max=\"50\"/>\n"
              "</data>\n");
    // the boot launcher reads the user file line by line
    generated(GenerateUserParamXml, "param_user.xml");
    // Looks for the complete line with its indent and line break, so joining two elements on one
    // line would fail.
    EXPECT_NE(qv_test::read_file(k_dir + "param_user.xml")
                  .find("  <屏幕旋转 default=\"90\" val=\"90\" min=\"0\" max=\"360\"/>\n"),
              std::string::npos);
}

TEST(ParamXmlGen, FrameFileHoldsTheDefaultHoops)
{
    auto doc = generated(GenerateParamFrameXML, "param_frame.xml");
    ASSERT_TRUE(doc);
    xml_node root(doc->root());
    strings hoops = child_names(root);
    // Must stop on a wrong count, because the checks below take the first, the second, the
    // fourteenth and the last name.
    ASSERT_EQ(hoops.size(), 24u);
    EXPECT_EQ(hoops.front(), "SEQUINS_EMBBOARD_CAP1");
    EXPECT_EQ(hoops[1], "SEQUINS_EMBBOARD_CAP2");
    EXPECT_EQ(hoops[13], "SEQUINS_EMBBOARD_L");
    EXPECT_EQ(hoops.back(), "SEQUINS_EMBBOARD_OTHER");
    for (xml_node h = root.child_first(); h.exist(); h = h.brother_next()) {
        // child_names gives FRAME_BASE as the first child, without the comment before it, so the
        // comment is reached through the libxml2 list. It has to be the very first node: even
        // blank text in front of it would fail.
        xmlNode* first = h.m_p_node->children;
        ASSERT_TRUE(first && first->type == XML_COMMENT_NODE) << h.tag();
        EXPECT_STREQ(reinterpret_cast<const char*>(first->content),
                     "CN:框基础参数 EN:Frame basic parameters");
        EXPECT_EQ(child_names(h), (strings{"FRAME_BASE", "XA", "YA", "XT", "YT"})) << h.tag();
        // Each of these is an element of its own. The single numbers come first, then the lists.
        EXPECT_EQ(child_names(at(h, {"YT"})),
                  (strings{"start_angle", "response_delay", "k1", "k2", "m", "n", "ks1", "ks2"}));
    }
    EXPECT_EQ(attrs_of(at(root, {"SEQUINS_EMBBOARD_CAP1", "FRAME_BASE"})),
              (strings{"x_center=-60", "y_center=25", "x_size=280", "y_size=80", "rangle=0", "main_speed=800",
                       "frame_type=0"}));
    // Set beside CAP1 above, this hoop has frame_type 1 instead of 0 and a main_speed of 1000
    // instead of 800, so one set of values written for every hoop would fail.
    EXPECT_EQ(attrs_of(at(root, {"SEQUINS_EMBBOARD_H", "FRAME_BASE"})),
              (strings{"x_center=-71", "y_center=-38", "x_size=165", "y_size=80", "rangle=0",
                       "main_speed=1000", "frame_type=1"}));
    // A single number is stored in an attribute named like its element.
    EXPECT_EQ(attrs_of(at(root, {"SEQUINS_EMBBOARD_OTHER", "XT", "start_angle"})),
              (strings{"start_angle=250"}));
    EXPECT_EQ(attrs_of(at(root, {"SEQUINS_EMBBOARD_OTHER", "XT", "response_delay"})),
              (strings{"response_delay=6"}));
    // List elements hold ten attributes, numbered with two digits from 00 to 09.
    EXPECT_EQ(attrs_of(at(root, {"SEQUINS_EMBBOARD_A", "XA", "k2"})),
              (strings{"k2_00=350", "k2_01=350", "k2_02=350", "k2_03=350", "k2_04=350", "k2_05=350",
                       "k2_06=350", "k2_07=350", "k2_08=350", "k2_09=350"}));
}

TEST(ParamXmlGen, CurveFileHoldsTheThreeFamilies)
{
    auto doc = generated(GenerateCurveDefaultXml, "param_curve.xml");
    ASSERT_TRUE(doc);
    xml_node root(doc->root());
    EXPECT_EQ(child_names(root), (strings{"CAP", "GARMENT", "FLAT"}));
    // A family has the four axes first and then F1 to F3; the hoops of the frame file have no such
    // F elements.
    EXPECT_EQ(child_names(at(root, {"GARMENT"})), (strings{"XA", "YA", "XT", "YT", "F1", "F2", "F3"}));
    // The F elements hold only the six lists, without start_angle or response_delay.
    EXPECT_EQ(child_names(at(root, {"FLAT", "F3"})), (strings{"k1", "k2", "m", "n", "ks1", "ks2"}));
    struct axis {
        // Tags from the root down to the element that holds the value.
        std::vector<std::string> path;
        std::string value;
    };
    // The same setting differs between families: response_delay of XT is 4 for GARMENT and 8 for
    // FLAT. Mixing up two families would show here.
    const axis axes[] = {
        {{"CAP", "XA", "response_delay"}, "response_delay=5"},
        {{"CAP", "XT", "move_curve"}, "move_curve=1"},
        {{"GARMENT", "YA", "start_angle"}, "start_angle=4"},
        {{"GARMENT", "XT", "response_delay"}, "response_delay=4"},
        {{"FLAT", "XT", "response_delay"}, "response_delay=8"},
        {{"FLAT", "XA", "start_angle"}, "start_angle=4"},
    };
    for (const axis& a : axes)
        EXPECT_EQ(attrs_of(at(root, a.path)), (strings{a.value})) << a.path[0] << "/" << a.path[1];
    // The 350 at position 05 stands alone among values of 1024 and belongs there; filling the list
    // with one value would fail.
    EXPECT_EQ(attrs_of(at(root, {"CAP", "F1", "ks2"})),
              (strings{"ks2_00=1024", "ks2_01=1024", "ks2_02=1024", "ks2_03=1024", "ks2_04=1024",
                       "ks2_05=350", "ks2_06=1024", "ks2_07=1024", "ks2_08=1024", "ks2_09=1024"}));
    // A missing attribute gives the empty fallback, which does not equal the expected number.
    EXPECT_EQ(at(root, {"GARMENT", "F2", "k1"}).attr("k1_03", ""), "560");
    EXPECT_EQ(at(root, {"FLAT", "F3", "m"}).attr("m_09", ""), "800");
}

TEST(ParamXmlGen, FileThatCannotBeWrittenIsReported)
{
    // The folder is never made, so opening the file fails, and the generator has to report that by
    // returning false.
    EXPECT_FALSE(GenerateEmbParamXml("/opt/no_such_folder/param_emb.xml"));
    EXPECT_FALSE(GenerateParamFrameXML("/opt/no_such_folder/param_frame.xml"));
    // A null path is refused in the same way and must not crash.
    EXPECT_FALSE(GenerateCurveDefaultXml(nullptr));
    // read_file gives an empty text here, so no content was left behind by the failed call.
    EXPECT_EQ(qv_test::read_file("/opt/no_such_folder/param_emb.xml"), "");
}
