// The resource kit's text table and font list (resources/text/), read from
// their readable source files, checked against the layouts, and written as
// the program's text database "language.db": the font table
// "table_00_all_ttf" (name, id) and the text table "tdbid_00_texts"
// (db_id, the text of every language, their sizes, their font ids).
//
// Threads: a build-time tool; no shared state.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace text_table
{

struct font_row {
    int id = 0;
    std::string file;    // name in the program's font folder
    std::string source;  // the file it is copied from
    int line = 0;
};

struct cell {
    std::string text;
    int size = 0;
    int font = 0;
    bool fallback = false;  // "-": the fallback column's cell
};

struct column {
    std::string code;  // "en"
    int lang = 0;      // language index in the database
    bool required = false;
};

struct table {
    int languages = 0;  // database language columns 0 .. languages - 1
    int fallback = -1;  // index into columns
    std::vector<column> columns;
    std::map<int, std::vector<cell>> rows;  // id -> one cell per column
    std::map<int, int> row_line;            // id -> source line
};

// Parsers: false with *err ("file:line: what") on the first fault.
bool parse_fonts(const std::string& text, const std::string& file, std::vector<font_row>* out,
                 std::string* err);
bool parse_texts(const std::string& text, const std::string& file, table* out, std::string* err);
// Every row's font id must be one of the font list's.
bool check_fonts(const table& t, const std::vector<font_row>& fonts, const std::string& file,
                 std::string* err);

// The text ids a layout names: every db_id="N" with N above 0.
std::vector<int> layout_text_ids(const std::string& xml);
// One line per text id that a layout names and the table lacks.
std::vector<std::string> missing_layout_ids(const table& t, const std::string& layout_file,
                                            const std::string& xml);

// The cell that database language lang shows for a row: the row's own
// cell of that language, else the fallback column's.
const cell& cell_of(const table& t, const std::vector<cell>& row, int lang);

// Writes the database afresh at path. False with *err.
bool write_db(const std::string& path, const table& t, const std::vector<font_row>& fonts, std::string* err);

bool read_file(const std::string& path, std::string* out);

}  // namespace text_table
