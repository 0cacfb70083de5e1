// Parameter file instances: where each type is read from, the family locks,
// and the value lookups by caption.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/user_xml.h"

using param_fixture::row;

namespace
{

// Every test of this program (this file, the save and the import tests)
// starts with no kept document, the import folder as at start and no file
// of an earlier test.
const bool k_fresh_files = [] {
    // Runs before main through the constant's initialiser, so the listener is in place for the
    // first test. The listener list owns the object; nothing here deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new param_fixture::forget_after_each_test);
    return true;
}();

const std::string k_param = "/opt/QV3KA90N_param/";
const std::string k_user = "/opt/QV3KA90N_user/";

// A row is a caption, its attributes and optional child options. Where options exist, val is a
// position among them, counted from 0, and the option's hex holds the code; otherwise val is the
// number itself. The later rows lack bounds or scale, or have a value that is not a plain number.
const std::vector<row> k_rows = {
    {"跳针剪线针数",
     "val=\"2\" default=\"0\" min=\"0\" max=\"5\"",
     {"hex=\"0000\" type=\"dbid\" val=\"3001\"", "hex=\"0001\" type=\"string\" val=\"1\"",
      "hex=\"000A\" type=\"string\" val=\"十\"", "hex=\"0x0B\" type=\"dbid\" val=\"07001\"",
      "type=\"string\" val=\"no hex\"", "hex=\"0005\" type=\"other\" val=\"x\""}},
    {"plain", "val=\"3\" default=\"0\" min=\"0\" max=\"5\" offset=\"-10\" multiplier=\"5\""},
    {"no_bounds", "val=\"4\" offset=\"0\" multiplier=\"1\""},
    {"no_scale", "val=\"1\" min=\"0\" max=\"9\""},
    {"signed", "val=\"  -7xyz\" min=\"-300\" max=\"300\" offset=\"0\" multiplier=\"1\""},
    {"empty_val", "val=\"\" min=\"0\" max=\"1\""},
};

// Writes fresh parameter files for each test and looks at the two family locks: m_lock for the
// internal files, m_lock_udisk for those on the U-disk. A successful Inst() returns with its
// family's lock held, so a test that got an instance has to call Release() before another thread
// can take that family.
class UserXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_fixture::fill_g();
        param_fixture::write_param(k_param + "param_emb.xml", k_rows);
        param_fixture::write_param(k_user + "param_user.xml", {{"屏幕旋转", "val=\"90\" default=\"90\""}});
    }
    static bool lock_free(pthread_mutex_t* m)
    {
        // Does not wait: a held lock gives false, and one that was free is given back at once, so
        // the check changes nothing.
        if (pthread_mutex_trylock(m) != 0)
            return false;
        pthread_mutex_unlock(m);
        return true;
    }
    static bool both_free() { return lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk); }
    static bool logged(const std::string& line) { return qv_test::log_has(line); }
};

}  // namespace

TEST_F(UserXml, InternalTypesOpenTheirFolders)
{
    user_xml* u = user_xml::Inst(e_param_user);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->m_path, k_user + "param_user.xml");
    EXPECT_EQ(u->m_type, e_param_user);
    // The current instance is published while its lock is held and cleared again by Release().
    EXPECT_EQ(user_xml::s_p_inst, u);
    EXPECT_EQ(u->get_val("屏幕旋转", "val"), "90");
    user_xml::Release();
    EXPECT_EQ(user_xml::s_p_inst, nullptr);

    user_xml* e = user_xml::Inst(e_param_emb);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_path, k_param + "param_emb.xml");
    user_xml::Release();
    EXPECT_TRUE(both_free());
    EXPECT_TRUE(logged("user_xml::Inst  =11\n"));
    EXPECT_TRUE(logged(k_user + "param_user.xml\tok\n"));
}

TEST_F(UserXml, SecondInstReturnsTheSameInstanceWithoutReading)
{
    // Taken as a starting count, since a successful read writes an "ok" line and the log may
    // already hold some.
    const size_t reads = qv_test::log_count("param_emb.xml\tok");
    user_xml* a = user_xml::Inst(e_param_emb);
    ASSERT_NE(a, nullptr);
    user_xml::Release();
    // The file is replaced by text that would not parse, yet the second Inst() answers from the
    // kept document with 3. A change made on disk stays unseen until that document is dropped.
    qv_test::write_file(k_param + "param_emb.xml", "not xml at all");
    user_xml* b = user_xml::Inst(e_param_emb);
    EXPECT_EQ(a, b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_val("plain", "val"), "3");
    user_xml::Release();
    EXPECT_EQ(qv_test::log_count("param_emb.xml\tok"), reads + 1) << "read once";
}

TEST_F(UserXml, TypesWithoutAnInstanceGiveNothingAndLeaveLocksFree)
{
    // The plain Inst() refuses the import types as well as numbers out of range. A refusal must
    // not keep a lock, since a caller without an instance has no reason to call Release().
    const int types[] = {
        -1,  e_param_udisk_emb_import, e_param_udisk_config_import, e_param_udisk_user_import, e_param_tatol,
        1000};
    for (int t : types) {
        EXPECT_EQ(user_xml::Inst(t), nullptr) << t;
        EXPECT_TRUE(both_free()) << t;
    }
    // The first type has no file to import here; the next two are not import types and are refused
    // by this call.
    EXPECT_EQ(user_xml::Inst_udisk_import_param(e_param_udisk_user_import), nullptr);
    EXPECT_EQ(user_xml::Inst_udisk_import_param(e_param_udisk_emb), nullptr);
    EXPECT_EQ(user_xml::Inst_udisk_import_param(e_param_emb), nullptr);
    EXPECT_TRUE(both_free());
}

TEST_F(UserXml, MissingOrBrokenFilesGiveNothingAndAreTriedAgain)
{
    EXPECT_EQ(user_xml::Inst(e_param_udisk_emb), nullptr);
    EXPECT_TRUE(
        logged("user_xml::fopen() --> error : no find xml,path=/mnt/udisk/QV3KA90N/param_emb.xml\t\tfail\n"));
    EXPECT_TRUE(both_free());

    // The inner element is not closed, so parsing fails.
    qv_test::write_file(k_param + "param_mac.xml", "<data><a></data>");
    EXPECT_EQ(user_xml::Inst(e_param_mac), nullptr);
    EXPECT_TRUE(logged(k_param + "param_mac.xml\tfail,xml message="));
    EXPECT_TRUE(both_free());

    // A failure is not kept: once the file is well formed, the same type opens.
    param_fixture::write_param(k_param + "param_mac.xml", {{"最高限速", "val=\"4\""}});
    user_xml* m = user_xml::Inst(e_param_mac);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get_hex("最高限速"), 4);
    user_xml::Release();
}

TEST_F(UserXml, GetHexReadsPlainValuesAndOptionCodes)
{
    user_xml* u = user_xml::Inst(e_param_emb);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->get_hex("跳针剪线针数"), 10) << "val 2, third option hex 000A";
    // Moves the choice through the options: position 3 has hex 0x0B and gives 11, position 4 has
    // no hex and gives 0, and position 6 lies past the six options, which gives 0 and a log line.
    u->set_val("跳针剪线针数", "val", 3);
    EXPECT_EQ(u->get_hex("跳针剪线针数"), 11) << "0x prefix accepted";
    u->set_val("跳针剪线针数", "val", 4);
    EXPECT_EQ(u->get_hex("跳针剪线针数"), 0) << "option without hex";
    u->set_val("跳针剪线针数", "val", 6);
    EXPECT_EQ(u->get_hex("跳针剪线针数"), 0);
    EXPECT_TRUE(logged("get_hex()::xmlNextElementSibling fail,over sub tolal ,tag:=跳针剪线针数\n"));
    // No options here, so val itself is the result.
    EXPECT_EQ(u->get_hex("plain"), 3);
    EXPECT_EQ(u->get_hex("signed"), -7) << "blanks, sign, digits up to the first other character";
    EXPECT_EQ(u->get_hex("empty_val"), 0);
    EXPECT_EQ(u->get_hex("missing"), 0);
    EXPECT_TRUE(logged("get_hex()::finde_noed fail,tag=missing\n"));
    user_xml::Release();
}

TEST_F(UserXml, SteppingWrapsBetweenTheBounds)
{
    user_xml* u = user_xml::Inst(e_param_emb);
    ASSERT_NE(u, nullptr);
    // Stepping starts from the number passed in, not from the stored val. It wraps on the exact
    // bound: with bounds 0 and 5, left of 0 is 5 and right of 5 is 0, but 9 simply becomes 8 or
    // 10. With options the new position is then turned into its hex: left of 3 is position 2, hex
    // 000A, so 10.
    struct Case {
        const char* tag;
        int cur;
        int left;
        int right;
    } cases[] = {
        {"plain", 0, 5, 1},         {"plain", 5, 4, 0},        {"plain", 3, 2, 4},
        {"plain", 9, 8, 10},        {"plain", -3, -4, -2},     {"signed", -300, 300, -299},
        {"跳针剪线针数", 3, 10, 4}, {"跳针剪线针数", 0, 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->get_hex_left(c.tag, c.cur), c.left) << c.tag << " " << c.cur;
        EXPECT_EQ(u->get_hex_right(c.tag, c.cur), c.right) << c.tag << " " << c.cur;
    }
    // option 4 has no hex: the stepped number itself; option 6 does not exist
    EXPECT_EQ(u->get_hex_right("跳针剪线针数", 3), 4);
    EXPECT_EQ(u->get_hex_right("跳针剪线针数", 5), 0);
    // Position 8 has no option, so the stepped number is returned as it is and the miss is logged.
    EXPECT_EQ(u->get_hex_right("跳针剪线针数", 7), 8);
    EXPECT_TRUE(logged("get_hex_right()::xmlNextElementSibling fail,over sub tolal ,tag:=跳针剪线针数\n"));
    // Without bounds there is nothing to wrap at, and the result is 0.
    EXPECT_EQ(u->get_hex_right("no_bounds", 1), 0);
    EXPECT_TRUE(logged("get_hex_right() fail2,val min max no find,tag=no_bounds\n"));
    EXPECT_EQ(u->get_hex_left("missing", 1), 0);
    EXPECT_TRUE(logged("get_hex_left() fail1,no find tag=missing\n"));
    user_xml::Release();
}

TEST_F(UserXml, DisplayTexts)
{
    user_xml* u = user_xml::Inst(e_param_emb);
    ASSERT_NE(u, nullptr);
    int id = -1;
    // Without options the text is offset + multiplier x value. The left and right forms step and
    // wrap first, so left of 0 is 5 and shows -10 + 5 x 5 = 15.
    EXPECT_EQ(u->get_ui("plain", &id, 3), "5") << "-10 + 5 x 3";
    EXPECT_EQ(u->get_ui_left("plain", &id, 0), "15") << "wraps to 5";
    EXPECT_EQ(u->get_ui_right("plain", &id, 5), "-10") << "wraps to 0";
    // Numeric rows leave the id alone.
    EXPECT_EQ(id, -1);

    EXPECT_EQ(u->get_ui("跳针剪线针数", &id, 2), "十");
    EXPECT_EQ(u->get_ui("跳针剪线针数", &id, 0), "");
    // A dbid option gives an empty text and puts its number in id, so an empty text alone does not
    // mean failure.
    EXPECT_EQ(id, 3001);
    EXPECT_EQ(u->get_ui_right("跳针剪线针数", &id, 2), "");
    // Read as decimal despite the leading zero; as octal it would be 3585.
    EXPECT_EQ(id, 7001) << "text id 07001";
    EXPECT_TRUE(logged("get_ui_right() dbid=7001\n"));
    // Left of 1 is the dbid option at 0, and a null id pointer is accepted.
    EXPECT_EQ(u->get_ui_left("跳针剪线针数", nullptr, 1), "") << "no place for the id";

    // Position 5 exists, but its type is neither dbid nor string.
    EXPECT_EQ(u->get_ui("跳针剪线针数", &id, 5), "");
    EXPECT_TRUE(logged("get_ui() fail3,no find type,dbid,string,tag=跳针剪线针数\n"));
    EXPECT_EQ(u->get_ui_right("跳针剪线针数", &id, 5), "") << "wraps to 0: dbid";
    // Left of 7 is 6, one past the last option.
    EXPECT_EQ(u->get_ui_left("跳针剪线针数", &id, 7), "");
    EXPECT_TRUE(logged("get_ui_left() fail3,no find p_sub,tag=跳针剪线针数\n"));
    EXPECT_EQ(u->get_ui("no_scale", &id, 1), "");
    EXPECT_TRUE(logged("get_ui() fail1,no find offset,multiplier, tag=no_scale\n"));
    EXPECT_EQ(u->get_ui_right("no_bounds", &id, 1), "");
    EXPECT_TRUE(logged("get_ui_right() fail2,val min max no find,tag=no_bounds\n"));
    EXPECT_EQ(u->get_ui_left("missing", &id, 1), "");
    EXPECT_TRUE(logged("get_ui_left() fail1,no find tag=missing\n"));
    user_xml::Release();
}

TEST_F(UserXml, ValuesChangeOnlyInMemoryUntilSaved)
{
    user_xml* u = user_xml::Inst(e_param_emb);
    ASSERT_NE(u, nullptr);
    const std::string before = qv_test::read_file(k_param + "param_emb.xml");
    std::string log_before = qv_test::log_text();
    EXPECT_EQ(u->get_val("plain", "up"), "");
    EXPECT_EQ(u->get_val("missing", "val"), "");
    // A lookup leaves its result in m_cur_node, so after a miss the node is empty.
    EXPECT_FALSE(u->m_cur_node.exist());
    EXPECT_EQ(qv_test::log_text(), log_before) << "get_val logs nothing";

    u->set_val("plain", "val", 7);
    EXPECT_EQ(u->get_val("plain", "val"), "7");
    EXPECT_EQ(u->m_cur_node.tag(), "plain");
    u->set_val("plain", "up", "");
    // The fallback "x" does not come back, so the attribute exists with an empty value. get_val()
    // gives "" in both cases and cannot tell them apart.
    EXPECT_EQ(u->m_cur_node.attr("up", "x"), "");
    // set_val() on a missing caption creates no row.
    u->set_val("missing", "val", "1");
    EXPECT_FALSE(u->find_node("missing").exist());
    // add_tag() ignores a caption already present and refuses one that cannot be an XML element
    // name.
    u->add_tag("新行");
    u->add_tag("新行");
    u->add_tag("two words");
    u->add_tag("");
    EXPECT_FALSE(u->find_node("two words").exist()) << "the saved file would not parse";
    xml_node last = xml_node(u->m_p_root).child_first();
    int count = 0;
    // Walks the rows to the end, counting them, and leaves last on the final one.
    for (xml_node n = last; n.exist(); n = n.brother_next(), count++)
        last = n;
    EXPECT_EQ(count, static_cast<int>(k_rows.size()) + 1) << "added once";
    EXPECT_EQ(last.tag(), "新行");
    EXPECT_EQ(qv_test::read_file(k_param + "param_emb.xml"), before);
    user_xml::Release();
}

TEST_F(UserXml, FindSibling)
{
    user_xml* u = user_xml::Inst(e_param_emb);
    ASSERT_NE(u, nullptr);
    // Starts at libxml2's raw child pointer; positions are counted from the node handed in.
    xml_node first(u->m_p_root->children);
    EXPECT_EQ(user_xml::find_sibling(first, 0).tag(), "跳针剪线针数");
    EXPECT_EQ(user_xml::find_sibling(first, 5).tag(), "empty_val");
    // Past the end, negative, or from an empty node: the result is an empty node, which the caller
    // has to test with exist().
    EXPECT_FALSE(user_xml::find_sibling(first, 6).exist());
    EXPECT_FALSE(user_xml::find_sibling(first, -1).exist());
    EXPECT_FALSE(user_xml::find_sibling(xml_node(), 0).exist());
    user_xml::Release();
}

// Comments are no options: numbering starts at the first element, and a
// comment handed to find_sibling does not count.
TEST_F(UserXml, OptionsAreCountedPastComments)
{
    qv_test::write_file(k_param + "param_cord.xml", "<?xml version=\"1.0\"?>\n<data>\n"
                                                    "  <opt val=\"1\" min=\"0\" max=\"1\"><!-- c -->\n"
                                                    "    <value hex=\"0004\" type=\"string\" val=\"a\"/>\n"
                                                    "    <!-- c -->\n"
                                                    "    <value hex=\"0007\" type=\"string\" val=\"b\"/>\n"
                                                    "  </opt>\n</data>\n");
    user_xml* u = user_xml::Inst(e_param_cord);
    ASSERT_NE(u, nullptr);
    xml_node row = u->find_node("opt");
    // Makes sure the parser kept the comment as the first child; otherwise the checks below would
    // prove nothing.
    ASSERT_EQ(row.m_p_node->children->type, XML_COMMENT_NODE);
    EXPECT_EQ(user_xml::find_sibling(xml_node(row.m_p_node->children), 0).attr("val", ""), "a");
    EXPECT_EQ(user_xml::find_sibling(xml_node(row.m_p_node->children), 1).attr("val", ""), "b");
    EXPECT_EQ(u->get_hex("opt"), 7);
    // Right of 1 wraps to 0, the first real option, whose hex is 0004.
    EXPECT_EQ(u->get_hex_right("opt", 1), 4);
    int id = -1;
    EXPECT_EQ(u->get_ui_left("opt", &id, 1), "a");
    user_xml::Release();
}

TEST_F(UserXml, RootWithoutRows)
{
    qv_test::write_file(k_param + "param_foot.xml", "<?xml version=\"1.0\"?>\n<data/>\n");
    user_xml* u = user_xml::Inst(e_param_foot);
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->find_node("x").exist());
    EXPECT_TRUE(logged("find_node error: m_p_root has no children (XML parse fail?)\n"));
    // An empty root is enough: the new element becomes its first child.
    u->add_tag("x");
    EXPECT_TRUE(u->find_node("x").exist());
    user_xml::Release();
}

TEST(UserXmlTypes, NamesOrderAndImportFolder)
{
    // The order is part of the result: 7 comes before 5 and 4, and 11 is left out. Type 11 also
    // has an empty name in the table below.
    EXPECT_EQ(user_xml::get_all_param_types(), (std::vector<int>{0, 1, 2, 3, 7, 5, 4, 6, 8, 9, 10, 12, 13}));
    const char* names[] = {"param_emb.xml",   "param_mac.xml",  "param_foot.xml",   "param_gold.xml",
                           "param_cord.xml",  "param_bead.xml", "param_laser.xml",  "param_axis.xml",
                           "param_x.xml",     "param_y.xml",    "param_config.xml", "",
                           "param_curve.xml", "param_frame.xml"};
    // names is indexed by type number, so its entries have to stay in that order.
    for (int t = 0; t <= 13; t++)
        EXPECT_EQ(user_xml::get_filename_by_type(t), names[t]) << t;
    EXPECT_EQ(user_xml::get_filename_by_type(14), "");
    EXPECT_EQ(user_xml::get_filename_by_type(-1), "");

    EXPECT_EQ(user_xml::s_current_udisk_path, "/mnt/udisk");
    // The two trailing slashes become one, while an empty path stays empty instead of turning into
    // "/". The setting is static, so it would outlast this test if nothing reset it.
    user_xml::SetUdiskPath("/mnt/udisk/pick//");
    EXPECT_EQ(user_xml::s_current_udisk_path, "/mnt/udisk/pick/");
    user_xml::SetUdiskPath("");
    EXPECT_EQ(user_xml::s_current_udisk_path, "");
}

TEST_F(UserXml, ImportSourcesAreReadAfreshFromThePickedFolder)
{
    const std::string src = "/mnt/udisk/pick/param_emb.xml";
    param_fixture::write_param(src, {{"plain", "val=\"1\""}});
    user_xml::SetUdiskPath("/mnt/udisk/pick/");
    user_xml* a = user_xml::Inst_udisk_import_param(e_param_udisk_emb_import);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_type, e_param_udisk_emb_import);
    EXPECT_EQ(user_xml::s_p_inst_udisk, a);
    EXPECT_EQ(a->get_val("plain", "val"), "1");
    // The import source belongs to the U-disk family, so the internal lock stays free while it is
    // open.
    EXPECT_TRUE(lock_free(&user_xml::m_lock));
    user_xml::Release();
    EXPECT_TRUE(both_free());
    EXPECT_TRUE(logged("user_xml::Inst =25\n"));
    EXPECT_TRUE(logged("Inst_udisk_import_param is analyzing path : /mnt/udisk/pick/param_emb.xml\n"));

    // Same path, new content: an import source is read again on the next call, unlike the kept
    // internal documents.
    param_fixture::write_param(src, {{"plain", "val=\"2\""}});
    user_xml* b = user_xml::Inst_udisk_import_param(e_param_udisk_emb_import);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_val("plain", "val"), "2");
    user_xml::Release();

    // The picked folder has no such file, and the failed open has to give its lock back.
    EXPECT_EQ(user_xml::Inst_udisk_import_param(e_param_udisk_mac_import), nullptr);
    EXPECT_TRUE(both_free());
}

// ---- family locks ------------------------------------------------------------

namespace
{

// Runs steps on a thread of its own, one at a time, when the test says so.
// A step runs without the worker's own mutex held.
class Worker
{
public:
    // The thread may enter loop() at once, so m_thread is declared last: members are built in
    // order of declaration, and the mutex, the condition and the flags must exist by then.
    Worker() : m_thread([this] { loop(); }) {}
    ~Worker()
    {
        // An empty last step wakes the loop and ends it. The join that follows keeps m_cv alive
        // for the loop's final notify.
        run([] {}, true);
        m_thread.join();
    }
    // Hands over one step and blocks until it has run, so a step may capture the caller's locals
    // by reference. All steps of a worker share one thread, so a lock taken in one step can be
    // released by its owner in a later one.
    void run(std::function<void()> fn, bool last = false)
    {
        std::unique_lock<std::mutex> lk(m_mu);
        m_fn = std::move(fn);
        m_last = last;
        m_done = false;
        m_cv.notify_all();
        // Waits for the flag and not just for a wake-up, since both sides use the same condition
        // and spurious wake-ups occur.
        m_cv.wait(lk, [this] { return m_done; });
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> fn;
            bool last = false;
            {
                std::unique_lock<std::mutex> lk(m_mu);
                m_cv.wait(lk, [this] { return static_cast<bool>(m_fn); });
                fn = std::move(m_fn);
                // A moved-from std::function has no specified content; clearing it keeps the loop
                // from taking the same step twice.
                m_fn = nullptr;
                last = m_last;
            }
            fn();
            {
                std::lock_guard<std::mutex> lk(m_mu);
                m_done = true;
            }
            m_cv.notify_all();
            if (last)
                return;
        }
    }
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::function<void()> m_fn;
    bool m_last = false;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

class UserXmlLocks : public UserXml
{
protected:
    void SetUp() override
    {
        UserXml::SetUp();
        // With these locks an unlock by a thread that is not the owner returns an error, which the
        // tests look for as "unlock fail" in the log.
        user_xml::use_error_checking_locks();
        // Gives the U-disk type a file to open, so both families can be held at once.
        param_fixture::write_param("/mnt/udisk/QV3KA90N/param_emb.xml", {{"plain", "val=\"1\""}});
    }
};

TEST_F(UserXmlLocks, ReleaseFreesTheCallingThreadsFamily)
{
    Worker a, b;
    user_xml* ua = nullptr;
    user_xml* ub = nullptr;
    // The families have separate locks, so neither of these two steps waits for the other.
    a.run([&] { ua = user_xml::Inst(e_param_udisk_emb); });
    b.run([&] { ub = user_xml::Inst(e_param_emb); });
    ASSERT_NE(ua, nullptr);
    ASSERT_NE(ub, nullptr);
    EXPECT_EQ(user_xml::s_p_inst, ub);
    EXPECT_EQ(user_xml::s_p_inst_udisk, ua);

    // a holds only the U-disk family: its Release must not touch b's lock
    a.run([&] { ua->Release(); });
    EXPECT_TRUE(lock_free(&user_xml::m_lock_udisk));
    EXPECT_FALSE(lock_free(&user_xml::m_lock)) << "b still holds the internal family";
    EXPECT_EQ(user_xml::s_p_inst, ub);
    EXPECT_EQ(user_xml::s_p_inst_udisk, nullptr);

    // a thread holding nothing gives back nothing
    a.run([&] { user_xml::Release(); });
    EXPECT_FALSE(lock_free(&user_xml::m_lock));
    EXPECT_TRUE(logged("user_xml::Release() fail,this thread holds no parameter family\n"));

    b.run([&] { ub->Release(); });
    EXPECT_TRUE(both_free());
    EXPECT_FALSE(logged("unlock fail")) << "no unlock by a thread that did not lock";
}

TEST_F(UserXmlLocks, HoldingBothTheFirstReleaseFreesTheInternalFamily)
{
    Worker a;
    a.run([&] {
        user_xml* u = user_xml::Inst(e_param_udisk_emb);
        user_xml* i = user_xml::Inst(e_param_emb);
        ASSERT_NE(u, nullptr);
        ASSERT_NE(i, nullptr);
        // The instance does not choose the family. With both held the internal one goes first,
        // although the U-disk one was taken first and the call goes through it.
        u->Release();  // called through the U-disk instance
        EXPECT_EQ(user_xml::s_p_inst, nullptr);
        EXPECT_EQ(user_xml::s_p_inst_udisk, u);
    });
    EXPECT_TRUE(lock_free(&user_xml::m_lock));
    EXPECT_FALSE(lock_free(&user_xml::m_lock_udisk));
    // The second call frees the family that is left.
    a.run([&] { user_xml::Release(); });
    EXPECT_TRUE(both_free());
    EXPECT_FALSE(logged("unlock fail"));
}

TEST_F(UserXmlLocks, AFamilyHasOneHolderAtATime)
{
    Worker a, b;
    a.run([&] { ASSERT_NE(user_xml::Inst(e_param_emb), nullptr); });
    // Written by the waiter and read here while that thread may still be running, hence atomic.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        user_xml* u = user_xml::Inst(e_param_user);  // same family: waits for a
        got = u != nullptr;
        if (u)
            user_xml::Release();
    });
    // the U-disk family stays usable meanwhile
    b.run([&] {
        EXPECT_NE(user_xml::Inst(e_param_udisk_emb), nullptr);
        user_xml::Release();
    });
    // True whether the waiter is already blocked or has not got that far, because a still holds
    // the lock.
    EXPECT_FALSE(got.load());
    a.run([&] { user_xml::Release(); });
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(both_free());
}
