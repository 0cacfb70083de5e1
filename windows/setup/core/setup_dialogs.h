// The installer's dialogs as logic over their controls: the main dialog's
// phase, timer and language decisions, the destination and product page,
// the progress page with its progress codes, and the install worker. The
// Win32 layer owns the windows and calls these from its handlers.
//
// Threads: everything here runs on the user-interface thread except
// InstallWorker, which runs on a thread of its own and shares with the user
// interface only the atomic flags and its posted messages.
#pragma once

#include <cstdint>
#include <vector>

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/setup_controls.h"
#include "windows/setup/core/setup_text.h"

namespace setup
{

// A position in LanguageText: the index of line 1 of a block, or none.
constexpr int no_text = -1;

// ---- main dialog -------------------------------------------------------

constexpr unsigned timer_status = 22;  // every 100 ms
constexpr unsigned timer_status_ms = 100;
constexpr unsigned timer_language = 1;  // never started by the installer
extern const ustring main_title;        // "Extract installation files"

enum class install_action {
    nothing,
    start_worker,    // start InstallWorker; the phase becomes 0
    cancel_and_end,  // stop the worker, phase 0, end with Cancel
    end_ok,          // end the dialog with OK
};
// What a press of Install does in a phase. While a worker runs, nothing:
// one worker at a time.
install_action install_press_action(int32_t phase, bool worker_running);

struct status_tick {
    bool install_enabled;
    bool end_ok;
};
// Timer 22: Install is available once a destination is known and while no
// worker runs; the dialog ends once the worker is done.
status_tick status_timer_tick(bool destination_ready, bool install_done, bool worker_running);

class product_page;
class progress_page;

// The main dialog's positions in the language texts and their captions.
class main_dialog_texts
{
public:
    // Finds the markers and puts the texts on the dialog and its pages.
    void ApplyPhaseTexts(dialog_controls& dialog, product_page& select, progress_page& progress);
    int m_pProductSelectTexts = no_text;
    int m_pLanguageTexts = no_text;
};

// The language set-up of timer 1 (steps 1 and 2 when `list`), or of a
// change of the combo box's selection (steps 3 to 6).
void language_setup(bool list, combo_box& box, main_dialog_texts& texts, dialog_controls& dialog,
                    product_page& select, progress_page& progress);

// ---- destination and product page ------------------------------------

// The root strings of all removable drives, in the system's order.
void GetRemovableDrives(std::vector<ustring>& drives);
extern const ustring no_drive_text;  // "Please insert a USB drive to continue!"

class product_page
{
public:
    explicit product_page(dialog_controls& controls) : m_controls(controls) {}
    // The page's initialisation after its controls are bound.
    void init();
    // The captions of the page from its block of language texts.
    void ApplyTexts();
    void on_show(bool shown);
    // A click (BN_CLICKED) from one of the page's controls.
    void on_clicked(int id);

    int m_pTexts = no_text;
    bool m_system_library = true;  // bound to check box 1017

private:
    void choose_destination();
    void package_clicked();
    void usb_driver_clicked();
    void plugin_checked(int row);
    void plugin_browse(int row);
    dialog_controls& m_controls;
};

// Rewrites the export file of every plug-in item that exists.
void WriteExportFiles();
// The export file's bytes for a plug-in item (its work_path given a
// trailing backslash first).
std::string export_file_bytes(InstallItem& plugin);

// ---- progress page -----------------------------------------------------

// Images of the status tree.
constexpr int image_waiting = 0;
constexpr int image_failed = 1;
constexpr int image_installed = 2;

// Codes of WM_INSTALL_PROGRESS.
constexpr uint32_t code_run_succeeded = 3;
constexpr uint32_t code_run_failed = 5;
constexpr uint32_t code_package_copied = 102;
constexpr uint32_t code_package_failed = 103;
constexpr uint32_t code_percentage = 0xFFFF;

// What a progress code does to the page.
enum class bar_move { none, to_lower, to_upper, to_half, to_argument };
enum class progress_entry { none, package, usb_driver, brintel, gorvim, fessado };
struct progress_action {
    bar_move bar;
    progress_entry entry;
    int image;
};
progress_action progress_code_action(uint32_t code);

class progress_page
{
public:
    explicit progress_page(progress_view& view) : m_view(view) {}
    void init();
    void on_show(bool shown);
    void on_progress(uint32_t code, intptr_t argument);

    int m_nLower = 0;
    int m_nUpper = 100;
    progress_view::entry m_hPackageEntry = 0;
    progress_view::entry m_hUsbDriverEntry = 0;
    progress_view::entry m_hBrintelEntry = 0;
    progress_view::entry m_hGorvimEntry = 0;
    progress_view::entry m_hFessadoEntry = 0;
    int m_pTexts = no_text;

private:
    progress_view& m_view;
};

// ---- install worker ---------------------------------------------------

// What one run of the worker gets: its own copy of the package record, taken
// when Install was pressed, and where the progress page's handle lies.
struct install_run {
    bool has_package = false;
    InstallItem package;
    const uintptr_t* progress_window = nullptr;
};
// The run's record made from g_item_package.
install_run make_install_run(const uintptr_t* progress_window);
extern const ustring install_ok_text;      // "OK"
extern const ustring install_failed_text;  // "Installation failed!"
// Copies the package, writes its manifest, reports the end and sets
// g_install_done. Exit code 1.
uint32_t InstallWorker(install_run& run);

}  // namespace setup
