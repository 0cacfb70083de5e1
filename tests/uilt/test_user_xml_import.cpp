// Import sources, files loaded by hand with their backup fallback, and the
// attribute copies that merges are built from.
#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>

#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/user_xml.h"

using param_fixture::row;

namespace
{

// Probes a mutex without blocking: a failed trylock means it is held, by this thread or another. A
// successful try is undone at once, so the probe leaves the mutex as it found it.
bool lock_free(pthread_mutex_t* m)
{
    if (pthread_mutex_trylock(m) != 0)
        return false;
    pthread_mutex_unlock(m);
    return true;
}

bool both_free()
{
    return lock_free(&user_xml::m_lock) && lock_free(&user_xml::m_lock_udisk);
}

bool logged(const std::string& line)
{
    return qv_test::log_has(line);
}

const std::string k_set = "/mnt/udisk/set";

}  // namespace

TEST(UserXmlImport, SourceIsReadFromThePickedFolder)
{
    param_fixture::fill_g();
    param_fixture::write_param("/x/param_emb.xml", {{"plain", "val=\"7\""}});
    // The folder is given with a trailing slash here and without one when it is restored at the
    // end. The expected path holds a single slash, so the join must not double it.
    user_xml::SetUdiskPath("/x/");
    user_xml* x = user_xml::Inst_udisk_import_param(e_param_udisk_emb_import);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->m_path, "/x/param_emb.xml");
    EXPECT_EQ(x->get_val("plain", "val"), "7");
    // The import source comes back with the udisk lock still held, and Release() gives it up. This
    // probe therefore has to run before Release(), and both_free() after it.
    EXPECT_FALSE(lock_free(&user_xml::m_lock_udisk));
    user_xml::Release();
    EXPECT_TRUE(both_free());
    EXPECT_TRUE(logged("Inst_udisk_import_param is analyzing path : /x/param_emb.xml\n"));
    // The picked folder is static state that outlives the test, so it is put back for whatever
    // runs next in this process.
    user_xml::SetUdiskPath("/mnt/udisk");
}

TEST(UserXmlImport, ManualLoadFallsBackToTheBackup)
{
    const std::string main_path = k_set + "/param_emb.xml";
    param_fixture::write_param(main_path, {{"plain", "val=\"1\""}});
    param_fixture::write_param(main_path + ".bak", {{"plain", "val=\"2\""}});

    // A manual load hands the object to the caller, who deletes it. No Release() is needed,
    // because neither lock is held afterwards.
    std::unique_ptr<user_xml> a(user_xml::load_xml_manual(e_param_emb, k_set));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_path, main_path);
    EXPECT_EQ(a->m_type, e_param_emb);
    EXPECT_EQ(a->get_val("plain", "val"), "1");
    EXPECT_TRUE(logged("DEBUG: Loading XML manually from: " + main_path + "\n"));
    EXPECT_TRUE(both_free());

    // The element is cut off before it closes, so the main file exists but does not parse. That is
    // what sends the second load to the ".bak" file.
    qv_test::write_file(main_path, "<data><plain val=\"1\"");
    std::unique_ptr<user_xml> b(user_xml::load_xml_manual(e_param_emb, k_set));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_path, main_path + ".bak");
    EXPECT_EQ(b->get_val("plain", "val"), "2");
    EXPECT_TRUE(logged("Warning: Failed to load param_emb.xml, trying backup...\n"));
    EXPECT_TRUE(logged("Recovered param_emb.xml from backup file.\n"));
    // it saves where it was read from
    b->set_val("plain", "val", 3);
    ASSERT_TRUE(b->save());
    // The twin's name is built from m_path, which already ends in ".bak" for this object, so the
    // twin becomes ".bak.bak". The broken main file keeps its bytes.
    EXPECT_NE(qv_test::read_file(main_path + ".bak.bak").find("val=\"3\""), std::string::npos);
    EXPECT_EQ(qv_test::read_file(main_path), "<data><plain val=\"1\"");

    // An empty backup does not parse either, so with both copies unusable the result is null. A
    // folder that does not exist ends the same way.
    qv_test::write_file(main_path + ".bak", "");
    EXPECT_EQ(user_xml::load_xml_manual(e_param_emb, k_set), nullptr);
    EXPECT_TRUE(logged("Error: Both main and backup files for param_emb.xml are corrupted or missing!\n"));
    EXPECT_EQ(user_xml::load_xml_manual(e_param_emb, "/mnt/udisk/none"), nullptr);
}

TEST(UserXmlImport, ManualLoadOfTheUserFileTouchesNothing)
{
    // The file is present and well formed, so the null result comes from the requested type and
    // not from a failed read.
    param_fixture::write_param(k_set + "/param_user.xml", {{"屏幕旋转", "val=\"90\""}});
    EXPECT_EQ(user_xml::load_xml_manual(e_param_user, k_set), nullptr);
    EXPECT_EQ(user_xml::load_xml_manual(e_param_udisk_emb, k_set), nullptr);
    EXPECT_FALSE(logged("DEBUG: Loading XML manually from: " + k_set + "/param_user.xml"));
}

TEST(UserXmlImport, AttributeCopies)
{
    param_fixture::write_param(k_set + "/param_mac.xml",
                               {{"same", "val=\"1\" min=\"0\""},
                                {"newer", "default=\"0\" val=\"2\" max=\"9\" extra=\"x\""},
                                {"empty_val", "val=\"\""},
                                {"no_val", "min=\"0\""}});
    param_fixture::write_param(k_set + "/param_foot.xml",
                               {{"same", "val=\"1\" min=\"0\""},
                                {"newer", "default=\"0\" val=\"1\" max=\"5\" mine=\"y\""},
                                {"empty_val", "val=\"4\""},
                                {"no_val", "val=\"5\""}});
    std::unique_ptr<user_xml> src(user_xml::load_xml_manual(e_param_mac, k_set));
    std::unique_ptr<user_xml> dst(user_xml::load_xml_manual(e_param_foot, k_set));
    ASSERT_TRUE(src && dst);
    // The lookups run again on each call, so a later d("newer") sees what an earlier copy wrote.
    // Both documents must stay alive while the handles are used.
    auto s = [&](const char* tag) { return src->find_node(tag); };
    auto d = [&](const char* tag) { return dst->find_node(tag); };

    EXPECT_FALSE(user_xml::sync_attributes(s("same"), d("same")));
    EXPECT_FALSE(logged("Updated attribute"));

    // Differing values are overwritten (val 1 to 2, max 5 to 9), a missing attribute is added
    // (extra), and one that only the target has (mine) stays.
    EXPECT_TRUE(user_xml::sync_attributes(s("newer"), d("newer")));
    EXPECT_EQ(d("newer").attr("val", ""), "2");
    EXPECT_EQ(d("newer").attr("max", ""), "9");
    EXPECT_EQ(d("newer").attr("extra", ""), "x");
    EXPECT_EQ(d("newer").attr("mine", ""), "y");
    EXPECT_TRUE(logged("Updated attribute val from '1' to '2'\n"));
    EXPECT_TRUE(logged("Updated attribute extra from '' to 'x'\n"));
    // The result means "something changed", not "it worked": the second copy finds equal values
    // and returns false.
    EXPECT_FALSE(user_xml::sync_attributes(s("newer"), d("newer")));

    // An empty target also returns false, so only the log line tells this failure from a copy with
    // nothing to do.
    EXPECT_FALSE(user_xml::sync_attributes(s("newer"), xml_node()));
    EXPECT_TRUE(logged("Failed to update attribute val\n"));

    struct val_case {
        const char* from;
        const char* to;
        bool changed;
        const char* after;
    };
    // The order matters: the first row needs the target's "4" untouched, and the last row
    // overwrites that same element with "2".
    const val_case cases[] = {
        {"empty_val", "empty_val", false, "4"},  // an empty source value is no value
        {"no_val", "no_val", false, "5"},        // nor is a missing one
        {"same", "same", false, "1"},
        {"newer", "empty_val", true, "2"},
    };
    for (const val_case& c : cases) {
        EXPECT_EQ(user_xml::sync_val_attr(s(c.from), d(c.to)), c.changed) << c.from;
        EXPECT_EQ(d(c.to).attr("val", ""), c.after) << c.from;
    }
    EXPECT_TRUE(logged("Updated val from '4' to '2'\n"));
    // the copies change the target in memory only
    EXPECT_NE(qv_test::read_file(k_set + "/param_foot.xml").find("val=\"4\""), std::string::npos);
}
