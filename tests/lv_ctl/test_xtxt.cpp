// Text widgets over a text database built by the test: language fallback
// of xtxt against the strict labels, vertical centring by the font's line
// height, language changes across a window's text widgets (a language
// without its font keeps its place and is drawn in the built-in font),
// shared styles, the language read from the configuration, and the fast
// text's buffer.
#include <functional>
#include <string>
#include <vector>

#include "lv_ctl/xbtn_txt.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xtxt_fast.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

using namespace lv_ctl_test;

namespace
{

// The ids that SetUp enters into the text database. The tests use 555 as an id that is not in it.
const int k_id = 100;
const int k_pattern_id = 101;  // "%s" and a word

// Gives the tests a database whose entries hold a text, a font size and a font id per language,
// each list indexed by the language number. For k_id, language 1 reads "one" in size 30 of font 1,
// and language 2 asks for font 40, which cannot be had. Languages run from 0 to 3, so 4 is the
// first one out of range.
class TextWidgets : public layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        // four languages; font 40 is in no font table
        use_texts(
            {{k_id, {"零 zero", "one", "two", "three"}, {20, 30, 22, 26}, {0, 1, 40, 2}},
             {k_pattern_id, {"%s 零", "%s one", "%s two", "%s three"}, {20, 30, 22, 26}, {0, 1, 40, 2}}});
    }

    // Asks the widgets' own font creator for the key, with type 0. The tests compare the result by
    // pointer, so they rely on one key giving the same font object again.
    static const lv_font_t* font_of_key(long size, long id)
    {
        FONT_KEY k = qv_font_key(size, id, 0);
        return qv_lv_font_of(xtxt::create_lv_font(&k));
    }
    // Reads the font the toolkit resolves from the label's styles, which is what is drawn, and not
    // what the widget has stored.
    static const lv_font_t* label_font(lv_obj_t* label)
    {
        return lv_obj_get_style_text_font(label, LV_PART_MAIN);
    }
    // Returns a copy, so the result stays valid when the label's text changes later.
    static std::string label_text(lv_obj_t* label) { return lv_label_get_text(label); }
};

TEST_F(TextWidgets, TextIdInTheCurrentLanguageOrLanguageZero)
{
    // An out-of-range language falls back to language 0 with its text, size and font. An unknown
    // id falls back to the written txt, but in size 22 of font 0: the ttf_size of 30 beside it is
    // not used. Without an id, the written size and font apply.
    struct {
        int lang;
        const char* body;
        const char* text;
        long size, font;  // the font key shown
        const char* log;
    } cases[] = {
        {1, R"(<xtxt name="t" rect="0,0,300,40" db_id="100"/>)", "one", 30, 1, nullptr},
        {9, R"(<xtxt name="t" rect="0,0,300,40" db_id="100"/>)", "零 zero", 20, 0,
         "Warning: s_lang_id=9 invalid/over size. Fallback to 0."},
        {1, R"(<xtxt name="t" rect="0,0,300,40" db_id="555" txt="as written" ttf_size="30"/>)", "as written",
         22, 0, "db_id=555,error"},
        {1, R"(<xtxt name="t" rect="0,0,300,40" txt="literal" ttf_size="26" ttf_id="2" ttf_type="Bold"/>)",
         "literal", 26, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The language is static and read while the layout loads, so it has to be set before
        // load_body.
        xtxt::s_lang_id = (int8_t)c.lang;
        // The log runs on through the rows, so a row compares with the count taken just before its
        // load.
        int logged = c.log ? log_count(c.log) : 0;
        xwin* root = load_body(c.body);
        ASSERT_TRUE(root);
        auto* t = static_cast<xtxt*>(root->ByName("t"));
        EXPECT_EQ(t->txt(), c.text);
        EXPECT_EQ(label_text(t->lv_lable()), c.text);
        EXPECT_EQ(t->style_inf()->font_key.ttf_size, c.size);
        EXPECT_EQ(t->style_inf()->font_key.ttf_id, c.font);
        EXPECT_EQ(t->style_inf()->font_key.ttf_type, 0);  // "Bold" is not "bold"
        EXPECT_EQ(label_font(t->lv_lable()), font_of_key(c.size, c.font));
        if (c.log) {
            EXPECT_EQ(log_count(c.log), logged + 1);
        }
        drop_window(root);
    }
}

TEST_F(TextWidgets, LabelsAndCaptionsNeedTheirTextInTheCurrentLanguage)
{
    // Unlike xtxt, these widgets have no fallback: an unknown id or language 4 fails the load. A
    // missing font is no such failure, as the button in language 2 loads although font 40 does not
    // exist.
    struct {
        int lang;
        const char* body;
        bool loads;
        const char* log;
    } cases[] = {
        {1, R"(<xlab name="l" rect="0,0,200,40" db_id="100"/>)", true, nullptr},
        {1, R"(<xlab name="l" rect="0,0,200,40" db_id="555"/>)", false, "db_id=555,error"},
        {4, R"(<xlab name="l" rect="0,0,200,40" db_id="100"/>)", false, "lang_id=4,error"},
        {4, R"(<xbtn_txt name="b" rect="0,0,200,60" db_id="100"/>)", false, "lang_id=4,error"},
        {2, R"(<xbtn_txt name="b" rect="0,0,200,60" db_id="100"/>)", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        xtxt::s_lang_id = (int8_t)c.lang;
        int logged = c.log ? log_count(c.log) : 0;
        xwin* root = load_body(c.body);
        EXPECT_EQ(root != nullptr, c.loads);  // a label that fails fails its window
        if (c.log) {
            EXPECT_EQ(log_count(c.log), logged + 1);
        }
        if (root)
            drop_window(root);
    }
}

TEST_F(TextWidgets, CentredByTheLineHeight)
{
    // sizes of font 0 whose line heights are 24 and 25 pixels
    int size_of[2] = {0, 0};
    // The line height for a size depends on the font, so the sizes are searched for and not
    // written down. The first match is kept, and the assertion below stops the test if either
    // height is not found.
    for (int s = 10; s < 60; s++) {
        lv_coord_t lh = lv_font_get_line_height(font_of_key(s, 0));
        if (lh == 24 && !size_of[0])
            size_of[0] = s;
        if (lh == 25 && !size_of[1])
            size_of[1] = s;
    }
    ASSERT_TRUE(size_of[0] && size_of[1]);
    struct {
        int line_height;
        // Half of the space left over in the height of 40, rounded down: (40 - 24) / 2 = 8 and (40
        // - 25) / 2 = 7.5, which becomes 7.
        int offset;
    } cases[] = {{24, 8}, {25, 7}};
    for (int i = 0; i < 2; i++) {
        std::string size = std::to_string(size_of[i]);
        xwin* root = load_body(
            R"(<xtxt name="t" rect="50,100,300,40" ttf_size=")" + size + R"(" txt="Ag"/>)" +
            R"(<xlab name="l" rect="50,300,300,40" ttf_id="0" ttf_size=")" + size + R"(" txt="Ag"/>)");
        ASSERT_TRUE(root);
        auto* t = static_cast<xtxt*>(root->ByName("t"));
        // An xtxt keeps its rectangle and moves the label inside it down; the label still has the
        // full height of 40.
        EXPECT_EQ(lv_obj_get_y(t->lv_lable()), cases[i].offset) << cases[i].line_height;
        EXPECT_EQ(lv_obj_get_height(t->lv_lable()), 40);
        // An xlab moves itself and ends one pixel higher than the inner label would: 300 + 8 - 1 =
        // 307 for a line height of 24.
        EXPECT_EQ(root->ByName("l")->y(), 300 + cases[i].offset - 1) << cases[i].line_height;
        drop_window(root);
    }
}

TEST_F(TextWidgets, ALanguageChangeReachesEveryTextOfTheWindow)
{
    // The window loads in language 0, which is why the text button goes on showing "零 zero"
    // through the steps below.
    xtxt::s_lang_id = 0;
    xwin* root = load_body(R"(
  <xtxt      name="t"   rect="0,0,300,40"     db_id="100"/>
  <xtxt      name="lit" rect="0,50,300,40"    txt="literal"/>
  <xcont     name="box" rect="0,100,400,300">
    <xlab    name="l"   rect="0,100,300,40"   db_id="100"/>
  </xcont>
  <qvbtn2    name="q"   rect="0,200,200,60"><xlab db_id="100"/></qvbtn2>
  <xbtn_txt  name="b"   rect="0,300,200,60"   db_id="100"/>)");
    ASSERT_TRUE(root);
    auto* t = static_cast<xtxt*>(root->ByName("t"));
    auto* l = static_cast<xlab*>(root->ByName("l"));
    auto* q = static_cast<qvbtn2*>(root->ByName("q"));
    auto* b = static_cast<xbtn_txt*>(root->ByName("b"));
    // The steps build on one another. Language 2 changes the text although its font is missing,
    // and language 3 must then still pick its own size and font. Language 4 leaves both as step 3
    // set them.
    struct {
        uint8_t lang;
        const char* text;
        const lv_font_t* font;
    } steps[] = {
        {1, "one", font_of_key(30, 1)},
        {2, "two", &lv_font_montserrat_16},  // font 40 cannot be had
        {3, "three", font_of_key(26, 2)},    // the language after it is not shifted
        {4, "three", font_of_key(26, 2)},    // a language the entry lacks changes nothing
    };
    for (const auto& s : steps) {
        SCOPED_TRACE((int)s.lang);
        // The call on the window has to reach a label nested in a container and the one inside a
        // qvbtn2, as well as direct children.
        root->update_language(s.lang);
        EXPECT_EQ(t->txt(), s.text);
        EXPECT_EQ(label_font(t->lv_lable()), s.font);
        EXPECT_EQ(l->txt(), s.text);
        EXPECT_EQ(label_font(l->lv_obj()), s.font);
        EXPECT_EQ(q->txt(), s.text);
        EXPECT_EQ(b->txt(), "零 zero");  // text buttons keep the language they were loaded in
        EXPECT_EQ(static_cast<xtxt*>(root->ByName("lit"))->txt(), "literal");
    }
    // Tested as a minimum because several widgets ask for the same missing font.
    EXPECT_GE(log_count("p_lv_font==NULL,error,ttf_if=40,ttf_size=22,ttf_type=0"), 1);
}

TEST_F(TextWidgets, SetByTextId)
{
    xtxt::s_lang_id = 1;
    xwin* root =
        load_body(R"(<xtxt name="t" rect="0,0,300,40" txt="x"/><xlab name="l" rect="0,50,300,40" txt="x"/>)"
                  R"(<qvbtn2 name="q" rect="0,100,200,60"><xlab txt="x"/></qvbtn2>)");
    ASSERT_TRUE(root);
    auto* t = static_cast<xtxt*>(root->ByName("t"));
    auto* l = static_cast<xlab*>(root->ByName("l"));
    auto* q = static_cast<qvbtn2*>(root->ByName("q"));
    // The widgets were loaded with a plain text, so the id has to bring both the text and the font
    // of the current language with it.
    EXPECT_TRUE(t->set_db_id(k_id));
    EXPECT_TRUE(l->set_db_id(k_id));
    EXPECT_TRUE(q->set_db_id(k_id));
    for (std::string shown : {t->txt(), l->txt(), q->txt()})
        EXPECT_EQ(shown, "one");
    EXPECT_EQ(label_font(t->lv_lable()), font_of_key(30, 1));
    EXPECT_EQ(label_font(l->lv_obj()), font_of_key(30, 1));
    // An unknown id returns false, logs a message that names the class and leaves the earlier text
    // in place.
    EXPECT_FALSE(t->set_db_id(555));
    EXPECT_FALSE(l->set_db_id(555));
    EXPECT_EQ(log_count("xtxt::set_db_id db_id=555,fail "), 1);
    EXPECT_EQ(log_count("xlab::set_db_id db_id=555,fail "), 1);
    EXPECT_EQ(t->txt(), "one");
    root->update_language(3);  // a text set by id follows the language too
    EXPECT_EQ(t->txt(), "three");
    EXPECT_EQ(label_font(t->lv_lable()), font_of_key(26, 2));
}

// A text the code sets (a number, a file's word) is its own: a language
// change leaves it, whether the widget showed a text id before or not; a
// text id set again follows the language again, and a pattern keeps its
// filling through the change.
TEST_F(TextWidgets, ATextOfTheCodesOwnStaysThroughALanguageChange)
{
    xtxt::s_lang_id = 1;
    xwin* root = load_body(R"(
  <xtxt   name="t" rect="0,0,300,40"   db_id="100"/>
  <xlab   name="l" rect="0,50,300,40"  db_id="100"/>
  <qvbtn2 name="q" rect="0,100,200,60"><xlab db_id="100"/></qvbtn2>)");
    ASSERT_TRUE(root);
    auto* t = static_cast<xtxt*>(root->ByName("t"));
    auto* l = static_cast<xlab*>(root->ByName("l"));
    auto* q = static_cast<qvbtn2*>(root->ByName("q"));
    // Lists the texts in the order t, l, q; the "after" lists below have to follow the same order.
    const auto shown = [&] { return std::vector<std::string>{t->txt(), l->txt(), q->txt()}; };
    const auto all = [](const std::string& s) { return std::vector<std::string>{s, s, s}; };
    // The steps run on the same three widgets, so one that a step leaves alone keeps its last
    // text: the static text changes t, while l and q still show "12.5".
    struct {
        const char* step;
        std::function<void()> set;
        uint8_t lang;
        std::vector<std::string> after;
    } steps[] = {
        {"a literal over the layout's id",
         [&] {
             t->set_txt("12.5");
             l->set_txt("12.5");
             q->set_txt("12.5");
         },
         3, all("12.5")},
        {"a literal static text", [&] { t->set_txt_static("7"); }, 2, {"7", "12.5", "12.5"}},
        {"an id set again",
         [&] {
             t->set_db_id(k_id);
             l->set_db_id(k_id);
             q->set_db_id(k_id);
         },
         3, all("three")},
        {"a literal over an id set by the code",
         [&] {
             t->set_txt("x");
             l->set_txt("x");
             q->set_txt("x");
         },
         1, all("x")},
        {"a pattern", [&] { t->set_db_pattern(k_pattern_id, "42"); }, 3, {"42 three", "x", "x"}},
        {"the pattern in another language", [] {}, 0, {"42 零", "x", "x"}},
        {"a literal over the pattern", [&] { t->set_txt("y"); }, 1, {"y", "x", "x"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // The text is set while the previous step's language is still current, and the change
        // comes after it. The pattern is thus filled in language 1 and has to be built again with
        // "42" for language 3, which gives "42 three"; the next step sets nothing and turns it
        // into "42 零".
        s.set();
        // Both are needed: update_language changes the widgets that exist, and s_lang_id is what a
        // later set_db_id or set_db_pattern reads.
        xtxt::s_lang_id = (int8_t)s.lang;
        root->update_language(s.lang);
        EXPECT_EQ(shown(), s.after);
        EXPECT_EQ(label_text(t->lv_lable()), s.after[0]);
    }
    // The last literal has cleared the id. The pattern with an unknown id is then refused, and the
    // literal stays.
    EXPECT_EQ(t->db_id(), nullptr);
    EXPECT_FALSE(t->set_db_pattern(555, "1"));
    EXPECT_EQ(t->txt(), "y");
}

TEST_F(TextWidgets, SharedStylesByFontAlignmentAndColour)
{
    xwin* root = load_body(R"(
  <xtxt name="a" rect="0,0,300,40"   txt="one"   up_txt_color="17418D"/>
  <xtxt name="b" rect="0,50,300,40"  txt="two"   up_txt_color="17418D"/>
  <xtxt name="c" rect="0,100,300,40" txt="three" up_txt_color="FF0000"/>
  <xtxt name="d" rect="0,150,300,40" txt="four"  up_txt_color="17418D" align="left"/>)");
    ASSERT_TRUE(root);
    // Returns the style record by pointer, so equality below means one shared object and not
    // merely equal values.
    auto style = [&](const char* n) { return static_cast<xtxt*>(root->ByName(n))->style_inf(); };
    // These two differ in their text alone, which is no part of the style. A different colour or
    // alignment gives a record of its own, so a record must not be altered for the sake of one
    // widget.
    EXPECT_EQ(style("a"), style("b"));
    EXPECT_NE(style("a"), style("c"));
    EXPECT_NE(style("a"), style("d"));
    EXPECT_EQ(style("a")->color, 0xFF17418Du);
    EXPECT_EQ(style("d")->align, LV_TEXT_ALIGN_LEFT);
}

TEST_F(TextWidgets, TheLanguageComesFromTheConfiguration)
{
    const std::string param = "/opt/QV3KA90N_param/";
    g.dir_param = param;
    // A language of -1 stands for "not read yet": the next text widget to be created looks it up
    // in the configuration.
    xtxt::s_lang_id = -1;
    {
        // Creating the widget is enough to trigger the lookup; no layout or parent is involved.
        // The block ends its life before the file is written.
        xtxt missing(nullptr);  // no configuration file: language 0
        EXPECT_EQ(xtxt::s_lang_id, 0);
        EXPECT_EQ(log_count("the configuration cannot be read"), 1);
    }
    qv_test::write_file(
        param + "param_config.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<当前语言id val=\"3\"/>\n</config>\n");
    // The failed lookup left 0 behind, which counts as a known language, so the value has to go
    // back to -1 before the file is consulted.
    xtxt::s_lang_id = -1;
    xwin* root = load_body(R"(<xlab name="l" rect="0,0,300,40" db_id="100"/>)");
    ASSERT_TRUE(root);
    EXPECT_EQ(xtxt::s_lang_id, 3);
    EXPECT_EQ(static_cast<xlab*>(root->ByName("l"))->txt(), "three");
    user_xml::forget_file(param + "param_config.xml");
}

// The rows fix the room at 99 bytes of text. Length is counted in bytes, but a cut falls between
// characters, since half of a UTF-8 sequence would not be a valid text for the label.
TEST_F(TextWidgets, FastTextKeepsWholeCharactersOfItsBuffer)
{
    xwin* root = load_body(
        R"(<xtxt_fast name="f" rect="0,0,600,30"/><xtxt_fast name="g" rect="0,40,600,30" txt="given"/>)");
    ASSERT_TRUE(root);
    auto* f = static_cast<xtxt_fast*>(root->ByName("f"));
    EXPECT_EQ(label_text(f->lv_lable()), "Text");  // the toolkit's own text before any
    EXPECT_EQ(label_text(static_cast<xtxt_fast*>(root->ByName("g"))->lv_lable()), "given");
    EXPECT_EQ(label_font(f->lv_lable()), &lv_font_montserrat_16);
    // With 99 bytes of room, 97 + 2 just fits, while 98 + 2 and 97 + 3 both come to 100. The
    // character that would cross the end is left out and the letters before it stay.
    const std::string a97(97, 'a'), a98(98, 'a'), a99(99, 'a');
    struct {
        std::string in;
        std::string shown;
    } cases[] = {
        {a99, a99},                            // fills the buffer
        {a99 + "b", a99},                      // one byte too many
        {a97 + "\xC3\xA9", a97 + "\xC3\xA9"},  // a two-byte letter that fits
        {a98 + "\xC3\xA9", a98},               // one that does not: dropped whole
        {a97 + "\xE4\xB8\xAD", a97},           // a three-byte letter that does not fit
        {"", a97},                             // an empty text leaves the last one
    };
    for (const auto& c : cases) {
        // The rows share one widget, so the empty text at the end expects the 97 letters left by
        // the row before it.
        f->set_txt(c.in);
        EXPECT_EQ(label_text(f->lv_lable()), c.shown) << c.in.size();
        // The widget reports the shortened text, the same as its label, and not the text it was
        // given.
        EXPECT_EQ(f->txt(), c.shown);
    }
}

}  // namespace
