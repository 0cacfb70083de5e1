#include "qv_zpp/qv_ver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

const char* const VER_RECORD_FILE = "/opt/qv_ver_resources_other.dat";
const char* const VER_BASE = "250717a\n";
const char* const g_p_str_version = "V1.0.0 & 20260923D";

// clang-format off
VER_ITEM g_ver[VER_ITEM_TOL] = {
    {"/opt/qv_update",           "250717b\n"},  // earlier updater program
    {"/opt/qv_update2",          "260807b\n"},  // updater program
    {"/opt/qv_update2.config",   "250717b\n"},  // updater configuration (project name)
    {"/opt/gpiortc.ko",          "260425b\n"},  // clock-chip kernel module
    {"/opt/spimod.ko",           "250717b\n"},  // SPI kernel module
    {"/opt/touchmod.ko",         "250717b\n"},  // capacitive touch kernel module
    {"/opt/8188eu.ko",           "250717b\n"},  // USB Wi-Fi driver module
    {"/etc/qv_touch_adjust.dat", "250717b\n"},  // touch calibration file
    {"/opt/fw_printenv",         "250717b\n"},  // boot-loader environment reader
    {"/opt/fw_setenv",           "250717b\n"},  // boot-loader environment writer
    {"/opt/lcd_gif",             "250717b\n"},  // boot animation program
    {"/opt/my2.gif",             "250717b\n"},  // boot animation picture
    {"/opt/ctrlmap.ko",          "250807b\n"},  // control-module register driver
    {"/opt/my_profile.sh",       "250820b\n"},  // shell profile script
    {"/opt/qv_app_launcher",     "260421b\n"},  // boot supervisor
    {"/etc/profile",             "251216b\n"},  // system shell profile
};
// clang-format on

namespace
{

bool s_opt[VER_ITEM_TOL];

const char* const k_calibration_file = "/etc/qv_touch_adjust.dat";
const char* const k_spi_module = "/opt/spimod.ko";

std::string name_of(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Removes an installed file that the new one replaces or invalidates.
void remove_installed(const char* path)
{
    if (unlink(qv_path(path).c_str()) != 0 && errno != ENOENT)
        log::d("remove %s failed: %s", path, strerror(errno));
    sync();
}

bool read_record(const char* path, VER_ITEM* rows, size_t bytes)
{
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f)
        return false;
    bool ok = fread(rows, 1, bytes, f) == bytes;
    fclose(f);
    return ok;
}

}  // namespace

void ver_opt_clear()
{
    memset(s_opt, 0, sizeof(s_opt));
}

bool ver_opt_copy(const VER_ITEM& row, int index)
{
    const std::string source = g.dir_other + name_of(row.path_des);
    if (access(qv_path(source).c_str(), R_OK) != 0)
        return false;
    log::d("install %s -> %s", source.c_str(), row.path_des);
    if (durable_copy(source, row.path_des) && index >= 0 && index < VER_ITEM_TOL)
        s_opt[index] = true;
    sync();
    // a new register driver may change the touch converter: calibrate again
    if (name_of(row.path_des) == "ctrlmap.ko")
        remove_installed(k_calibration_file);
    // the new profile no longer loads the SPI module
    if (name_of(row.path_des) == "my_profile.sh")
        remove_installed(k_spi_module);
    return true;
}

bool ver_cmp(const VER_ITEM* table, const VER_ITEM* record, int count)
{
    bool any = false;
    for (int i = 0; i < count; i++) {
        if (strncmp(table[i].path_des, record[i].path_des, sizeof(table[i].path_des)) != 0)
            continue;
        int c = strncmp(table[i].str_ver, record[i].str_ver, sizeof(table[i].str_ver));
        if (c > 0)
            any = ver_opt_copy(table[i], i) || any;
        else if (c < 0)
            log::d("cmp_ver<=0,%s,%s", table[i].path_des, table[i].str_ver);
    }
    return any;
}

bool ver_add(const VER_ITEM* table, int first, int end)
{
    bool any = false;
    for (int i = first; i < end; i++)
        any = ver_opt_copy(table[i], i) || any;
    return any;
}

void ver_file_write(const char* path, const VER_ITEM* table, const VER_ITEM* record, int count)
{
    std::string bytes;
    for (int i = 0; i < count; i++) {
        const VER_ITEM& row = s_opt[i] ? table[i] : record[i];
        bytes.append(reinterpret_cast<const char*>(&row), sizeof(row));
    }
    if (!durable_replace(path, bytes))
        log::d("ver_file_write: %s not written", path);
    open_to_everyone(path);
}

void ver_resources_other_sync(const char* path, VER_ITEM* table, int count)
{
    if (count <= 0 || count > VER_ITEM_TOL)
        return;
    const size_t full = sizeof(VER_ITEM) * static_cast<size_t>(count);
    struct stat st;
    if (stat(qv_path(path).c_str(), &st) != 0) {
        for (int i = 0; i < count; i++) {
            snprintf(table[i].str_ver, sizeof(table[i].str_ver), "%s", VER_BASE);
            s_opt[i] = true;
        }
        ver_file_write(path, table, table, count);
        return;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    if (size > full) {
        log::d(" VER_ITEM_TOL=%d > oldVER_ITEM_TOL warning !");
        return;
    }
    VER_ITEM record[VER_ITEM_TOL];
    memset(record, 0, sizeof(record));
    const int n = static_cast<int>(size / sizeof(VER_ITEM));
    if (size < full)
        log::d("ss.st_size < (sizeof(VER_ITEM)*tol )");
    if (!read_record(path, record, sizeof(VER_ITEM) * static_cast<size_t>(n)))
        return;
    // a row the old record lacks keeps its path with no version, so a row
    // whose source is missing now is installed at a later start
    for (int i = n; i < count; i++)
        memcpy(record[i].path_des, table[i].path_des, sizeof(record[i].path_des));
    bool any = ver_cmp(table, record, n);
    any = ver_add(table, n, count) || any;
    if (any)
        ver_file_write(path, table, record, count);
}

void sync_other_file()
{
    ver_resources_other_sync(VER_RECORD_FILE, g_ver, VER_ITEM_TOL);
    ver_resources_other_sync(VER_RECORD_FILE, g_ver, VER_ITEM_TOL);
}
