#include "tests/common/test_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/qv_root.h"
#include "uilt/log.h"

namespace qv_test
{

const std::string& root()
{
    return qv_root();
}

std::string read_file(const std::string& sys_path)
{
    std::ifstream f(qv_path(sys_path), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void make_dirs(const std::string& sys_path)
{
    std::string p = qv_path(sys_path);
    for (size_t i = 1; i <= p.size(); i++)
        if (i == p.size() || p[i] == '/')
            mkdir(p.substr(0, i).c_str(), 0777);
}

void write_file(const std::string& sys_path, const std::string& data)
{
    size_t slash = sys_path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        make_dirs(sys_path.substr(0, slash));
    std::ofstream f(qv_path(sys_path), std::ios::binary | std::ios::trunc);
    f << data;
}

std::string log_text()
{
    log::flush();
    std::ifstream f(log::file_name(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool log_has(const std::string& text)
{
    return log_text().find(text) != std::string::npos;
}

std::vector<std::string> standin_calls()
{
    std::vector<std::string> out;
    std::ifstream f(root() + "/.standin/calls.log");
    for (std::string line; std::getline(f, line);)
        out.push_back(line);
    return out;
}

void standin_set_rc(const std::string& tool, int rc)
{
    write_file("/.standin/" + tool + ".rc", std::to_string(rc));
}

int run_self(const std::string& gtest_filter, const std::vector<std::string>& env,
             const std::string& stderr_sys_path)
{
    std::string filter = "--gtest_filter=" + gtest_filter;
    std::string err = qv_path(stderr_sys_path);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, STDERR_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDOUT_FILENO);
        setenv("QV_TEST_ROOT", root().c_str(), 1);
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        execl("/proc/self/exe", "test-child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return status;
}

}  // namespace qv_test
