/*
 * Carries input records between a node and its users and answers which events the node supports.
 * On the panel the calls go to the kernel's device; elsewhere qv_evdev_standin_create first makes
 * a FIFO and capability files, a writer feeds the FIFO, and qv_evdev_caps parses the files back
 * into the kernel's bit layout. format_caps and parse_caps must therefore agree on the word order.
 */
#include "platform/qv_evdev_seam.h"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/qv_files.h"
#include "platform/qv_root.h"

namespace
{

const char* const k_cap_names[] = {"ev", "key", "rel", "abs"};  // by event type 0..3

std::string node_name(const std::string& sys_path)
{
    size_t slash = sys_path.rfind('/');
    return slash == std::string::npos ? sys_path : sys_path.substr(slash + 1);
}

std::string caps_dir(const std::string& sys_path)
{
    return qv_path("/sys/class/input/" + node_name(sys_path) + "/device/capabilities");
}

const char* cap_name(int ev_type)
{
    return ev_type >= 0 && ev_type < 4 ? k_cap_names[ev_type] : nullptr;
}

// "3 1f" -> bits: the last word holds bits 0..63.
int parse_caps(const std::string& text, uint8_t* bits, size_t len)
{
    std::vector<unsigned long long> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(strtoull(w.c_str(), nullptr, 16));
    memset(bits, 0, len);
    // Walks the words from last to first, lowest byte first: "3 1f" puts 0x1f in bits[0] and 0x03
    // in bits[8]. Bytes beyond len are dropped, and bytes without a word stay 0.
    for (size_t i = 0; i < words.size(); i++) {
        unsigned long long word = words[words.size() - 1 - i];
        for (size_t b = 0; b < 8 && i * 8 + b < len; b++)
            bits[i * 8 + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return static_cast<int>(len);
}

std::string format_caps(const std::vector<int>& codes)
{
    int top = 0;
    for (int c : codes)
        top = c > top ? c : top;
    // The highest code sets the word count: codes 0, 1 and 330 need 330 / 64 + 1 = 6 words and
    // give "400 0 0 0 0 3". An empty list still gives one word, "0".
    std::vector<unsigned long long> words(static_cast<size_t>(top / 64 + 1), 0);
    for (int c : codes)
        words[static_cast<size_t>(c / 64)] |= 1ull << (c % 64);
    std::string out;
    for (size_t i = words.size(); i-- > 0;) {
        char w[24];
        snprintf(w, sizeof(w), "%llx", words[i]);
        out += out.empty() ? w : std::string(" ") + w;
    }
    return out + "\n";
}

}  // namespace

int qv_evdev_open(const std::string& sys_path)
{
    // off the panel the node is a FIFO: opened read-write it never blocks on
    // open and never reads as ended while a writer comes and goes
    int mode = qv_on_panel() ? O_RDONLY : O_RDWR;
    return open(qv_path(sys_path).c_str(), mode | O_NONBLOCK | O_CLOEXEC);
}

bool qv_evdev_readable(int fd, int usec)
{
    if (fd < 0)
        return false;
    pollfd p = {fd, POLLIN, 0};
    timespec ts = {usec / 1000000, (usec % 1000000) * 1000L};
    // A timeout or an interrupting signal gives false, as does a hang-up with no data waiting.
    return ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & POLLIN);
}

int qv_evdev_read(int fd, qv_input_record* rec)
{
    ssize_t n = read(fd, rec, sizeof(*rec));
    if (n == static_cast<ssize_t>(sizeof(*rec)))
        return 1;
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // End of file counts as nothing waiting. A short read also lands here and is an error, since
    // part of a record has then been taken from the stream.
    return n == 0 ? 0 : -1;
}

int qv_evdev_caps(int fd, const std::string& sys_path, int ev_type, uint8_t* bits, size_t len)
{
    if (qv_on_panel())
        return ioctl(fd, EVIOCGBIT(ev_type, len), bits);
    const char* name = cap_name(ev_type);
    std::string text;
    if (!name || !qv_read_small_file(caps_dir(sys_path) + "/" + name, &text))
        return -1;
    return parse_caps(text, bits, len);
}

int qv_evdev_open_writer(const std::string& sys_path)
{
    // Write-only with O_NONBLOCK would fail with ENXIO while a FIFO has no reader; read-write
    // opens at once.
    return open(qv_path(sys_path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

qv_input_record qv_evdev_record(uint16_t type, uint16_t code, int32_t value)
{
    timeval now;
    gettimeofday(&now, nullptr);
    return {static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec), type, code, value};
}

bool qv_evdev_write(int fd, const qv_input_record* recs, size_t count)
{
    const ssize_t size = static_cast<ssize_t>(count * sizeof(*recs));
    // A Linux FIFO takes a non-blocking write of up to 4096 bytes whole or not at all, so a batch
    // of up to 256 records never mixes with another writer's; a full FIFO gives false.
    return write(fd, recs, static_cast<size_t>(size)) == size;
}

bool qv_evdev_write(int fd, uint16_t type, uint16_t code, int32_t value)
{
    qv_input_record rec = qv_evdev_record(type, code, value);
    return qv_evdev_write(fd, &rec, 1);
}

bool qv_evdev_standin_create(const std::string& sys_path, const std::vector<qv_evdev_caps_list>& caps)
{
    if (qv_on_panel())
        return false;
    const std::string node = qv_path(sys_path);
    if (!qv_make_dirs(qv_dir_of(node)) || !qv_make_dirs(caps_dir(sys_path)))
        return false;
    struct stat st;
    if (stat(node.c_str(), &st) != 0 && mkfifo(node.c_str(), 0666) != 0)
        return false;
    std::vector<int> types;
    for (const qv_evdev_caps_list& c : caps) {
        types.push_back(c.ev_type);
        if (!cap_name(c.ev_type) ||
            !qv_replace_file(caps_dir(sys_path) + "/" + cap_name(c.ev_type), format_caps(c.codes)))
            return false;
    }
    // Built from the types gathered above: types 1 and 3 set bits 1 and 3 and give "a".
    return qv_replace_file(caps_dir(sys_path) + "/ev", format_caps(types));
}

void qv_evdev_standin_remove(const std::string& sys_path)
{
    if (qv_on_panel())
        return;
    for (const char* name : k_cap_names)
        unlink((caps_dir(sys_path) + "/" + name).c_str());
    unlink(qv_path(sys_path).c_str());
}
