// Default destination folders: the CorelDRAW and AutoCAD folders from the
// registry, and the package's default folder on the system drive. Each
// returns a folder, or "" when it finds nothing, and shows nothing.
//
// Threads: user-interface thread.
#pragma once

#include "windows/setup/core/setup_text.h"

namespace setup
{

class CInstallCorel
{
public:
    virtual ~CInstallCorel();
    // "Destination" of the first subkey of SOFTWARE\Corel\Setup\ that has one.
    ustring GetCorelDestination();
};

class CInstallCad
{
public:
    virtual ~CInstallCad();
    // The first uninstall entry's "InstallLocation" that contains "\AutoCAD".
    ustring GetUninstallLocation();
    // The first "AcadLocation" two levels below SOFTWARE\Autodesk\AutoCAD.
    ustring GetAcadLocation();
};

class CInstallQvLaser
{
public:
    virtual ~CInstallQvLaser();
    // The system drive's letter, ":\", the package's install_folder and "\";
    // g_item_package must exist.
    ustring GetDefaultInstallPath();
};

}  // namespace setup
