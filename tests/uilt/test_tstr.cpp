/*
 * Checks the string helpers on small inputs: formatting into a std::string with a length cap,
 * splitting at a separator and counting a substring.
 */
#include <gtest/gtest.h>

#include "uilt/tstr.h"

TEST(Tstr, PrintfIntoAStringCappedAt4999)
{
    EXPECT_EQ(tprintf("%d-%s", 42, "x"), "42-x");
    std::string big(7000, 'q');
    // A longer result is cut, not refused.
    EXPECT_EQ(tprintf("%s", big.c_str()), std::string(4999, 'q'));
    EXPECT_EQ(tprintf("%s", ""), "");
}

TEST(Tstr, SplitAtSeparator)
{
    // A separator at the end still opens a piece, so "a," gives two, the last empty; an empty text
    // gives none at all.
    struct {
        const char* text;
        const char* sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {"a", ",", {"a"}},
        {"", ",", {}},
        {",a", ",", {"", "a"}},
        {"k1::k2::", "::", {"k1", "k2", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tsplit(c.text, c.sep), c.pieces) << c.text;
}

TEST(Tstr, CountsNonOverlappingOccurrences)
{
    // The search goes on behind a match, so "aaa" holds one "aa".
    struct {
        const char* text;
        const char* sub;
        int n;
    } cases[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abc", "x", 0}, {"", "a", 0}, {"/a/b/c", "/", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sub_tol(c.text, c.sub), c.n) << c.text << " / " << c.sub;
}
