// The installer's language texts: the 60 texts of the chosen language, the
// languages offered (those present in both language folders) and the one
// chosen, and the hex-encoded language files.
//
// Threads: user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "windows/setup/core/setup_controls.h"
#include "windows/setup/core/setup_text.h"

namespace setup
{

constexpr int language_text_count = 60;

extern ustring LanguageText[language_text_count];
// The titles (hex-encoded display names) of the offered languages; null until
// ListLanguages first succeeds. Room for one entry more than languages.
extern std::vector<ustring>* g_language_names;
extern int32_t g_language_index;

// Empties the texts, deletes the list, index 0.
void reset_language_state();

// True when a folder entry is a language file.
bool is_language_file(const ustring& name, uint32_t attributes);
// A language file's title: its name without the last extension.
ustring language_title(const ustring& name);
// The display name sought for a system default locale.
ustring language_for_lcid(uint32_t lcid);

// Rebuilds g_language_names from the titles found in both language folders
// and fills the combo box with their display names; false, with nothing
// changed, when a folder cannot be listed.
bool ListLanguages(combo_box& box);
// Selects the entry of the system's default locale and sets g_language_index;
// false when it is absent, and then the first entry is taken.
bool SelectSystemLanguage(combo_box& box);
// Replaces texts from the language file of a title; false, after a message
// box, when the file cannot be opened.
bool LoadLanguageTexts(ustring title);
// The chosen entry of g_language_names; null when the list holds none there.
const ustring* chosen_language();

}  // namespace setup
