// The network tools' state of the test root wiped before and after each
// test (the stand-ins' call log, addresses, routes, scenarios, the
// resolver file, the Wi-Fi files), with the panel's devices laid out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

class net_env : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wipe();
        qv_panel_standin_setup();
    }
    void TearDown() override { wipe(); }
    static void wipe()
    {
        for (const char* p : {"/.standin", "/opt/qv_test", "/etc", "/proc/net", "/sys/class/net",
                              "/opt/qv_wifi_name.dat", "/opt/qv_wifi_key.dat", "/opt/qv_debug_net"})
            qv_remove_tree(qv_path(p));
    }
    // The stand-in calls of that tool, "tool arg ...".
    static std::vector<std::string> calls_of(const std::string& tool)
    {
        std::vector<std::string> out;
        for (const std::string& l : qv_test::standin_calls())
            if (l == tool || l.compare(0, tool.size() + 1, tool + " ") == 0)
                out.push_back(l);
        return out;
    }
    static bool called(const std::string& line)
    {
        for (const std::string& l : qv_test::standin_calls())
            if (l == line)
                return true;
        return false;
    }
    static bool exists(const std::string& sys_path) { return access(qv_path(sys_path).c_str(), F_OK) == 0; }
};
