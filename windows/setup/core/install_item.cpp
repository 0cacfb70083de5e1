/*
 * Holds the state the installer's parts share: five owned item records, which stay null until one
 * is assigned, and the flags that tell how far the installation has come.
 */
#include "windows/setup/core/install_item.h"

namespace setup
{

InstallItem* g_item_package = nullptr;
InstallItem* g_item_usb_driver = nullptr;
InstallItem* g_item_corel_plugin = nullptr;
InstallItem* g_item_cad_plugin = nullptr;
InstallItem* g_item_ai_plugin = nullptr;

std::atomic<int32_t> g_install_phase{0};
std::atomic<bool> g_install_done{false};
std::atomic<bool> g_destination_ready{false};
std::atomic<bool> g_install_cancel{false};
uint8_t g_system_library = 1;

InstallItem InstallItem::sub_record() const
{
    InstallItem copy;
    copy.source = source;
    copy.destination = destination;
    copy.language_name = language_name;
    copy.fail_if_exists = fail_if_exists;
    copy.total_files = total_files;
    // The counts are copied by value, so files counted in the sub-record do not show up in this
    // one.
    copy.copied_files = copied_files;
    copy.progress_window = progress_window;
    copy.progress_message = progress_message;
    copy.selected = selected;
    return copy;
}

void delete_install_items()
{
    for (InstallItem** item :
         {&g_item_package, &g_item_usb_driver, &g_item_corel_plugin, &g_item_cad_plugin, &g_item_ai_plugin}) {
        // Deleting null does nothing, so items never created need no test, and clearing the
        // pointer lets the function run twice.
        delete *item;
        *item = nullptr;
    }
}

void reset_install_state()
{
    g_install_phase = 0;
    g_install_done = false;
    g_destination_ready = false;
    g_install_cancel = false;
    g_system_library = 1;
}

}  // namespace setup
