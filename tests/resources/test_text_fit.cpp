// Every text of every layout of the resource kit, in every language of the
// text table, fits its widget: the kit's program folder is laid out in the
// test root, every window, popup and overlay layout is built (the sub-layouts
// through the layouts that include them, any other one on its own), each of
// the 17 languages is switched in, and each label of a table text is
// measured in its font: its lines, wrapped at the label's width as the
// toolkit wraps them (right-to-left text with its letters shaped as drawn),
// must not break a word (a break between two letters of a script that puts
// blanks between its words), nor be wider than the label as drawn, nor be
// more than the label's visible height holds. Texts the code puts into
// widgets of a layout (the clock's words, the hoop's name, the machine
// states) are tried in their widgets too. The words on a key keep a margin
// off its edges, as drawn.
//
// A failure names the layout, the widget, the text id and the language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "resources/gen/text_table.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"
#include "uilt/CSql.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/xml.h"

using namespace lv_ctl_test;

namespace
{

// A text the code puts into a widget of a layout: the ids it takes, "%s"
// filled with sample ("#" and a text id at its start: that text of the same
// language);
// without ids (0) the sample itself, in the widget's own font.
struct code_text {
    const char* layout;
    const char* widget;
    int first_id, last_id;
    const char* sample;
};

// clang-format off
const code_text k_code_texts[] = {
    // layout                  widget            ids            "%s"
    {"win_main/win_main.xml",  "txt_week",       63000, 63006,  ""},              // the title bar
    {"win_main/win_main.xml",  "txt_month",      63010, 63021,  "28"},
    {"win_main/win_main.xml",  "txt_frame_name", 63030, 63030,  "#63031"},        // the status column
    {"win_main/win_main.xml",  "txt_frame_rect", 0,     0,      "3000 x 3000 (mm)"},
    {"win_main/win_main.xml",  "txt_frame_rect", 0,     0,      "118.11 x 118.11 (in)"},
    {"win_main/win_main.xml",  "txt_emb_rect",   0,     0,      "3000.0 x 3000.0 (mm)"},
    {"win_main/win_main.xml",  "txt_emb_rect",   0,     0,      "118.11 x 118.11 (in)"},
    {"win_main/win_main.xml",  "txt_mac_state",  50932, 50938,  ""},
    {"win_main/win_main.xml",  "btn_frame11",    63032, 63032,  "#63031 3000x3000"},  // the hoop page
    {"win_main/win_main.xml",  "btn_add_frame0", 63033, 63033,  ""},
    {"win_main/win_main.xml",  "txt_set_color_colors", 63034, 63034, "1000"},  // the colours page
    {"win_set/win_set_test/win_set_test_input.xml", "txt_grating", 80069, 80070, ""},  // an input's state
    {"win_set/win_set_statistic/win_set_statistic.xml", "txt_time_totle", 0, 0, "1193046:28:15"},
    {"win_pattern/win_pattern_udisk.xml", "txt_png_size_title", 63122, 63123, ""},  // the picture view
    {"win_pattern/win_pattern_udisk.xml", "txt_png_step_title", 63124, 63125, ""},
    {"pop_kb_chi/pop_kb_chi.xml", "txt_utf8", 62403, 62403, ""},  // the new folder's prompt
};
// clang-format on

// Between these two characters a line may break: after a blank or a
// punctuation mark, before a blank, and next to a character of a script
// that writes no blanks between its words.
bool cjk(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool break_allowed(uint32_t before, uint32_t after)
{
    static const std::string k_after = " ,.;:-_)]}/\n\t";
    if (before < 0x80 && k_after.find((char)before) != std::string::npos)
        return true;
    return after == ' ' || after == '\n' || cjk(before) || cjk(after);
}

uint32_t char_before(const std::string& s, size_t at)
{
    size_t i = at;
    while (i > 0 && (s[i - 1] & 0xC0) == 0x80)
        i--;
    if (i == 0)
        return 0;
    uint32_t k = (uint32_t)i - 1;
    while (k > 0 && (s[k] & 0xC0) == 0x80)
        k--;
    uint32_t j = k;
    return _lv_txt_encoded_next(s.c_str(), &j);
}

uint32_t char_at(const std::string& s, size_t at)
{
    uint32_t j = (uint32_t)at;
    return at < s.size() ? _lv_txt_encoded_next(s.c_str(), &j) : 0;
}

// What a label shows and where: its text, font, and the part of it its
// ancestors leave visible.
struct label_view {
    std::string text;
    const lv_font_t* font = nullptr;
    lv_area_t box{};      // the label
    lv_area_t visible{};  // the label clipped by its ancestors
};

bool view_of(lv_obj_t* label, label_view* v)
{
    if (!label || !lv_obj_check_type(label, &lv_label_class))
        return false;
    v->text = lv_label_get_text(label) ? lv_label_get_text(label) : "";
    v->font = lv_obj_get_style_text_font(label, LV_PART_MAIN);
    lv_obj_get_coords(label, &v->box);
    v->visible = v->box;
    for (lv_obj_t* p = lv_obj_get_parent(label); p; p = lv_obj_get_parent(p)) {
        lv_area_t a;
        lv_obj_get_coords(p, &a);
        if (!_lv_area_intersect(&v->visible, &v->visible, &a))
            return false;
    }
    return !v->text.empty() && v->font;
}

// Why the text does not fit, or "" when it does.
std::string misfit(const label_view& v)
{
    const lv_coord_t width = lv_area_get_width(&v.visible);
    const lv_coord_t line_h = lv_font_get_line_height(v.font);
    const lv_coord_t height = v.visible.y2 - v.box.y1 + 1;
    const int holds = std::max(1, (int)(height / line_h));
    int lines = 0;
    lv_coord_t widest = 0;
    std::string broken;
    for (size_t at = 0; at < v.text.size();) {
        const uint32_t n =
            _lv_txt_get_next_line(v.text.c_str() + at, v.font, 0, width, nullptr, LV_TEXT_FLAG_NONE);
        if (n == 0)
            break;
        lines++;
        widest = std::max(widest, lv_txt_get_width(v.text.c_str() + at, n, v.font, 0, LV_TEXT_FLAG_NONE));
        at += n;
        if (at < v.text.size() && broken.empty() &&
            !break_allowed(char_before(v.text, at), char_at(v.text, at)))
            broken = v.text.substr(0, at) + "|" + v.text.substr(at);
    }
    if (!broken.empty())
        return "breaks a word: \"" + broken + "\" (" + std::to_string(width) + " px wide)";
    if (widest > width)
        return "a line is " + std::to_string(widest) + " px wide, the widget " + std::to_string(width);
    if (lines > holds)
        return std::to_string(lines) + " lines, the widget shows " + std::to_string(holds) + " (" +
               std::to_string(width) + " x " + std::to_string(height) + " px)";
    return "";
}

// The text label of a widget and the text id it shows (0: a text of the layout's own).
lv_obj_t* text_label(xobj* w, int* id)
{
    const DB_ID* e = nullptr;
    lv_obj_t* label = nullptr;
    if (auto* t = dynamic_cast<xtxt*>(w)) {
        e = t->db_id();
        label = t->lv_lable();
    } else if (auto* l = dynamic_cast<xlab*>(w)) {
        e = l->db_id();
        label = l->lv_obj();
    } else if (auto* b = dynamic_cast<qvbtn2*>(w)) {
        if (xlab* c = b->get_xlab()) {
            e = c->db_id();
            label = c->lv_obj();
        }
    }
    *id = 0;
    for (const auto& kv : g_map_db_id)
        if (kv.second == e)
            *id = (int)kv.first;
    return label;
}

void each_widget(xobj* w, const std::function<void(xobj*)>& fn)
{
    fn(w);
    for (xobj* c : w->children())
        each_widget(c, fn);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The layouts of the kit laid out in the test root: every XML file of the program folder whose root
// is a window, popup, overlay or container (the window list and the
// parameter files are none), by their path in the program folder.
std::map<std::string, std::string> kit_layouts()
{
    std::map<std::string, std::string> roots;
    const std::string top = qv_path(k_dir_app);
    for (const auto& e : std::filesystem::recursive_directory_iterator(top)) {
        const std::string f = e.path().string();
        if (!e.is_regular_file() || e.path().extension() != ".xml")
            continue;
        const std::string rel = f.substr(top.size());
        std::unique_ptr<xml> doc(xml::load(k_dir_app + rel));
        if (!doc)
            continue;
        const std::string tag = xml_node(doc->root()).tag();
        if (tag == "xwin" || tag == "xpop" || tag == "xtop" || tag == "xcont")
            roots[rel] = tag;
    }
    return roots;
}

// The margin a key keeps round its words, each side.
constexpr int k_key_margin = 6;

// The left and right ends of each line of a label as it is drawn: wrapped
// at its width, aligned as its style and the text's direction say (its
// blanks at the end of a line not counted).
std::vector<std::pair<lv_coord_t, lv_coord_t>> drawn_lines(lv_obj_t* label)
{
    std::vector<std::pair<lv_coord_t, lv_coord_t>> out;
    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(label, LV_PART_MAIN, &d);
    lv_area_t a;
    lv_obj_get_content_coords(label, &a);
    const char* txt = lv_label_get_text(label);
    if (!txt || !d.font)
        return out;
    lv_text_align_t align = d.align;
    lv_base_dir_t dir = d.bidi_dir;
    lv_bidi_calculate_align(&align, &dir, txt);
    const lv_coord_t width = lv_area_get_width(&a);
    for (uint32_t at = 0; txt[at];) {
        const uint32_t n = _lv_txt_get_next_line(txt + at, d.font, d.letter_space, width, nullptr, d.flag);
        if (n == 0)
            break;
        uint32_t len = n;
        while (len > 0 && (txt[at + len - 1] == ' ' || txt[at + len - 1] == '\n'))
            len--;
        const lv_coord_t lw = lv_txt_get_width(txt + at, len, d.font, d.letter_space, d.flag);
        lv_coord_t x = a.x1;
        if (align == LV_TEXT_ALIGN_CENTER)
            x = (lv_coord_t)(a.x1 + (width - lw) / 2);
        else if (align == LV_TEXT_ALIGN_RIGHT)
            x = (lv_coord_t)(a.x2 - lw + 1);
        if (lw > 0)
            out.push_back({x, (lv_coord_t)(x + lw - 1)});
        at += n;
    }
    return out;
}

// Whether obj or one of its ancestors below top is hidden.
bool hidden_below(lv_obj_t* obj, lv_obj_t* top)
{
    for (lv_obj_t* p = obj; p && p != top; p = lv_obj_get_parent(p))
        if (lv_obj_has_flag(p, LV_OBJ_FLAG_HIDDEN))
            return true;
    return false;
}

// Whether the two are shown at the same time: neither is hidden below the
// object holding both (a text of one page and a key of another page or
// overlay in the same place are not).
bool shown_together(lv_obj_t* a, lv_obj_t* b)
{
    lv_obj_t* common = a;
    for (; common; common = lv_obj_get_parent(common)) {
        lv_obj_t* p = b;
        while (p && p != common)
            p = lv_obj_get_parent(p);
        if (p)
            break;
    }
    return !hidden_below(a, common) && !hidden_below(b, common);
}

// The key a text widget lies on: the key whose caption it is, or a key
// shown with it whose rectangle holds the widget's; null for a text on no
// key.
const qvbtn2* key_under(const xobj* w, const std::vector<qvbtn2*>& keys)
{
    for (const xobj* p = w; p; p = p->parent())
        if (auto* k = dynamic_cast<const qvbtn2*>(p))
            return k;
    lv_area_t t;
    lv_obj_get_coords(w->lv_obj(), &t);
    for (const qvbtn2* k : keys) {
        lv_area_t a;
        lv_obj_get_coords(k->lv_obj(), &a);
        if (t.x1 >= a.x1 && t.x2 <= a.x2 && t.y1 >= a.y1 && t.y2 <= a.y2 &&
            shown_together(w->lv_obj(), k->lv_obj()))
            return k;
    }
    return nullptr;
}

class TextFit : public layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        // the kit's program folder with its own text database
        drop_texts();
        CSql::set_db_dir("");  // the connection to the test's own database goes
        // the fixture's fonts are links to the system's: replace them, never
        // write through them (other tests have those files mapped)
        ASSERT_EQ(shell::run({"cp", "-a", "--remove-destination", QV_STAGE_PROGRAM "/.", qv_path(k_dir_app)}),
                  0);
        CSql::set_db_dir(g.dir_db);
        ASSERT_TRUE(qv_lv_font_and_db_id_init());
        std::string err;
        ASSERT_TRUE(text_table::parse_texts(read_file(QV_TEXTS), "texts.txt", &m_table, &err)) << err;
    }

    // Builds a layout (a container inside a window of its own); null when
    // it does not load.
    xwin* build(const std::string& rel, const std::string& tag)
    {
        if (tag != "xcont")
            return load_window(rel, &m_win);
        write_layout("fit_wrap.xml",
                     "<xwin name=\"fit_wrap\" dir_png=\"" + rel.substr(0, rel.find('/') + 1) +
                         "\" rect=\"0,0,800,1280\"><xsub name=\"wrapped\" rect=\"0,0,800,1280\" "
                         "path_xml=\"" +
                         rel + "\"/></xwin>");
        return load_window("fit_wrap.xml", &m_win);
    }

    // Every table text of the tree in language lang; a failure per misfit.
    void check_tree(const std::string& layout, xobj* root, const text_table::column& c)
    {
        lv_obj_update_layout(lv_obj_get_screen(root->lv_obj()));
        each_widget(root, [&](xobj* w) {
            int id = 0;
            label_view v;
            if (!view_of(text_label(w, &id), &v) || id == 0)
                return;
            const std::string why = misfit(v);
            if (!why.empty())
                ADD_FAILURE() << layout << ": widget " << w->name() << ", text " << id << ", language "
                              << c.code << ": " << why;
            m_checked++;
        });
    }

    // Puts the code's text t with text id id (0: its sample) into w as the
    // code does, in language c; the text in *s. False when w takes no such text.
    static bool put_code_text(const code_text& t, int id, xobj* w, const text_table::column& c,
                              std::string* s)
    {
        auto* txt = dynamic_cast<xtxt*>(w);
        auto* btn = dynamic_cast<qvbtn2*>(w);
        *s = t.sample;
        if (id != 0) {
            if (!(txt ? txt->set_db_id(id) : btn && btn->set_db_id(id)))
                return false;
            *s = txt ? txt->txt() : btn->txt();
            std::string fill = t.sample;
            if (!fill.empty() && fill[0] == '#') {
                char* rest = nullptr;
                const long word = strtol(fill.c_str() + 1, &rest, 10);
                fill = qv_find_db_id((int)word)->txt((uint8_t)c.lang) + rest;
            }
            const size_t at = s->find("%s");
            if (at != std::string::npos)
                s->replace(at, 2, fill);
        }
        if (txt)
            txt->set_txt(*s);
        else if (btn)
            btn->set_txt(*s);
        return true;
    }

    // The texts the code puts into widget w of the layout, each in language lang.
    void check_code_texts(const std::string& layout, xobj* root, const text_table::column& c)
    {
        for (const code_text& t : k_code_texts) {
            if (layout != t.layout)
                continue;
            xobj* w = root->ByName(t.widget);
            ASSERT_NE(w, nullptr) << layout << " has no widget " << t.widget;
            for (int id = t.first_id; id <= t.last_id; id++) {
                std::string s;
                ASSERT_TRUE(put_code_text(t, id, w, c, &s))
                    << layout << ": " << t.widget << " takes no text " << id;
                lv_obj_update_layout(lv_obj_get_screen(root->lv_obj()));
                int shown = 0;
                label_view v;
                ASSERT_TRUE(view_of(text_label(w, &shown), &v)) << t.widget;
                const std::string why = misfit(v);
                if (!why.empty())
                    ADD_FAILURE() << layout << ": widget " << t.widget << ", text "
                                  << (id ? std::to_string(id) : "\"" + s + "\"") << ", language " << c.code
                                  << ": " << why;
            }
        }
    }

    // Every layout of the kit built once (the sub-layouts through the
    // layouts that include them), and fn called on it in each of the 17
    // languages of the database; a language without a column of its own
    // shows the fallback's texts. The number of layouts built.
    int each_layout_in_every_language(
        const std::function<void(const std::string&, xwin*, const text_table::column&)>& fn)
    {
        const std::map<std::string, std::string> layouts = kit_layouts();
        std::set<std::string> included;
        const std::string ref = "path_xml=\"";
        for (const auto& l : layouts) {
            const std::string text = read_file(QV_STAGE_PROGRAM "/" + l.first);
            for (size_t at = text.find(ref); at != std::string::npos; at = text.find(ref, at + 1)) {
                const size_t from = at + ref.size();
                included.insert(text.substr(from, text.find('"', from) - from));
            }
        }
        EXPECT_EQ(m_table.languages, 17) << "the language window's languages";
        std::vector<text_table::column> languages;
        for (int lang = 0; lang < m_table.languages; lang++) {
            text_table::column c;
            c.code = "#" + std::to_string(lang);
            c.lang = lang;
            for (const text_table::column& own : m_table.columns)
                if (own.lang == lang)
                    c = own;
            languages.push_back(c);
        }
        const int8_t lang_before = xtxt::s_lang_id;
        int built = 0;
        for (const auto& l : layouts) {
            if (l.second == "xcont" && included.count(l.first))
                continue;
            xwin* root = build(l.first, l.second);
            EXPECT_NE(root, nullptr) << l.first << " does not load";
            if (!root)
                continue;
            built++;
            for (const text_table::column& c : languages) {
                xtxt::s_lang_id = (int8_t)c.lang;
                root->update_language((uint8_t)c.lang);
                lv_obj_update_layout(lv_obj_get_screen(root->lv_obj()));
                fn(l.first, root, c);
            }
            drop_window(root);
        }
        xtxt::s_lang_id = lang_before;
        return built;
    }

    text_table::table m_table;
    int m_checked = 0;
};

}  // namespace

TEST_F(TextFit, EveryTextOfEveryLayoutFitsItsWidgetInEveryLanguage)
{
    const int built = each_layout_in_every_language(
        [this](const std::string& layout, xwin* root, const text_table::column& c) {
            check_tree(layout, root, c);
            check_code_texts(layout, root, c);
        });
    EXPECT_GE(built, 30) << "every window, popup and overlay";
    EXPECT_GT(m_checked, 400) << "texts measured";
}

// Every key keeps a margin round its words in every language: each line of
// a table text on a key (its caption, or a text laid over it), and of a
// text the code puts on a key, is drawn at least k_key_margin pixels inside
// the key's left and right edges.
TEST_F(TextFit, EveryKeyKeepsAMarginRoundItsWordsInEveryLanguage)
{
    int measured = 0;
    each_layout_in_every_language(
        [&measured](const std::string& layout, xwin* root, const text_table::column& c) {
            const auto keep_margin = [&](const qvbtn2* key, lv_obj_t* label, const std::string& what) {
                lv_area_t k;
                lv_obj_get_coords(key->lv_obj(), &k);
                for (const auto& line : drawn_lines(label)) {
                    const int left = line.first - k.x1, right = k.x2 - line.second;
                    if (left < k_key_margin || right < k_key_margin)
                        ADD_FAILURE() << layout << ": key " << key->name() << ", text " << what
                                      << ", language " << c.code << ": \"" << lv_label_get_text(label)
                                      << "\" " << left << " px from the left edge, " << right
                                      << " px from the right (" << lv_area_get_width(&k) << " px key)";
                }
                measured++;
            };
            std::vector<qvbtn2*> keys;
            each_widget(root, [&keys](xobj* w) {
                if (auto* k = dynamic_cast<qvbtn2*>(w))
                    keys.push_back(k);
            });
            each_widget(root, [&](xobj* w) {
                int id = 0;
                lv_obj_t* label = text_label(w, &id);
                label_view v;
                if (id == 0 || !view_of(label, &v))
                    return;
                if (const qvbtn2* key = key_under(w, keys))
                    keep_margin(key, label, std::to_string(id));
            });
            for (const code_text& t : k_code_texts) {
                auto* key = layout == t.layout ? dynamic_cast<qvbtn2*>(root->ByName(t.widget)) : nullptr;
                if (!key)
                    continue;
                for (int id = t.first_id; id <= t.last_id; id++) {
                    std::string s;
                    ASSERT_TRUE(put_code_text(t, id, key, c, &s)) << t.widget << " takes no text " << id;
                    lv_obj_update_layout(lv_obj_get_screen(root->lv_obj()));
                    int shown = 0;
                    keep_margin(key, text_label(key, &shown), id ? std::to_string(id) : "\"" + s + "\"");
                }
            }
        });
    EXPECT_GT(measured, 17 * 100) << "key texts measured";
}
