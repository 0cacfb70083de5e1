// The real panel program beside the simulated board, in a root laid out as
// on the panel (device identity, English texts, the program's sample
// designs, an engineer code of the run's own), driven from outside as the
// panel viewer drives it: touch records into the touch node the program
// reads, and the program's log followed as it is written (the logger
// flushes it every second).
//
// Threads: one owner.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace taps
{

// The engineer code the run's settings file gives, typed on the keypad.
extern const char* const ENGINEER_CODE;

class panel
{
public:
    ~panel();

    // Lays the root out and starts the board and the program; true once the
    // program's hand-over with the board is done (at most wait_s seconds).
    bool start(const std::string& root, const std::string& stage, const std::string& program,
               const std::string& board, int wait_s);
    // Ends both (also at exit of the benchmark's process).
    void stop();
    bool running() const;

    // The finger down or up at a portrait point.
    bool touch(int x, int y, bool pressed);

    // The log text written since the last call (whole lines).
    std::string new_log();
    // Waits until the logger has flushed what was logged before now (its
    // flush comes at least every second); the log text since the last call.
    std::string log_after_flush();

    // The log text so far (the whole file).
    std::string log_text() const;

private:
    bool lay_out(const std::string& stage, const std::string& program);
    bool wait_log(const std::string& text, int wait_s);

    std::string m_root, m_log_path;
    pid_t m_program = -1, m_board = -1;
    int m_touch = -1;
    size_t m_log_at = 0;
    std::string m_partial;
};

}  // namespace taps
