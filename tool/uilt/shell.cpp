/*
 * Runs command lines through the system shell and collects their output. cmd reports only success;
 * cmd_ex gathers lines with my_popen and joins them. cmd and my_popen each take s_lock_cmd, which
 * is not recursive, so cmd_ex calls my_popen without holding it.
 */
#include "tool/uilt/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/qv_root.h"
#include "platform/qv_standin.h"
#include "tool/uilt/log.h"

namespace tool
{

pthread_mutex_t shell::s_lock_cmd = PTHREAD_MUTEX_INITIALIZER;

namespace
{

// A piece with its closing zero must fit a slot of 1024 bytes.
const int k_piece = 1000;  // fgets pieces of at most 999 characters
const int k_slots = 100;
const int k_slot = 1024;

class cmd_lock
{
public:
    cmd_lock() { pthread_mutex_lock(&shell::s_lock_cmd); }
    ~cmd_lock() { pthread_mutex_unlock(&shell::s_lock_cmd); }
    cmd_lock(const cmd_lock&) = delete;
    cmd_lock& operator=(const cmd_lock&) = delete;
};

}  // namespace

bool shell::cmd(const char* cmd)
{
    cmd_lock lock;
    int status = system(qv_standin_line(cmd ? cmd : "").c_str());
    // Nonzero covers a failed start and death by a signal as well as an exit status.
    if (status != 0) {
        log::d("system error");
        return false;
    }
    log::d("pmas() -> system() ok");
    return true;
}

int shell::my_popen(const char* cmd, char (*res)[1024], int count)
{
    cmd_lock lock;
    FILE* fp = popen(qv_standin_line(cmd ? cmd : "").c_str(), "r");
    if (!fp) {
        log::d("error, cannot popen cmd: %s\n", cmd ? cmd : "");
        return -1;
    }
    int filled = 0;
    char piece[k_piece] = {0};
    // The count is tested first, so no piece is read without a slot for it. A line of 1500
    // characters fills two slots, 999 and 501.
    while (filled < count && fgets(piece, sizeof(piece), fp)) {
        size_t n = strlen(piece);
        if (n > 0 && piece[n - 1] == '\n')
            piece[--n] = '\0';
        memcpy(res[filled], piece, n + 1);
        filled++;
        memset(piece, 0, sizeof(piece));
    }
    pclose(fp);
    return filled;
}

bool shell::cmd_ex(const char* cmd, char* retmsg, int msglen)
{
    std::unique_ptr<char[][k_slot]> table(new char[k_slots][k_slot]());
    int n = my_popen(cmd, table.get(), k_slots);
    if (n <= 0)
        return false;
    // The command has already run; without a buffer only its success is told.
    if (!retmsg || msglen < 1)
        return true;
    // With msglen 8 the room is 7: "abcd" and "efgh" become "abcdefg".
    size_t room = static_cast<size_t>(msglen) - 1, used = 0;
    for (int i = 0; i < n && used < room; i++) {
        size_t len = strnlen(table[i], k_slot);
        size_t take = len < room - used ? len : room - used;
        memcpy(retmsg + used, table[i], take);
        used += take;
    }
    retmsg[used] = '\0';
    return true;
}

std::string shell::arg(const std::string& sys_path)
{
    std::string out = "'";
    for (char c : qv_path(sys_path)) {
        // A quote cannot be escaped inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: a'b becomes 'a'\''b'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace tool
