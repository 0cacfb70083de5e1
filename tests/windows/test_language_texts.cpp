// The language files, the languages offered, the system's language and the
// captions taken from the texts.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/language_texts.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_ids.h"

namespace setup_test
{
namespace
{

using namespace setup;

// The hexadecimal form of a text: four digits per unit.
std::string hex(const ustring& text, bool upper = true)
{
    // The bool serves as the index: false picks the lower-case digits, true the upper-case ones.
    static const char* digits[] = {"0123456789abcdef", "0123456789ABCDEF"};
    std::string out;
    for (char16_t c : text) {
        // Highest digit first, so the unit for A, 0x41, becomes 0041.
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[upper][(c >> shift) & 15];
    }
    return out;
}

ustring hex16(const ustring& text, bool upper = true)
{
    return from_utf8(hex(text, upper));
}

// A language file of the given texts, one a line.
std::string language_file(const std::vector<ustring>& lines)
{
    std::string out;
    // An empty text gives an empty line, which still takes up its place in the numbering.
    for (const ustring& l : lines)
        out += hex(l) + "\r\n";
    return out;
}

// Follows the language texts from the files on disk through the offered list and the system's
// choice to the captions on the dialogs. The list, the chosen index and the loaded texts are
// globals, so a later step works on what an earlier one left.
class LanguageTexts : public setup_fixture
{
protected:
    void offer(const ustring& title)
    {
        // A title has to be in both folders to be listed. The contents may stay empty, as listing
        // goes by the file names.
        files.add_file(u"C:\\pkg\\Language\\" + title + u".txt", "");
        files.add_file(u"C:\\pkg\\on_win32\\Product\\Language\\" + title + u".txt", "");
    }
    fake_combo box;
};

TEST_F(LanguageTexts, LanguageFilesAndTheirTitles)
{
    const struct {
        const char16_t* name;
        uint32_t attributes;
        bool language;
        const char16_t* title;
    } cases[] = {
        {u"0041.txt", 0, true, u"0041"},
        {u"x.txt.bak", 0, true, u"x.txt"},
        {u"x.TXT", 0, false, u""},
        {u"h.txt", attr_hidden, false, u""},
        {u"a.txt", attr_directory, false, u""},
        {u".", attr_directory, false, u""},
    };
    // A name counts if it holds .txt in lower case and is neither hidden nor a folder, so
    // x.txt.bak passes. The title is the name without its last four characters and is not decoded
    // here.
    for (const auto& c : cases) {
        EXPECT_EQ(is_language_file(c.name, c.attributes), c.language) << utf8(c.name);
        if (c.language) {
            EXPECT_EQ(language_title(c.name), c.title);
        }
    }
}

TEST_F(LanguageTexts, OnlyTitlesInBothFoldersAreOfferedAndTheyMatchExactly)
{
    EXPECT_FALSE(ListLanguages(box));  // no language folder
    EXPECT_EQ(g_language_names, nullptr);

    // The same name in hexadecimal, but the n is 006E in one folder and 006e in the other.
    files.add_file(u"C:\\pkg\\Language\\" + hex16(u"English") + u".txt", "");
    files.add_file(u"C:\\pkg\\on_win32\\Product\\Language\\" + hex16(u"English", false) + u".txt", "");
    // True means the folder could be listed, even when no title is left to offer.
    ASSERT_TRUE(ListLanguages(box));
    EXPECT_TRUE(box.items.empty());  // the hex digits differ in case

    offer(hex16(u"Deutsche"));
    files.add_file(u"C:\\pkg\\Language\\" + hex16(u"Polski") + u".txt", "");
    ASSERT_TRUE(ListLanguages(box));
    EXPECT_EQ(box.items, (std::vector<ustring>{u"Deutsche"}));
    ASSERT_NE(g_language_names, nullptr);
    // The box shows decoded names while this list keeps the hexadecimal titles in the same order.
    // An index in the box therefore finds the file to load.
    EXPECT_EQ(*g_language_names, (std::vector<ustring>{hex16(u"Deutsche")}));
}

TEST_F(LanguageTexts, TheSystemLocaleChoosesTheDisplayName)
{
    const struct {
        uint32_t lcid;
        const char16_t* name;
    } cases[] = {
        {0x0804, u"中文-简体"},
        {0x0004, u"中文-简体"},
        {0x7804, u"中文-简体"},
        {0x0404, u"中文-繁體"},
        {0x7C04, u"中文-繁體"},
        {0x0401, u"\u0639\u0631\u0628\u0649"},
        {0x4001, u"\u0639\u0631\u0628\u0649"},
        {0x0407, u"Deutsche"},
        {0x1407, u"Deutsche"},
        {0x1807, u"English"},
        {0x5C0A, u"Español"},
        {0x040C, u"Français"},
        {0x3C0C, u"Français"},
        {0x1C0C, u"English"},
        {0x0810, u"Italiano"},
        {0x0411, u"日本語"},
        {0x0412, u"한국어"},
        {0x0415, u"Polski"},
        {0x0816, u"Português"},
        {0x0819, u"Русский"},
        {0x0421, u"Indonesia"},
        {0x042A, u"Tiếng việt"},
        {0x040B, u"Suomalainen"},
        {0x000B, u"English"},
        {0x041F, u"Türk"},
        {0x001F, u"English"},
        {0x0409, u"English"},
        {0x0413, u"English"},
        {0x10407, u"English"},
    };
    // The whole value is compared, not just its language part: 0x0407 and 0x1407 are German, but
    // 0x1807 falls back to English. So does 0x10407, which has a bit set above the low 16.
    for (const auto& c : cases)
        EXPECT_EQ(language_for_lcid(c.lcid), c.name) << std::hex << c.lcid;
}

TEST_F(LanguageTexts, TheSystemLanguageIsSelectedOrTheFirstEntry)
{
    for (const char16_t* name : {u"English", u"Deutsche", u"Polski"})
        offer(hex16(name));
    ASSERT_TRUE(ListLanguages(box));
    shell.lcid = 0x0407;
    EXPECT_TRUE(SelectSystemLanguage(box));
    // The entries stand in the order they were offered, so Deutsche is at 1.
    EXPECT_EQ(g_language_index, 1);
    EXPECT_EQ(box.selected, 1);
    shell.lcid = 0x0411;  // absent
    // False reports that the system's language is not offered. The first entry is selected all the
    // same, so there is still a language to load.
    EXPECT_FALSE(SelectSystemLanguage(box));
    EXPECT_EQ(g_language_index, 0);
    EXPECT_EQ(box.selected, 0);
    ASSERT_NE(chosen_language(), nullptr);
    EXPECT_EQ(*chosen_language(), hex16(u"English"));

    box.reset();
    EXPECT_FALSE(SelectSystemLanguage(box));
    // An empty box has no first entry to fall back on, so nothing is selected.
    EXPECT_EQ(box.selected, -1);
    reset_language_state();
    EXPECT_EQ(chosen_language(), nullptr);  // no list: nothing to load
}

TEST_F(LanguageTexts, AShorterFileKeepsTheTailOfTheEarlierOne)
{
    std::vector<ustring> sixty, ten;
    // One line more than the table's 60 entries, to show that the surplus is dropped.
    for (int i = 0; i < 61; i++)
        sixty.push_back(u"first " + from_utf8(std::to_string(i)));
    for (int i = 0; i < 10; i++)
        ten.push_back(u"second " + from_utf8(std::to_string(i)));
    ten[2].clear();  // an empty line gives an empty entry
    files.add_file(u"C:\\pkg\\Language\\a.txt", language_file(sixty));
    files.add_file(u"C:\\pkg\\Language\\b.txt", language_file(ten));
    ASSERT_TRUE(LoadLanguageTexts(u"a"));
    EXPECT_EQ(LanguageText[59], u"first 59");  // line 61 ignored
    ASSERT_TRUE(LoadLanguageTexts(u"b"));
    EXPECT_EQ(LanguageText[0], u"second 0");
    EXPECT_EQ(LanguageText[2], u"");
    EXPECT_EQ(LanguageText[9], u"second 9");
    // The second file has ten lines and overwrites entries 0 to 9. Loading does not clear the rest
    // first.
    EXPECT_EQ(LanguageText[10], u"first 10");
    EXPECT_EQ(LanguageText[59], u"first 59");

    EXPECT_FALSE(LoadLanguageTexts(u"missing"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // A failed load shows one box and leaves the texts already in place untouched.
    EXPECT_EQ(LanguageText[0], u"second 0");
}

TEST_F(LanguageTexts, MarkersPlaceTheCaptionsInOrderOnly)
{
    // Fills all 60 entries, so no text from an earlier load can stand in for a missing one.
    // Captions sit at fixed distances from a marker: after Phase0 at 3 the title is at +1, Browse
    // at +5, Back at +6 and USB at +14.
    std::vector<ustring> lines(60);
    lines[3] = u"Phase0:product-select";
    lines[4] = u"Title";
    lines[8] = u"Browse";
    lines[9] = u"Back";
    lines[17] = u"USB";
    lines[20] = u"Phase1:installation";
    lines[30] = u"Phase2:end";
    lines[40] = u"Phase3:language";
    lines[42] = u"Go";
    lines[44] = u"Language:";
    files.add_file(u"C:\\pkg\\Language\\t.txt", language_file(lines));
    fake_controls dialog, select_controls;
    fake_progress_view view;
    product_page select(select_controls);
    progress_page progress(view);
    main_dialog_texts texts;
    ASSERT_TRUE(LoadLanguageTexts(u"t"));
    texts.ApplyPhaseTexts(dialog, select, progress);
    // The call before this hands the page its place in the texts; the page's own captions are set
    // here.
    select.ApplyTexts();
    EXPECT_EQ(dialog.texts[window_itself], u"Title");
    EXPECT_EQ(dialog.texts[IDC_BACK], u"Back");
    EXPECT_EQ(dialog.texts[IDC_INSTALL], u"Go");
    EXPECT_EQ(dialog.texts[IDC_LANGUAGE_LABEL], u"Language:");
    // The progress page gets the index of the entry after its marker, 20 + 1.
    EXPECT_EQ(progress.m_pTexts, 21);
    // One text serves both browse buttons.
    EXPECT_EQ(select_controls.texts[IDC_DESTINATION_BROWSE], u"Browse");
    EXPECT_EQ(select_controls.texts[IDC_FESSADO_BROWSE], u"Browse");
    EXPECT_EQ(select_controls.texts[IDC_USB_DRIVER_CHECK], u"USB");

    // "Phase3:language" before "Phase2:end" is not found; a marker on the
    // last line points past the texts and changes nothing
    std::vector<ustring> late(60);
    late[0] = u"Phase0:product-select";
    late[1] = u"Other title";
    late[5] = u"Phase1:installation";
    late[6] = u"Phase3:language";
    late[59] = u"Phase2:end";
    files.add_file(u"C:\\pkg\\Language\\u.txt", language_file(late));
    // A new object and new controls, so a caption or position from the first part cannot hide one
    // that was not set.
    main_dialog_texts fresh;
    fake_controls other;
    ASSERT_TRUE(LoadLanguageTexts(u"u"));
    fresh.ApplyPhaseTexts(other, select, progress);
    EXPECT_EQ(other.texts[window_itself], u"Other title");
    // The search for a marker goes on from the one before it. Phase3 at 6 lies before Phase2 at 59
    // and is passed over, so the install caption is not written.
    EXPECT_EQ(other.texts.count(IDC_INSTALL), 0u);
    EXPECT_EQ(fresh.m_pLanguageTexts, no_text);
}

TEST_F(LanguageTexts, TheLanguageSetUpNamesThePackagesLanguage)
{
    offer(hex16(u"Deutsche"));
    std::vector<ustring> lines = {u"Phase0:product-select", u"Titel"};
    files.add_file(u"C:\\pkg\\Language\\" + hex16(u"Deutsche") + u".txt", language_file(lines));
    shell.lcid = 0x0407;
    // Has to exist before language_setup runs, which stores the chosen language's name in it.
    g_item_package = new InstallItem();
    fake_controls dialog, select_controls;
    fake_progress_view view;
    product_page select(select_controls);
    progress_page progress(view);
    main_dialog_texts texts;
    language_setup(true, box, texts, dialog, select, progress);
    EXPECT_EQ(dialog.texts[window_itself], u"Titel");
    // The decoded name is stored, not the hexadecimal title that names the file.
    EXPECT_EQ(g_item_package->language_name, u"Deutsche");

    // without any language nothing is loaded and nothing is read past the list
    reset_language_state();
    fake_controls untouched;
    // The language files are still on disk, but with false the list is not built again. After the
    // reset there is no chosen language, so no caption is written.
    language_setup(false, box, texts, untouched, select, progress);
    EXPECT_TRUE(untouched.texts.empty());
}

}  // namespace
}  // namespace setup_test
