// A chosen background load: child processes that each keep one core busy
// for as long as the load lives (and no longer than the benchmark: each dies
// with its parent).
//
// Threads: one owner.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace taps
{

class background_load
{
public:
    // Busy children on at most every core; cores() tells how many started.
    explicit background_load(int cores)
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (int i = 0; i < cores && i < online; i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~background_load()
    {
        for (pid_t p : m_children)
            kill(p, SIGKILL);
        for (pid_t p : m_children)
            waitpid(p, nullptr, 0);
    }
    background_load(const background_load&) = delete;
    background_load& operator=(const background_load&) = delete;

    int cores() const { return static_cast<int>(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

}  // namespace taps
