// Build tool: the Chinese keyboard's two data files from a Debian pinyin
// word list (a dictionary of lines "text<TAB>syllables<TAB>weight" after a
// header that ends with a line "...").
//
//   qv_pinyin_data WORD_LIST OUT_FOLDER [MIN_WEIGHT]
//
// Writes OUT_FOLDER/rawdict_utf8.txt, one entry a line "text weight 0
// syllables", the most used entries first (ties in list order), entries
// below MIN_WEIGHT left out; and OUT_FOLDER/pinyin_syllables.txt, every
// syllable of the entries kept, the most used first (by the summed weight
// of the entries it is part of), so that completions of a syllable come in
// that order.
//
// Threads: one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct entry {
    std::string text;
    std::string syllables;
    long weight;
};

int fail(const std::string& what)
{
    fprintf(stderr, "qv_pinyin_data: %s\n", what.c_str());
    return 1;
}

bool plain_syllables(const std::string& s)
{
    if (s.empty() || s.front() == ' ' || s.back() == ' ')
        return false;
    for (char c : s)
        if (!(c == ' ' || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// The entries after the header; lines that are not entries are skipped.
std::vector<entry> read_list(std::istream& in)
{
    std::vector<entry> out;
    bool body = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!body) {
            body = line == "...";
            continue;
        }
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos || t1 == 0)
            continue;
        entry e{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), atol(line.c_str() + t2 + 1)};
        if (plain_syllables(e.syllables) && e.text.find_first_of(" \t") == std::string::npos)
            out.push_back(e);
    }
    return out;
}

bool write_files(const std::vector<entry>& list, const std::filesystem::path& dir, long min_weight)
{
    std::ofstream dict(dir / "rawdict_utf8.txt", std::ios::binary);
    std::map<std::string, long long> use;
    for (const entry& e : list) {
        if (e.weight < min_weight)
            continue;
        dict << e.text << '\t' << e.weight << "\t0\t" << e.syllables << '\n';
        std::istringstream in(e.syllables);
        for (std::string s; in >> s;)
            use[s] += e.weight;
    }
    std::vector<std::pair<std::string, long long>> order(use.begin(), use.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::ofstream syl(dir / "pinyin_syllables.txt", std::ios::binary);
    for (const auto& s : order)
        syl << s.first << '\n';
    dict.close();
    syl.close();
    return dict.good() && syl.good();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage: qv_pinyin_data WORD_LIST OUT_FOLDER [MIN_WEIGHT]");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + argv[1]);
    std::vector<entry> list = read_list(in);
    if (list.empty())
        return fail(std::string("no entries in ") + argv[1]);
    std::stable_sort(list.begin(), list.end(),
                     [](const entry& a, const entry& b) { return a.weight > b.weight; });
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    const long min_weight = argc > 3 ? atol(argv[3]) : 0;
    if (ec || !write_files(list, argv[2], min_weight))
        return fail(std::string("cannot write into ") + argv[2]);
    return 0;
}
