/*
 * Replaces the boot logo in a flash partition with an image file. validate reads only the header,
 * while execute finds the partition, compares sizes, asks the operator, then copies, erases,
 * writes and reboots. Refusals before the question leave the flash untouched; later failures go
 * through fail, which also clears the busy popup and the staging copy.
 */
#include "qv_win/upgrade_strategy_kernel_logo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "drivers/qv_usb.h"
#include "platform/qv_root.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_app.h"
#include "uilt/le_bytes.h"
#include "uilt/log.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

const unsigned k_reboot_pause_s = 3;  // the notice read, the flash settled

void tell(e_pop_type kind, const std::string& text)
{
    log::d("logo upgrade: %s", text.c_str());
    if (app)
        app->show_pop(kind, text);
}

// The busy animation hidden, the staging copy removed, the failure told.
bool fail(e_pop_type kind, const std::string& text)
{
    if (app)
        app->hide_pop(e_gif);
    // The result is ignored because a failed copy may have left no file to remove.
    remove(qv_path(LOGO_STAGING_FILE).c_str());
    tell(kind, text);
    return false;
}

}  // namespace

uint64_t mtd_partition_size(const std::string& device)
{
    const size_t slash = device.rfind('/');
    // The colon ends the name, so "mtd1:" does not match the line of mtd10.
    const std::string name = (slash == std::string::npos ? device : device.substr(slash + 1)) + ":";
    std::ifstream in(qv_path("/proc/mtd"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0)
            continue;
        const char* size = line.c_str() + name.size();
        char* end = nullptr;
        // The size column is hexadecimal without a prefix: "00100000" gives 1048576. Parsing stops
        // at the next blank, and a line without digits yields 0, which execute treats as no room.
        const unsigned long long v = strtoull(size, &end, 16);
        return end == size ? 0 : v;
    }
    return 0;
}

bool KernelLogoUpgradeStrategy::validate(win_pattern_udisk*, const std::string& src_path)
{
    FILE* f = fopen(qv_path(src_path).c_str(), "rb");
    if (!f) {
        tell(e_auto_hide, "Cannot read source file!");
        return false;
    }
    uint8_t head[sizeof(_Z_LOGO_HEADER)];
    const size_t n = fread(head, 1, sizeof(head), f);
    fclose(f);
    if (n < sizeof(head)) {
        tell(e_auto_hide, "Invalid File: File too small!");
        return false;
    }
    // The fields are assembled from little-endian bytes rather than by casting the buffer, so host
    // byte order and alignment do not matter.
    const _Z_LOGO_HEADER h = {le32(head), le32(head + 4), le32(head + 8), le32(head + 12)};
    if (h.type != LOGO_TYPE_IMAGE) {
        tell(e_auto_hide, "Invalid Logo File Type!");
        return false;
    }
    if (h.width == 0 || h.width > LOGO_SIDE_MAX || h.height == 0 || h.height > LOGO_SIDE_MAX) {
        tell(e_auto_hide, "Invalid Logo Resolution!");
        return false;
    }
    return true;
}

bool KernelLogoUpgradeStrategy::execute(win_pattern_udisk*, const std::string& src_path)
{
    const std::string device = find_mtd_device(LOGO_PARTITION_KEY);
    if (device.empty()) {
        tell(e_tip, "Error: Logo partition not found!");
        return false;
    }
    // Without a slash, rfind returns npos and adding 1 wraps to 0, which keeps the whole name.
    const std::string part = device.substr(device.rfind('/') + 1);
    // an image the partition cannot hold is refused before anything is erased
    struct stat st;
    const uint64_t room = mtd_partition_size(device);
    if (stat(qv_path(src_path).c_str(), &st) != 0 || room == 0 || static_cast<uint64_t>(st.st_size) > room) {
        tell(e_err, tprintf("The logo does not fit into %s!", part.c_str()));
        return false;
    }
    // Declining ends here, before the busy popup or the staging file exists, so fail is not
    // needed.
    if (!app || !app->show_pop(e_tip, TEXT_LOGO_ASK))
        return false;
    app->show_pop(e_gif);
    const std::string staged = qv_path(LOGO_STAGING_FILE);
    // the operator's file and folder names reach the copy as they are
    if (shell::run({"/bin/cp", "--", qv_path(src_path), staged}) != 0)
        return fail(e_tip, "Kernel LOGO Copy failed!");
    // Start 0 with count 0 erases to the end of the partition. From here until the write succeeds
    // the old logo is gone.
    if (shell::run({"flash_erase", qv_path(device), "0", "0"}) != 0)
        return fail(e_tip, part + " flash erase failed!");
    // NAND is written in whole pages, so -p pads the last one.
    if (shell::run({"nandwrite", "-p", qv_path(device), staged}) != 0)
        return fail(e_err, "LOGO Write FAILED! Retry immediately!");
    remove(staged.c_str());
    // Cached writes are flushed before the reboot; the sleep blocks the calling thread while the
    // notice is up.
    shell::cmd("sync");
    app->hide_pop(e_gif);
    app->show_pop(e_auto_hide, TEXT_PARAM_REBOOT);
    sleep(k_reboot_pause_s);
    shell::cmd("/sbin/reboot");
    return true;
}
