// Text databases built by code: a real "language.db" in the program's
// database folder under the test root, with a font table and text tables
// of the test's choosing, and the resource kit's fonts (its font list)
// linked into the font folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace text_db_fixture
{

// One row of a text table: the id, then per language text, size, font id.
struct text_row {
    long id;
    std::vector<std::string> texts;
    std::vector<long> sizes;
    std::vector<long> fonts;
};
typedef std::vector<std::pair<long, std::string>> font_list;                    // font id, file name
typedef std::vector<std::pair<std::string, std::vector<text_row>>> table_list;  // table name, rows

// Points the global folders (g.dir_app and its font and database folders)
// and the database service at a program folder (a system path ending in
// "/"), and links the kit's font files into its font folder. Gives the
// kit's font table.
font_list use_program_folder(const std::string& dir_app);
// Writes the database afresh: the font table and each text table (columns
// db_id, the texts, the sizes, the font ids). The database service's
// connection is dropped, so the next statement reads the new file.
void write_db(const font_list& fonts, const table_list& tables);
// The same rows in the kit's layout: one table "tdbid_test".
void write_texts(const std::vector<text_row>& rows);

}  // namespace text_db_fixture
