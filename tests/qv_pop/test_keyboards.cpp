// The four on-screen keyboards as the operator uses them: each case a row
// of keys tapped (or held) through the toolkit's pointer with the text field
// checked where the row says, then the keyboard's result; the chooser that
// opens the keyboard of a language. The pinyin keyboard reads a small
// dictionary written here into the Chinese resource folder.
#include <gtest/gtest.h>

#include <functional>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xtxt.h"
#include "qv_bsp/qv_keyboard_manager.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/kb_text.h"
#include "qv_pop/pop_kb.h"
#include "qv_pop/pop_kb_ara.h"
#include "qv_pop/pop_kb_chi.h"
#include "qv_pop/pop_kb_rus.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_pattern_zmk.h"
#include "tests/common/test_root.h"
#include "tests/qv_zpp/app_env.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

namespace
{

typedef std::vector<std::string> keys;

const char k_dict[] = "\xEF\xBB\xBF"  // a byte-order mark first
                      "你好 2.0 900 ni hao\n"
                      "你 1.5 800 ni\n"
                      "中国 1.0 700 zhong guo\n"
                      "是 1 12 shi\n十 1 11 shi\n时 1 10 shi\n事 1 9 shi\n市 1 8 shi\n使 1 7 shi\n"
                      "式 1 6 shi\n世 1 5 shi\n示 1 4 shi\n石 1 3 shi\n食 1 2 shi\n师 1 1 shi\n";
const char k_syllables[] = "ni\nhao\nzhong\nguo\nshi\nh\n";

class Keyboards : public app_test::app_env
{
protected:
    void SetUp() override
    {
        app_env::SetUp();
        g.dir_chi = std::string(lv_ctl_test::k_dir_app) + "resources/chi/";
        qv_test::write_file(g.dir_chi + "rawdict_utf8.txt", k_dict);
        qv_test::write_file(g.dir_chi + "pinyin_syllables.txt", k_syllables);
        win_pattern_zmk::g_zmk_status = false;
        load({"pop_kb", "pop_kb_chi", "pop_kb_rus", "pop_kb_ara"});
    }

    // The field of the keyboard shown (an xtxt or a button's label), as it
    // shows it from left to right: its right-to-left runs in visual order.
    std::string field(const char* popup)
    {
        xobj* f = widget<xobj>(popup, "txt_utf8");
        const std::string t =
            dynamic_cast<xtxt*>(f) ? dynamic_cast<xtxt*>(f)->txt() : static_cast<qvbtn2*>(f)->txt();
        std::vector<lv_bidi_run_t> runs;
        _lv_bidi_line_runs(t.c_str(), (uint32_t)t.size(), _lv_bidi_detect_base_dir(t.c_str()), &runs);
        std::string shown;
        for (const lv_bidi_run_t& r : runs) {
            const std::string run = t.substr(r.start, r.len);
            shown += r.rtl ? kb_ara_text::reading_order(run) : run;  // characters reversed
        }
        return shown;
    }
    static bool visible(const xobj* o)
    {
        for (; o; o = o->parent())
            if (!o->is_show())
                return false;
        return true;
    }
    // The shown key labelled text in the popup's tree.
    static qvbtn2* key_labelled(xobj* o, const std::string& text)
    {
        qvbtn2* k = dynamic_cast<qvbtn2*>(o);
        if (k && k->name() != "txt_utf8" && k->txt() == text && visible(k))
            return k;
        for (xobj* c : o->children())
            if (qvbtn2* f = key_labelled(c, text))
                return f;
        return nullptr;
    }
    // Queues the row: "=text" the field shows text; "#name" taps that
    // widget ("#txt_utf8" clicks the field); "~name:ms" holds it that long;
    // "!name" it is disabled; "@name" the screen against its reference;
    // anything else taps the shown key with that label.
    void queue(const char* popup, const keys& row)
    {
        until([this, popup] { return current() == popup; }, std::string(popup) + " open");
        for (const std::string& k : row) {
            if (k[0] == '=') {
                const std::string want = k.substr(1);
                act([this, popup, want] { EXPECT_EQ(field(popup), want); });
            } else if (k[0] == '@') {
                shot(k.substr(1));
            } else if (k == "#txt_utf8") {
                // the field touched, handed to the keyboard as its click
                act([this, popup] { m_app->get_win(popup)->OnClicked(widget<xobj>(popup, "txt_utf8"), 0); });
            } else if (k == "#btn_cancel") {
                press_only(widget<xobj>(popup, "btn_cancel"));  // cancel closes on its press
            } else if (k[0] == '#') {
                tap_in(popup, k.substr(1).c_str());
            } else if (k[0] == '!') {
                const std::string name = k.substr(1);
                act([this, popup, name] {
                    EXPECT_EQ(widget<qvbtn2>(popup, name.c_str())->get_state(), QV_STATE_DISABLE) << name;
                });
            } else if (k[0] == '~') {
                const size_t colon = k.find(':');
                hold(widget<xobj>(popup, k.substr(1, colon - 1).c_str()), std::stoi(k.substr(colon + 1)));
            } else {
                act([this, popup, k] {
                    ASSERT_NE(key_labelled(m_app->get_win_inf(popup)->p_xwin, k), nullptr) << k;
                });
                tap_label(popup, k);
            }
        }
    }
    void tap_label(const char* popup, const std::string& label)
    {
        // found when the tap is reached, after the keys before it relabelled the page
        act([this, popup, label] {
            qvbtn2* k = key_labelled(m_app->get_win_inf(popup)->p_xwin, label);
            if (!k)
                return;
            m_ptr.point = {(lv_coord_t)(k->x() + k->w() / 2), (lv_coord_t)(k->y() + k->h() / 2)};
            m_ptr.pressed = true;
        });
        const int hold_passes = static_cast<int>(60 / pass_ms) + 2;
        wait_passes(hold_passes);
        act([this] { m_ptr.pressed = false; });
        wait_passes(hold_passes);
    }
    void press_only(xobj* w)
    {
        ASSERT_NE(w, nullptr);
        act([this, w] {
            m_ptr.point = {(lv_coord_t)(w->x() + w->w() / 2), (lv_coord_t)(w->y() + w->h() / 2)};
            m_ptr.pressed = true;
        });
    }
    // After the keyboard closed: the finger lifted, the rest of the script run.
    void settle()
    {
        act([this] { m_ptr.pressed = false; });
        wait_passes(static_cast<int>(60 / pass_ms) + 2);
        finish_script();
    }
    void hold(xobj* w, int ms)
    {
        ASSERT_NE(w, nullptr);
        act([this, w] {
            m_ptr.point = {(lv_coord_t)(w->x() + w->w() / 2), (lv_coord_t)(w->y() + w->h() / 2)};
            m_ptr.pressed = true;
        });
        wait_passes(ms / (int)pass_ms);
        act([this] { m_ptr.pressed = false; });
        wait_passes(static_cast<int>(60 / pass_ms) + 2);
    }
    std::string current()
    {
        return m_app->get_cur_pop_inf() ? m_app->get_cur_pop_inf()->name : std::string();
    }
    void write_language(const char* val)
    {
        g.dir_param = "/opt/QV3KA90N_param/";
        const std::string path = g.dir_param + "param_config.xml";
        user_xml::forget_file(path);
        qv_test::write_file(path, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
                                              "<当前语言id val=\"") +
                                      val + "\"/>\n</config>\n");
    }
};

std::string hex(const std::vector<uint8_t>& v)
{
    std::string s;
    char b[4];
    for (uint8_t c : v) {
        snprintf(b, sizeof(b), "%02X ", c);
        s += b;
    }
    return s;
}

}  // namespace

TEST_F(Keyboards, LatinLayoutsPromptMaskAndCancel)
{
    struct {
        const char* what;
        const char* preset;  // null: none
        bool lettering;      // the lettering window shows
        keys row;
        bool confirmed;
        const char* text;  // the result afterwards
    } cases[] = {
        {"a Wi-Fi preset is a prompt the first letter replaces",
         "wifi :Shop-AP",
         false,
         {"=wifi :Shop-AP", "a", "=a", "b", "=ab", "#btn_toggle_pwd", "=*b", "#btn_toggle_pwd", "=ab",
          "#btn_abc_delete", "#btn_abc_delete", "=", "c", "=c", "#btn_yes"},
         true,
         "c"},
        {"masked input shows the last letter only",
         nullptr,
         false,
         {"=", "s", "e", "c", "r", "e", "t", "#btn_toggle_pwd", "=*****t", "@kb_latin_masked",
          "#btn_abc_delete", "=****e", "#btn_yes"},
         true,
         "secre"},
        {"a preset password is ordinary text",
         "old",
         false,
         {"=old", "#btn_abc_delete", "=ol", "d", "#btn_yes"},
         true,
         "old"},
        {"case and page keys",
         nullptr,
         false,
         {"#btn_abc_case", "A", "#btn_abc_case", "b", "#btn_abc_num", "1", "?", "#btn_num_abc", "c",
          "#btn_abc_space", "=Ab1?c ", "#btn_yes"},
         true,
         "Ab1?c "},
        {"lettering: OK keeps the text for a later cancel",
         nullptr,
         true,
         {"=", "n", "a", "m", "e", "=name", "#btn_yes"},
         true,
         "name"},
        {"lettering: cancel restores the confirmed text",
         "",
         true,
         {"=", "x", "=x", "#btn_cancel"},
         false,
         "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win_pattern_zmk::g_zmk_status = c.lettering;
        if (c.preset)
            pop_kb::set_txt(c.preset);
        queue("pop_kb", c.row);
        EXPECT_EQ(m_app->show_pop(e_kb), c.confirmed);
        settle();
        EXPECT_EQ(pop_kb::get_confirmed_text(), c.text);
        EXPECT_EQ(pop::s_type, e_no);
    }
}

TEST_F(Keyboards, LatinPagesLabelTheLettersAndAWideLabelTypesNothing)
{
    pop_kb* kb = static_cast<pop_kb*>(m_app->get_win("pop_kb"));
    until([this] { return current() == "pop_kb"; }, "open");
    act([kb] {
        EXPECT_EQ(kb->btn_26_[0]->txt(), "a");
        EXPECT_EQ(kb->btn_26_[25]->txt(), "z");
        kb->btn_26_[3]->set_txt("é");  // two bytes: no key of ours, but a layout may have one
    });
    tap(kb->btn_26_[3]);
    act([this, kb] {
        EXPECT_EQ(field("pop_kb"), "");
        EXPECT_TRUE(kb->btn_toggle_pwd->is_show()) << "the password layout has the toggle";
    });
    tap(kb->btn_abc_case);
    act([kb] {
        EXPECT_EQ(kb->btn_26_[0]->txt(), "A");
        EXPECT_EQ(kb->btn_abc_case->get_state(), QV_STATE_PRESSED);
    });
    tap(kb->btn_abc_num);
    act([kb] { EXPECT_FALSE(kb->cont_abc->is_show()); });
    tap(kb->btn_num_abc);
    act([kb] {
        EXPECT_TRUE(kb->cont_abc->is_show());
        EXPECT_EQ(kb->btn_26_[0]->txt(), "a") << "back from the digits to lower case";
    });
    press_only(kb->btn_cancel);
    EXPECT_FALSE(m_app->show_pop(e_kb));
    settle();
}

TEST_F(Keyboards, PinyinCandidatesPagesAndDelete)
{
    pop_kb_chi* kb = static_cast<pop_kb_chi*>(m_app->get_win("pop_kb_chi"));
    ASSERT_EQ(pop_kb_chi::active(), kb);
    EXPECT_EQ(kb->m_dict.entries() > 0, true);
    // Chinese mode: nihao, pick it, a pending composition is no part of the result
    queue("pop_kb_chi", {"=", "#btn_en_lang", "n", "i", "h", "a", "o", "=ni'hao", "@kb_pinyin_candidates",
                         "1.你好", "=你好", "n", "i", "=你好ni", "#btn_yes"});
    EXPECT_TRUE(m_app->show_pop(e_kb_chi));
    settle();
    EXPECT_EQ(pop_kb_chi::get_confirmed_text(), "你好");
    EXPECT_EQ(hex(pop_kb_chi::get_utf16le()), "60 4F 7D 59 ");

    // twelve candidates: pages 1/3 .. 3/3, the next key stops on the last
    until([this] { return current() == "pop_kb_chi"; }, "open again");
    queue("pop_kb_chi", {"=", "#btn_en_lang", "s", "h", "i"});
    act([kb] {
        EXPECT_TRUE(kb->cont_candidates->is_show());
        EXPECT_EQ(kb->current_candidate_page->txt(), "1/3");
        EXPECT_EQ(kb->btn_candidate_[0]->txt(), "1.是");
    });
    tap(kb->btn_nextPage);
    act([kb] { EXPECT_EQ(kb->current_candidate_page->txt(), "2/3"); });
    tap(kb->btn_nextPage);
    tap(kb->btn_nextPage);
    act([kb] {
        EXPECT_EQ(kb->current_candidate_page->txt(), "3/3");
        EXPECT_EQ(kb->btn_candidate_[0]->txt(), "1.食");
        EXPECT_EQ(kb->btn_candidate_[1]->txt(), "2.师");
        EXPECT_EQ(kb->btn_candidate_[2]->txt(), "");
    });
    queue("pop_kb_chi",
          {"2.师", "=师", "#btn_abc_case", "X", "=师X", "#btn_abc_case", "#btn_zh_lang", "e", "=师Xe"});
    // held delete: one at the press and one after 500 ms
    queue("pop_kb_chi", {"~btn_abc_delete:560", "=师", "#btn_cancel"});
    EXPECT_FALSE(m_app->show_pop(e_kb_chi));
    settle();
    EXPECT_EQ(log_count("pop_kb_chi::OnClicked() name=btn_nextPage"), 3);
}

TEST_F(Keyboards, PinyinLockedToChineseOrEnglish)
{
    pop_kb_chi::lock_language(1);
    queue("pop_kb_chi",
          {"!btn_abc_case", "!btn_abc_num", "!btn_zh_lang", "n", "i", "=ni", "1.你", "=你", "#btn_yes"});
    EXPECT_TRUE(m_app->show_pop(e_kb_chi));
    settle();
    EXPECT_EQ(pop_kb_chi::get_confirmed_text(), "你");

    pop_kb_chi::lock_language(0);
    queue("pop_kb_chi", {"!btn_en_lang", "n", "i", "=ni", "#btn_abc_case", "A", "=niA", "#btn_yes"});
    EXPECT_TRUE(m_app->show_pop(e_kb_chi));
    settle();
    EXPECT_EQ(pop_kb_chi::get_confirmed_text(), "niA");
    pop_kb_chi::unlock_language();
    EXPECT_FALSE(kb_chi_text::m_language_locked);
}

TEST_F(Keyboards, RussianPagesDeleteRepeatAndLock)
{
    queue("pop_kb_rus",
          {"=", "п", "р", "и", "=при", "@kb_russian", "#btn_abc_delete", "=пр", "и", "#btn_yes"});
    EXPECT_TRUE(m_app->show_pop(e_kb_rus));
    settle();
    EXPECT_EQ(pop_kb_rus::get_confirmed_text(), "при");
    EXPECT_EQ(hex(pop_kb_rus::get_utf16le()), "3F 04 40 04 38 04 ");

    // pages: the English page, then the digits and back to Cyrillic lower case
    queue("pop_kb_rus", {"#btn_rus_eng_switch", "a", "b", "c", "#btn_eng_abc_case", "D", "=abcD",
                         "#btn_abc_num", "1", "#btn_num_abc", "й", "=abcD1й",
                         // held 760 ms: at the press, 500, 600 and 700 ms
                         "~btn_abc_delete:760", "=ab", "#btn_cancel"});
    EXPECT_FALSE(m_app->show_pop(e_kb_rus));
    settle();
    EXPECT_EQ(pop_kb_rus::get_confirmed_text(), "при") << "the text of the last OK";

    pop_kb_rus::lock_language();
    pop_kb_rus* kb = static_cast<pop_kb_rus*>(m_app->get_win("pop_kb_rus"));
    EXPECT_EQ(kb->btn_abc_num->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(kb->btn_rus_eng_switch->get_state(), QV_STATE_DISABLE);
    pop_kb_rus::unlock_language();
    EXPECT_EQ(kb->btn_rus_eng_switch->get_state(), QV_STATE_DEFAULT);
}

TEST_F(Keyboards, ArabicTypesInFrontAndDeletesTheRightmost)
{
    pop_kb_ara* kb = static_cast<pop_kb_ara*>(m_app->get_win("pop_kb_ara"));
    until([this] { return current() == "pop_kb_ara"; }, "open");
    act([kb] { EXPECT_EQ(kb->btn_ara_lang->get_state(), QV_STATE_DISABLE); });
    queue("pop_kb_ara", {"ب", "ل", "ا", "=الب", "@kb_arabic", "#btn_abc_space",
                         "="
                         " الب",
                         "#btn_abc_delete", "= ال", "#btn_yes"});
    EXPECT_TRUE(m_app->show_pop(e_kb_ara));
    settle();
    EXPECT_EQ(pop_kb_ara::get_confirmed_text(), " ال");
    EXPECT_EQ(kb->txt_utf8->txt(), "لا ") << "the field holds it in reading order";
    // the shaping of the typed text in reading order: lam-alef after a space
    const std::vector<uint8_t> le = pop_kb_ara::get_utf16le();
    std::vector<uint16_t> units(le.size() / 2 + 1, 0);
    for (size_t i = 0; i + 1 < le.size(); i += 2)
        units[(units.size() - 2) - i / 2] = (uint16_t)(le[i] | le[i + 1] << 8);  // reversed
    uint16_t out[8] = {};
    const uint16_t n = pop_kb_ara::ArabicFormat(reinterpret_cast<const uint8_t*>(units.data()), units.size(),
                                                reinterpret_cast<uint8_t*>(out), 8);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0], 0xFEFB);
    EXPECT_EQ(out[1], 0x0020);
}

// A keyboard logs its keys' names, never the text typed: not as it shows,
// not when its field is touched, not as the Arabic shaping's code units, on
// each keyboard the chooser opens.
TEST_F(Keyboards, TypedTextNeverReachesTheLog)
{
    const struct {
        int lang;
        const char* popup;
        keys row;
        const char* typed;                // the text, as the keyboard gives it
        std::vector<std::string> unseen;  // what else of it the log must not hold
    } cases[] = {
        {1, "pop_kb", {"q", "u", "i", "x", "=quix", "#txt_utf8", "#btn_yes"}, "quix", {}},
        {0,
         "pop_kb_chi",
         {"#btn_en_lang", "n", "i", "h", "a", "o", "=ni'hao", "1.你好", "=你好", "#txt_utf8", "#btn_yes"},
         "你好",
         {"你", "好", "ni'hao", "nihao"}},
        {8, "pop_kb_rus", {"д", "о", "м", "=дом", "#txt_utf8", "#btn_yes"}, "дом", {"д", "о", "м"}},
        {11, "pop_kb_ara", {"ب", "ل", "ا", "=الب", "#txt_utf8", "#btn_yes"}, "الب", {"ب", "ل", "ا"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        const size_t from = qv_test::log_text().size();
        queue(c.popup, c.row);
        EXPECT_TRUE(QvKeyboardManager::show_appropriate_keyboard(c.lang));
        settle();
        ASSERT_EQ(QvKeyboardManager::get_input_text(), c.typed);
        std::vector<uint8_t> le = utf8_to_utf16le(c.typed);
        if (c.lang == 11) {  // shaped, as the lettering window shapes it
            std::vector<uint8_t> text = pop_kb_ara::get_utf16le();
            text.insert(text.end(), {0, 0});
            std::vector<uint8_t> shaped(text.size() * 2, 0);
            EXPECT_GT(
                pop_kb_ara::ArabicFormat(text.data(), text.size() / 2, shaped.data(), shaped.size() / 2), 0);
        }
        std::vector<std::string> unseen = c.unseen;
        unseen.push_back(c.typed);
        for (size_t i = 0; i + 1 < le.size(); i += 2) {
            const unsigned unit = le[i] | le[i + 1] << 8;
            if (unit >= 0x80)
                unseen.push_back(tprintf("0x%04X", unit));
        }
        const std::string logged = qv_test::log_text().substr(from);
        EXPECT_NE(logged.find("POP_STACK push name=" + std::string(c.popup)), std::string::npos)
            << "logged on";
        for (const std::string& u : unseen)
            EXPECT_EQ(logged.find(u), std::string::npos) << u;
    }
}

TEST_F(Keyboards, TheChooserOpensTheKeyboardOfTheLanguage)
{
    // every language of the language window, and none
    struct {
        int lang;
        const char* popup;
    } cases[] = {
        {0, "pop_kb_chi"}, {1, "pop_kb"},      {2, "pop_kb"},  {3, "pop_kb"},     {4, "pop_kb"},
        {5, "pop_kb"},     {6, "pop_kb"},      {7, "pop_kb"},  {8, "pop_kb_rus"}, {9, "pop_kb"},
        {10, "pop_kb"},    {11, "pop_kb_ara"}, {12, "pop_kb"}, {13, "pop_kb"},    {14, "pop_kb"},
        {15, "pop_kb"},    {16, "pop_kb"},     {-1, "pop_kb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        queue(c.popup, {"#btn_cancel"});
        EXPECT_FALSE(QvKeyboardManager::show_appropriate_keyboard(c.lang));
        settle();
    }
    // the configured language; text that is no number reads 0
    struct {
        const char* val;
        const char* popup;
    } stored[] = {{"8", "pop_kb_rus"}, {"abc", "pop_kb_chi"}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.val);
        write_language(c.val);
        queue(c.popup, {"#btn_cancel"});
        EXPECT_FALSE(QvKeyboardManager::show_appropriate_keyboard());
        settle();
    }
    // the text of the kind opened last, read after OK
    queue("pop_kb_rus", {"д", "а", "#btn_yes"});
    EXPECT_TRUE(QvKeyboardManager::show_appropriate_keyboard(8));
    settle();
    EXPECT_EQ(QvKeyboardManager::get_input_text(), "да");
    // a cancelled keyboard is still the one opened last, its confirmed text kept
    queue("pop_kb_rus", {"#btn_cancel"});
    EXPECT_FALSE(QvKeyboardManager::show_appropriate_keyboard(8));
    settle();
    EXPECT_EQ(QvKeyboardManager::s_current_type, e_kb_rus);
    EXPECT_EQ(QvKeyboardManager::get_input_text(), "да");
    EXPECT_FALSE(QvKeyboardManager::show_appropriate_keyboard_by_type(e_no));
    EXPECT_EQ(QvKeyboardManager::get_input_text(), "");
}

// What the browser asks of the Chinese keyboard reaches it from the window
// floor above: its add-folder flag gives the prompt and is taken once, and
// its lettering view colours the language keys.
TEST_F(Keyboards, PinyinFollowsTheBrowsersFolderNamingAndLetteringView)
{
    pop_kb_chi* kb = static_cast<pop_kb_chi*>(m_app->get_win("pop_kb_chi"));
    const WIN_PATTERN_VIEW view = win_pattern_udisk::win_pattern_view;
    const auto colour = [](qvbtn2* k) {
        return lv_color_to32(lv_obj_get_style_text_color(k->get_xlab()->lv_obj(), LV_PART_MAIN)) & 0xFFFFFF;
    };
    struct {
        const char* what;
        bool add_folder;
        WIN_PATTERN_VIEW view;
        const char* field;  // shown before a key is tapped
        bool red;           // the language keys' text
    } cases[] = {
        {"neither", false, WIN_PATTERN_USB, "", false},
        {"naming a new folder: the prompt", true, WIN_PATTERN_FLASH, "Please name a new folder!", false},
        {"the lettering view: red language keys", false, WIN_PATTERN_ZMK, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win_pattern_udisk::b_add_floder = c.add_folder;
        win_pattern_udisk::win_pattern_view = c.view;
        queue("pop_kb_chi", {std::string("=") + c.field});
        const bool red = c.red;
        act([kb, colour, red] {
            EXPECT_FALSE(win_pattern_udisk::b_add_floder) << "the flag is taken when the keyboard shows";
            if (red) {
                EXPECT_EQ(colour(kb->btn_en_lang), 0xFF0000u);
                EXPECT_EQ(colour(kb->btn_zh_lang), 0xFF0000u);
            } else {
                EXPECT_NE(colour(kb->btn_zh_lang), 0xFF0000u);
            }
        });
        queue("pop_kb_chi", {"#btn_cancel"});
        EXPECT_FALSE(m_app->show_pop(e_kb_chi));
        settle();
    }
    win_pattern_udisk::win_pattern_view = view;
}
