/*
 * Turns typed letters into candidate words. Loading files each word under its first letter with
 * two keys, its joined syllables and its initials, and builds the syllable tables. A query splits
 * the letters into known syllables, analyses them, and tries the exact spelling and completions of
 * the last syllable, then falls back to initials when those find nothing. The results are merged
 * in that order without repeats. Both files must be loaded before a query, because splitting
 * depends on the syllable set and searching on the word buckets.
 */
#include "qv_pop/pinyin_dict.h"

#include <regex.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/qv_root.h"
#include "qv_pop/kb_text.h"
#include "uilt/log.h"

namespace
{

// Group 1 is the text and group 4 the syllables. The text cannot hold a blank, and a line of any
// other shape is ignored.
const char k_entry_pattern[] = "^([^ \t]+)[ \t]+([0-9.]+)[ \t]+([0-9]+)[ \t]+([a-zA-Z ]+)$";
constexpr size_t k_max_syllable = 6;
constexpr size_t k_exact_limit = 100;
constexpr size_t k_extended_limit = 50;
constexpr size_t k_abbrev_limit = 100;
constexpr size_t k_syllable_abbrev_limit = 50;

std::vector<std::string> split_blanks(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

bool read_whole(const std::string& sys_path, std::string* text)
{
    std::ifstream in(qv_path(sys_path), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// Each line of text without its line feed and its carriage return.
template <class F>
void for_each_line(const std::string& text, F f)
{
    size_t at = 0;
    // A byte-order mark left in place would become part of the first entry's text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        std::string line = text.substr(at, nl - at);
        // The entry pattern allows only letters and spaces at the end, so a carriage return left
        // on would make every such line fail to match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        f(line);
        // After a last line without a line feed, this steps past the end and stops the loop.
        at = nl + 1;
    }
}

// The first occurrence keeps its place, so the order of the calls sets the ranking. Once the list
// is full, further texts are dropped.
void append_unique(std::vector<std::string>& out, const std::vector<std::string>& in)
{
    for (const std::string& s : in)
        if (out.size() < PINYIN_MAX_CANDIDATES && std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
}

}  // namespace

// Files one word under its first letter: "ni hao" goes into bucket 'n' as "nh" and again as
// "nihao". Words with the same key keep the order in which they were added.
void pinyin_dict::add_entry(const std::string& text, const std::string& syllables)
{
    const std::vector<std::string> parts = split_blanks(syllables);
    // The pattern's last group can match spaces alone, which leaves no syllable to take a first
    // letter from.
    if (parts.empty())
        return;
    std::string abbrev, full;
    for (const std::string& p : parts) {
        abbrev += p[0];
        full += p;
    }
    bucket& b = m_data[parts[0][0]];
    b.emplace_back(abbrev, text);
    // A single one-letter syllable such as "a" has equal keys and is stored once, or a search
    // would return it twice.
    if (full != abbrev)
        b.emplace_back(full, text);
}

void pinyin_dict::add_dictionary_lines(const std::string& text)
{
    regex_t re;
    if (regcomp(&re, k_entry_pattern, REG_EXTENDED) != 0) {
        log::d("pinyin dictionary: the entry pattern does not compile");
        return;
    }
    // Slot 0 is the whole match, slots 1 to 4 the groups.
    regmatch_t m[5];
    for_each_line(text, [&](const std::string& line) {
        if (regexec(&re, line.c_str(), 5, m, 0) != 0)
            return;
        add_entry(line.substr(m[1].rm_so, m[1].rm_eo - m[1].rm_so),
                  line.substr(m[4].rm_so, m[4].rm_eo - m[4].rm_so));
    });
    regfree(&re);
}

// Adds to what is already loaded. True means only that the file opened, even if no line in it fits
// the pattern.
bool pinyin_dict::loadGoogleChineseLib(const std::string& sys_path)
{
    std::string text;
    if (!read_whole(sys_path, &text))
        return false;
    add_dictionary_lines(text);
    return true;
}

void pinyin_dict::add_syllable(const std::string& line)
{
    m_valid_pinyins.insert(line);
    std::string initial;
    // The two-letter initials are tested first: "zhang" gives "zh" and "ang", not "z" and "hang".
    // A syllable with no consonant is cut the same way, so "an" gives "a" and "n".
    if (line.compare(0, 2, "zh") == 0 || line.compare(0, 2, "ch") == 0 || line.compare(0, 2, "sh") == 0)
        initial = line.substr(0, 2);
    else if (isalpha((unsigned char)line[0]))
        initial = line.substr(0, 1);
    const std::string final_part = line.substr(initial.size());
    // A one-letter syllable has no rest to complete; it is recorded only as known.
    if (!final_part.empty())
        m_initialToFinals[initial].push_back(final_part);
}

void pinyin_dict::add_syllable_lines(const std::string& text)
{
    for_each_line(text, [&](const std::string& raw) {
        const std::string line = trim(raw);
        if (!line.empty())
            add_syllable(line);
    });
}

bool pinyin_dict::loadPinyinSyllables(const std::string& sys_path)
{
    std::string text;
    if (!read_whole(sys_path, &text))
        return false;
    add_syllable_lines(text);
    return true;
}

// Counts keys, not words: a word filed under both its keys counts twice.
size_t pinyin_dict::entries() const
{
    size_t n = 0;
    for (const auto& b : m_data)
        n += b.second.size();
    return n;
}

std::vector<std::string> pinyin_dict::autoSplitPinyin(const std::string& letters) const
{
    std::vector<std::string> out;
    for (size_t at = 0; at < letters.size();) {
        // Taking one letter when nothing longer is known keeps the loop moving, whatever was
        // typed.
        size_t take = 1;
        // Greedy, without backtracking: if both "xian" and "xi" are known, "xian" stays one
        // syllable. With "ni" known but not "nih", the letters "nih" split into "ni" and "h".
        for (size_t len = std::min(k_max_syllable, letters.size() - at); len > 1; len--)
            if (known(letters.substr(at, len))) {
                take = len;
                break;
            }
        out.push_back(letters.substr(at, take));
        at += take;
    }
    return out;
}

PinyinAnalysis pinyin_dict::analyzePinyin(const std::string& letters) const
{
    PinyinAnalysis a;
    a.syllables = autoSplitPinyin(letters);
    for (const std::string& s : a.syllables) {
        a.fullPinyin += s;
        if (!s.empty())
            a.abbrev += s[0];
        // A single letter from the split may be unknown, and one such letter is enough to rule out
        // the exact search.
        if (!known(s))
            a.allValid = false;
        if (s.size() > 1)
            a.hasMultiChar = true;
    }
    a.firstChar = !a.abbrev.empty() ? a.abbrev[0] : (a.fullPinyin.empty() ? 0 : a.fullPinyin[0]);
    return a;
}

// Only the last syllable is completed. For "nih" split as "ni" and "h", the prefix is "ni", and a
// known "hao" gives "nihao". A finished syllable completes to itself too, so these results can
// repeat the exact ones until the merge.
std::vector<std::string> pinyin_dict::generatePossibleFullPinyins(const std::string& letters) const
{
    std::vector<std::string> out;
    const std::vector<std::string> syl = autoSplitPinyin(letters);
    if (syl.empty())
        return out;
    std::string prefix;
    for (size_t i = 0; i + 1 < syl.size(); i++)
        prefix += syl[i];
    const std::string& last = syl.back();
    std::string initial = last.substr(0, 1);
    // The two-letter initial is used only if the table has it; otherwise the second letter belongs
    // to the partial final.
    if (last.size() >= 2 && m_initialToFinals.count(last.substr(0, 2)))
        initial = last.substr(0, 2);
    const std::string partial = last.substr(initial.size());
    const auto finals = m_initialToFinals.find(initial);
    if (finals == m_initialToFinals.end())
        return out;
    for (const std::string& f : finals->second)
        if (f.compare(0, partial.size(), partial) == 0 && known(initial + f))
            out.push_back(prefix + initial + f);
    return out;
}

void pinyin_dict::find(char letter, const std::string& key, size_t limit, int chars,
                       std::vector<std::string>* out) const
{
    const auto b = m_data.find(letter);
    if (b == m_data.end())
        return;
    for (const auto& e : b->second) {
        // The limit applies to the whole of out, including texts put there by earlier calls.
        if (out->size() >= limit)
            return;
        if (e.first == key && (chars <= 0 || getUtf8CharCount(e.second) == chars))
            out->push_back(e.second);
    }
}

std::vector<std::string> pinyin_dict::getExactMatches(const PinyinAnalysis& a) const
{
    std::vector<std::string> out;
    if (a.allValid)
        find(a.firstChar, a.fullPinyin, k_exact_limit, 0, &out);
    return out;
}

std::vector<std::string> pinyin_dict::getExtendedMatches(const std::vector<std::string>& completions) const
{
    std::vector<std::string> out;
    for (const std::string& c : completions) {
        // The completions share one limit of 50 texts, so the earlier ones can use it up. Taking
        // c[0] is sound because a completion ends in a non-empty final.
        const size_t limit = std::max(out.size(), k_extended_limit);
        find(c[0], c, limit, 0, &out);
    }
    return out;
}

std::vector<std::string> pinyin_dict::getAbbrevMatches(const PinyinAnalysis& a) const
{
    std::vector<std::string> out;
    // Initials and full spellings share a bucket, so a key such as "an" may be either. Asking for
    // as many characters as letters drops a one-character text spelled "an".
    find(a.firstChar, a.abbrev, k_abbrev_limit, (int)a.abbrev.size(), &out);
    return out;
}

std::vector<std::string> pinyin_dict::getSyllableAbbrevMatches(const PinyinAnalysis& a) const
{
    std::vector<std::string> out;
    std::string key;
    for (const std::string& s : a.syllables) {
        if (s.empty())
            return out;  // every syllable must give its letter
        key += s[0];
    }
    if (!key.empty())
        find(key[0], key, k_syllable_abbrev_limit, (int)key.size(), &out);
    return out;
}

// With "n" and "h" unknown as syllables, "nh" fails the exact search; if no word is filed under a
// completion such as "nhao", the initials search looks for two-character words.
CandidateMatches pinyin_dict::matches(const std::string& letters) const
{
    CandidateMatches m;
    if (letters.empty())
        return m;
    const PinyinAnalysis a = analyzePinyin(letters);
    m.exact = getExactMatches(a);
    m.extended = getExtendedMatches(generatePossibleFullPinyins(letters));
    if (!a.hasMultiChar && m.exact.empty() && m.extended.empty())
        m.abbrev = getAbbrevMatches(a);
    // This helps when a longer syllable was typed, for which the plain initials search was
    // skipped: "nihao" without a match falls back to "nh".
    if (m.exact.empty() && m.extended.empty() && m.abbrev.empty())
        m.syllableAbbrev = getSyllableAbbrevMatches(a);
    return m;
}

std::vector<std::string> mergeAndDeduplicate(const CandidateMatches& m)
{
    std::vector<std::string> out;
    append_unique(out, m.exact);
    append_unique(out, m.extended);
    if (m.exact.empty() && m.extended.empty())
        append_unique(out, m.abbrev);
    if (out.empty())
        append_unique(out, m.syllableAbbrev);
    return out;
}

std::vector<std::string> pinyin_dict::candidates(const std::string& letters) const
{
    return mergeAndDeduplicate(matches(letters));
}
