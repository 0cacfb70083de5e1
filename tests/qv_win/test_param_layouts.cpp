// The parameter windows' layouts in every language of the text table: each
// caption, and each value a row can show, on one line within its widget.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lv_ctl/txt_style.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_engineer_machine.h"
#include "qv_win/win_set_param_emb.h"
#include "qv_win/win_set_param_frame.h"
#include "qv_win/win_set_special_emb_param.h"
#include "qv_zpp/qv_msg.h"
#include "tests/qv_win/param_env.h"
#include "uilt/user_xml.h"

namespace
{

// the language window's languages, a column each in the text table
const uint8_t k_languages[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// One misfit a line.
std::string lines_of(const std::vector<std::string>& bad)
{
    std::string out;
    for (const std::string& b : bad)
        out += "\n  " + b;
    return out;
}

// Measures the text as drawn without wrapping: the width limit is LV_COORD_MAX and letter and line
// spacing are 0, so a text with line breaks yields its widest line. A null style yields 0, which
// passes any width check.
int width_of(const txt_style_inf* style, const std::string& text)
{
    lv_point_t size = {0, 0};
    if (style)
        lv_txt_get_size(&size, text.c_str(), style->lv_font(), 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    return size.x;
}

// Fixture that loads the four windows once per test and holds the measuring helpers. The helpers
// append misfits to a list instead of failing at once, so one run reports every language and
// widget together.
class ParamLayouts : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        load_windows({"win_set_param_emb", "win_set_param_frame", "win_set_engineer_machine",
                      "win_set_special_emb_param"});
    }
    void TearDown() override
    {
        // Language 1 goes back while m_app is still up, because the tests leave the last language
        // of their loop selected, for example 16.
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 1, nullptr);
        param_env::TearDown();
    }
    // Every value an option row can show, from the row's file.
    void every_value(user_xml* file, const param_row& r, uint8_t lang, std::vector<std::string>* out)
    {
        // A row without a text widget shows its number on a button instead, and a row without meta
        // has no range to walk, so both are passed over here.
        if (!r.meta || !r.txt)
            return;
        // Both ends of the range count: min 0 and max 2 give three values.
        for (int v = r.meta->min; v <= r.meta->max; v++) {
            // The row must be shown before it is measured: this call puts the value's text into
            // r.txt, and check() then reads text, style and width back from the widget.
            param_show_row(file, r, v);
            check(r.txt->name(), lang, r.txt->txt(), width_of(r.txt->style_inf(), r.txt->txt()), r.txt->w(),
                  out);
        }
    }
    // Every text of the widget tree that does not fit, as "name (language): text".
    void overflowing(xobj* o, uint8_t lang, std::vector<std::string>* out)
    {
        // Stops at a null object, and leaves out the title include together with everything below
        // it, since the return comes before the children are visited.
        if (!o || o->name() == "include_title")
            return;
        if (auto* t = dynamic_cast<xtxt*>(o))
            check(t->name(), lang, t->txt(), width_of(t->style_inf(), t->txt()), t->w(), out);
        // A label's room is taken from its LVGL object, while an xtxt reports its own w(). The
        // children are visited afterwards whether or not the object itself carries a text.
        if (auto* l = dynamic_cast<xlab*>(o))
            check(l->name(), lang, l->txt(), width_of(l->style_inf(), l->txt()),
                  lv_obj_get_width(l->lv_obj()), out);
        for (xobj* c : o->children())
            overflowing(c, lang, out);
    }
    static void check(const std::string& name, uint8_t lang, const std::string& text, int need, int room,
                      std::vector<std::string>* out)
    {
        // An exact fit passes: 120 needed in 120 is fine, while 121 in 120 adds an entry such as
        // "txt_a (3): word 121 > 120".
        if (need > room)
            out->push_back(name + " (" + std::to_string(lang) + "): " + text + " " + std::to_string(need) +
                           " > " + std::to_string(room));
    }
};

}  // namespace

// Works through each language in two passes: first the widget trees as the language message left
// them, then each option value written into its row. A value that is not selected at the moment is
// thus measured too.
TEST_F(ParamLayouts, EveryTextFitsItsWidgetInEveryLanguage)
{
    auto* emb = static_cast<win_set_param_emb*>(m_app->get_win("win_set_param_emb"));
    auto* frame = static_cast<win_set_param_frame*>(m_app->get_win("win_set_param_frame"));
    auto* eng = static_cast<win_set_engineer_machine*>(m_app->get_win("win_set_engineer_machine"));
    std::vector<std::string> bad;
    for (uint8_t lang : k_languages) {
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
        // The trees are walked before param_show_row starts overwriting the rows below. The walk
        // does not ask whether a widget is visible, so hidden tabs and blocks are measured as
        // well.
        for (const char* name :
             {"win_set", "win_set_param_emb", "win_set_param_frame", "win_set_engineer_machine"})
            overflowing(m_app->get_win_inf(name)->p_xwin, lang, &bad);
        // every value a row can show
        user_xml* file = user_xml::Inst(e_param_emb);
        ASSERT_NE(file, nullptr);
        // Unlike every_value(), this loop does not skip incomplete rows: it relies on each row of
        // the embroidery window having both a range and a text widget.
        for (const param_row& r : emb->m_rows) {
            for (int v = r.meta->min; v <= r.meta->max; v++) {
                param_show_row(file, r, v);
                check(r.txt->name(), lang, r.txt->txt(), width_of(r.txt->style_inf(), r.txt->txt()),
                      r.txt->w(), &bad);
            }
        }
        // Each file is released before the next one is opened, and all its rows must be shown
        // before that, because param_show_row reads from it.
        user_xml::Release();
        file = user_xml::Inst(e_param_mac);
        ASSERT_NE(file, nullptr);
        for (const param_row& r : eng->m_mac_rows)
            every_value(file, r, lang, &bad);
        user_xml::Release();
        // Each motor names its own file in block.file, and all of its kinds are walked, not just
        // the one its window currently shows.
        for (const win_set_engineer_machine::motor* m : {&eng->m_main, &eng->m_x, &eng->m_y}) {
            file = user_xml::Inst(m->block.file);
            ASSERT_NE(file, nullptr);
            for (const win_set_engineer_machine::motor_rows& k : m->kinds)
                for (const param_row& r : k.options)
                    every_value(file, r, lang, &bad);
            user_xml::Release();
        }
        // This text is not reached through a row's range, so its two words are set by their table
        // ids directly.
        for (int id : {TEXT_ON, TEXT_OFF}) {
            emb->txt_open_screen->set_db_id(id);
            check("txt_open_screen", lang, emb->txt_open_screen->txt(),
                  width_of(emb->txt_open_screen->style_inf(), emb->txt_open_screen->txt()),
                  emb->txt_open_screen->w(), &bad);
        }
        // The frame kinds have consecutive ids in the text table: kind 2 is TEXT_FRAME_KIND_FIRST
        // + 2. Inserting an id between them would make this loop measure the wrong words.
        for (int kind = 0; kind <= 2; kind++) {
            frame->txt_frame_type->set_db_id(TEXT_FRAME_KIND_FIRST + kind);
            check("txt_frame_type", lang, frame->txt_frame_type->txt(),
                  width_of(frame->txt_frame_type->style_inf(), frame->txt_frame_type->txt()),
                  frame->txt_frame_type->w(), &bad);
        }
    }
    EXPECT_TRUE(bad.empty()) << lines_of(bad);
}

// Every value an option row of the parameter windows can show, a word of
// the text table or a number of the parameter file, is drawn in one size.
TEST_F(ParamLayouts, EveryOptionValueIsDrawnInOneSize)
{
    auto* emb = static_cast<win_set_param_emb*>(m_app->get_win("win_set_param_emb"));
    auto* eng = static_cast<win_set_engineer_machine*>(m_app->get_win("win_set_engineer_machine"));
    auto* sp = static_cast<win_set_special_emb_param*>(m_app->get_win("win_set_special_emb_param"));
    std::vector<std::string> bad;
    // The ASSERT inside the lambda returns from the lambda alone, so a file that does not open
    // fails the test but the remaining files are still examined.
    auto each_value = [&bad](e_param_type f, const param_row* rows, size_t n) {
        user_xml* file = user_xml::Inst(f);
        ASSERT_NE(file, nullptr);
        for (size_t i = 0; i < n; i++) {
            const param_row& r = rows[i];
            if (!r.meta || !r.txt)
                continue;
            for (int v = r.meta->min; v <= r.meta->max; v++) {
                param_show_row(file, r, v);
                // The style is read after each value is shown, not once per row, so a row that
                // changes its font between a word and a number is caught.
                if (r.txt->style_inf()->font_key.ttf_size != 24)
                    bad.push_back(r.txt->name() + ": " + r.txt->txt());
            }
        }
        user_xml::Release();
    };
    // The sizeof division gives the row count only while m_rows is a true array member. The
    // motors' options are containers and pass data() and size() instead.
    each_value(e_param_emb, emb->m_rows, sizeof(emb->m_rows) / sizeof(emb->m_rows[0]));
    each_value(e_param_mac, eng->m_mac_rows, sizeof(eng->m_mac_rows) / sizeof(eng->m_mac_rows[0]));
    for (const win_set_engineer_machine::motor* m : {&eng->m_main, &eng->m_x, &eng->m_y})
        for (const win_set_engineer_machine::motor_rows& k : m->kinds)
            each_value(m->block.file, k.options.data(), k.options.size());
    // The special window keeps the rows of all its blocks end to end in one array, so these counts
    // must stand in the same order as m_blocks.
    const int counts[SPECIAL_BLOCKS] = {FOOT_ROWS, GOLD_ROWS, BEAD_ROWS, CORD_ROWS, LASER_ROWS};
    // counts[b++] adds the size of the block just finished and then moves on. With counts of 4 and
    // 3 the first three blocks start at rows 0, 4 and 7.
    for (int b = 0, first = 0; b < SPECIAL_BLOCKS; first += counts[b++])
        each_value(sp->m_blocks[b].file, sp->m_rows + first, (size_t)counts[b]);
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

// A value a file gives as it stands: a number or a code of capitals,
// digits and signs ("3", "1.5", "60%", "NPN", "X+Y-", "A->F", "70-330").
bool number_or_code(const std::string& s)
{
    // One character outside the list is enough to refuse the text, so lower case, spaces and the
    // bytes of Chinese or Cyrillic letters all fail: "NPN" passes, "Npn" does not. An empty text
    // is refused too.
    return !s.empty() &&
           s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-.%>") == std::string::npos;
}

// Why an option row's value is not in language lang, or "" when it is: a
// text of the table in that language (its "%s" filled), or a number or code.
std::string foreign(const xtxt* t, uint8_t lang)
{
    const std::string shown = t->txt();
    // Without a table id there is nothing to translate, so the text has to be readable in any
    // language.
    if (!t->db_id())
        return number_or_code(shown) ? "" : "\"" + shown + "\" is no text of the table";
    const std::string own = t->db_id()->txt(lang);
    const size_t at = own.find("%s");
    // With a "%s" only the parts around it are compared. For "No. %s mm" (9 characters, "%s" at 4)
    // the shown text needs at least 7 characters, must begin with "No. " and end with the last 3,
    // " mm", so "No. 12 mm" passes. The length test comes first because the subtraction for the
    // ending would wrap round on a shorter text.
    const bool same = at == std::string::npos
                          ? shown == own
                          : shown.size() >= own.size() - 2 && shown.compare(0, at, own, 0, at) == 0 &&
                                shown.compare(shown.size() - (own.size() - at - 2), std::string::npos, own,
                                              at + 2, std::string::npos) == 0;
    return same ? "" : "\"" + shown + "\" is not the language's \"" + own + "\"";
}

// Every value an option row of a parameter page shows, in every language,
// is a word of that language or a number or code of the parameter file;
// the words a file stores as its own text ("毫米") included, while the file
// keeps them as they are.
TEST_F(ParamLayouts, EveryOptionValueIsShownInTheOperatorsLanguage)
{
    auto* emb = static_cast<win_set_param_emb*>(m_app->get_win("win_set_param_emb"));
    auto* eng = static_cast<win_set_engineer_machine*>(m_app->get_win("win_set_engineer_machine"));
    auto* sp = static_cast<win_set_special_emb_param*>(m_app->get_win("win_set_special_emb_param"));
    // One run of rows that share a parameter file. It only points into a window's own storage, so
    // the windows must keep their rows in place while the languages are looped over.
    struct rows {
        e_param_type file;
        const param_row* first;
        size_t n;
    };
    std::vector<rows> pages = {
        {e_param_emb, emb->m_rows, sizeof(emb->m_rows) / sizeof(emb->m_rows[0])},
        {e_param_mac, eng->m_mac_rows, sizeof(eng->m_mac_rows) / sizeof(eng->m_mac_rows[0])},
    };
    for (const win_set_engineer_machine::motor* m : {&eng->m_main, &eng->m_x, &eng->m_y})
        for (const win_set_engineer_machine::motor_rows& k : m->kinds)
            pages.push_back({m->block.file, k.options.data(), k.options.size()});
    const int counts[SPECIAL_BLOCKS] = {FOOT_ROWS, GOLD_ROWS, BEAD_ROWS, CORD_ROWS, LASER_ROWS};
    for (int b = 0, first = 0; b < SPECIAL_BLOCKS; first += counts[b++])
        pages.push_back({sp->m_blocks[b].file, sp->m_rows + first, (size_t)counts[b]});
    std::vector<std::string> bad;
    // Counts the values really examined, since rows without meta or text are skipped silently.
    int shown = 0;
    for (uint8_t lang : k_languages) {
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
        for (const rows& p : pages) {
            user_xml* file = user_xml::Inst(p.file);
            ASSERT_NE(file, nullptr);
            for (size_t i = 0; i < p.n; i++) {
                const param_row& r = p.first[i];
                if (!r.meta || !r.txt)
                    continue;
                for (int v = r.meta->min; v <= r.meta->max; v++) {
                    param_show_row(file, r, v);
                    shown++;
                    const std::string why = foreign(r.txt, lang);
                    if (!why.empty())
                        bad.push_back(r.txt->name() + " = " + std::to_string(v) + " (" +
                                      std::to_string(lang) + "): " + why);
                }
            }
            user_xml::Release();
        }
    }
    // Guards against an empty pass: with 17 languages this asks for more than 1700 values, an
    // average above 100 per language. Otherwise skipped rows would leave the list of misfits empty
    // and the test green.
    EXPECT_GT(shown, 17 * 100) << "option values shown";
    EXPECT_TRUE(bad.empty()) << lines_of(bad);
    // the file keeps the table's word
    user_xml* file = user_xml::Inst(e_param_emb);
    // Read after every language has been shown, so a translation that had been written back into
    // the file would turn up here.
    ASSERT_NE(file, nullptr);
    int id = 0;
    EXPECT_EQ(file->get_ui("毫米英寸转换", &id, 1), "英寸");
    EXPECT_EQ(id, 0);
    user_xml::Release();
}

// In English and Russian the settings hub's engineer key and the engineer
// window's machine tabs (of both tab bars) keep their words off their
// edges, as drawn on the screen.
TEST_F(ParamLayouts, TheEngineerKeysKeepAMarginRoundTheirWords)
{
    // A null bar means that the window has no tab bars to switch, and the list of bars below then
    // stays empty.
    struct {
        const char* window;
        const char* bar;  // the tab bar shown for the key, or null
        const char* key;
    } keys[] = {
        {"win_set", nullptr, "btn_enter_engineer"},
        {"win_set_engineer_machine", "title_00", "btn_machine_a"},
        {"win_set_engineer_machine", "title_01", "btn_machine_A"},
    };
    const int k_margin = 5;
    for (uint8_t lang : {1, 8})
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(k.key) + " in language " + std::to_string(lang));
            m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
            m_app->show_win(k.window);
            xobj* root = m_app->get_win_inf(k.window)->p_xwin;
            // the key's tab bar alone (the engineer window's two bars lie on one place)
            std::vector<std::pair<xobj*, bool>> bars;
            // The visibility of each bar is noted before it is changed, so that the window can be
            // put back as it was after the measurement.
            for (const char* name : {"title_00", "title_01"})
                if (k.bar && root->ByName(name))
                    bars.push_back({root->ByName(name), root->ByName(name)->is_show()});
            for (const auto& b : bars) {
                if (b.first->name() == k.bar)
                    b.first->show();
                else
                    b.first->hide();
            }
            xobj* key = root->ByName(k.key);
            ASSERT_NE(key, nullptr);
            // Draws at once; the pixels read below would otherwise still show the previous
            // language or tab bar.
            lv_refr_now(nullptr);
            // the words: what differs much from the key's face, inside its border
            const lv_color_t face = px((lv_coord_t)(key->x() + 4), (lv_coord_t)(key->y() + 4));
            int first = -1, last = -1;
            // Two pixels are left out on every side so that the border is not taken for part of a
            // word. The face colour comes from a point 4 pixels in from the top left corner, which
            // must therefore be free of lettering.
            for (int x = key->x() + 2; x < key->x() + key->w() - 2; x++)
                for (int y = key->y() + 2; y < key->y() + key->h() - 2; y++) {
                    const lv_color_t c = px((lv_coord_t)x, (lv_coord_t)y);
                    // The differences of the three channels are added up: 60, 50 and 50 make 160
                    // and count as a word, while 50 each make 150 and do not.
                    if (std::abs(c.ch.red - face.ch.red) + std::abs(c.ch.green - face.ch.green) +
                            std::abs(c.ch.blue - face.ch.blue) >
                        150) {
                        // Columns are scanned from left to right, so the first hit is the leftmost
                        // column of the words and the latest hit is the rightmost.
                        first = first < 0 ? x : first;
                        last = x;
                    }
                }
            ASSERT_GE(first, 0) << "the key shows its words";
            EXPECT_GE(first - key->x(), k_margin);
            // The key's last column is x + w - 1. For a key at 100 with width 80 that is 179, so
            // words ending at column 174 keep exactly the 5 pixels required.
            EXPECT_GE(key->x() + key->w() - 1 - last, k_margin);
            for (const auto& b : bars) {
                if (b.second)
                    b.first->show();
                else
                    b.first->hide();
            }
        }
}

// Measures the static texts first and then each row by its kind: option rows through their text
// widget, number rows through the label of their button.
TEST_F(ParamLayouts, TheSpecialDeviceWindowsTextsFitInEveryLanguage)
{
    auto* w = static_cast<win_set_special_emb_param*>(m_app->get_win("win_set_special_emb_param"));
    std::vector<std::string> bad;
    auto fits = [&bad](uint8_t lang, xtxt* t) {
        check(t->name(), lang, t->txt(), width_of(t->style_inf(), t->txt()), t->w(), &bad);
    };
    // The room is the width of the label inside the button, not of the button, but a misfit is
    // reported under the button's name because that is what a row refers to.
    auto label_fits = [&bad](uint8_t lang, qvbtn2* b) {
        xlab* l = b->get_xlab();
        check(b->name(), lang, l->txt(), width_of(l->style_inf(), l->txt()), lv_obj_get_width(l->lv_obj()),
              &bad);
    };
    for (uint8_t lang : k_languages) {
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
        overflowing(m_app->get_win_inf("win_set_special_emb_param")->p_xwin, lang, &bad);
        // every value a row can show: each option, each end of a number's range
        const int counts[SPECIAL_BLOCKS] = {FOOT_ROWS, GOLD_ROWS, BEAD_ROWS, CORD_ROWS, LASER_ROWS};
        for (int b = 0, first = 0; b < SPECIAL_BLOCKS; first += counts[b++]) {
            user_xml* file = user_xml::Inst(w->m_blocks[b].file);
            ASSERT_NE(file, nullptr);
            for (int i = first; i < first + counts[b]; i++) {
                const param_row& r = w->m_rows[i];
                // Every row of this window must have meta, because the branches below read its
                // range without a further check.
                ASSERT_NE(r.meta, nullptr) << i;
                if (r.txt) {
                    for (int v = r.meta->min; v <= r.meta->max; v++) {
                        param_show_row(file, r, v);
                        fits(lang, r.txt);
                    }
                } else {
                    // Only the ends of a number's range are tried, each without and with one
                    // decimal: a range of 0 to 100 gives four checks.
                    for (int v : {r.meta->min, r.meta->max})
                        for (uint8_t decimals : {0, 1}) {
                            param_show_fixed(r, v, decimals);
                            label_fits(lang, r.button);
                        }
                }
            }
            user_xml::Release();
        }
        // These texts are set as plain strings, outside the rows, so the loops above do not cover
        // them.
        for (const char* t : {"TEST", "OFF"}) {
            w->txt_laser_test->set_txt(t);
            fits(lang, w->txt_laser_test);
        }
        for (xtxt* t : {w->txt_foot_down, w->txt_foot_work}) {
            t->set_txt("50");
            fits(lang, t);
        }
    }
    EXPECT_TRUE(bad.empty()) << lines_of(bad);
}
