/*
 * Runs I2C messages on the bus device, or answers them from a reply file whose reads start at byte
 * 0 whatever was written before.
 */
#include "platform/qv_i2c_seam.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/qv_files.h"
#include "platform/qv_root.h"

namespace
{

// One message against the reply file.
bool standin_message(int fd, i2c_msg* m)
{
    if (!(m->flags & I2C_M_RD)) {
        char one;
        // The written bytes are not kept; one readable byte in the file is enough.
        return pread(fd, &one, 1, 0) == 1;  // a device is there to take it
    }
    return pread(fd, m->buf, m->len, 0) == static_cast<ssize_t>(m->len);
}

int standin_transfer(int fd, i2c_msg* msgs, int count)
{
    // Stops at the first failing message; buffers of earlier reads stay filled.
    for (int i = 0; i < count; i++) {
        if (!standin_message(fd, &msgs[i])) {
            errno = EREMOTEIO;
            return -1;
        }
    }
    return 0;
}

}  // namespace

int qv_i2c_open(const std::string& sys_path)
{
    return open(qv_path(sys_path).c_str(), O_RDWR | O_CLOEXEC);
}

int qv_i2c_transfer(int fd, i2c_msg* msgs, int count)
{
    if (!qv_on_panel())
        return standin_transfer(fd, msgs, count);
    i2c_rdwr_ioctl_data data;
    data.msgs = msgs;
    data.nmsgs = static_cast<uint32_t>(count);
    // On success I2C_RDWR returns the number of messages done, turned into 0 here.
    return ioctl(fd, I2C_RDWR, &data) < 0 ? -1 : 0;
}

bool qv_i2c_standin_set_reply(const std::string& sys_path, const std::vector<uint8_t>& reply)
{
    const std::string path = qv_path(sys_path);
    // The file is swapped by rename, so a descriptor already open keeps giving the earlier reply
    // until the bus is reopened.
    return !qv_on_panel() && qv_make_dirs(qv_dir_of(path)) &&
           qv_replace_file(path, std::string(reply.begin(), reply.end()));
}
