/*
 * Each call asks qv_on_panel() again: on the panel it hands the ioctl a pointer to its argument,
 * elsewhere the select only keeps the offset for the lines written after it.
 */
#include "platform/qv_ioremap_seam.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/qv_root.h"

namespace
{

uint32_t s_selected = 0;  // the stand-in's selected register

}  // namespace

int qv_ioremap_open(const std::string& sys_path)
{
    // No O_CREAT: off the panel the open fails unless the record file is already there.
    return open(qv_path(sys_path).c_str(), (qv_on_panel() ? O_RDWR : O_WRONLY | O_APPEND) | O_CLOEXEC);
}

int qv_ioremap_select(int fd, uint32_t offset)
{
    if (qv_on_panel())
        return ioctl(fd, QV_IOREMAP_SELECT, &offset);
    // One value for the whole process, whatever fd is given, so a select must come before the
    // writes meant for it.
    s_selected = offset;
    return 0;
}

int qv_ioremap_write(int fd, uint32_t value)
{
    if (qv_on_panel())
        return ioctl(fd, QV_IOREMAP_WRITE, &value);
    char line[40];
    int n = snprintf(line, sizeof(line), "0x%X=0x%X\n", s_selected, value);
    return write(fd, line, static_cast<size_t>(n)) == n ? 0 : -1;
}
