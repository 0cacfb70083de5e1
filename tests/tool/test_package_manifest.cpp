// The package manifest against the package folder: a good one, none, and
// each way a copied package or its manifest can be wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_update2/package_manifest.h"
#include "tool/uilt/shell.h"

using namespace tool;

namespace
{

// replaces the first occurrence of from in the file
void edit(const std::string& path, const std::string& from, const std::string& to)
{
    // The text in from has to occur in the file: find gives npos otherwise, and
    // std::string::replace then throws std::out_of_range, so a row cannot pass on a manifest it
    // failed to spoil.
    std::string t = tool_test::read(path);
    t.replace(t.find(from), from.size(), to);
    tool_test::write(path, t);
}

}  // namespace

// Each row builds a correct folder, applies one spoil and expects both a result and a piece of the
// logged text. The text matters because seven different faults share manifest_result::failed and
// would otherwise look alike.
TEST(PackageManifest, EveryListedFileMustMatchAndTheEndLineMustCount)
{
    // The mapped path, for the direct file access in the rows; the checker is given the plain
    // "/mnt/pkg" and names that form in its message.
    const std::string dir = qv_path("/mnt/pkg");
    const std::string manifest = dir + "/qv_manifest.txt";
    struct {
        const char* what;
        // The lambdas capture dir and manifest by reference, so the table has to stay in the scope
        // of both. They run in the loop, after the folder exists.
        std::function<void()> spoil;
        manifest_result result;
        const char* line;
    } cases[] = {
        {"as written", [] {}, manifest_result::ok, "Manifest check pass: 28 files"},
        {"no manifest", [&] { unlink(manifest.c_str()); }, manifest_result::missing,
         "No manifest found: /mnt/pkg"},
        {"same size, other bytes",
         [&] { tool_test::write(dir + "/resources/version.txt", "A file below a folder\n"); },
         manifest_result::failed, "hash differs: resources/version.txt"},
        {"truncated", [&] { tool_test::write(dir + "/param_mac.xml", "<data/>"); }, manifest_result::failed,
         "size differs: param_mac.xml"},
        {"a file gone", [&] { unlink((dir + "/param_y.xml.bak").c_str()); }, manifest_result::failed,
         "file missing: param_y.xml.bak"},
        {"a wrong count", [&] { edit(manifest, "end 28", "end 27"); }, manifest_result::failed,
         "end line does not match"},
        {"no end line", [&] { edit(manifest, "end 28\n", ""); }, manifest_result::failed, "no end line"},
        {"lines out of order",
         [&] {
             std::string t = tool_test::read(manifest);
             // a is the start of the second line and b the start of the third. With "l1\nl2\nl3\n"
             // they are 3 and 6, and the text written back is "l2\nl1\nl3\n": the same lines, so
             // the count at the end still holds and only the order is wrong.
             const size_t a = t.find('\n') + 1, b = t.find('\n', a) + 1;
             tool_test::write(manifest, t.substr(a, b - a) + t.substr(0, a) + t.substr(b));
         },
         manifest_result::failed, "lines not sorted by path"},
        {"a path out of the folder", [&] { edit(manifest, " QV3KA90N\n", " ../QV3KA90N\n"); },
         manifest_result::failed, "malformed line"},
        {"a line after the end", [&] { tool_test::write(manifest, tool_test::read(manifest) + "x\n"); },
         manifest_result::failed, "lines after the end line"},
    };
    for (const auto& c : cases) {
        // Starting from nothing keeps a file spoiled or removed by the row before out of this one.
        shell::cmd("rm -rf " + shell::arg("/mnt/pkg"));
        tool_test::make_program_folder(dir, "QV3KA90N", "#!/bin/sh\n", true);
        c.spoil();
        // Opened after the folder is built and spoiled, so the text searched comes from the check
        // alone.
        tool_test::stderr_capture err;
        EXPECT_EQ(check_package_manifest("/mnt/pkg"), c.result) << c.what;
        EXPECT_NE(err.text().find(c.line), std::string::npos) << c.what << "\n" << err.text();
    }
}

TEST(PackageManifest, TheHashIsTheFilesSha256)
{
    tool_test::write(qv_path("/tmp/abc"), "abc");
    std::string hex;
    unsigned long long size = 0;
    // Fatal on failure, since hex and size mean nothing below unless the call succeeded.
    ASSERT_TRUE(sha256_file("/tmp/abc", &hex, &size));
    // The well-known SHA-256 digest of the three bytes "abc", in lower-case hex; an upper-case
    // result would fail here.
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(sha256_file("/tmp/none", &hex, &size));
}

// The first two rows make the same edit and differ in mode only: a changed value passes with
// params_merged and fails with exact. The other rows show what params_merged still demands:
// parameter files and their .bak twins must exist and be readable, and a file of another kind must
// keep its hash.
TEST(PackageManifest, AnInstalledFolderHasItsParameterFilesReadNotHashed)
{
    const std::string dir = qv_path("/mnt/inst");
    struct {
        const char* what;
        std::function<void()> spoil;
        manifest_mode mode;
        manifest_result result;
        // Searched as a part of the log, so "differs: param_mac.xml" fits the size message as well
        // as the hash message.
        const char* line;
    } cases[] = {
        {"merged values", [&] { tool_test::set_param(dir + "/param_mac.xml", "最高限速", "9"); },
         manifest_mode::params_merged, manifest_result::ok, "Manifest check pass: 28 files"},
        {"merged values checked exactly",
         [&] { tool_test::set_param(dir + "/param_mac.xml", "最高限速", "9"); }, manifest_mode::exact,
         manifest_result::failed, "differs: param_mac.xml"},
        {"a parameter file cut short", [&] { tool_test::write(dir + "/param_mac.xml", "<data>\n  <a"); },
         manifest_mode::params_merged, manifest_result::failed, "parameter file unreadable: param_mac.xml"},
        {"an empty twin", [&] { tool_test::write(dir + "/param_x.xml.bak", ""); },
         manifest_mode::params_merged, manifest_result::failed, "parameter file unreadable: param_x.xml.bak"},
        {"a parameter file gone", [&] { unlink((dir + "/param_y.xml").c_str()); },
         manifest_mode::params_merged, manifest_result::failed, "file missing: param_y.xml"},
        {"another file changed",
         [&] { tool_test::write(dir + "/resources/version.txt", "A file below a folder\n"); },
         manifest_mode::params_merged, manifest_result::failed, "hash differs: resources/version.txt"},
    };
    for (const auto& c : cases) {
        shell::cmd("rm -rf " + shell::arg("/mnt/inst"));
        tool_test::make_program_folder(dir, "QV3KA90N", "#!/bin/sh\n", true);
        c.spoil();
        tool_test::stderr_capture err;
        EXPECT_EQ(check_package_manifest("/mnt/inst", c.mode), c.result) << c.what;
        EXPECT_NE(err.text().find(c.line), std::string::npos) << c.what << "\n" << err.text();
    }
}
