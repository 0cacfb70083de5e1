/*
 * Builds the directory tree for a run of the panel program, and starts and reaps the processes
 * around it. The layout functions run mkdir and cp through start_process() and wait_process(),
 * write the small files with write_host_file(), and return false when a step fails.
 * start_process() returns right after the fork, so a program that cannot be executed shows up only
 * later, as status 127 from wait_process(). Whoever gets a pid has to wait for it.
 */
#include "sim/qv_panel_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qv_sim
{

// With pad 2 the first entry is named "part0xx"; with n 0 only the header line is returned.
std::string mtd_listing(int n, size_t pad)
{
    std::string s = "dev:    size   erasesize  name\n";
    for (int i = 0; i < n; i++)
        s += "mtd" + std::to_string(i) + ": 00100000 00020000 \"part" + std::to_string(i) +
             std::string(pad, 'x') + "\"\n";
    return s;
}

pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    // The pointers refer to the strings in argv, which the child has as its own copy after the
    // fork. execv needs the null pointer at the end.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // putenv keeps the pointer instead of copying the text, which works here because env outlives
    // the exec.
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    int null_fd = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; fd++)
        dup2(null_fd, fd);
    execv(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit would
    // run and flush a second time.
    _exit(127);
}

int wait_process(pid_t pid, int seconds)
{
    // A failed fork's -1 must not get further: waitpid would take it as any child, and kill as
    // every process it may signal.
    if (pid <= 0)
        return -1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        int status = 0;
        // A child ended by SIGKILL (9) gives 137. The check comes before the time test, so even a
        // limit of 0 seconds looks once.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    } while (std::chrono::steady_clock::now() < limit);
    kill(pid, SIGKILL);
    // After the kill this wait may block; it collects the child so that no zombie is left.
    waitpid(pid, nullptr, 0);
    return -1;
}

pid_t start_board_program(const std::string& board, const std::string& root)
{
    pid_t pid = start_process({board, "--root", root}, {});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(k_board_start_s);
    // The appearance of the device node is the sign that the board is up. The pid is returned
    // whether it appeared or the time ran out.
    while (access((root + "/dev/ttyO1").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < limit)
        usleep(10000);
    return pid;
}

std::string read_host_file(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty string as an empty file.
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

bool write_host_file(const std::string& path, const std::string& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // so that the file is closed even after a short fwrite.
    return fclose(f) == 0 && ok;
}

bool lay_out_panel_root(const std::string& root, const std::string& stage, const std::string& program,
                        int partitions, bool identity)
{
    // The order matters: the root must exist before the stage is copied into it, and the program
    // goes into a folder that the stage brings along. The "/." copies the stage's contents rather
    // than the folder itself.
    const std::vector<std::vector<std::string>> steps = {
        {"/bin/mkdir", "-p", root + "/tmp", root + "/dev", root + "/proc", root + "/mnt/factory"},
        {"/bin/cp", "-a", stage + "/.", root},
        {"/bin/cp", program, root + "/opt/QV3KA90N/QV3KA90N"},
    };
    for (const auto& argv : steps)
        if (wait_process(start_process(argv, {}), 60) != 0)
            return false;
    bool ok = write_host_file(root + "/proc/mtd", mtd_listing(partitions));
    if (identity) {
        // Year in the low 7 bits, month from bit 7, day from bit 11: 25 + 1152 + 47104 = 48281, or
        // 0xBC99, stored low byte first as 99 BC.
        const uint16_t date = 25 | 9 << 7 | 23 << 11;  // 2025-09-23, number 7
        ok = write_host_file(root + "/mnt/factory/qv_factory.dat", "ABjy01") && ok;
        ok = write_host_file(
                 root + "/mnt/factory/qv_factory_id.dat",
                 std::string{static_cast<char>(date & 0xFF), static_cast<char>(date >> 8), 7, 0}) &&
             ok;
    }
    return ok;
}

bool lay_out_wired_network(const std::string& root, const std::string& ip)
{
    // Everything before the last dot, so that the router and the DNS server become host 1 of the
    // same network as ip.
    const std::string net = ip.substr(0, ip.rfind('.'));
    return wait_process(start_process({"/bin/mkdir", "-p", root + "/opt", root + "/.standin"}, {}), 30) ==
               0 &&
           write_host_file(root + "/opt/qv_Ethernet.conf",
                           "# Network configuration\nENABLE=1\nMODE=1\nIP=0.0.0.0\nNETMASK=0.0.0.0\n"
                           "GATEWAY=0.0.0.0\nDNS=0.0.0.0\nINTERFACE=eth0\n") &&
           write_host_file(root + "/.standin/dhcp.eth0",
                           "ip " + ip + "\nmask 255.255.255.0\nrouter " + net + ".1\ndns " + net + ".1\n");
}

}  // namespace qv_sim
