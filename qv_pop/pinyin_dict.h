// The pinyin dictionary of the Chinese keyboard: the word list indexed by
// first letter, the known syllables with their initials and finals, the
// splitting of typed letters into syllables, the completion of the last
// syllable, and the four searches that make the candidate list.
//
// Files (read once, at the keyboard's initialisation):
//   "rawdict_utf8.txt": one entry a line, "text number integer syllables"
//   (the two numbers ignored), an optional UTF-8 byte-order mark first;
//   "pinyin_syllables.txt": one syllable a line.
// A missing file leaves its table empty.
//
// Threads: main-loop thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct PinyinAnalysis {
    std::string fullPinyin;  // the syllables joined
    std::string abbrev;      // the first letter of every non-empty syllable
    char firstChar = 0;      // abbrev's first letter, else fullPinyin's
    bool allValid = true;    // every syllable is a known syllable
    bool hasMultiChar = false;
    std::vector<std::string> syllables;
};

struct CandidateMatches {
    std::vector<std::string> extended, exact, abbrev, syllableAbbrev;
};

constexpr size_t PINYIN_MAX_CANDIDATES = 200;

class pinyin_dict
{
public:
    // Loads the dictionary from a file; false when it cannot be opened.
    bool loadGoogleChineseLib(const std::string& sys_path);
    bool loadPinyinSyllables(const std::string& sys_path);
    // The same from text (one line each).
    void add_dictionary_lines(const std::string& text);
    void add_syllable_lines(const std::string& text);

    // Longest known syllable of at most 6 letters at each place, else one letter.
    std::vector<std::string> autoSplitPinyin(const std::string& letters) const;
    PinyinAnalysis analyzePinyin(const std::string& letters) const;
    // Every completion of the last syllable, prefix letters included.
    std::vector<std::string> generatePossibleFullPinyins(const std::string& letters) const;
    // The candidates of a composition, at most PINYIN_MAX_CANDIDATES.
    std::vector<std::string> candidates(const std::string& letters) const;
    CandidateMatches matches(const std::string& letters) const;

    size_t entries() const;
    bool known(const std::string& syllable) const { return m_valid_pinyins.count(syllable) != 0; }

    typedef std::vector<std::pair<std::string, std::string>> bucket;  // (key, text)
    std::unordered_map<char, bucket> m_data;
    std::unordered_set<std::string> m_valid_pinyins;
    std::unordered_map<std::string, std::vector<std::string>> m_initialToFinals;

private:
    void add_entry(const std::string& text, const std::string& syllables);
    void add_syllable(const std::string& line);
    std::vector<std::string> getExactMatches(const PinyinAnalysis& a) const;
    std::vector<std::string> getExtendedMatches(const std::vector<std::string>& completions) const;
    std::vector<std::string> getAbbrevMatches(const PinyinAnalysis& a) const;
    std::vector<std::string> getSyllableAbbrevMatches(const PinyinAnalysis& a) const;
    // entries of bucket `letter` with key `key`, at most `limit`; chars > 0
    // keeps only texts of that many characters
    void find(char letter, const std::string& key, size_t limit, int chars,
              std::vector<std::string>* out) const;
};

std::vector<std::string> mergeAndDeduplicate(const CandidateMatches& m);
