// Build tool: turns the text table and the font list into the program's
// text database, copies the listed fonts into the font folder, and fails
// when a layout names a text id that the table lacks.
//
//   qv_textdb TEXTS FONTS PROGRAM_FOLDER [LAYOUT...]
//
// Writes PROGRAM_FOLDER/resources/db/language.db and
// PROGRAM_FOLDER/resources/ttf/<font files>.
//
// Threads: one.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "resources/gen/text_table.h"

namespace fs = std::filesystem;

namespace
{

int fail(const std::string& what)
{
    fprintf(stderr, "qv_textdb: %s\n", what.c_str());
    return 1;
}

bool copy_fonts(const std::vector<text_table::font_row>& fonts, const fs::path& dir, std::string* err)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& f : fonts) {
        fs::copy_file(f.source, dir / f.file, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *err = "font " + std::to_string(f.id) + ": cannot copy " + f.source + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail("usage: qv_textdb TEXTS FONTS PROGRAM_FOLDER [LAYOUT...]");
    std::string texts_src, fonts_src, err;
    if (!text_table::read_file(argv[1], &texts_src) || !text_table::read_file(argv[2], &fonts_src))
        return fail("cannot read the text table or the font list");
    text_table::table table;
    std::vector<text_table::font_row> fonts;
    if (!text_table::parse_texts(texts_src, argv[1], &table, &err) ||
        !text_table::parse_fonts(fonts_src, argv[2], &fonts, &err) ||
        !text_table::check_fonts(table, fonts, argv[1], &err))
        return fail(err);
    int missing = 0;
    for (int i = 4; i < argc; i++) {
        std::string xml;
        if (!text_table::read_file(argv[i], &xml))
            return fail(std::string("cannot read ") + argv[i]);
        for (const std::string& m : text_table::missing_layout_ids(table, argv[i], xml)) {
            fprintf(stderr, "qv_textdb: %s\n", m.c_str());
            missing++;
        }
    }
    if (missing)
        return fail(std::to_string(missing) + " text ids of the layouts are missing in " + argv[1]);
    fs::path program(argv[3]);
    std::error_code ec;
    fs::create_directories(program / "resources" / "db", ec);
    if (!text_table::write_db((program / "resources" / "db" / "language.db").string(), table, fonts, &err) ||
        !copy_fonts(fonts, program / "resources" / "ttf", &err))
        return fail(err);
    return 0;
}
