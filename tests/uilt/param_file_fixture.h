// Parameter files built by code for the user_xml tests.
#pragma once

#include <string>
#include <vector>

#include "tests/common/test_root.h"
#include "uilt/qv_gob.h"

namespace param_fixture
{

// g as the program fills it when started as /opt/QV3KA90N/QV3KA90N
inline void fill_g()
{
    char arg0[] = "/opt/QV3KA90N/QV3KA90N";
    char* argv[] = {arg0, nullptr};
    g.get_process_dir(1, argv);
}

struct row {
    std::string tag;
    std::string attrs;                      // e.g. val="1" min="0" max="5"
    std::vector<std::string> options = {};  // attributes of each "value" child
};

inline std::string file_text(const std::vector<row>& rows)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n";
    for (const row& r : rows) {
        if (r.options.empty()) {
            s += "  <" + r.tag + " " + r.attrs + "/>\n";
            continue;
        }
        s += "  <" + r.tag + " " + r.attrs + ">\n";
        for (const std::string& o : r.options)
            s += "    <value " + o + "/>\n";
        s += "  </" + r.tag + ">\n";
    }
    return s + "</data>\n";
}

inline void write_param(const std::string& sys_path, const std::vector<row>& rows)
{
    qv_test::write_file(sys_path, file_text(rows));
}

}  // namespace param_fixture
