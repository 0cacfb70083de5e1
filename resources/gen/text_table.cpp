// The text table and font list, their checks, and the database writer.
//
// Threads: a build-time tool; no shared state.
#include "resources/gen/text_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace text_table
{

namespace
{

// Both limits are inclusive: parse_fonts and parse_cell pass them to to_int as the upper bound. A
// font id may be 0, while a size starts at 1.
const int k_max_font_id = 63;
const int k_max_size = 255;

// Strips blanks, tabs and the carriage return that a CRLF file leaves at each line's end, since
// read_file reads in binary. A line break is not in the set, so one written as "\n" at the edge of
// a field survives split_fields.
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Fields between "|", trimmed; "\|" is a bar, "\n" a line break, "\\" a
// backslash.
std::vector<std::string> split_fields(const std::string& line)
{
    // Starts with one empty field, so n bars always give n + 1 fields; row and parse_fonts rely on
    // that count, even for empty fields.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        // A backslash that ends the line has no partner and is kept as it is. Otherwise it takes
        // the next character with it, so that an escaped bar never reaches the separator test
        // below.
        if (c == '\\' && i + 1 < line.size()) {
            char n = line[++i];
            out.back() += n == 'n' ? '\n' : n;
        } else if (c == '|') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    // Trimming comes after unescaping, so an escaped blank at a field's edge is dropped too.
    for (std::string& f : out)
        f = trim(f);
    return out;
}

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A whole decimal number within [lo, hi].
bool to_int(const std::string& s, int lo, int hi, int* out)
{
    // At most nine digits, so the largest value is 999999999 and atoi cannot overflow an int.
    // Signs and inner blanks are refused, and *out stays untouched on every failure.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int v = atoi(s.c_str());
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Always returns false, so a parser can report and stop in one return statement.
bool fail(std::string* err, const std::string& file, int line, const std::string& what)
{
    *err = file + ":" + std::to_string(line) + ": " + what;
    return false;
}

// Calls fn(line number, trimmed line) for every line that is not blank or
// a comment; stops at the first false.
template <class F>
bool each_line(const std::string& text, F fn)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Blank and comment lines count as well, so the number matches what an editor shows.
        n++;
        std::string l = trim(raw);
        if (l.empty() || l[0] == '#')
            continue;
        if (!fn(n, l))
            return false;
    }
    return true;
}

// The position in t.columns, not the database language index; -1 when no column has that code.
int column_of(const table& t, const std::string& code)
{
    for (size_t i = 0; i < t.columns.size(); i++) {
        if (t.columns[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

// Handles one "@" line. The order matters: @languages sets the range that @columns checks against,
// and @required and @fallback look up columns that must already be there. The line is trimmed and
// not empty, so w[0] exists.
bool directive(table* t, const std::string& file, int n, const std::string& l, std::string* err)
{
    std::vector<std::string> w = words(l);
    const std::string& d = w[0];
    if (d == "@languages") {
        if (w.size() != 2 || !to_int(w[1], 1, 64, &t->languages))
            return fail(err, file, n, "@languages takes one number, 1 to 64");
        return true;
    }
    if (d == "@columns") {
        if (t->languages < 1)
            return fail(err, file, n, "@columns comes after @languages");
        std::set<int> seen;
        for (size_t i = 1; i < w.size(); i++) {
            size_t colon = w[i].find(':');
            column c;
            c.code = w[i].substr(0, colon);
            // The missing colon is tested first, so the index is parsed only when there is one.
            // With @languages 3, "en:0" passes, "en:3" is out of range, and a second column with
            // index 0 on the same line is refused by the set.
            if (colon == std::string::npos || c.code.empty() ||
                !to_int(w[i].substr(colon + 1), 0, t->languages - 1, &c.lang) || !seen.insert(c.lang).second)
                return fail(err, file, n, "a column is code:index with a language index not used before");
            t->columns.push_back(c);
        }
        return t->columns.empty() ? fail(err, file, n, "@columns names no column") : true;
    }
    if (d == "@required" || d == "@fallback") {
        if (d == "@fallback" && w.size() != 2)
            return fail(err, file, n, "@fallback names one column");
        for (size_t i = 1; i < w.size(); i++) {
            int c = column_of(*t, w[i]);
            if (c < 0)
                return fail(err, file, n, "unknown column " + w[i]);
            t->columns[c].required = true;  // the fallback must be complete too
            if (d == "@fallback")
                t->fallback = c;
        }
        return true;
    }
    return fail(err, file, n, "unknown directive " + d);
}

// Reads the three fields of column col. Field 0 is the row's id, so column 0 uses fields 1 to 3
// and column 1 uses fields 4 to 6. The caller passes an empty *why, because its staying empty is
// what counts as success.
bool parse_cell(const table& t, size_t col, const std::vector<std::string>& f, cell* out, std::string* why)
{
    const std::string& text = f[1 + 3 * col];
    // For "-" the size and font fields are not looked at; the cell keeps zeros there, and cell_of
    // passes over it.
    if (text == "-") {
        out->fallback = true;
        if (t.columns[col].required)
            *why = "column " + t.columns[col].code + " must hold a text";
        return why->empty();
    }
    out->text = text;
    if (text.empty())
        *why = "empty text in column " + t.columns[col].code;
    else if (!to_int(f[2 + 3 * col], 1, k_max_size, &out->size))
        *why = "size of column " + t.columns[col].code + " is not 1 to 255";
    else if (!to_int(f[3 + 3 * col], 0, k_max_font_id, &out->font))
        *why = "font of column " + t.columns[col].code + " is not 0 to 63";
    return why->empty();
}

// Checks a whole row before storing it, so a faulty one leaves no trace in the table. The fallback
// must be known by now, since naming it marks its column required and parse_cell then refuses "-"
// there.
bool row(table* t, const std::string& file, int n, const std::string& l, std::string* err)
{
    if (t->columns.empty() || t->fallback < 0)
        return fail(err, file, n, "rows come after @columns and @fallback");
    std::vector<std::string> f = split_fields(l);
    // This count is what lets parse_cell index its fields without a check: two columns need
    // exactly 1 + 3 * 2 = 7 fields.
    if (f.size() != 1 + 3 * t->columns.size())
        return fail(err, file, n,
                    "a row is the id and text | size | font for each of the " +
                        std::to_string(t->columns.size()) + " columns");
    int id = 0;
    if (!to_int(f[0], 1, 0x7FFFFFFF, &id))
        return fail(err, file, n, "the text id is not a number above 0");
    // Compares the parsed number, so "7" and "007" are the same id.
    if (t->rows.count(id))
        return fail(err, file, n, "text id " + f[0] + " is listed twice");
    std::vector<cell> cells(t->columns.size());
    for (size_t c = 0; c < cells.size(); c++) {
        std::string why;
        if (!parse_cell(*t, c, f, &cells[c], &why))
            return fail(err, file, n, "text id " + f[0] + ": " + why);
    }
    // rows and row_line get the same keys; check_fonts relies on it when it looks up a row's line
    // with at().
    t->rows[id] = cells;
    t->row_line[id] = n;
    return true;
}

bool exec(sqlite3* db, const char* sql, std::string* err)
{
    char* msg = nullptr;
    // SQLite allocates msg, so it has to be released with sqlite3_free, which accepts null.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *err = std::string(sql) + ": " + (msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

// Groups the columns by kind, not by language: for 2 languages the order is db_id, txt_0, txt_1,
// size_0, size_1, font_0, font_1. insert_texts binds by position and depends on this order.
std::string text_table_sql(int languages)
{
    std::string cols = "db_id INTEGER PRIMARY KEY";
    for (const char* kind : {"txt", "size", "font"}) {
        for (int i = 0; i < languages; i++)
            cols +=
                std::string(", ") + kind + "_" + std::to_string(i) + (kind[0] == 't' ? " TEXT" : " INTEGER");
    }
    return "CREATE TABLE tdbid_00_texts (" + cols + ")";
}

// Needs table_00_all_ttf to exist already, as preparing the statement fails without it.
bool insert_fonts(sqlite3* db, const std::vector<font_row>& fonts, std::string* err)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO table_00_all_ttf (name, id) VALUES (?, ?)", -1, &st, nullptr) !=
        SQLITE_OK) {
        *err = sqlite3_errmsg(db);
        return false;
    }
    bool ok = true;
    for (const font_row& f : fonts) {
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, f.file.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, f.id);
        // After the first failure ok short-circuits, so no further row is inserted.
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok)
        *err = sqlite3_errmsg(db);
    // Needed on failure too: sqlite3_close refuses to close a connection that still has an open
    // statement.
    sqlite3_finalize(st);
    return ok;
}

// Writes one database row per text id, filling every language through cell_of, so languages
// without a text of their own get the fallback's text, size and font together.
bool insert_texts(sqlite3* db, const table& t, std::string* err)
{
    std::string sql = "INSERT INTO tdbid_00_texts VALUES (?";
    for (int i = 0; i < 3 * t.languages; i++)
        sql += ", ?";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &st, nullptr) != SQLITE_OK) {
        *err = sqlite3_errmsg(db);
        return false;
    }
    bool ok = true;
    for (const auto& r : t.rows) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, r.first);
        for (int lang = 0; lang < t.languages; lang++) {
            const cell& c = cell_of(t, r.second, lang);
            // Parameter 1 is the id, followed by one block per kind. With 2 languages, language 1
            // binds its text to 3, its size to 5 and its font to 7, the last of the 1 + 3 * 2
            // placeholders.
            sqlite3_bind_text(st, 2 + lang, c.text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2 + t.languages + lang, c.size);
            sqlite3_bind_int(st, 2 + 2 * t.languages + lang, c.font);
        }
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
    }
    if (!ok)
        *err = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

bool read_file(const std::string& path, std::string* out)
{
    // Binary mode keeps the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

bool parse_fonts(const std::string& text, const std::string& file, std::vector<font_row>* out,
                 std::string* err)
{
    std::set<int> ids;
    return each_line(text, [&](int n, const std::string& l) {
        // Font rows share the escape rules of the text table, so a backslash in a source path has
        // to be doubled.
        std::vector<std::string> f = split_fields(l);
        font_row r;
        r.line = n;
        if (f.size() != 3 || !to_int(f[0], 0, k_max_font_id, &r.id) || f[1].empty() || f[2].empty())
            return fail(err, file, n, "a row is font id (0 to 63) | file name | source file");
        // The file name is later joined to the font folder, so a slash or a leading dot is
        // refused. Reading f[1][0] relies on the test for an empty name above.
        if (f[1].find('/') != std::string::npos || f[1][0] == '.')
            return fail(err, file, n, "the file name is a plain name in the font folder");
        if (!ids.insert(r.id).second)
            return fail(err, file, n, "font id " + f[0] + " is listed twice");
        r.file = f[1];
        r.source = f[2];
        out->push_back(r);
        return true;
    });
}

bool parse_texts(const std::string& text, const std::string& file, table* out, std::string* err)
{
    bool ok = each_line(text, [&](int n, const std::string& l) {
        return l[0] == '@' ? directive(out, file, n, l, err) : row(out, file, n, l, err);
    });
    if (ok && out->columns.empty())
        return fail(err, file, 0, "no @columns");
    return ok;
}

bool check_fonts(const table& t, const std::vector<font_row>& fonts, const std::string& file,
                 std::string* err)
{
    std::set<int> ids;
    for (const font_row& f : fonts)
        ids.insert(f.id);
    // Skips "-" cells, whose font is only the default 0. The font they end up showing is checked
    // with the fallback column's own cell.
    for (const auto& r : t.rows) {
        for (size_t c = 0; c < r.second.size(); c++) {
            const cell& x = r.second[c];
            if (!x.fallback && !ids.count(x.font))
                return fail(err, file, t.row_line.at(r.first),
                            "text id " + std::to_string(r.first) + ": font " + std::to_string(x.font) +
                                " is not in the font list");
        }
    }
    return true;
}

std::vector<int> layout_text_ids(const std::string& xml)
{
    // The word boundary keeps longer names such as "x_db_id" from matching. Either quote and
    // blanks around "=" are accepted: db_id = '12' gives 12. An id of 0 matches but is dropped
    // below.
    static const std::regex attr("\\bdb_id\\s*=\\s*[\"']\\s*([0-9]+)");
    std::vector<int> ids;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), attr); it != std::sregex_iterator(); ++it) {
        long v = atol((*it)[1].str().c_str());
        if (v > 0)
            ids.push_back(static_cast<int>(v));
    }
    return ids;
}

std::vector<std::string> missing_layout_ids(const table& t, const std::string& layout_file,
                                            const std::string& xml)
{
    std::vector<std::string> out;
    std::set<int> told;
    for (int id : layout_text_ids(xml)) {
        // An id that several elements of the layout use is reported once per call, at its first
        // appearance.
        if (!t.rows.count(id) && told.insert(id).second)
            out.push_back(layout_file + ": text id " + std::to_string(id) + " is not in the text table");
    }
    return out;
}

// Returns a reference into row, so it is valid only as long as that row. The row needs one cell
// per column. With en:0 as fallback and de:2, language 1 has no column and shows en's cell;
// language 2 shows de's unless that is "-".
const cell& cell_of(const table& t, const std::vector<cell>& row, int lang)
{
    for (size_t c = 0; c < t.columns.size(); c++) {
        if (t.columns[c].lang == lang && !row[c].fallback)
            return row[c];
    }
    return row[t.fallback];
}

bool write_db(const std::string& path, const table& t, const std::vector<font_row>& fonts, std::string* err)
{
    // A database left from an earlier run would make the CREATE TABLE statements fail.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *err = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        // SQLite can hand out a handle even when opening fails, so it is closed here; closing null
        // does nothing.
        sqlite3_close(db);
        return false;
    }
    // The chain stops at the first failure, which leaves its message in *err. Both tables are
    // created before the inserts that prepare statements on them, and one transaction spans all of
    // it.
    bool ok = exec(db, "BEGIN", err) &&
              exec(db, "CREATE TABLE table_00_all_ttf (name TEXT, id INTEGER)", err) &&
              exec(db, text_table_sql(t.languages).c_str(), err) && insert_fonts(db, fonts, err) &&
              insert_texts(db, t, err) && exec(db, "COMMIT", err);
    // The close runs whatever ok says, but its message is set only if nothing failed before, so
    // the first error is kept.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *err = path + ": cannot close";
        ok = false;
    }
    // Done after the close, so that a failed build leaves no partial database behind.
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

}  // namespace text_table
