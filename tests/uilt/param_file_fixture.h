// Parameter files built by code for the user_xml tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/e_param_type.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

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

// The parameter files as a test found them: no document kept of any panel
// file (the next Inst reads the file again), the import folder as at start,
// and none of the folders the tests write into. Takes the internal family:
// not while the caller holds it.
inline void forget_all()
{
    fill_g();
    for (int t = 0; t < e_param_udisk_emb; t++) {
        const std::string name = t == e_param_user ? "param_user.xml" : user_xml::get_filename_by_type(t);
        if (!name.empty())
            user_xml::forget_file((t == e_param_user ? g.dir_user : g.dir_param) + name);
    }
    user_xml::SetUdiskPath("/mnt/udisk");
    for (const char* dir : {"/opt/QV3KA90N_param", "/opt/QV3KA90N_user", "/mnt/udisk", "/x"})
        qv_remove_tree(qv_path(dir));
}

// A test program's listener that calls forget_all after every test.
class forget_after_each_test : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { forget_all(); }
};

}  // namespace param_fixture
