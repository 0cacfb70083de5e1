// The XML document wrapper: loading with its failure lines, and the node
// handle's walks and attribute edits.
#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_root.h"
#include "uilt/xml.h"
#include "uilt/xml_node.h"

namespace
{

const char* const k_dir = "/opt/xml_test/";

// Returns the same path it wrote, since the tests pass it to xml::load() and search for it in the
// log.
std::string put(const std::string& name, const std::string& text)
{
    qv_test::write_file(k_dir + name, text);
    return k_dir + name;
}

// The root has three element children plus a comment and indentation, so a count of 3 shows that
// only elements are counted. The empty default attribute serves the checks on present but empty
// values.
const char* const k_layout = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<data>\n"
                             "  <!-- rows -->\n"
                             "  <屏幕旋转 val=\"90\" default=\"\" min=\"0\" max=\"360\"/>\n"
                             "  <only_text>some text<!-- c --></only_text>\n"
                             "  <opts val=\"1\">\n"
                             "    <value hex=\"0000\" type=\"dbid\" val=\"49001\"/>\n"
                             "    <value hex=\"0001\" type=\"string\" val=\"开\"/>\n"
                             "  </opts>\n"
                             "</data>\n";

}  // namespace

TEST(XmlLoad, MissingFileGivesNoDocumentAndTheNoFindLine)
{
    EXPECT_EQ(xml::load(std::string(k_dir) + "missing.xml"), nullptr);
    EXPECT_NE(qv_test::log_text().find(
                  "xml::load() --> error : no find xml,path=/opt/xml_test/missing.xml\t\tfail"),
              std::string::npos);
}

TEST(XmlLoad, BrokenFilesGiveTheParserMessageWithLineAndColumn)
{
    struct Case {
        const char* name;
        const char* text;
        const char* line;  // expected log line after the path
    } cases[] = {
        {"mismatch.xml", "<data>\n  <a val=\"1\">\n</data>\n",
         "\tfail,xml message=Premature end of data in tag data line 1,第4行,第1列"},
        {"noroot.xml", "<?xml version=\"1.0\"?>\n<!-- no element -->\n",
         "\tfail,xml message=Start tag expected, '<' not found,第3行,第1列"},
        {"empty.xml", "", "\tfail,xml message=Document is empty,第1行,第1列"},
    };
    for (const Case& c : cases) {
        std::string path = put(c.name, c.text);
        EXPECT_EQ(xml::load(path), nullptr) << c.name;
        // The path sets the cases apart in the shared log, and the closing newline makes sure
        // nothing follows the expected message.
        EXPECT_NE(qv_test::log_text().find(path + c.line + "\n"), std::string::npos) << c.name;
    }
}

// A parameter file is plain elements and attributes: a document type
// (with or without entities) is refused where the parser meets it, so an
// entity used many times is never expanded; a file above the limit is
// refused unread, one at the limit is read.
TEST(XmlLoad, RefusesDocumentTypesAndOversizedFiles)
{
    // The entity is 1,000 characters long and is used 5,000 times, which would expand to 5,000,000
    // characters. The file itself is only about 16 KB, far below the size limit, so the refusal
    // must come from the document type.
    std::string laugh = "<!DOCTYPE data [<!ENTITY a \"" + std::string(1000, 'a') + "\">]>\n<data v=\"";
    for (int i = 0; i < 5000; i++)
        laugh += "&a;";
    laugh += "\"/>\n";
    const long k_limit = XML_MAX_FILE_BYTES;
    // Pads a comment so that the file is exactly n bytes. The fixed parts take 10 and 11 bytes, so
    // n = 262144 gets 262123 filler characters. An n below 21 would wrap around in the unsigned
    // subtraction.
    auto of_size = [](long n) {
        std::string open = "<data><!--", close = "--></data>\n";
        return open + std::string(static_cast<size_t>(n) - open.size() - close.size(), 'x') + close;
    };
    const struct {
        const char* name;
        std::string text;
        bool loads;
        const char* line;
    } cases[] = {
        {"entities.xml", laugh, false, "\tfail,refused: a document type or entity declaration"},
        {"external.xml", "<!DOCTYPE data SYSTEM \"data.dtd\">\n<data/>\n", false,
         "\tfail,refused: a document type or entity declaration"},
        {"empty_subset.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE data []>\n<data/>\n", false,
         "\tfail,refused: a document type or entity declaration"},
        {"too_big.xml", of_size(k_limit + 1), false, "\tfail,refused: not a file of at most 262144 bytes"},
        {"at_limit.xml", of_size(k_limit), true, nullptr},
    };
    for (const auto& c : cases) {
        std::string path = put(c.name, c.text);
        xml* doc = xml::load(path);
        EXPECT_EQ(doc != nullptr, c.loads) << c.name;
        // The case that loads has no expected line, so its null pointer must not reach the string
        // concatenation.
        if (c.line) {
            EXPECT_NE(qv_test::log_text().find(path + c.line + "\n"), std::string::npos) << c.name;
        }
        // Refused cases leave doc null, and deleting a null pointer does nothing, so one delete
        // serves both outcomes.
        delete doc;
    }
}

// The attributes of one element are bounded before the file is parsed: at
// the bound it loads, one more is refused, quotes, comments and the
// declaration do not count, and a file of 100,000 attributes (above the
// byte bound) or of 20,000 (below it) is refused before it is parsed.
TEST(XmlLoad, RefusesAnElementWithTooManyAttributes)
{
    // The names a0, a1 and so on are distinct because XML forbids repeating an attribute in one
    // element. The equals signs in the declaration, the comment and the quoted values of <other>
    // would push the count over the bound if they were counted.
    auto element_with = [](int n, const std::string& extra) {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n  <!-- a=1 b=2 c=3 -->\n  <row";
        for (int i = 0; i < n; i++)
            t += " a" + std::to_string(i) + "=\"1\"";
        return t + extra + "/>\n  <other x=\"=\" y='=='/>\n</data>\n";
    };
    // The quoted case has 63 numbered attributes plus q, exactly 64, and the three equals signs
    // inside q must not count. The 20,000 attributes take about 209,000 bytes, under the byte
    // limit, so only the attribute bound can refuse them; 100,000 take over a million.
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"at_bound.xml", element_with(XML_MAX_ATTRIBUTES, ""), true},
        {"quoted.xml", element_with(XML_MAX_ATTRIBUTES - 1, " q=\"a=b=c=d\""), true},
        {"above_bound.xml", element_with(XML_MAX_ATTRIBUTES + 1, ""), false},
        {"huge.xml", element_with(100000, ""), false},
        {"large.xml", element_with(20000, ""), false},
    };
    for (const auto& c : cases) {
        const std::string path = put(c.name, c.text);
        xml* doc = xml::load(path);
        EXPECT_EQ(doc != nullptr, c.loads) << c.name;
        delete doc;
    }
    // The messages show which bound acted: huge.xml is stopped by its size, the other two by their
    // attribute count.
    EXPECT_TRUE(qv_test::log_has(std::string(k_dir) + "above_bound.xml" +
                                 "\tfail,refused: an element with more than 64 attributes\n"));
    EXPECT_TRUE(qv_test::log_has(std::string(k_dir) + "large.xml" +
                                 "\tfail,refused: an element with more than 64 attributes\n"));
    EXPECT_TRUE(qv_test::log_has(std::string(k_dir) + "huge.xml" +
                                 "\tfail,refused: not a file of at most 262144 bytes\n"));
}

TEST(XmlLoad, DropsBlankTextBetweenElements)
{
    xml* doc = xml::load(put("layout.xml", k_layout));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->root(), nullptr);
    EXPECT_TRUE(doc->m_path.empty());
    // This walks the raw libxml2 list, because the xml_node walk skips text and would hide a blank
    // node that was kept.
    for (xmlNode* n = doc->root()->children; n; n = n->next)
        EXPECT_NE(n->type, XML_TEXT_NODE) << "blank text kept";
    xml_node root(doc->root());
    EXPECT_EQ(root.tag(), "data");
    EXPECT_EQ(root.child_count(), 3);
    delete doc;
}

// A handle without a node answers each call with an empty or default result. Walks can therefore
// run past the end and be checked once with exist().
TEST(XmlNode, EmptyHandle)
{
    xml_node n;
    EXPECT_FALSE(n.exist());
    EXPECT_EQ(n.type(), 20);
    EXPECT_EQ(n.tag(), "");
    EXPECT_STREQ(n.name(), "");
    EXPECT_EQ(n.attr("val", "dflt"), "dflt");
    EXPECT_FALSE(n.try_set_attr("val", "1"));
    EXPECT_EQ(n.child_count(), 0);
    EXPECT_FALSE(n.child_first().exist());
    EXPECT_FALSE(n.brother_next().exist());
    EXPECT_FALSE(n.child_find("x").exist());
    EXPECT_TRUE(n.get_attribute_names().empty());
}

TEST(XmlNode, WalksElementsOnlyAndFindsByExactName)
{
    xml* doc = xml::load(put("layout.xml", k_layout));
    ASSERT_NE(doc, nullptr);
    xml_node root(doc->root());
    std::vector<std::string> names;
    // The step after the last element gives an empty handle, which ends the loop.
    for (xml_node n = root.child_first(); n.exist(); n = n.brother_next()) {
        EXPECT_EQ(n.type(), 1);
        names.push_back(n.tag());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"屏幕旋转", "only_text", "opts"}));
    EXPECT_FALSE(root.child_find("only_text").child_first().exist()) << "text and comment are no elements";
    // The name looked up is only the beginning of an existing tag, so a prefix match would wrongly
    // find that row.
    EXPECT_FALSE(root.child_find("屏幕").exist());
    xml_node opts = root.child_find("opts");
    ASSERT_TRUE(opts.exist());
    EXPECT_EQ(opts.child_count(), 2);
    EXPECT_EQ(opts.child_first().brother_next().attr("val", ""), "开");
    EXPECT_FALSE(opts.child_first().brother_next().brother_next().exist());
    delete doc;
}

TEST(XmlNode, AttributesReadAndSet)
{
    xml* doc = xml::load(put("layout.xml", k_layout));
    ASSERT_NE(doc, nullptr);
    xml_node row = xml_node(doc->root()).child_find("屏幕旋转");
    EXPECT_EQ(row.attr("val", "x"), "90");
    EXPECT_EQ(row.attr("default", "x"), "") << "present but empty is not the default";
    EXPECT_EQ(row.attr("up", "x"), "x");
    // Names come back in document order.
    EXPECT_EQ(row.get_attribute_names(), (std::vector<std::string>{"val", "default", "min", "max"}));

    EXPECT_FALSE(row.try_set_attr("val", "90"));
    EXPECT_FALSE(row.try_set_attr("default", "")) << "empty equals empty";
    // Setting a missing attribute to an empty value changes nothing and does not create it, which
    // is why the count is still 4 below.
    EXPECT_FALSE(row.try_set_attr("up", "")) << "missing counts as empty";
    EXPECT_EQ(row.get_attribute_names().size(), 4u);
    EXPECT_TRUE(row.try_set_attr("val", "180"));
    EXPECT_EQ(row.attr("val", ""), "180");
    // A non-empty value does create the missing attribute, and it goes to the end of the list.
    EXPECT_TRUE(row.try_set_attr("up", "1"));
    EXPECT_EQ(row.get_attribute_names().back(), "up");
    delete doc;
}

// Documents are parsed and deleted on several threads at once; deleting one
// must not pull the parser state from under another thread.
TEST(XmlLoad, ParallelLoadsAndDeletes)
{
    // The file is written before any thread starts, so the threads only read it, and each parses
    // and deletes documents of its own.
    std::string path = put("layout.xml", k_layout);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; i++) {
                xml* doc = xml::load(path);
                // A failed load just leaves the counter short, so the total below catches it: 4
                // threads times 50 loads must give 200.
                if (doc && xml_node(doc->root()).child_find("opts").child_count() == 2)
                    good++;
                delete doc;
            }
        });
    // The threads use path and good by reference, so they must be joined before the count is read
    // and before those locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 200);
}
