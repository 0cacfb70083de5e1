/*
 * Offers the languages whose files lie in both language folders and loads the texts of the chosen
 * one. File titles are hex-encoded display names: they are compared in that form, decoded for the
 * combo box, and used again as they stand to build a file path. ListLanguages must run before
 * SelectSystemLanguage, which searches the box, and chosen_language then turns the stored index
 * back into a title for LoadLanguageTexts.
 */
#include "windows/setup/core/language_texts.h"

#include <algorithm>

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

ustring LanguageText[language_text_count];
std::vector<ustring>* g_language_names = nullptr;
int32_t g_language_index = 0;

namespace
{
constexpr size_t title_max = 255;

struct lcid_language {
    uint32_t first, last, step;  // the locales first, first + step, ... up to last
    const char16_t* name;
};

// Locales not listed look for "English".
const lcid_language lcid_languages[] = {
    {0x0004, 0x0004, 1, u"中文-简体"},
    {0x0804, 0x0804, 1, u"中文-简体"},
    {0x1004, 0x1004, 1, u"中文-简体"},
    {0x7804, 0x7804, 1, u"中文-简体"},
    {0x0404, 0x0404, 1, u"中文-繁體"},
    {0x0C04, 0x0C04, 1, u"中文-繁體"},
    {0x1404, 0x1404, 1, u"中文-繁體"},
    {0x7C04, 0x7C04, 1, u"中文-繁體"},
    {0x0001, 0x0001, 1, u"\u0639\u0631\u0628\u0649"},
    {0x0401, 0x4001, 0x400, u"\u0639\u0631\u0628\u0649"},
    {0x0007, 0x0007, 1, u"Deutsche"},
    {0x0407, 0x1407, 0x400, u"Deutsche"},
    {0x000A, 0x000A, 1, u"Español"},
    {0x040A, 0x5C0A, 0x400, u"Español"},
    {0x000C, 0x000C, 1, u"Français"},
    {0x040C, 0x180C, 0x400, u"Français"},
    {0x200C, 0x3C0C, 0x400, u"Français"},
    {0x0010, 0x0010, 1, u"Italiano"},
    {0x0410, 0x0810, 0x400, u"Italiano"},
    {0x0011, 0x0011, 1, u"日本語"},
    {0x0411, 0x0411, 1, u"日本語"},
    {0x0012, 0x0012, 1, u"한국어"},
    {0x0412, 0x0412, 1, u"한국어"},
    {0x0015, 0x0015, 1, u"Polski"},
    {0x0415, 0x0415, 1, u"Polski"},
    {0x0016, 0x0016, 1, u"Português"},
    {0x0416, 0x0816, 0x400, u"Português"},
    {0x0019, 0x0019, 1, u"Русский"},
    {0x0419, 0x0819, 0x400, u"Русский"},
    {0x0021, 0x0021, 1, u"Indonesia"},
    {0x0421, 0x0421, 1, u"Indonesia"},
    {0x002A, 0x002A, 1, u"Tiếng việt"},
    {0x042A, 0x042A, 1, u"Tiếng việt"},
    {0x040B, 0x040B, 1, u"Suomalainen"},
    {0x041F, 0x041F, 1, u"Türk"},
};

// Language-file titles of one folder, in listing order; false when it cannot be listed.
bool list_titles(const ustring& relative_pattern, std::vector<ustring>& titles)
{
    std::vector<file_entry> entries;
    if (sys().files->list(GetModuleRelativePath(relative_pattern), entries) != win_error::ok)
        return false;
    for (const file_entry& e : entries) {
        if (is_language_file(e.name, e.attributes))
            titles.push_back(language_title(e.name));
    }
    return true;
}
}  // namespace

void reset_language_state()
{
    for (ustring& text : LanguageText)
        text.clear();
    delete g_language_names;
    g_language_names = nullptr;
    g_language_index = 0;
}

bool is_language_file(const ustring& name, uint32_t attributes)
{
    return name != u"." && name != u".." && !(attributes & (attr_directory | attr_hidden)) &&
           contains(name, u".txt");
}

ustring language_title(const ustring& name)
{
    size_t dot = name.rfind(u'.');
    // Only the last extension goes: "a.b.txt" gives "a.b", and a name without a dot stays whole.
    ustring title = dot == ustring::npos ? name : name.substr(0, dot);
    return title.substr(0, title_max);
}

ustring language_for_lcid(uint32_t lcid)
{
    for (const lcid_language& l : lcid_languages) {
        // A range matches only at whole steps from its first locale. For 0x0407 to 0x1407 with
        // step 0x400, 0x0807 matches because the difference is 0x400, while 0x0809 leaves a
        // remainder of 2 and goes on to the next row. Single locales use step 1, as a step of 0
        // would divide by zero.
        if (lcid >= l.first && lcid <= l.last && (lcid - l.first) % l.step == 0)
            return l.name;
    }
    return u"English";
}

bool ListLanguages(combo_box& box)
{
    std::vector<ustring> own, product;
    // Both folders are listed before anything is replaced, so a failure leaves the old list and
    // the box as they were.
    if (!list_titles(u"Language\\*.*", own) || !list_titles(u"on_win32\\Product\\Language\\*.*", product))
        return false;
    // There cannot be more common titles than the shorter list has. With own titles A, B, C and
    // product titles C, B, the room is 2 and the result is B, C, in the order of the own folder.
    size_t room = std::min(own.size(), product.size());
    auto* names = new std::vector<ustring>();
    for (const ustring& t : own) {
        for (ustring& u : product) {
            if (!u.empty() && u == t && names->size() < room) {
                names->push_back(t);
                // A matched product title is emptied so that a later equal title cannot match it
                // again.
                u.clear();
            }
        }
    }
    // Pointers obtained from chosen_language point into the old list and are invalid from here on.
    delete g_language_names;
    g_language_names = names;
    box.reset();
    // Names are added in list order because SelectSystemLanguage stores a position in the box that
    // chosen_language later uses as a position in the list.
    for (const ustring& name : *g_language_names)
        box.add(HexToText(name));
    return true;
}

bool SelectSystemLanguage(combo_box& box)
{
    ustring sought = language_for_lcid(sys().shell->system_default_lcid());
    int count = box.count();
    for (int i = 0; i < count; i++) {
        if (box.text(i) == sought) {
            g_language_index = i;
            box.select(i);
            return true;
        }
    }
    // The index is 0 even when the box is empty; chosen_language then checks it against the list
    // size and returns null.
    g_language_index = 0;
    box.select(count > 0 ? 0 : -1);
    return false;
}

const ustring* chosen_language()
{
    if (!g_language_names || g_language_index < 0 || size_t(g_language_index) >= g_language_names->size())
        return nullptr;
    return &(*g_language_names)[g_language_index];
}

bool LoadLanguageTexts(ustring title)
{
    ustring path = folder_of(sys().shell->module_path()) + u"language\\" + title + u".txt";
    std::string bytes;
    uint32_t error = sys().files->read_file(path, [&](const char* data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    if (error != win_error::ok) {
        ShowLastErrorBox(u"Cannot open the language file " + path + u": ", error);
        return false;
    }
    size_t at = 0;
    // A file with fewer lines leaves the remaining texts at their previous values, and lines past
    // the last text are ignored. An empty line still takes up its index.
    for (int k = 0; k < language_text_count && at < bytes.size(); k++) {
        size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ustring text(line.begin(), line.end());
        // Where char is signed, byte 0xE4 widens to 0xFFE4; the mask brings it back to 0x00E4, so
        // each unit holds exactly one byte of the file before decoding.
        for (char16_t& c : text)
            c = static_cast<char16_t>(c & 0xFF);
        DecodeAnsiBytes(text);
        LanguageText[k] = HexToText(text);
    }
    return true;
}

}  // namespace setup
