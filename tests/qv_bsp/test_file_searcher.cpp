// The file searcher on folder trees made by code: what matches, the walk
// with and without sub-folders, the order of the results, a search
// cancelled while it walks, and the result list's edges.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qv_bsp/qv_file_searcher.h"
#include "tests/common/test_root.h"

namespace
{

// A directory entry as the file system would give it. All other fields are zero, and a name longer
// than fname is cut to fit.
FILINFO entry(const char* name, bool folder = false)
{
    FILINFO f{};
    snprintf(reinterpret_cast<char*>(f.fname), sizeof(f.fname), "%s", name);
    f.fattrib = folder ? k_fattrib_dir : 0;
    return f;
}

// The names found, after the search has ended by itself.
std::vector<std::string> search(QvFileSearcher& s, const SearchConfig& c)
{
    // The configuration has to be in place before the start, and the results are read only after
    // the thread has ended, so nothing changes the list during the loop. get_result_at returns
    // false past the last index, which ends it.
    s.set_config(c);
    EXPECT_TRUE(s.start_async());
    while (s.is_running())
        std::this_thread::yield();
    s.cancel();  // reclaims the thread
    std::vector<std::string> names;
    FILINFO f;
    for (uint32_t i = 0; s.get_result_at(i, &f); i++)
        names.push_back(reinterpret_cast<const char*>(f.fname));
    return names;
}

}  // namespace

TEST(FileSearcher, NamesMatchIgnoringLetterCase)
{
    QvFileSearcher s;
    SearchConfig c;
    c.keyword = "dst";
    // No entry here spells ".DsT", yet ROSE.DsT below matches, so the extension is compared
    // without regard to case.
    c.valid_extensions = {".dst", ".dsb", ".DST", ".DSB", ".qvp", ".QVP"};
    c.include_folders = true;
    s.set_config(c);
    // A file needs both the keyword and a listed extension: dstnotes.txt lacks the second, x.qvp
    // the first. The keyword is sought in the whole name, so ROSE.DsT matches through its
    // extension alone. A folder needs only the keyword.
    struct {
        FILINFO f;
        bool match;
    } cases[] = {
        {entry("Flower.DST"), true},    {entry("dstlogo.dsb"), true}, {entry("flower.png"), false},
        {entry("dstnotes.txt"), false}, {entry("dst", true), true},   {entry("pictures", true), false},
        {entry("ROSE.DsT"), true},      {entry("x.qvp"), false},      {entry(".DST"), true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(s.is_file_match(k.f), k.match) << k.f.fname;
    c.include_folders = false;
    c.keyword = "";
    s.set_config(c);
    EXPECT_FALSE(s.is_file_match(entry("dst", true))) << "folders only when asked for";
    EXPECT_TRUE(s.is_file_match(entry("any.dsb"))) << "an empty keyword matches every name";
    EXPECT_TRUE(QvFileSearcher::str_contains_nocase("ParaM_emb.XML", "param"));
    // A keyword longer than the name cannot be in it.
    EXPECT_FALSE(QvFileSearcher::str_contains_nocase("par", "param"));
}

TEST(FileSearcher, ResultsComeFoldersFirstThenByNameIgnoringCase)
{
    for (const char* n : {"B.dst", "a2.dst", "A.dst", "c.txt", "sub/deep.dst"})
        qv_test::write_file(std::string("/mnt/udisk/s1/") + n, "x");
    qv_test::make_dirs("/mnt/udisk/s1/b");
    QvFileSearcher s;
    SearchConfig c;
    c.root_path = "/mnt/udisk/s1/";
    c.valid_extensions = {".dst"};
    c.include_folders = true;
    // A.dst comes before a2.dst because "." sorts before "2"; c.txt fails the extension and
    // deep.dst lies below the folder searched.
    EXPECT_EQ(search(s, c), (std::vector<std::string>{"b", "sub", "A.dst", "a2.dst", "B.dst"}));
    FILINFO f;
    // Index 2 is the first file after the two folders, and its size is the one byte written above.
    ASSERT_TRUE(s.get_result_at(2, &f));
    EXPECT_EQ(f.fsize, 1u);
    EXPECT_EQ(f.fattrib, 0);
    // the sub-folders walked too: names only, breadth first, sorted at the end
    c.recursive = true;
    c.include_folders = false;
    c.root_path = "/mnt/udisk/s1";  // without its "/"
    // deep.dst stands among the others by its bare name; its folder does not affect the order.
    EXPECT_EQ(search(s, c), (std::vector<std::string>{"A.dst", "a2.dst", "B.dst", "deep.dst"}));
    // the list's edges
    s.remove_at(99);
    EXPECT_EQ(s.get_total_count(), 4u);
    s.remove_at(0);
    // A null target only asks whether the index exists. Three results are left, so index 3 is the
    // first one outside.
    ASSERT_TRUE(s.get_result_at(0, nullptr));
    EXPECT_FALSE(s.get_result_at(3, &f));
    s.clear();
    EXPECT_EQ(s.get_total_count(), 0u);
    c.root_path = "/mnt/udisk/none/";
    EXPECT_TRUE(search(s, c).empty()) << "a folder that cannot be opened";
}

TEST(FileSearcher, ACancelledWalkEndsAndTheNextOneRuns)
{
    // 200 folders of 50 files make the 10000 expected at the end.
    for (int d = 0; d < 200; d++)
        for (int f = 0; f < 50; f++)
            qv_test::write_file("/mnt/udisk/big/d" + std::to_string(d) + "/f" + std::to_string(f) + ".dst",
                                "");
    QvFileSearcher s;
    SearchConfig c;
    c.root_path = "/mnt/udisk/big/";
    c.recursive = true;
    s.set_config(c);
    ASSERT_TRUE(s.start_async());
    // The cancel can land at any point of the walk, so the count afterwards has only an upper
    // bound; what is certain is that the search no longer runs once cancel returns.
    s.cancel();
    EXPECT_FALSE(s.is_running());
    EXPECT_LE(s.get_total_count(), 10000u);
    // a search after it walks the whole tree
    const std::vector<std::string> all = search(s, c);
    // Exactly 10000 shows that the earlier cancel does not carry over and that its partial results
    // are not added to the new ones.
    EXPECT_EQ(all.size(), 10000u);
}
