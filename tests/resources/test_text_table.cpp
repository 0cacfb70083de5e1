// The resource kit's text table: faults of the readable source told by
// file and line, the layout check, the database written for every language
// column with the fallback filled in, and the kit's own database as the
// program loads it (every text id complete in Chinese and English, every
// font opening); every translated language with texts of its own, and
// every character of every text in the font its row names.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "drivers/qv_db_id.h"
#include "lvgl/lvgl.h"
#include "platform/qv_root.h"
#include "resources/gen/text_table.h"
#include "tests/common/test_root.h"
#include "uilt/CSql.h"
#include "uilt/qv_gob.h"

using namespace text_table;

namespace
{

const char* const k_head = "@languages 4\n"
                           "@columns zh:0 en:1 ar:3\n"
                           "@required zh\n"
                           "@fallback en\n";

TEST(TextTable, FaultsOfTheSourceAreToldByLine)
{
    struct {
        std::string rows;
        const char* what;
    } cases[] = {
        {"1 | 一 | 24 | 0 | One | 24 | 1\n",
         "texts.txt:5: a row is the id and text | size | font for each of the 3"},
        {"x | 一 | 24 | 0 | One | 24 | 1 | - | - | -\n", "texts.txt:5: the text id is not a number above 0"},
        {"1 | 一 | 24 | 0 | One | 24 | 1 | - | - | -\n1 | 二 | 24 | 0 | Two | 24 | 1 | - | - | -\n",
         "texts.txt:6: text id 1 is listed twice"},
        {"1 | - | - | - | One | 24 | 1 | - | - | -\n", "column zh must hold a text"},
        {"1 | 一 | 24 | 0 | - | - | - | - | - | -\n", "column en must hold a text"},  // the fallback
        {"1 | 一 | 300 | 0 | One | 24 | 1 | - | - | -\n", "size of column zh is not 1 to 255"},
        {"1 | 一 | 24 | 64 | One | 24 | 1 | - | - | -\n", "font of column zh is not 0 to 63"},
        {"1 | 一 | 24 | 0 | | 24 | 1 | - | - | -\n", "empty text in column en"},
        {"@column en:1\n", "texts.txt:5: unknown directive @column"},
    };
    for (const auto& c : cases) {
        table t;
        std::string err;
        EXPECT_FALSE(parse_texts(k_head + c.rows, "texts.txt", &t, &err)) << c.rows;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
    }
    table t;
    std::string err;
    EXPECT_FALSE(parse_texts("@columns en:0\n", "texts.txt", &t, &err));
    EXPECT_EQ(err, "texts.txt:1: @columns comes after @languages");
    EXPECT_FALSE(parse_texts("@languages 2\n@columns en:2\n", "texts.txt", &t, &err));
    EXPECT_FALSE(parse_texts("@languages 2\n@columns en:0\n1 | One | 24 | 1\n", "texts.txt", &t, &err));
    EXPECT_EQ(err, "texts.txt:3: rows come after @columns and @fallback");
}

TEST(TextTable, TheDatabaseFillsEveryLanguageColumn)
{
    table t;
    std::string err;
    ASSERT_TRUE(parse_texts(std::string(k_head) +
                                "# a comment\n\n"
                                "7 | 七 \\| 柒 | 24 | 0 | Seven\\nlines | 22 | 1 | سبعة | 26 | 2\n"
                                "8 | 八 | 24 | 0 | Eight | 22 | 1 | - | - | -\n",
                            "texts.txt", &t, &err))
        << err;
    std::vector<font_row> fonts;
    ASSERT_TRUE(parse_fonts("0 | a.ttf | /src/a.ttf\n1 | b.ttf | /src/b.ttf\n", "fonts.txt", &fonts, &err))
        << err;
    EXPECT_FALSE(check_fonts(t, fonts, "texts.txt", &err));  // font 2 is not listed
    EXPECT_EQ(err, "texts.txt:7: text id 7: font 2 is not in the font list");
    fonts.push_back({2, "c.ttf", "/src/c.ttf", 3});
    ASSERT_TRUE(check_fonts(t, fonts, "texts.txt", &err));

    std::string path = qv_path("/tmp/kit.db");
    ASSERT_TRUE(write_db(path, t, fonts, &err)) << err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM tdbid_00_texts ORDER BY db_id", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_column_count(st), 1 + 3 * 4);
    auto cell = [&](int col) { return std::string((const char*)sqlite3_column_text(st, col)); };
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // languages 0 zh, 1 en, 2 (no column: English), 3 ar; then sizes, then fonts
    EXPECT_EQ(cell(0), "7");
    EXPECT_EQ(cell(1), "七 | 柒");
    EXPECT_EQ(cell(2), "Seven\nlines");
    EXPECT_EQ(cell(3), "Seven\nlines");
    EXPECT_EQ(cell(4), "سبعة");
    EXPECT_EQ(cell(5) + cell(6) + cell(7) + cell(8), "24222226");
    EXPECT_EQ(cell(9) + cell(10) + cell(11) + cell(12), "0112");
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(cell(4), "Eight");  // "-": the fallback's cell
    EXPECT_EQ(cell(8), "22");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name, id FROM table_00_all_ttf ORDER BY id", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(cell(0) + "/" + cell(1), "a.ttf/0");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(TextTable, LayoutsNameOnlyTextsOfTheTable)
{
    table t;
    std::string err;
    ASSERT_TRUE(parse_texts(std::string(k_head) + "7 | 七 | 24 | 0 | Seven | 22 | 1 | - | - | -\n",
                            "texts.txt", &t, &err));
    std::string xml = R"(<xwin>
  <xtxt db_id="7"/> <xlab db_id = '99999'/> <xbtn_txt db_id="0" txt="no id"/>
  <qvbtn2><xlab db_id="99999"/></qvbtn2> <xtxt txt="db_id=&quot;5&quot;"/>
</xwin>)";
    EXPECT_EQ(layout_text_ids(xml), (std::vector<int>{7, 99999, 99999}));
    EXPECT_EQ(missing_layout_ids(t, "win/win.xml", xml),
              (std::vector<std::string>{"win/win.xml: text id 99999 is not in the text table"}));
}

TEST(TextTable, TheKitsDatabaseLoadsAsTheProgramLoadsIt)
{
    std::string src;
    table t;
    std::string err;
    ASSERT_TRUE(read_file(QV_TEXTS, &src));
    ASSERT_TRUE(parse_texts(src, QV_TEXTS, &t, &err)) << err;
    ASSERT_GE(t.languages, 17);

    // the staged database and fonts in this root's program folder
    const std::string program = "/opt/QV3KA90N/";
    for (const std::string& rel : {std::string("resources/db/language.db")}) {
        qv_test::make_dirs(program + "resources/db");
        ASSERT_EQ(symlink((QV_STAGE_PROGRAM "/" + rel).c_str(), qv_path(program + rel).c_str()), 0);
    }
    std::vector<font_row> fonts;
    ASSERT_TRUE(read_file(QV_FONTS, &src));
    ASSERT_TRUE(parse_fonts(src, QV_FONTS, &fonts, &err)) << err;
    qv_test::make_dirs(program + "resources/ttf");
    for (const font_row& f : fonts) {
        std::string link = qv_path(program + "resources/ttf/" + f.file);
        unlink(link.c_str());
        ASSERT_EQ(symlink((QV_STAGE_PROGRAM "/resources/ttf/" + f.file).c_str(), link.c_str()), 0);
    }
    g.dir_ttf = program + "resources/ttf/";
    CSql::set_db_dir(program + "resources/db/");
    lv_init();
    EXPECT_TRUE(qv_lv_font_and_db_id_init());
    EXPECT_EQ(g_map_db_id.size(), t.rows.size());
    for (const auto& r : t.rows) {
        DB_ID* e = qv_find_db_id(r.first);
        ASSERT_NE(e, nullptr) << r.first;
        ASSERT_EQ(e->langs(), (unsigned)t.languages);
        for (unsigned lang = 0; lang < e->langs(); lang++) {
            EXPECT_FALSE(e->txt((unsigned char)lang).empty()) << r.first << "/" << lang;
            EXPECT_NE(e->at(lang)->p_lv_ft_inf, nullptr) << r.first << "/" << lang;  // every font opens
        }
    }
    EXPECT_EQ(qv_find_db_id(60035)->txt(0), "断线");
    EXPECT_EQ(qv_find_db_id(60035)->txt(1), "Thread break");
    qv_lv_font_and_db_id_deinit();
    lv_deinit();
    CSql::set_db_dir("");
}

// ---- the kit's texts in every language ---------------------------------------------------------

// Every column but the English one: a text of one of them that shows the English one ("-", or the English
// text itself) is a fault, unless the English text has no words (numbers, signs, names and units below) or
// the language writes it the same (the list after).
// clang-format off
const char* const k_translated[] = {"zh", "tw", "tr", "es", "pt", "fr", "de", "ru", "it", "vi", "ar", "fa",
                                    "ko", "ja", "pl", "id"};

// Names and units, written alike in every language.
const char* const k_names[] = {"USB", "Wi", "Fi", "WiFi", "DST", "DSB", "IP", "MAC", "DHCP", "TCP", "PC", "ID",
                               "mm", "in", "rpm", "ms", "Hz", "LED", "SSID", "LAN", "QV3KA90N", "VKF"};

// The language window's keys: every language names itself, alike in every column.
const int k_first_language_name = 65150, k_last_language_name = 65166;

// Texts a language writes as English does.
const std::map<std::string, std::set<std::string>> k_same_as_english = {
    {"tr", {"%s.Mar", "%s.May", "KZ servo", "No.", "Normal", "Program", "Servo", "Test"}},
    {"es", {"Encoder", "Error", "Manual", "No", "Normal", "Servo", "Tubular"}},
    {"pt", {"Encoder", "Gateway", "Kernel", "Laser", "Manual", "Normal", "OK", "Servo", "Tubular"}},
    {"fr", {"Angle", "Axes", "Laser", "Machine", "Minute", "Mode", "Normal", "OK", "Position", "Rotation",
            "Servo", "Signal", "Tests"}},
    {"de", {"Export", "Gateway", "Import", "Information", "Kernel", "Laser", "Minute", "Normal", "OK",
            "Position", "Servo", "Signal", "System", "Tests", "Update"}},
    {"it", {"Encoder", "Gateway", "Kernel", "Laser", "No", "OK", "Servo", "Stop", "Subnet mask"}},
    {"vi", {"Encoder", "Laser", "OK", "Servo"}},
    {"ja", {"No.", "OK"}},
    {"pl", {"Import", "Laser", "OK", "Program", "Start/Stop", "Stop", "System", "Test"}},
    {"id", {"%s.Jan", "%s.Feb", "%s.Mar", "%s.Apr", "%s.Jun", "%s.Jul", "%s.Sep", "%s.Nov", "Boot loader",
            "Edit", "Font", "Gateway", "Kernel", "Keyboard", "Laser", "Level 1", "Level 2", "Level 3", "Level 4",
            "Level 5", "Level 6", "Level 7", "Manual", "Mode", "No.", "Normal", "OK", "Program", "Servo",
            "Subnet mask"}},
};
// clang-format on

bool has_words(const std::string& english)
{
    static const std::set<std::string> names(std::begin(k_names), std::end(k_names));
    std::string word;
    for (size_t i = 0; i <= english.size(); i++) {
        const char c = i < english.size() ? english[i] : ' ';
        const bool placeholder = c == '%' && i + 1 < english.size();  // "%s" is no word
        if (!placeholder && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            word += c;
            continue;
        }
        if (word.size() >= 2 && !names.count(word))
            return true;
        word.clear();
        if (placeholder)
            i++;
    }
    return false;
}

TEST(TextTable, EveryTranslatedLanguageShowsItsOwnTexts)
{
    std::string src, err;
    table t;
    ASSERT_TRUE(read_file(QV_TEXTS, &src));
    ASSERT_TRUE(parse_texts(src, QV_TEXTS, &t, &err)) << err;
    std::map<std::string, size_t> col;
    for (size_t c = 0; c < t.columns.size(); c++)
        col[t.columns[c].code] = c;
    ASSERT_TRUE(col.count("en"));
    for (const char* code : k_translated) {
        ASSERT_TRUE(col.count(code)) << "no column " << code;
        int english = 0;
        for (const auto& r : t.rows) {
            const cell& own = r.second[col[code]];
            const cell& en = r.second[col["en"]];
            const bool language_name = r.first >= k_first_language_name && r.first <= k_last_language_name;
            const auto same = k_same_as_english.find(code);
            const bool alike =
                same != k_same_as_english.end() && same->second.count(en.text) && own.text == en.text;
            if (!has_words(en.text) || language_name || alike)
                continue;
            if (own.fallback || own.text == en.text) {
                english++;
                ADD_FAILURE() << code << ": text " << r.first << " (line " << t.row_line[r.first]
                              << ") shows the English \"" << en.text << "\"";
            }
        }
        EXPECT_EQ(english, 0) << code;
    }
}

TEST(TextTable, EveryCharacterOfEveryTextIsInTheFontItsRowNames)
{
    std::string src, err;
    table t;
    std::vector<font_row> fonts;
    ASSERT_TRUE(read_file(QV_TEXTS, &src));
    ASSERT_TRUE(parse_texts(src, QV_TEXTS, &t, &err)) << err;
    ASSERT_TRUE(read_file(QV_FONTS, &src));
    ASSERT_TRUE(parse_fonts(src, QV_FONTS, &fonts, &err)) << err;
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::map<int, FT_Face> faces;
    for (const font_row& f : fonts) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(lib, f.source.c_str(), 0, &face), 0) << f.source;
        faces[f.id] = face;
    }
    int missing = 0;
    for (const auto& r : t.rows) {
        for (size_t c = 0; c < t.columns.size(); c++) {
            const cell& x = r.second[c];
            if (x.fallback || !faces.count(x.font) || !faces[x.font])
                continue;  // the fallback's cell is looked at in its own column
            std::string lacks;
            for (uint32_t i = 0; i < x.text.size();) {
                const uint32_t at = i;
                const uint32_t letter = _lv_txt_encoded_next(x.text.c_str(), &i);
                // line breaks, and the joiners and marks that shaping consumes, are never drawn
                const bool drawn = letter >= 0x20 && !(letter >= 0x200B && letter <= 0x200F);
                if (drawn && FT_Get_Char_Index(faces[x.font], letter) == 0)
                    lacks += x.text.substr(at, i - at);
            }
            if (!lacks.empty()) {
                missing++;
                ADD_FAILURE() << t.columns[c].code << ": text " << r.first << " (line " << t.row_line[r.first]
                              << ", font " << x.font << ") has letters its font lacks: " << lacks;
            }
        }
    }
    EXPECT_EQ(missing, 0);
    for (auto& f : faces)
        if (f.second)
            FT_Done_Face(f.second);
    FT_Done_FreeType(lib);
}

}  // namespace
