/*
 * Delivers one hot-plug event per call, from a netlink datagram or from a line of the FIFO. A
 * datagram is complete in itself, but a FIFO read may bring several lines or part of one, so the
 * bytes not yet handed out wait in s_pending between calls. That buffer is shared by the whole
 * process and guarded by its mutex, which suits one open reader at a time.
 */
#include "platform/qv_uevent_seam.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/qv_files.h"
#include "platform/qv_root.h"

namespace
{

const int k_rcvbuf = 1024;
const size_t k_line_max = 2048;

std::mutex s_pending_lock;
std::string s_pending;  // bytes of the FIFO past the last line handed out

int open_netlink()
{
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    int size = k_rcvbuf;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    sockaddr_nl addr;
    memset(&addr, 0, sizeof(addr));
    addr.nl_family = AF_NETLINK;
    // Netlink addresses are unique, so a second socket bound with this process id would fail in
    // bind().
    addr.nl_pid = static_cast<uint32_t>(getpid());
    addr.nl_groups = 1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Copies the first line of s_pending (without its newline) into buf.
int take_line(char* buf, size_t size)
{
    size_t nl = s_pending.find('\n');
    if (nl == std::string::npos) {
        // No newline yet: the part line stays until a later read completes it.
        if (s_pending.size() < k_line_max)
            return 0;
        nl = s_pending.size();  // an overlong line is handed out in pieces
    }
    // A line longer than size - 1 is cut to fit; the erase below still drops all of it.
    size_t n = nl < size - 1 ? nl : size - 1;
    memcpy(buf, s_pending.data(), n);
    buf[n] = '\0';
    // Takes the newline too, when there is one, so that the next line starts at position 0.
    s_pending.erase(0, nl < s_pending.size() ? nl + 1 : nl);
    return static_cast<int>(n);
}

int recv_fifo(int fd, char* buf, size_t size, int timeout_ms)
{
    std::lock_guard<std::mutex> lk(s_pending_lock);
    // Buffered lines go first: after one read of "a\nb\n" the FIFO is empty, and poll() would wait
    // although "b" is here.
    int n = take_line(buf, size);
    if (n > 0)
        return n;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return 0;
    char chunk[k_line_max];
    ssize_t got = read(fd, chunk, sizeof(chunk));
    // Nothing to read or a signal is no error, only a call without an event.
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    s_pending.append(chunk, static_cast<size_t>(got));
    // Still 0 when the bytes read hold no full line.
    return take_line(buf, size);
}

int recv_netlink(int fd, char* buf, size_t size, int timeout_ms)
{
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return 0;
    // With one byte less asked for below, the zero after the received bytes ends the text.
    memset(buf, 0, size);
    ssize_t n = recv(fd, buf, size - 1, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    // the fields are NUL-separated: join them so that a search sees them all
    for (ssize_t i = 0; i < n; i++)
        if (buf[i] == '\0')
            buf[i] = '\n';
    return static_cast<int>(n);
}

}  // namespace

int qv_uevent_open()
{
    if (qv_on_panel())
        return open_netlink();
    const std::string path = qv_uevent_standin_path();
    struct stat st;
    if (!qv_make_dirs(qv_dir_of(path)) || (stat(path.c_str(), &st) != 0 && mkfifo(path.c_str(), 0666) != 0))
        return -1;
    std::lock_guard<std::mutex> lk(s_pending_lock);
    // A new opening starts without the remains of an earlier one.
    s_pending.clear();
    // Being a writer as well, the reader never sees end of file when a sender closes, which would
    // make poll() return at once from then on.
    return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

void qv_uevent_close(int fd)
{
    if (fd >= 0)
        close(fd);
}

int qv_uevent_recv(int fd, char* buf, size_t size, int timeout_ms)
{
    // Two bytes are the least that hold one character and its terminator.
    if (fd < 0 || !buf || size < 2)
        return -1;
    return qv_on_panel() ? recv_netlink(fd, buf, size, timeout_ms) : recv_fifo(fd, buf, size, timeout_ms);
}

std::string qv_uevent_standin_path()
{
    return qv_root() + "/.standin/uevent";
}

bool qv_uevent_standin_send(const std::string& event)
{
    if (qv_on_panel())
        return false;
    // A non-blocking open for writing fails when no one has the FIFO open for reading, instead of
    // waiting for a reader.
    int fd = open(qv_uevent_standin_path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string line = event + "\n";
    // The whole line goes out in one write, so that short events of several senders do not mix.
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return ok;
}
