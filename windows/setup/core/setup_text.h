// Texts of the installer: wide (UTF-16) throughout, as Windows keeps them.
// The portable core uses char16_t; on Windows a char16_t text is the same
// sequence of units as a wide-character text.
#pragma once

#include <cstddef>
#include <string>

namespace setup
{

using ustring = std::u16string;

inline bool ends_with(const ustring& text, char16_t c)
{
    return !text.empty() && text.back() == c;
}

// The text with a backslash appended when it does not end with one.
inline ustring with_backslash(ustring text)
{
    if (!ends_with(text, u'\\'))
        text += u'\\';
    return text;
}

// The text without one trailing backslash.
inline ustring without_backslash(ustring text)
{
    if (ends_with(text, u'\\'))
        text.pop_back();
    return text;
}

inline bool contains(const ustring& text, const ustring& part)
{
    return text.find(part) != ustring::npos;
}

// Case-insensitive comparison as file names compare on Windows (ASCII and
// Latin-1 letters folded; other units compared as they are).
char16_t fold_case(char16_t c);
bool same_path(const ustring& a, const ustring& b);
bool path_starts_with(const ustring& path, const ustring& prefix);

// UTF-8 <-> UTF-16 (the manifest's paths; tests).
std::string to_utf8(const ustring& text);
ustring from_utf8(const std::string& text);

}  // namespace setup
