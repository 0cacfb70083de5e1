// The installer's record of one installable item, the five item globals,
// the installation flags and the copy engine's class.
//
// Threads: the records and g_system_library belong to the user-interface
// thread; the install worker works on its own copy of the package record.
// The flags are atomics, each written whole.
#pragma once

#include <atomic>
#include <cstdint>

#include "windows/setup/core/setup_text.h"

namespace setup
{

// The progress message, always posted to the progress page's window:
// wParam a code, lParam its argument.
constexpr uint32_t WM_INSTALL_PROGRESS = 0x0400 + 100;

struct InstallItem {
    ustring source;       // where the files come from
    ustring destination;  // where they go
    ustring work_path;    // the host program's folder (plug-ins)
    ustring language_name = u"中文-简体";
    ustring subfolder;       // put between work_path and "workPath.txt"
    ustring install_folder;  // the default folder's name on the system drive
    ustring program_name;    // the package's program name without ".exe"
    int32_t fail_if_exists = 0;
    int32_t total_files = 0;   // the progress denominator
    int32_t copied_files = 0;  // files handled so far, skipped ones included
    uintptr_t progress_window = 0;
    uint32_t progress_message = WM_INSTALL_PROGRESS;
    bool selected = true;

    // The record the copy engine makes for a sub-folder: it carries source,
    // destination, language_name, fail_if_exists, the counts, the progress
    // window and message and selected; the other texts start empty.
    InstallItem sub_record() const;
};

extern InstallItem* g_item_package;
extern InstallItem* g_item_usb_driver;
extern InstallItem* g_item_corel_plugin;
extern InstallItem* g_item_cad_plugin;
extern InstallItem* g_item_ai_plugin;

// Deletes every item record that exists and clears its global.
void delete_install_items();

// The installation phase; what a press of Install does in each is decided by
// install_press_action (setup_dialogs.h).
extern std::atomic<int32_t> g_install_phase;
// Set by the worker as its last act; never cleared while the program runs.
extern std::atomic<bool> g_install_done;
// Set once a destination drive is known; never cleared while the program runs.
extern std::atomic<bool> g_destination_ready;
// Set to make a running copy stop at its next entry.
extern std::atomic<bool> g_install_cancel;
// Follows the system library check box of the product page.
extern uint8_t g_system_library;

// Resets the flags and the phase to their values at program start.
void reset_install_state();

// The copy engine. It keeps no state; callers make one on the stack.
class CInstallAssist
{
public:
    virtual ~CInstallAssist();
    // Files (not folders) below a folder, all levels; 0 for an empty text or
    // a folder that cannot be listed.
    int CountFiles(const ustring& folder);
    // Copies the tree item->source to item->destination (see copy_engine.cpp):
    // 1 when the whole tree was handled, 0 when the copy stopped on a failure
    // (the user has seen why) or was cancelled.
    int CopyFolder(InstallItem* item);
};

// Shows text followed by the system's description of an error in an OK box.
void ShowLastErrorBox(const ustring& text, uint32_t error);

// True when a path below the package's top folder (its relative path, with
// backslashes) is the installer itself, the running program (its path
// relative to the top, "" when it runs from elsewhere), and is left out of
// the copy.
bool is_installer_file(const ustring& relative_path, const ustring& own_relative_path);

}  // namespace setup
