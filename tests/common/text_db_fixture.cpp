// Text databases built by code.
#include "tests/common/text_db_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/qv_root.h"
#include "resources/gen/text_table.h"
#include "tests/common/test_root.h"
#include "uilt/CSql.h"
#include "uilt/qv_gob.h"

namespace text_db_fixture
{

namespace
{

// The kit's font list, read once per process by use_program_folder. write_texts writes it as the
// font table, so use_program_folder has to run first or that table stays empty.
font_list s_kit_fonts;
std::vector<text_table::font_row> s_kit_rows;

// Returns void because ASSERT_EQ needs it; a failure leaves only this function, and the caller
// goes on.
void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << sql << ": " << (err ? err : "");
}

// Binds the values in order, as text; parameter numbers start at 1. A column declared INTEGER
// turns a numeric text into an integer, while a column without a type keeps the text.
void insert(sqlite3* db, const std::string& sql, const std::vector<std::string>& values)
{
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    for (size_t i = 0; i < values.size(); i++)
        sqlite3_bind_text(st, (int)i + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sql;
    sqlite3_finalize(st);
}

// Makes an SQL identifier of any name by doubling the quotes in it: a"b becomes "a""b".
std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The first row sets the number of languages, and values are placed by position, so each row needs
// that many texts, sizes and fonts. Two languages give db_id, txt0, txt1, size0, size1, font0,
// font1 and seven marks. Without rows the table has the columns of one language.
void add_table(sqlite3* db, const std::string& name, const std::vector<text_row>& rows)
{
    size_t langs = rows.empty() ? 1 : rows[0].texts.size();
    std::string cols = "db_id INTEGER", marks = "?";
    for (const char* kind : {"txt", "size", "font"}) {
        for (size_t i = 0; i < langs; i++) {
            cols += std::string(", ") + kind + std::to_string(i);
            marks += ", ?";
        }
    }
    exec(db, "CREATE TABLE " + quoted(name) + " (" + cols + ")");
    for (const text_row& r : rows) {
        std::vector<std::string> v{std::to_string(r.id)};
        v.insert(v.end(), r.texts.begin(), r.texts.end());
        for (long s : r.sizes)
            v.push_back(std::to_string(s));
        for (long f : r.fonts)
            v.push_back(std::to_string(f));
        insert(db, "INSERT INTO " + quoted(name) + " VALUES (" + marks + ")", v);
    }
}

}  // namespace

font_list use_program_folder(const std::string& dir_app)
{
    g.dir_app = dir_app;
    g.dir_ttf = dir_app + "resources/ttf/";
    g.dir_db = dir_app + "resources/db/";
    qv_test::make_dirs(g.dir_ttf);
    qv_test::make_dirs(g.dir_db);
    // Setting the empty folder first drops a connection that may still be open on an earlier
    // database.
    CSql::set_db_dir("");
    CSql::set_db_dir(g.dir_db);
    if (s_kit_rows.empty()) {
        std::string text, err;
        EXPECT_TRUE(text_table::read_file(QV_FONT_LIST, &text));
        EXPECT_TRUE(text_table::parse_fonts(text, QV_FONT_LIST, &s_kit_rows, &err)) << err;
        for (const auto& r : s_kit_rows)
            s_kit_fonts.emplace_back(r.id, r.file);
    }
    for (const auto& r : s_kit_rows) {
        std::string link = qv_path(g.dir_ttf + r.file);
        // symlink fails when the name exists, so the old link goes first and the function can be
        // called again for the same folder.
        unlink(link.c_str());
        EXPECT_EQ(symlink(r.source.c_str(), link.c_str()), 0) << link;
    }
    return s_kit_fonts;
}

void write_db(const font_list& fonts, const table_list& tables)
{
    // This has to come before the unlink: an open connection would go on reading the deleted file.
    // The folder is set again only after sqlite3_close, when the new file is complete.
    CSql::set_db_dir("");  // drops the open connection
    std::string path = qv_path(g.dir_db + "language.db");
    unlink(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    exec(db, "CREATE TABLE table_00_all_ttf (name TEXT, id INTEGER)");
    // The pair holds the id first, but the table has the name first.
    for (const auto& f : fonts)
        insert(db, "INSERT INTO table_00_all_ttf VALUES (?, ?)", {f.second, std::to_string(f.first)});
    for (const auto& t : tables)
        add_table(db, t.first, t.second);
    sqlite3_close(db);
    CSql::set_db_dir(g.dir_db);
}

void write_texts(const std::vector<text_row>& rows)
{
    write_db(s_kit_fonts, {{"tdbid_test", rows}});
}

}  // namespace text_db_fixture
