#include "uilt/log.h"

#include <easylogging++.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "qv_zpp/qv_factory.h"
#include "uilt/klog.h"

INITIALIZE_EASYLOGGINGPP

bool g_is_console_enabled = false;

namespace {

const char* const k_format = "%datetime{%Y-%M-%d %H:%m:%s,%g} %msg";
const char* const k_max_size = "2097152";
const char* const k_flush_threshold = "100";
const int k_text_size = 5000;
const int k_backtrace_max = 100;

el::Configurations s_conf;

void apply_config(bool console)
{
    s_conf.setGlobally(el::ConfigurationType::ToStandardOutput, console ? "true" : "false");
    el::Loggers::reconfigureAllLoggers(s_conf);
}

void* log_flush_watchdog(void*)
{
    for (;;) {
        sleep(1);
        el::Loggers::flushAll();
    }
    return nullptr;
}

void start_flush_thread()
{
    pthread_t thr;
    if (pthread_create(&thr, nullptr, log_flush_watchdog, nullptr) != 0) {
        LOG(ERROR) << "Failed to start log flush watchdog!";
        return;
    }
    pthread_detach(thr);
}

}  // namespace

// ---- crash handler ---------------------------------------------------------

void customCrashHandler(int sig)
{
    alarm(3);
    static const char k_msg[] = "CRASH DETECTED! Attempting to save logs...\n";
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
    el::Loggers::flushAll();
    signal(sig, SIG_DFL);
    raise(sig);
}

// ---- log -------------------------------------------------------------------

void log::init()
{
    s_conf.setToDefault();
    s_conf.setGlobally(el::ConfigurationType::Format, k_format);
    std::string code = get_device_code_string();
    if (code.empty()) {
        LOG(ERROR) << "device_code is empty! Using default log filename.";
        code = "UNKNOWN";
    }
    s_conf.setGlobally(el::ConfigurationType::Filename, qv_path("/opt/" + code + ".log"));
    s_conf.setGlobally(el::ConfigurationType::ToFile, "true");
    s_conf.setGlobally(el::ConfigurationType::LogFlushThreshold, k_flush_threshold);
    g_is_console_enabled = true;
    s_conf.setGlobally(el::ConfigurationType::MaxLogFileSize, k_max_size);
    s_conf.setGlobally(el::ConfigurationType::Enabled, "true");
    apply_config(true);
    el::Loggers::addFlag(el::LoggingFlag::StrictLogFileSizeCheck);
    // a Fatal line (mirrored kernel panic messages) must not end the program
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);

    char ver[32];
    snprintf(ver, sizeof(ver), "%d.%d", __GNUC__, __GNUC_MINOR__);
    LOG(INFO) << "Log System Initialized. GCC Version: " << ver;

    start_flush_thread();
    const int sigs[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
    for (int s : sigs)
        signal(s, customCrashHandler);
    LOG(INFO) << "Crash Handler installed successfully.";

    klog_reader_start(0);
}

void log::d(const char* text)
{
    LOG(INFO) << (text ? text : "");
}

void log::d(const std::string& text)
{
    LOG(INFO) << text;
}

void log::dfmt(const char* format, ...)
{
    char buf[k_text_size];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof(buf), format ? format : "", ap);
    va_end(ap);
    LOG(INFO) << buf;
}

void log::dx(const char* tag, const unsigned char* buf, int n)
{
    if (!buf || n < 1)
        return;
    std::string line = tag ? tag : "";
    line.reserve(line.size() + 3 * static_cast<size_t>(n));
    char hex[4];
    for (int i = 0; i < n; i++) {
        snprintf(hex, sizeof(hex), " %02x", buf[i]);
        line += hex;
    }
    LOG(INFO) << line;
}

void log::write(level lv, const std::string& text)
{
    switch (lv) {
    case level::info: LOG(INFO) << text; break;
    case level::error: LOG(ERROR) << text; break;
    case level::warning: LOG(WARNING) << text; break;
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
    el::Loggers::flushAll();
}

std::string log::file_name()
{
    el::Logger* lg = el::Loggers::getLogger("default", false);
    if (!lg)
        return std::string();
    return lg->typedConfigurations()->filename(el::Level::Global);
}

namespace {

// cp -f <src> <dir>, as an argument vector: no shell reads the paths
int run_cp(const std::string& src, const std::string& dir)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execl("/bin/cp", "cp", "-f", src.c_str(), dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool log::exportTo(const char* target_dir)
{
    flush();
    std::string src = file_name();
    if (src.empty()) {
        LOG(ERROR) << "Export failed: Cannot determine source log path.";
        return false;
    }
    int ret = run_cp(src, qv_path(target_dir ? target_dir : ""));
    if (ret != 0) {
        LOG(ERROR) << "Log export command failed, ret=" << ret;
        return false;
    }
    sync();
    LOG(INFO) << "Log exported successfully to " << (target_dir ? target_dir : "");
    return true;
}

unsigned ms()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<unsigned>(tv.tv_sec % 1000) * 1000u + static_cast<unsigned>(tv.tv_usec / 1000);
}
