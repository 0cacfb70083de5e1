// Test entry: a fresh temporary root for this test program, the logger
// writing into it, console output off, the stand-in call log emptied before
// each test. QV_KEEP_ROOT=1 keeps the tree;
// QV_NO_LOG_INIT=1 leaves the logger to the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/log.h"

namespace
{

// Each test reads the stand-in tools' calls of its own: the call log starts
// empty for every test, whichever tests of the program ran before it.
class fresh_standin_calls : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        unlink((qv_root() + "/.standin/calls.log").c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // a child started by qv_test::run_self works in its parent's root
    const char* given = getenv("QV_TEST_ROOT");
    char tmpl[] = "/tmp/qv_test_XXXXXX";
    if (!given && !mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 2;
    }
    std::string root = given ? given : tmpl;
    qv_set_root(root);
    // without the stand-ins the panel-only tools would act on this machine
    if (access((qv_standin_dir() + "/standin").c_str(), X_OK) != 0) {
        fprintf(stderr, "tool stand-ins not found in '%s'\n", qv_standin_dir().c_str());
        return 2;
    }
    const std::string dirs[] = {"/opt", "/mnt", "/tmp", "/dev", "/etc", "/proc", "/sys"};
    for (const std::string& d : dirs)
        mkdir((root + d).c_str(), 0777);
    if (!getenv("QV_NO_LOG_INIT")) {
        log::init();
        log::setConsoleOutput(false);
        // the mirror thread's first lines are written before any test runs
        qv_test::eventually(
            [] { return qv_test::log_text().find("[KLogReader] thread started") != std::string::npos; },
            [] { usleep(5000); });
    }
    testing::UnitTest::GetInstance()->listeners().Append(new fresh_standin_calls);
    int rc = RUN_ALL_TESTS();
    const char* keep = getenv("QV_KEEP_ROOT");
    if (!given && !(keep && *keep == '1')) {
        if (!qv_remove_tree(root))
            fprintf(stderr, "could not remove %s\n", root.c_str());
    }
    return rc;
}
