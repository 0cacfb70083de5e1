// The Russian and Arabic keyboards' text rules: pages, labels, typing,
// whole-character delete, display order.
#include <gtest/gtest.h>

#include "qv_pop/kb_ara_text.h"
#include "qv_pop/kb_rus_text.h"
#include "qv_pop/kb_text.h"

namespace
{

// Compares by content, not by pointer, and returns the first match, or -1 when none of the n
// labels equals the letter.
int index_of(const char* const* labels, int n, const std::string& letter)
{
    for (int i = 0; i < n; i++)
        if (letter == labels[i])
            return i;
    return -1;
}

TEST(KbRus, CyrillicKeysTypeAWordAndDeleteTakesItsLastLetter)
{
    kb_rus_text kb;
    // Text from an earlier use must be gone after open_text(), or the exact comparisons below
    // would fail.
    kb.s_utf8 = "left over";
    kb.open_text();
    ASSERT_EQ(kb.m_type, kb_rus_text::e_rus_small);
    for (const char* letter : {"п", "р", "и"}) {
        const int key = index_of(kb.page_labels(), KB_RUS_KEYS, letter);
        // Stops the test before a -1 could index the label table.
        ASSERT_GE(key, 0) << letter;
        kb.type_label(kb.page_labels()[key]);
    }
    EXPECT_EQ(kb.s_utf8, "при");
    // Each unit is stored low byte first: п is U+043F, so it gives 3F 04.
    EXPECT_EQ(utf8_to_utf16le(kb.s_utf8), (std::vector<uint8_t>{0x3F, 0x04, 0x40, 0x04, 0x38, 0x04}));
    // и takes two bytes in UTF-8, and one step must remove both.
    kb.delete_step();
    EXPECT_EQ(kb.s_utf8, "пр");
    // on the English page: abc, one delete
    kb.open_text();
    // The switch starts from the Cyrillic page that open_text() selects, with the text emptied
    // again, so "пр" does not precede "abc".
    kb.switch_script();
    ASSERT_EQ(kb.m_type, kb_rus_text::e_eng_small);
    for (const char* letter : {"a", "b", "c"})
        kb.type_label(kb.page_labels()[index_of(kb.page_labels(), KB_ENG_KEYS, letter)]);
    kb.delete_step();
    EXPECT_EQ(kb.s_utf8, "ab");
}

TEST(KbRus, PagesAndTheSwitchKey)
{
    typedef kb_rus_text K;
    struct {
        K::e_ui_rus_kb_type from;
        // A pointer to member lets one loop drive every page key from any starting page.
        void (K::*key)();
        K::e_ui_rus_kb_type to;
    } cases[] = {
        {K::e_rus_small, &K::toggle_rus_case, K::e_rus_big},
        {K::e_rus_big, &K::toggle_rus_case, K::e_rus_small},
        {K::e_eng_small, &K::toggle_eng_case, K::e_eng_big},
        {K::e_eng_big, &K::toggle_eng_case, K::e_eng_small},
        {K::e_eng_big, &K::toggle_page, K::e_num},
        {K::e_num, &K::toggle_page, K::e_rus_small},  // leaving digits: Cyrillic lower case
        {K::e_rus_big, &K::switch_script, K::e_eng_small},
        {K::e_eng_big, &K::switch_script, K::e_rus_small},
        {K::e_num, &K::switch_script, K::e_num},  // nothing on the digit page
    };
    for (const auto& c : cases) {
        K kb;
        // The page is set directly on a fresh object, so no row depends on the keys of the one
        // before.
        kb.m_type = c.from;
        (kb.*c.key)();
        EXPECT_EQ(kb.m_type, c.to) << c.from;
    }
    K kb;
    const struct {
        K::e_ui_rus_kb_type page;
        const char* first;
        const char* last;
        const char* switch_label;
    } labels[] = {
        {K::e_rus_small, "й", "ю", "йц"},
        {K::e_rus_big, "Й", "Ю", "ЙЦ"},
        {K::e_eng_small, "q", "m", "En"},
        {K::e_eng_big, "Q", "M", "EN"},
    };
    for (const auto& l : labels) {
        kb.m_type = l.page;
        // The two scripts have different key counts, so the last label sits at n - 1 of the
        // current page's own count.
        const int n = kb.cyrillic_page() ? KB_RUS_KEYS : KB_ENG_KEYS;
        EXPECT_STREQ(kb.page_labels()[0], l.first);
        EXPECT_STREQ(kb.page_labels()[n - 1], l.last);
        EXPECT_STREQ(kb.switch_label(), l.switch_label);
    }
    kb.m_type = K::e_num;
    // The digit page has no letter table, so a caller must check for null before indexing.
    EXPECT_EQ(kb.page_labels(), nullptr);
    EXPECT_EQ(kb.switch_label(), nullptr);
}

TEST(KbAra, TheLetterTypedLastComesFirstAndDeleteTakesTheRightmost)
{
    kb_ara_text kb;
    kb.open_text();
    const std::string l1 = "\xD8\xA8", l2 = "\xD8\xAA", l3 = "\xD8\xAB";  // beh, teh, theh
    kb.type_label(l1);
    kb.type_label(l2);
    kb.type_label(l3);
    // Each letter goes in front: l1, then l2 l1, then l3 l2 l1. Delete therefore removes l1, the
    // first one typed, from the end of the string.
    EXPECT_EQ(kb.s_utf8, l3 + l2 + l1);
    kb.delete_step();
    EXPECT_EQ(kb.s_utf8, l3 + l2);
    kb.type_space();
    EXPECT_EQ(kb.s_utf8, " " + l3 + l2);
    kb.open_text();
    // Reopening empties the text, and empty text exports as one zero unit, not as no bytes.
    EXPECT_EQ(utf8_to_utf16le(kb.s_utf8), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
