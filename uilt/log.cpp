/*
 * Puts the program's log on top of Easylogging++. Text given to the log calls goes to the sink if
 * one is set; otherwise the library writes it and hands it to the observer. Lines written here
 * with LOG directly bypass the sink. Settings collect in s_conf and take effect through
 * apply_config, which, like the periodic flush, runs under the library's locks. Initialization
 * configures first, then starts the flush thread, hooks exit and crashes, and starts the kernel
 * mirror last.
 */
#include "uilt/log.h"

#include <easylogging++.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/klog.h"
#include "uilt/log_threads.h"
#include "uilt/qv_factory.h"

// Defines the library's global storage, so it may appear only once in the whole program.
INITIALIZE_EASYLOGGINGPP

bool g_is_console_enabled = false;

namespace
{

const char* const k_format = "%datetime{%Y-%M-%d %H:%m:%s,%g} %msg";
const char* const k_max_size = "2097152";
const char* const k_flush_threshold = "100";
const int k_text_size = 5000;
const int k_backtrace_max = 100;

// Kept after init so that switching the console changes one setting and applies the others again
// unchanged.
el::Configurations s_conf;
std::atomic<log::observer_fn> s_observer{nullptr};
std::atomic<log::sink_fn> s_sink{nullptr};

// True when the line went to the sink.
bool to_sink(const std::string& text)
{
    // Loaded once: if another thread clears the sink between the test and the call, the copy is
    // still valid to call.
    log::sink_fn fn = s_sink.load(std::memory_order_acquire);
    if (fn)
        fn(text);
    return fn != nullptr;
}

// Library levels without a counterpart here, such as trace and verbose, are reported as info.
log::level level_of(el::Level lv)
{
    switch (lv) {
    case el::Level::Error: return log::level::error;
    case el::Level::Warning: return log::level::warning;
    case el::Level::Fatal: return log::level::fatal;
    case el::Level::Debug: return log::level::debug;
    default: return log::level::info;
    }
}

class observer_callback : public el::LogDispatchCallback
{
protected:
    void handle(const el::LogDispatchData* data) override
    {
        log::observer_fn fn = s_observer.load(std::memory_order_acquire);
        if (fn)
            fn(level_of(data->logMessage()->level()), data->logMessage()->message());
    }
};

// The library guards neither reconfiguration nor flushing against lines
// being written by other threads. A line holds its logger's lock and then the
// global lock: take them in the same order around both, after the registry's.
template <class Fn>
void with_logger_locks(Fn fn)
{
    // The registry stays locked until the end, so the set of loggers cannot change between locking
    // and releasing them.
    el::base::RegisteredLoggers* reg = ELPP->registeredLoggers();
    reg->acquireLock();
    std::vector<std::string> ids;
    el::Loggers::populateAllLoggerIds(&ids);
    std::vector<el::Logger*> loggers;
    for (const std::string& id : ids)
        if (el::Logger* lg = el::Loggers::getLogger(id, false))
            loggers.push_back(lg);
    for (el::Logger* lg : loggers)
        lg->acquireLock();
    {
        el::base::threading::ScopedLock lock(ELPP->lock());
        fn();
    }
    for (auto it = loggers.rbegin(); it != loggers.rend(); ++it)
        (*it)->releaseLock();
    reg->releaseLock();
}

void apply_config(bool console)
{
    s_conf.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, console ? "true" : "false");
    with_logger_locks([] { el::Loggers::reconfigureAllLoggers(s_conf); });
}

void flush_all()
{
    with_logger_locks([] { el::Loggers::flushAll(); });
}

// Set by the starter, cleared by the thread as its last act; the exit hook polls it.
std::atomic<bool> s_flush_running{false};

void* log_flush_watchdog(void*)
{
    while (!log_threads_stopping()) {
        // Pausing before flushing means a quiet log still reaches the file after about a second,
        // even when the flush threshold is not met.
        log_threads_pause(1000);
        flush_all();
    }
    s_flush_running = false;
    return nullptr;
}

void start_flush_thread()
{
    if (s_flush_running)
        return;
    s_flush_running = true;
    pthread_t thr;
    if (pthread_create(&thr, nullptr, log_flush_watchdog, nullptr) != 0) {
        s_flush_running = false;
        LOG(ERROR) << "Failed to start log flush watchdog!";
        return;
    }
    pthread_detach(thr);
}

// At a normal exit the logger's storage is destroyed: the flush and mirror
// threads end first (on the panel the program never exits normally).
void stop_log_threads()
{
    log_threads_stop();
    // Waits at most 100 * 5 ms, half a second, so a thread stuck in a read cannot block the exit.
    // The flush afterwards takes in the threads' last lines.
    for (int i = 0; i < 100 && (s_flush_running || g_klog_running); i++)
        usleep(5000);
    flush_all();
}

}  // namespace

// ---- crash handler ---------------------------------------------------------

void customCrashHandler(int sig)
{
    // If the logging below hangs, for example on a lock the crashed thread holds, SIGALRM's
    // default action ends the process after three seconds.
    alarm(3);
    static const char k_msg[] = "CRASH DETECTED! Attempting to save logs...\n";
    // A plain write comes before any use of the logger, so this message gets out even if the
    // logger hangs.
    ssize_t w = write(STDERR_FILENO, k_msg, sizeof(k_msg) - 1);
    (void)w;
    LOG(ERROR) << "===== CRASH DETECTED ===== Signal: " << sig;
    void* addrs[k_backtrace_max];
    int n = backtrace(addrs, k_backtrace_max);
    LOG(ERROR) << "CRASH SIGNAL: " << sig;
    LOG(ERROR) << "Backtrace Addresses (Check these on PC with addr2line):";
    for (int i = 0; i < n; i++) {
        char line[64];
        snprintf(line, sizeof(line), "[%d] %p", i, addrs[i]);
        LOG(ERROR) << line;
    }
    // Lines still buffered would be lost when the signal ends the process.
    el::Loggers::flushAll();
    // With the default action back, the raised signal ends the process as the original crash
    // would, instead of entering this handler again.
    signal(sig, SIG_DFL);
    raise(sig);
}

// ---- log -------------------------------------------------------------------

void log::init()
{
    // Must come first, as it would overwrite the settings made below.
    s_conf.setToDefault();
    s_conf.set(el::Level::Global, el::ConfigurationType::Format, k_format);
    std::string code = get_device_code_string();
    if (code.empty()) {
        LOG(ERROR) << "device_code is empty! Using default log filename.";
        code = "UNKNOWN";
    }
    s_conf.set(el::Level::Global, el::ConfigurationType::Filename, qv_path("/opt/" + code + ".log"));
    s_conf.set(el::Level::Global, el::ConfigurationType::ToFile, "true");
    s_conf.set(el::Level::Global, el::ConfigurationType::LogFlushThreshold, k_flush_threshold);
    g_is_console_enabled = true;
    s_conf.set(el::Level::Global, el::ConfigurationType::MaxLogFileSize, k_max_size);
    s_conf.set(el::Level::Global, el::ConfigurationType::Enabled, "true");
    // Until this call the settings only sit in s_conf; the loggers do not use them yet.
    apply_config(true);
    // Without this flag the library checks the size limit only when it is configured, not as lines
    // are written.
    el::Loggers::addFlag(el::LoggingFlag::StrictLogFileSizeCheck);
    // a Fatal line (mirrored kernel panic messages) must not end the program
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);

    char ver[32];
    snprintf(ver, sizeof(ver), "%d.%d", __GNUC__, __GNUC_MINOR__);
    LOG(INFO) << "Log System Initialized. GCC Version: " << ver;

    start_flush_thread();
    // A repeated init must not register the exit hook a second time.
    static bool s_exit_hook = false;
    if (!s_exit_hook) {
        s_exit_hook = true;
        atexit(stop_log_threads);
    }
    const int sigs[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
    for (int s : sigs)
        signal(s, customCrashHandler);
    LOG(INFO) << "Crash Handler installed successfully.";

    // Last, because the mirror logs at once and may write fatal lines, which need the file and the
    // no-abort flag in place.
    klog_reader_start(0);
}

void log::d(const char* text)
{
    if (!to_sink(text ? text : ""))
        LOG(INFO) << (text ? text : "");
}

void log::d(const std::string& text)
{
    if (!to_sink(text))
        LOG(INFO) << text;
}

void log::dfmt(const char* format, ...)
{
    // Holds 4999 characters and the NUL; longer text is cut. A null format logs an empty line.
    char buf[k_text_size] = {0};
    if (format) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf, sizeof(buf), format, ap);
        va_end(ap);
    }
    if (!to_sink(buf))
        LOG(INFO) << buf;
}

void log::dx(const char* tag, const unsigned char* buf, int n)
{
    if (!buf || n < 1)
        return;
    std::string line = tag ? tag : "";
    line.reserve(line.size() + 3 * static_cast<size_t>(n));
    // One blank, two digits and the NUL; tag "tx" with bytes 01 and ab gives "tx 01 ab".
    char hex[4];
    for (int i = 0; i < n; i++) {
        snprintf(hex, sizeof(hex), " %02x", buf[i]);
        line += hex;
    }
    if (!to_sink(line))
        LOG(INFO) << line;
}

void log::write(level lv, const std::string& text)
{
    if (to_sink(text))
        return;
    switch (lv) {
    case level::info: LOG(INFO) << text; break;
    case level::error: LOG(ERROR) << text; break;
    case level::warning: LOG(WARNING) << text; break;
    // Returns only because init turned off the library's abort on fatal lines.
    case level::fatal: LOG(FATAL) << text; break;
    case level::debug: LOG(DEBUG) << text; break;
    }
}

void log::setConsoleOutput(bool on)
{
    g_is_console_enabled = on;
    apply_config(on);
}

bool log::getConsoleOutputState()
{
    return g_is_console_enabled;
}

void log::flush()
{
    flush_all();
}

void log::set_observer(observer_fn fn)
{
    // The callback is installed once; later calls only swap the function, and null silences it.
    static bool installed = false;
    if (!installed) {
        installed = true;
        el::Helpers::installLogDispatchCallback<observer_callback>("qv_observer");
    }
    s_observer.store(fn, std::memory_order_release);
}

void log::set_sink(sink_fn fn)
{
    s_sink.store(fn, std::memory_order_release);
}

std::string log::file_name()
{
    // False keeps the library from creating the logger when it does not exist. The name was mapped
    // by qv_path in init, so exportTo uses it as it is.
    el::Logger* lg = el::Loggers::getLogger("default", false);
    if (!lg)
        return std::string();
    el::Configuration* c = lg->configurations()->get(el::Level::Global, el::ConfigurationType::Filename);
    return c ? c->value() : std::string();
}

namespace
{

// cp -f <src> <dir>, as an argument vector: no shell reads the paths
int run_cp(const std::string& src, const std::string& dir)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // After a fork in a threaded program the child may hold copies of locked mutexes, so it
        // does nothing but exec or leave.
        execl("/bin/cp", "cp", "-f", src.c_str(), dir.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit hook and the stdio buffers inherited from the parent; 127 reaches
        // the caller as a failed copy.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The copy of src in dir and the folder made durable (not the whole system).
void sync_copy(const std::string& dir, const std::string& src)
{
    const size_t slash = src.rfind('/');
    // Needs dir to end in "/": "/usb/" and "/opt/A.log" give "/usb/A.log".
    const std::string copy = dir + (slash == std::string::npos ? src : src.substr(slash + 1));
    const int fd = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    durable_sync_folder(dir);
}

}  // namespace

bool log::exportTo(const char* target_dir)
{
    // Puts buffered lines into the file before cp reads it.
    flush();
    std::string src = file_name();
    if (src.empty()) {
        LOG(ERROR) << "Export failed: Cannot determine source log path.";
        return false;
    }
    // a closing "/" makes cp fail on a missing folder instead of writing a
    // file of the folder's name
    std::string dir = qv_path(target_dir ? target_dir : "");
    // An empty path stays empty, since adding the slash would turn it into the root folder.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    int ret = run_cp(src, dir);
    if (ret != 0) {
        LOG(ERROR) << "Log export command failed, ret=" << ret;
        return false;
    }
    sync_copy(dir, src);
    LOG(INFO) << "Log exported successfully to " << (target_dir ? target_dir : "");
    return true;
}

// The monotonic clock keeps a change of the system time from shifting intervals.
unsigned ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ms_at(ts.tv_sec, ts.tv_nsec / 1000);
}

// Keeps the seconds modulo 1000, so the result wraps to 0 after 999999: 1234 s and 567890 us give
// 234567. A later reading can therefore be the smaller one.
unsigned ms_at(long sec, long usec)
{
    return static_cast<unsigned>(sec % 1000) * 1000u + static_cast<unsigned>(usec / 1000);
}
