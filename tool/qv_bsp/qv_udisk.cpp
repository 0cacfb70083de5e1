/*
 * Finds a disk by running shell commands and judges the outcome from the mount table, not from the
 * commands' exit status. qv_mount_udisk lists the nodes, keeps or gives up what is already
 * mounted, then mounts one node at a time and looks for the package entry. No state is kept
 * between calls, so a caller can repeat the call until a disk turns up.
 */
#include "tool/qv_bsp/qv_udisk.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/qv_root.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"
#include "tool/uilt/tool_env.h"

namespace tool
{

namespace
{

const char* const k_mount_point = "/mnt/udisk";
const int k_max_nodes = 32;

// The mount table's escapes (\040 for a blank, ...) undone.
std::string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); i++) {
        // A first digit of at most 3 keeps the value within a byte: \040 gives 0 * 64 + 4 * 8 + 0
        // = 32, a blank. The length test leaves a backslash too near the end as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The nodes "/dev/sd*" as system paths, in listing (name) order.
std::vector<std::string> disk_nodes()
{
    std::unique_ptr<char[][1024]> rows(new char[k_max_nodes][1024]());
    // The pattern stands outside shell::arg so that the shell expands it. With no node ls fails
    // and its message is discarded.
    int n =
        shell::my_popen(("ls " + shell::arg("/dev") + "/sd* 2>/dev/null").c_str(), rows.get(), k_max_nodes);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        if (strstr(rows[i], "/dev/sd"))
            out.push_back(qv_unpath(rows[i]));
    return out;
}

// An empty package name accepts whatever disk is mounted.
bool has_package(const std::string& package)
{
    return package.empty() || access(qv_path(std::string(k_mount_point) + "/" + package).c_str(), F_OK) == 0;
}

}  // namespace

bool is_path_mounted(const char* target_path)
{
    FILE* f = fopen(qv_path("/proc/mounts").c_str(), "r");
    if (!f)
        return false;
    const std::string want = qv_path(target_path ? target_path : "");
    bool found = false;
    char* line = nullptr;
    size_t cap = 0;
    while (!found && getline(&line, &cap, f) > 0) {
        const char* sp = strchr(line, ' ');
        if (!sp)
            continue;
        // The mount point is the second field: "/dev/sda1 /mnt/udisk vfat ..." yields
        // "/mnt/udisk". It is compared whole, so "/mnt/udisk2" does not match.
        const char* end = strpbrk(sp + 1, " \n");
        std::string point(sp + 1, end ? static_cast<size_t>(end - sp - 1) : strlen(sp + 1));
        found = unescape(point) == want;
    }
    // getline reuses and grows one buffer over all the lines, so it is freed once, after the loop.
    free(line);
    fclose(f);
    if (found && !k_launcher)
        log::d("is_path_mounted: Found /mnt/udisk in /proc/mounts!!");
    return found;
}

bool qv_mount_udisk(const std::string& package)
{
    const std::vector<std::string> nodes = disk_nodes();
    if (nodes.empty())
        return false;
    if (is_path_mounted(k_mount_point)) {
        log::d("USB already mounted.");
        if (has_package(package))
            return is_path_mounted(k_mount_point);
        // another disk may carry the package: give the mount point back
        log::d("No %s on the mounted disk; trying the others.", package.c_str());
        shell::cmd("umount " + shell::arg(k_mount_point));
    }
    // With sda, sda1, sdb and sdb1 listed, sdb1 is tried first and sda last. A disk unmounted just
    // above is among them and gets tried again.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        log::d("Detect USB: %s, mounting...", node->c_str());
        shell::cmd("mount " + shell::arg(*node) + " " + shell::arg(k_mount_point));
        if (!is_path_mounted(k_mount_point))
            continue;
        if (has_package(package))
            return true;
        log::d("No %s on %s.", package.c_str(), node->c_str());
        // Frees the mount point, so that the next node is not mounted on top of this one.
        shell::cmd("umount " + shell::arg(k_mount_point));
    }
    return false;
}

const char* udisk_wait_line(int pass)
{
    static const char* const k_lines[4] = {"Waiting for USB-disk.   ", "Waiting for USB-disk..  ",
                                           "Waiting for USB-disk... ", "Waiting for USB-disk...."};
    // The second modulo keeps the index in 0..3 for a negative pass too: -1 gives 3.
    return k_lines[(pass % 4 + 4) % 4];
}

}  // namespace tool
