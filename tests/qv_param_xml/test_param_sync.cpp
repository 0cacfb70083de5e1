// The three merge rules: the import's values held within the target's
// limits, the factory reset's attribute copies, the nested curve and frame
// files; over parameter files generated from the built-in tables, and small
// hand-made ones where a single value shows the rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/test_root.h"
#include "tests/qv_param_xml/param_set_fixture.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/log.h"
#include "uilt/param_sync.h"
#include "uilt/user_xml.h"

using param_fixture::row;

namespace
{

// The log lines written while it lives.
class log_capture
{
public:
    // The observer is a plain function, so the captured lines live in static storage rather than
    // in the object. Only one capture can therefore be alive at a time, and each new one drops the
    // lines of the one before.
    log_capture()
    {
        lines().clear();
        log::set_observer(note);
    }
    // Taking the observer off stops further lines from being collected, but the list itself keeps
    // its content until the next capture starts.
    ~log_capture() { log::set_observer(nullptr); }
    // Matches a part of a line, so a case may name just "(below min)" and leave out the values in
    // front of it.
    static bool has(const std::string& text)
    {
        std::lock_guard<std::mutex> lk(lock());
        for (const std::string& l : lines())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // index of the first line holding text, -1 when none
    static int index_of(const std::string& text)
    {
        std::lock_guard<std::mutex> lk(lock());
        for (size_t i = 0; i < lines().size(); i++)
            if (lines()[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

private:
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> v;
        return v;
    }
    // Log lines may be written by another thread than the one that searches them, so note, has and
    // index_of take this lock around the list.
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static void note(log::level, const std::string& text)
    {
        std::lock_guard<std::mutex> lk(lock());
        lines().push_back(text);
    }
};

const std::string k_src = "/mnt/sets/set";
const std::string k_dst = "/opt/target";

// The caller owns the document. A failed load comes back as a null pointer, which the tests assert
// on before they go on.
std::unique_ptr<user_xml> load(int type, const std::string& folder)
{
    return std::unique_ptr<user_xml>(user_xml::load_xml_manual(type, folder));
}

std::string val(user_xml* doc, const std::string& tag)
{
    return doc->get_val(tag, "val");
}

// Whole seconds. A file that cannot be found gives 0, which is also different from the planted
// 1000000.
time_t mtime(const std::string& sys_path)
{
    struct stat st;
    return stat(qv_path(sys_path).c_str(), &st) == 0 ? st.st_mtime : 0;
}

bool exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

// Sets access and modification time to second 1000000, long past. A later write moves the time to
// the present, so a test can tell a rewritten file from an untouched one without waiting for the
// clock to tick.
void set_old_mtime(const std::string& sys_path)
{
    const timespec ts[2] = {{1000000, 0}, {1000000, 0}};
    utimensat(AT_FDCWD, qv_path(sys_path).c_str(), ts, 0);
}

// A parameter file of the generated set copied as it is into a folder.
void copy_generated(const std::string& name, const std::string& folder)
{
    qv_test::write_file(folder + "/" + name, qv_test::read_file(g.dir_param + name));
}

// The folders of the merges removed again.
void remove_folders()
{
    qv_remove_tree(qv_path("/mnt/sets"));
    qv_remove_tree(qv_path(k_dst));
}

// Works on copies in two folders of its own, so the generated set stays as it was for the other
// tests. The files on disk and the two loaded documents are separate: sync gets the documents, and
// the tests then look at what reached the target's file.
class ParamSync : public param_set::generated
{
protected:
    void TearDown() override { remove_folders(); }
    // The generated file into both folders, loaded: target and source.
    void pair(int type)
    {
        const std::string name = user_xml::get_filename_by_type(type);
        copy_generated(name, k_dst);
        copy_generated(name, k_src);
        // A test may call pair several times. A backup left by an earlier merge would otherwise
        // look like the work of the next one.
        unlink(qv_path(k_dst + "/" + name + ".bak").c_str());
        // Has to follow the copy, which gives the file a fresh time.
        set_old_mtime(k_dst + "/" + name);
        target = load(type, k_dst);
        source = load(type, k_src);
        ASSERT_TRUE(target && source);
    }
    std::string target_file(int type) const { return k_dst + "/" + user_xml::get_filename_by_type(type); }

    std::unique_ptr<user_xml> target, source;
};

}  // namespace

// ---- the import rule --------------------------------------------------------------------------

TEST(ParamValOnlySync, ValuesAreHeldWithinTheTargetsLimits)
{
    // One merge of a single element p. The target's attributes and options are written out in
    // full, while the source supplies only a val.
    struct value_case {
        const char* name;
        std::string target_attrs;
        std::vector<std::string> options;
        const char* source_val;
        const char* expected;
        const char* log_line;  // "" when none
    };
    // "abc" counts as 0 when it meets limits, so with min 1 it becomes 1 and the log shows 0 -> 1.
    // Without limits it passes through as text. A max without a min does not limit either: 99
    // stays 99. "05" is within 0 to 10 and differs from "5" as text, so it is imported as written.
    // An empty source value leaves the target's 5.
    const value_case cases[] = {
        {"above max",
         "val=\"5\" min=\"0\" max=\"10\"",
         {},
         "15",
         "10",
         "Clamped val for p: 15 -> 10 (above max)"},
        {"no number",
         "val=\"3\" min=\"1\" max=\"5\"",
         {},
         "abc",
         "1",
         "Clamped val for p: 0 -> 1 (below min)"},
        {"below a negative min", "val=\"0\" min=\"-5\" max=\"5\"", {}, "-9", "-5", "(below min)"},
        {"an option list has no limits", "val=\"0\"", {"hex=\"0\"", "hex=\"1\""}, "abc", "abc", ""},
        {"one limit only", "val=\"4\" max=\"10\"", {}, "99", "99", ""},
        {"text, not numbers, compared",
         "val=\"5\" min=\"0\" max=\"10\"",
         {},
         "05",
         "05",
         "Imported val for p: 5 -> 05"},
        {"an empty source value", "val=\"5\" min=\"0\" max=\"10\"", {}, "", "5", ""},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.name);
        param_fixture::write_param(k_dst + "/param_emb.xml",
                                   {{"p", c.target_attrs, c.options}, {"q", "val=\"1\""}});
        // The source carries no min or max here, so a clamped result can only come from the
        // target's limits.
        param_fixture::write_param(k_src + "/param_emb.xml",
                                   {{"p", std::string("val=\"") + c.source_val + "\""}, {"q", "val=\"1\""}});
        auto target = load(e_param_emb, k_dst), source = load(e_param_emb, k_src);
        ASSERT_TRUE(target && source);
        log_capture log;
        // The result is 1 in every case, even where the source value is empty and p keeps its old
        // value.
        EXPECT_EQ(ParamValOnlySyncStrategy().sync(target.get(), source.get()), 1);
        // Checked twice: first in the loaded document, then in the file read back from disk.
        EXPECT_EQ(val(target.get(), "p"), c.expected);
        EXPECT_EQ(param_set::val_of(k_dst + "/param_emb.xml", "p"), c.expected) << "saved";
        if (*c.log_line) {
            EXPECT_TRUE(log_capture::has(c.log_line));
        }
    }
    // This is a plain TEST without the fixture's TearDown, so it has to clear the folders itself.
    remove_folders();
}

TEST_F(ParamSync, ARealParameterAboveItsMaxIsClampedAndLoggedBeforeItsImport)
{
    pair(e_param_msequ);
    const char* tag = "左金片的倍率";  // 0 .. 10
    // The case rests on 15 being above the limit. If the built-in table gets a larger max, this
    // stops the test here instead of letting it fail further down for an unclear reason.
    ASSERT_EQ(xml_node(target->find_node(tag)).attr("max", ""), "10");
    // Read before the merge, which overwrites it; the import line must name the old value.
    const std::string old = val(target.get(), tag);
    source->set_val(tag, "val", "15");
    log_capture log;
    EXPECT_EQ(ParamValOnlySyncStrategy().sync(target.get(), source.get()), 1);
    EXPECT_EQ(param_set::val_of(target_file(e_param_msequ), tag), "10");
    const int clamped =
        log_capture::index_of(std::string("Clamped val for ") + tag + ": 15 -> 10 (above max)");
    const int imported =
        log_capture::index_of(std::string("Imported val for ") + tag + ": " + old + " -> 10");
    // A line that was not found has index -1, and any import line would count as later than that.
    // The clamp line must therefore be known to exist before the order is compared.
    ASSERT_GE(clamped, 0);
    EXPECT_GT(imported, clamped);
}

// A result of 0 does not mean that nothing was written: the source element unknown to the target
// is logged and skipped, while the changed value next to it is still merged and saved.
TEST_F(ParamSync, AnExtraSourceElementGivesZeroAndEverythingElseIsMerged)
{
    pair(e_param_emb);
    xmlNewChild(source->m_p_root, nullptr, xml_chars("新参数"), xml_chars(""));
    xml_node(source->find_node("新参数")).try_set_attr("val", "1");
    source->set_val("面线剪线长度", "val", "4");
    log_capture log;
    EXPECT_EQ(ParamValOnlySyncStrategy().sync(target.get(), source.get()), 0);
    EXPECT_TRUE(log_capture::has("Node missing in target: 新参数"));
    EXPECT_FALSE(target->find_node("新参数").exist()) << "nothing is added";
    EXPECT_EQ(param_set::val_of(target_file(e_param_emb), "面线剪线长度"), "4") << "merged and saved";
}

TEST_F(ParamSync, IdenticalFilesRewriteTheImportTargetButNotTheResetTarget)
{
    pair(e_param_mac);
    // The import saves even when no value differs: it returns 1, leaves a .bak beside the target
    // and gives the file a new time. The two reset rules return 0 and leave the file alone.
    EXPECT_EQ(ParamValOnlySyncStrategy().sync(target.get(), source.get()), 1);
    EXPECT_TRUE(exists(target_file(e_param_mac) + ".bak"));
    EXPECT_NE(mtime(target_file(e_param_mac)), 1000000);

    // Starts again from a target with the old time and no backup, since the import above changed
    // both.
    pair(e_param_mac);
    EXPECT_EQ(SimpleAttrSyncStrategy().sync(target.get(), source.get()), 0);
    EXPECT_FALSE(exists(target_file(e_param_mac) + ".bak"));
    EXPECT_EQ(mtime(target_file(e_param_mac)), 1000000);

    pair(e_param_frame);
    EXPECT_EQ(RecursiveAttrSyncStrategy().sync(target.get(), source.get()), 0);
    EXPECT_EQ(mtime(target_file(e_param_frame)), 1000000);
}

TEST_F(ParamSync, NoDocumentOrNoElementsStartsNoMerge)
{
    pair(e_param_emb);
    // Lies below the source folder, so remove_folders takes it away with the rest.
    param_fixture::write_param(k_src + "/empty/param_emb.xml", {});
    auto empty = load(e_param_emb, k_src + "/empty");
    ASSERT_TRUE(empty);
    ParamValOnlySyncStrategy by_val;
    SimpleAttrSyncStrategy by_attr;
    RecursiveAttrSyncStrategy nested;
    for (ISyncStrategy* s : std::vector<ISyncStrategy*>{&by_val, &by_attr, &nested}) {
        EXPECT_EQ(s->sync(nullptr, source.get()), -1);
        EXPECT_EQ(s->sync(target.get(), nullptr), -1);
    }
    // A document without elements counts like a missing one, here as the source of an import and
    // below as the target of a reset.
    EXPECT_EQ(by_val.sync(target.get(), empty.get()), -1);
    EXPECT_EQ(by_attr.sync(empty.get(), source.get()), -1);
    EXPECT_EQ(mtime(target_file(e_param_emb)), 1000000) << "a merge that did not start writes nothing";
}

// ---- the factory-reset rules ------------------------------------------------------------------

TEST_F(ParamSync, TheResetTakesValuesWithoutLimitsAndAllAttributesOfARowWithoutVal)
{
    pair(e_param_emb);
    source->set_val("面线剪线长度", "val", "99");  // above its max: the backup is trusted
    xml_node row = source->find_node("跳针剪线针数");
    // With val gone from the source row, the rule copies the attributes that are left. The new min
    // of 2 shows that this happened.
    xmlUnsetProp(row.m_p_node, xml_chars("val"));
    row.try_set_attr("min", "2");
    log_capture log;
    EXPECT_EQ(SimpleAttrSyncStrategy().sync(target.get(), source.get()), 1);
    // Loaded afresh, so the checks below see what was saved and not the document that sync worked
    // on.
    auto saved = load(e_param_emb, k_dst);
    EXPECT_EQ(val(saved.get(), "面线剪线长度"), "99");
    EXPECT_EQ(saved->get_val("跳针剪线针数", "min"), "2");
    EXPECT_EQ(saved->get_val("跳针剪线针数", "val"), "3") << "an attribute only the target has stays";
    EXPECT_TRUE(log_capture::has("Restored val for 面线剪线长度"));
}

TEST_F(ParamSync, TheNestedMergeSkipsAMissingElementAndTakesTheRest)
{
    pair(e_param_curve);
    using param_set::at;
    xml_node root(source->m_p_root);
    xml_node gone = at(root, {"CAP", "XA", "start_angle"});
    ASSERT_TRUE(gone.exist());
    // xmlFreeNode does not take a node out of its parent's list. Without the unlink first, the
    // tree would keep a pointer to freed memory and the merge would walk into it.
    xmlUnlinkNode(gone.m_p_node);
    xmlFreeNode(gone.m_p_node);
    at(root, {"CAP", "YT", "response_delay"}).try_set_attr("response_delay", "9");
    at(root, {"CAP", "F1", "k1"}).try_set_attr("k1_03", "123");
    log_capture log;
    // An element missing from the source does not lower the result: the two changed attributes are
    // saved and 1 is returned.
    EXPECT_EQ(RecursiveAttrSyncStrategy().sync(target.get(), source.get()), 1);
    auto saved = load(e_param_curve, k_dst);
    xml_node t(saved->m_p_root);
    EXPECT_EQ(at(t, {"CAP", "YT", "response_delay"}).attr("response_delay", ""), "9");
    EXPECT_EQ(at(t, {"CAP", "F1", "k1"}).attr("k1_03", ""), "123");
    EXPECT_EQ(at(t, {"CAP", "XA", "start_angle"}).attr("start_angle", ""), "5") << "kept";
    EXPECT_TRUE(log_capture::has("RecursiveSync: Changes saved to Target."));
}
