// The pinyin keyboard's text rules over a dictionary written by the test:
// splitting, completions, the four searches, candidate pages, the keys;
// and the dictionary the program ships.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qv_pop/kb_chi_text.h"
#include "tests/common/test_root.h"

namespace
{

// A word list and a syllable list held as text feed a keyboard that each fixture test gets fresh.
// Letters typed one by one build current_pinyin, the candidates are looked up from it, and picking
// one moves its characters into confirmed_text, which field_text shows ahead of the split
// composition. The fixture opens the text before it turns to Chinese, since an unlocked opening
// starts in English. The last tests use a bare pinyin_dict loaded from files, so that words can be
// tried without syllables.
const char* const k_dict =
    "\xEF\xBB\xBF"
    "你好\t20728\t0\tni hao\r\n"
    "拟好\t15.5\t0\tni hao\n"
    "你\t9000 1 ni\n"
    "中国\t500\t0\tzhong guo\n"
    "整个\t400\t0\tzheng ge\n"
    "中\t300\t0\tzhong\n"
    "张国光\t100\t0\tzhang guo guang\n"
    "是\t12\t0\tshi\n时\t11\t0\tshi\n事\t10\t0\tshi\n十\t9\t0\tshi\n使\t8\t0\tshi\n市\t7\t0\tshi\n"
    "式\t6\t0\tshi\n实\t5\t0\tshi\n世\t4\t0\tshi\n师\t3\t0\tshi\n试\t2\t0\tshi\n室\t1\t0\tshi\n"
    "坏行 without numbers ni\n"
    "好\tx\t0\thao\n"
    "\n";

// The blanks and the carriage return round hao must be trimmed for nihao to split. The order
// counts as well: completions are expected in it, so hao stands before ha, he and hei.
const char* const k_syllables = "ni\n hao \r\nha\nhe\nhei\nzhong\nguo\nzheng\nge\nzhang\nguang\nshi\nsha\n\n";

class Pinyin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag is static and outlives the keyboard object, so a lock left by another test
        // would decide the mode in which this one opens.
        kb_chi_text::m_language_locked = false;
        kb.m_dict.add_dictionary_lines(k_dict);
        kb.m_dict.add_syllable_lines(k_syllables);
        kb.open_text();
        kb.switch_language(e_chinese);
    }
    void type(const std::string& letters)
    {
        for (char c : letters)
            kb.type_letter(c);
    }

    kb_chi_text kb;
};

typedef std::vector<std::string> texts;

TEST_F(Pinyin, NihaoSplitsIntoItsSyllablesAndACandidateAppendsItsCharacters)
{
    kb.confirmed_text = "中";
    type("nihao");
    EXPECT_EQ(kb.field_text(), "中ni'hao");
    EXPECT_EQ(kb.current_candidates, (texts{"你好", "拟好"}));
    EXPECT_EQ(kb.candidate_labels(), (texts{"1.你好", "2.拟好", "", "", ""}));
    EXPECT_EQ(kb.page_line(), "1/1");
    ASSERT_TRUE(kb.pick_candidate(kb.candidate_labels()[0]));
    EXPECT_EQ(kb.confirmed_text, "中你好");
    EXPECT_EQ(kb.current_pinyin, "");
    EXPECT_FALSE(kb.has_candidates());
    EXPECT_EQ(kb.field_text(), "中你好");
    EXPECT_FALSE(kb.pick_candidate("3."));  // nothing after the dot
    EXPECT_FALSE(kb.pick_candidate("你"));  // no dot
    EXPECT_EQ(kb.confirmed_text, "中你好");
}

TEST_F(Pinyin, SplittingTakesTheLongestKnownSyllable)
{
    struct {
        const char* letters;
        texts syllables;
    } cases[] = {
        {"zhongguo", {"zhong", "guo"}}, {"nihao", {"ni", "hao"}},   {"zg", {"z", "g"}},
        {"nih", {"ni", "h"}},           {"shishi", {"shi", "shi"}},
    };
    // In nihao both ha and hao fit after ni and the longer wins. In zg no syllable fits, so each
    // letter stands alone, as does the h left over in nih.
    for (const auto& c : cases)
        EXPECT_EQ(kb.m_dict.autoSplitPinyin(c.letters), c.syllables) << c.letters;
    // the last syllable's completions come in the syllable file's order
    EXPECT_EQ(kb.m_dict.generatePossibleFullPinyins("nih"), (texts{"nihao", "niha", "nihe", "nihei"}));
    EXPECT_EQ(kb.m_dict.generatePossibleFullPinyins("zhongg"), (texts{"zhongguo", "zhongge", "zhongguang"}));
}

TEST_F(Pinyin, EachSearchServesWhenTheOnesBeforeItFoundNothing)
{
    struct {
        const char* letters;
        texts candidates;
    } cases[] = {
        {"nih", {"你好", "拟好"}},  // a completion of the last syllable
        {"zg", {"中国", "整个"}},   // one-letter syllables: the abbreviation
        {"zgguang", {"张国光"}},    // the syllables' first letters
        {"ni", {"你"}},             // exact; "ni" has no completion beyond itself
        {"zhong", {"中"}},
        {"q", {}},
    };
    for (const auto& c : cases) {
        // Reopening drops the letters of the case before; without it zg would be typed behind nih.
        kb.open_text();
        kb.switch_language(e_chinese);
        type(c.letters);
        // For zgguang the split is z, g, guang. No word has that as its full key or abbreviation,
        // but the first letters z, g, g lead to zhang guo guang.
        EXPECT_EQ(kb.current_candidates, c.candidates) << c.letters;
        EXPECT_EQ(kb.has_candidates(), !c.candidates.empty()) << c.letters;
    }
}

TEST_F(Pinyin, TwelveCandidatesMakeThreePages)
{
    type("shi");
    // Five labels a page make pages of 5, 5 and 2, and the label numbers start again at 1 on each.
    ASSERT_EQ(kb.current_candidates.size(), 12u);
    EXPECT_EQ(kb.page_line(), "1/3");
    EXPECT_EQ(kb.candidate_labels(), (texts{"1.是", "2.时", "3.事", "4.十", "5.使"}));
    EXPECT_FALSE(kb.prev_page());
    EXPECT_TRUE(kb.next_page());
    EXPECT_EQ(kb.page_line(), "2/3");
    EXPECT_EQ(kb.candidate_labels()[0], "1.市");
    EXPECT_TRUE(kb.next_page());
    EXPECT_EQ(kb.page_line(), "3/3");
    EXPECT_EQ(kb.candidate_labels(), (texts{"1.试", "2.室", "", "", ""}));
    EXPECT_FALSE(kb.next_page());
    EXPECT_EQ(kb.page_line(), "3/3");
    EXPECT_TRUE(kb.prev_page());
    EXPECT_EQ(kb.page_line(), "2/3");
    // The second label of page 2 is the seventh candidate, so 式 shows that the page is taken into
    // account.
    ASSERT_TRUE(kb.pick_candidate(kb.candidate_labels()[1]));
    EXPECT_EQ(kb.confirmed_text, "式");
}

TEST_F(Pinyin, DeleteTakesACompositionLetterElseAWholeCharacter)
{
    kb.confirmed_text = "中国";
    type("nih");
    kb.delete_step();
    EXPECT_EQ(kb.current_pinyin, "ni");
    EXPECT_EQ(kb.current_candidates, (texts{"你"}));
    kb.delete_step();
    kb.delete_step();
    EXPECT_EQ(kb.current_pinyin, "");
    EXPECT_FALSE(kb.has_candidates());
    EXPECT_EQ(kb.confirmed_text, "中国");
    // With the composition gone the confirmed text loses 国, which is three bytes in UTF-8; taking
    // a single byte would leave a broken character.
    kb.delete_step();
    EXPECT_EQ(kb.confirmed_text, "中");
}

TEST_F(Pinyin, CaseOrPageOrLanguageCommitsTheCompositionAsLetters)
{
    void (kb_chi_text::*keys[])() = {&kb_chi_text::toggle_case, &kb_chi_text::toggle_page};
    for (auto key : keys) {
        kb.open_text();
        kb.switch_language(e_chinese);
        type("nih");
        (kb.*key)();
        // The plain letters are kept, without the apostrophe that the field puts between
        // syllables. A doubled nihnih in the second round would mean that reopening had not
        // emptied the text.
        EXPECT_EQ(kb.confirmed_text, "nih");
        EXPECT_EQ(kb.current_pinyin, "");
        EXPECT_FALSE(kb.has_candidates());
    }
    kb.open_text();
    kb.switch_language(e_chinese);
    type("zg");
    kb.switch_language(e_english);
    EXPECT_EQ(kb.confirmed_text, "zg");
    type("ab");  // English: letters go straight into the text
    EXPECT_EQ(kb.confirmed_text, "zgab");
    // upper case in Chinese mode types letters too
    kb.switch_language(e_chinese);
    kb.toggle_case();
    type("N");
    EXPECT_EQ(kb.field_text(), "zgabN");
}

TEST_F(Pinyin, OkReturnsOnlyTheConfirmedText)
{
    kb.type_label("1");
    type("nihao");
    kb.type_space();  // the composition stays pending after a blank
    // The digit and the blank both go into the confirmed text, so the blank lands ahead of letters
    // that were typed before it.
    EXPECT_EQ(kb.field_text(), "1 ni'hao");
    EXPECT_EQ(kb.confirmed_text, "1 ");
}

TEST_F(Pinyin, TheLockHoldsItsModeAcrossOpenings)
{
    kb.lock_language(1);
    kb.open_text();
    EXPECT_EQ(kb.m_input_mode, e_chinese);
    // 7 is neither 0 for English nor 1 for Chinese, and the lock set before it stays in force.
    kb.lock_language(7);  // ignored
    kb.open_text();
    EXPECT_EQ(kb.m_input_mode, e_chinese);
    kb.lock_language(0);
    kb.open_text();
    EXPECT_EQ(kb.m_input_mode, e_english);
    kb.unlock_language();
    kb.switch_language(e_chinese);
    // Unlocked, an opening returns to English even though Chinese was in use just before.
    kb.open_text();
    EXPECT_EQ(kb.m_input_mode, e_english);
}

TEST(PinyinFiles, MissingFilesLeaveTablesEmptyAndLettersTheirOwnSyllables)
{
    pinyin_dict d;
    EXPECT_FALSE(d.loadGoogleChineseLib("/opt/QV3KA90N/resources/chi/rawdict_utf8.txt"));
    EXPECT_FALSE(d.loadPinyinSyllables("/opt/QV3KA90N/resources/chi/pinyin_syllables.txt"));
    EXPECT_EQ(d.entries(), 0u);
    qv_test::write_file("/opt/QV3KA90N/resources/chi/rawdict_utf8.txt", k_dict);
    ASSERT_TRUE(d.loadGoogleChineseLib("/opt/QV3KA90N/resources/chi/rawdict_utf8.txt"));
    // the malformed lines are skipped: 19 good lines, each under its
    // abbreviation and its full key
    EXPECT_EQ(d.entries(), 38u);
    EXPECT_EQ(d.autoSplitPinyin("nihao"), (texts{"n", "i", "h", "a", "o"}));
    // The five one-letter syllables ask for the abbreviation nihao, which no word has; nh is the
    // abbreviation of ni hao and needs no syllable table.
    EXPECT_TRUE(d.candidates("nihao").empty());
    EXPECT_EQ(d.candidates("nh"), (texts{"你好", "拟好"}));
}

// Reads in binary so that the bytes, line ends included, reach the copy unchanged; a file that
// cannot be opened gives an empty string.
std::string host_file(const std::string& host_path)
{
    std::ifstream in(host_path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PinyinFiles, TheShippedDictionaryOffersTheCommonWordFirst)
{
    const std::string dir = "/opt/QV3KA90N/resources/chi/";
    for (const char* f : {"rawdict_utf8.txt", "pinyin_syllables.txt"})
        qv_test::write_file(dir + f, host_file(std::string(QV_PINYIN_DIR) + "/" + f));
    pinyin_dict d;
    ASSERT_TRUE(d.loadGoogleChineseLib(dir + "rawdict_utf8.txt"));
    ASSERT_TRUE(d.loadPinyinSyllables(dir + "pinyin_syllables.txt"));
    // A word is stored twice, by abbreviation and by full key, so this asks for more than 25000
    // words.
    EXPECT_GT(d.entries(), 50000u);
    EXPECT_TRUE(d.known("zhuang") && d.known("lv") && !d.known("zh"));
    const struct {
        const char* letters;
        const char* first;
    } cases[] = {{"nihao", "你好"}, {"zhongguo", "中国"}, {"ni", "你"}, {"wo", "我"}, {"zhongg", "中国"}};
    for (const auto& c : cases) {
        const texts found = d.candidates(c.letters);
        ASSERT_FALSE(found.empty()) << c.letters;
        EXPECT_EQ(found[0], c.first) << c.letters;
        EXPECT_LE(found.size(), PINYIN_MAX_CANDIDATES);
    }
}

}  // namespace
