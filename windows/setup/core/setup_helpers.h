// The installer's shared string and file helpers, and its path rules.
#pragma once

#include <string>

#include "windows/setup/core/setup_text.h"

namespace setup
{

// The running program's folder (ending with a backslash) followed by a
// relative path; "" when the program's path cannot be had.
ustring GetModuleRelativePath(const ustring& relative);
// True when the folder (ending with a backslash) lists an entry of exactly
// that name (case-sensitive).
bool FolderHasEntry(const ustring& folder, const ustring& name);
// The full path of the index-th program file directly in a folder, in
// listing order, or "".
ustring FindProgramFile(const ustring& folder, int index);
// True when a file name is a program file by the installer's rule.
bool is_program_file_name(const ustring& name);
// Takes the low byte of each unit as an ANSI byte and decodes the bytes in
// the system's ANSI code page, in place. Always true.
bool DecodeAnsiBytes(ustring& text);
// Decodes four hexadecimal digits per UTF-16 unit; a zero unit ends the text.
ustring HexToText(const ustring& hex);
// Every backslash doubled.
ustring DoubleBackslashes(const ustring& text);
// Appends the text in the system's ANSI code page to a file's bytes, without
// a terminator. Always true.
bool WriteAnsiText(const ustring& text, std::string& file_bytes);

// The style of a message box as the installer shows every box: an OK or OK
// and Cancel box that names no icon of its own shows the exclamation icon.
unsigned message_box_style(unsigned type);

// The application name: the program's file name without its extension.
ustring application_name(const ustring& module_path);
// The folder part of a path, up to and with its last backslash ("" without one).
ustring folder_of(const ustring& path);

// The root of a path: "D:\" for D:\any\folder, "\\server\share\" for a UNC
// path; a text shorter than a drive root stays whole.
ustring path_root(const ustring& path);
// The form of a path that the system takes at any length: "\\?\" before a
// drive path, "\\?\UNC\" in place of the "\\" of a UNC path, once the path
// is long enough to need it; other paths unchanged.
ustring extended_path(const ustring& path);
// True when `inner` is `outer` or lies inside it (as folders, case-insensitive).
bool path_inside(const ustring& inner, const ustring& outer);

}  // namespace setup
