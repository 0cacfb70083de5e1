// The Illustrator plug-in locator: finds an Illustrator shortcut in the
// Start-menu and desktop folders, reads its target, tells the version from
// the path and derives the plug-in folder.
//
// Threads: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "windows/setup/core/setup_text.h"

namespace setup
{

// Special folders searched (CSIDL values).
constexpr int csidl_desktop = 0x00;
constexpr int csidl_programs = 0x02;
constexpr int csidl_startmenu = 0x0B;
constexpr int csidl_common_startmenu = 0x16;
constexpr int csidl_common_programs = 0x17;
constexpr int csidl_common_desktopdirectory = 0x19;

// The local base path stored in a shortcut file's bytes (8-bit text in the
// thread's code page), or "" when the bytes hold none.
std::string shell_link_local_base_path(const std::string& bytes);

class CQVInstallFessado
{
public:
    virtual ~CQVInstallFessado();
    // The plug-in folder of the first Illustrator met through a shortcut, or "".
    ustring GetPluginFolder();
    // The plug-in folder for a path inside an Illustrator installation; sets
    // m_nVersion when the path holds a version mark. "" for an empty path.
    ustring GetPluginFolderFromPath(ustring path);
    // Walks the folder of a pattern ("<folder>\*.*") for the first
    // Illustrator shortcut and leaves its target in result ("" when none).
    void FindIllustratorShortcut(const ustring& pattern, ustring& result);
    // The local target path of a shortcut file, or "".
    void ReadShortcutTarget(const ustring& file, ustring& target);

    int32_t m_nVersion = 0;  // 0 none, 1 CS2, 2 CS3, 3 CS4, 4 CS5, 5 CS6, 6 CC
};

}  // namespace setup
