// Fonts and texts from real "language.db" files built by the tests: the
// union of every text table, the font keys of the rows (low 8 bits of the
// size, low 6 of the font id), the first row of an id winning, a language
// without a font keeping its place, the font registry's rules, and the
// failures reported when nothing loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "tests/common/text_db_fixture.h"
#include "uilt/log.h"

using text_db_fixture::text_row;

namespace
{

const char* const k_dir_app = "/opt/QV3KA90N/";

std::mutex s_lock;
std::vector<std::string> s_log;

void keep_line(log::level, const std::string& text)
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_log.push_back(text);
}

class TextDb : public testing::Test
{
protected:
    void SetUp() override
    {
        lv_init();
        m_fonts = text_db_fixture::use_program_folder(k_dir_app);
        {
            std::lock_guard<std::mutex> hold(s_lock);
            s_log.clear();
        }
        log::set_observer(keep_line);
    }
    void TearDown() override
    {
        qv_lv_font_and_db_id_deinit();
        log::set_observer(nullptr);
        lv_deinit();
    }
    static int log_count(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(s_lock);
        return (int)std::count_if(s_log.begin(), s_log.end(),
                                  [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    text_db_fixture::font_list m_fonts;
};

TEST_F(TextDb, EveryTextTableInEachLanguage)
{
    // three languages; table "tdbid_a" comes first in the database
    std::vector<text_row> a = {
        {10, {"Start", "启动", "Пуск"}, {24, 300, 22}, {1, 65, 0}},
        {30, {"Same", "同", "Тот"}, {20, 20, 20}, {1, 1, 1}},
    };
    std::vector<text_row> b = {
        {20, {"Stop", "停止", "Стоп"}, {24, 24, 24}, {1, 0, 1}},
        {10, {"Later", "后", "Позже"}, {24, 24, 24}, {1, 0, 1}},  // an id of the first table
        {30, {"Same", "同", "Тот"}, {20, 20, 20}, {1, 1, 1}},     // the same row in both
    };
    text_db_fixture::write_db(m_fonts, {{"tdbid_a", a}, {"tdbid_b", b}, {"other_table", {}}});
    ASSERT_TRUE(qv_lv_font_and_db_id_init());
    ASSERT_EQ(g_map_db_id.size(), 3u);

    struct {
        int id;
        unsigned lang;
        const char* text;
        int size;
        int font;
    } cases[] = {
        {10, 0, "Start", 24, 1}, {10, 1, "启动", 44, 1}, {10, 2, "Пуск", 22, 0},  // 300 -> 44, 65 -> 1
        {20, 0, "Stop", 24, 1},  {20, 1, "停止", 24, 0}, {20, 2, "Стоп", 24, 1}, {30, 2, "Тот", 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.lang));
        DB_ID* e = qv_find_db_id(c.id);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->langs(), 3u);
        EXPECT_EQ(e->txt((unsigned char)c.lang), c.text);
        const TXT_INF* t = e->at(c.lang);
        EXPECT_EQ(t->key.ttf_size, c.size);
        EXPECT_EQ(t->key.ttf_id, c.font);
        EXPECT_EQ(t->key.ttf_type, 0);
        ASSERT_NE(t->p_lv_ft_inf, nullptr);
        EXPECT_EQ(t->p_lv_ft_inf, qv_find_lv_font(t->key));  // one font per key, shared
    }
    EXPECT_EQ(qv_find_db_id(10)->txt(3), "");  // a language the entry does not have
    EXPECT_EQ(qv_find_db_id(30)->at(0)->p_lv_ft_inf, qv_find_db_id(30)->at(2)->p_lv_ft_inf);
    EXPECT_EQ(qv_find_db_id(11), nullptr);
    EXPECT_EQ(log_count("find db_id=11,fail "), 1);
}

TEST_F(TextDb, ALanguageWithoutItsFontKeepsItsPlace)
{
    text_db_fixture::write_db({{0, m_fonts[0].second}, {0, "second_file_of_id_0.ttf"}, {5, "missing.ttf"}},
                              {{"tdbid_x", {{7, {"zero", "five", "two"}, {22, 22, 22}, {0, 5, 9}}}}});
    ASSERT_TRUE(qv_lv_font_and_db_id_init());
    EXPECT_EQ(log_count("no find file"), 2);  // listed files that are missing are still registered
    EXPECT_EQ(g_map_ttf_path.size(), 2u);
    EXPECT_EQ(g_map_ttf_path[0],
              std::string(k_dir_app) + "resources/ttf/" + m_fonts[0].second);  // first wins

    DB_ID* e = qv_find_db_id(7);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->langs(), 3u);
    EXPECT_NE(e->at(0)->p_lv_ft_inf, nullptr);
    EXPECT_EQ(e->at(1)->p_lv_ft_inf, nullptr);  // font 5: its file is missing
    EXPECT_EQ(e->at(2)->p_lv_ft_inf, nullptr);  // font 9: not in the font table
    EXPECT_EQ(e->txt(1), "five");
    EXPECT_EQ(e->txt(2), "two");  // later languages do not shift
    EXPECT_EQ(log_count("find ttf_id=9,fail "), 1);
    EXPECT_EQ(log_count("find lv create key,fail "), 2);
    EXPECT_EQ(qv_lv_font_of(e->at(1)->p_lv_ft_inf), &lv_font_montserrat_16);  // drawn in the built-in font
}

TEST_F(TextDb, NothingLoadedIsAFailure)
{
    // no text table: the combined statement is only its order clause
    text_db_fixture::write_db(m_fonts, {{"notes", {}}});
    EXPECT_FALSE(qv_lv_font_and_db_id_init());
    EXPECT_TRUE(g_map_db_id.empty());
    EXPECT_FALSE(g_map_ttf_path.empty());
    EXPECT_EQ(qv_find_db_id(60001), nullptr);
    EXPECT_GE(log_count("fonts and texts: init fail"), 1);
    qv_lv_font_and_db_id_deinit();

    // texts but no font table: the texts load without fonts
    text_db_fixture::write_db({}, {{"tdbid_only", {{1, {"one"}, {22}, {0}}}}});
    EXPECT_FALSE(qv_lv_font_and_db_id_init());
    ASSERT_NE(qv_find_db_id(1), nullptr);
    EXPECT_EQ(qv_find_db_id(1)->at(0)->p_lv_ft_inf, nullptr);
}

TEST_F(TextDb, ATableNameIsOnlyAName)
{
    // a name that would end the statement and start another when pasted in
    std::string name = "tdbid_x\"; DROP TABLE table_00_all_ttf; --";
    text_db_fixture::write_db(
        m_fonts, {{"tdbid_plain", {{1, {"one"}, {22}, {1}}}}, {name, {{2, {"two"}, {22}, {1}}}}});
    ASSERT_TRUE(qv_lv_font_and_db_id_init());
    EXPECT_EQ(qv_find_db_id(2)->txt(0), "two");
    qv_lv_font_and_db_id_deinit();
    ASSERT_TRUE(qv_lv_font_and_db_id_init());  // the font table is still there
    EXPECT_FALSE(g_map_ttf_path.empty());
}

}  // namespace
