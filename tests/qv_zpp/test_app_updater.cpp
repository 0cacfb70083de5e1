// Checks of an update package on the U-disk: version texts, the package's
// version record, their comparison, completeness and the force marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "qv_zpp/app_updater.h"
#include "qv_zpp/qv_ver.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"

namespace
{

// Drives the update checks through the app_updater singleton: version texts are parsed into
// app_version_info_t, two such records are compared, the package's binary record is read from a
// file, and the package folder and its force marker are examined. info() and record_bytes() build
// the inputs, and log_has() shows which check turned a case down. The file tests build up or
// rewrite the package step by step, so their order matters: each expectation holds for what was
// written just before it.
app_version_info_t info(const char* ver, const char* date, const char* suffix)
{
    app_version_info_t v = {};
    app_updater::safe_strcpy(v.sem_ver, ver, sizeof(v.sem_ver));
    app_updater::safe_strcpy(v.build_date, date, sizeof(v.build_date));
    app_updater::safe_strcpy(v.build_suffix, suffix, sizeof(v.build_suffix));
    return v;
}

// The package record: the four fields, cut or padded to size bytes.
std::string record_bytes(const char* ver, const char* date, const char* suffix, size_t size)
{
    // info() leaves build_user zeroed, so it is filled here to make the record complete.
    app_version_info_t v = info(ver, date, suffix);
    app_updater::safe_strcpy(v.build_user, "builder", sizeof(v.build_user));
    // The file is the struct's raw memory, so a change to the layout of app_version_info_t changes
    // these bytes and the sizes used in the cases.
    std::string s(reinterpret_cast<const char*>(&v), sizeof(v));
    s.resize(size, '\0');
    return s;
}

const char* const k_package = "/mnt/udisk/QV3KA90N/";

}  // namespace

TEST(AppVersion, ParsedFromTheVersionText)
{
    app_updater& u = app_updater::getInstance();
    app_version_info_t v = {};
    // The expected values are tied to the program's own version text and have to change together
    // with it.
    ASSERT_TRUE(u.parse_app_version_string(g_p_str_version, v));
    EXPECT_STREQ(v.sem_ver, "1.0.0");
    EXPECT_STREQ(v.build_date, "20260923");
    EXPECT_STREQ(v.build_suffix, "D");
    EXPECT_STREQ(v.build_user, "unknown");

    // Text before the V and after the version is skipped, blanks around the & are optional, and
    // the underscore splits rc_ci42 into suffix and user.
    ASSERT_TRUE(u.parse_app_version_string("build V2.10.3&20270101rc_ci42 final", v));
    EXPECT_STREQ(v.sem_ver, "2.10.3");
    EXPECT_STREQ(v.build_suffix, "rc");
    EXPECT_STREQ(v.build_user, "ci42");
    ASSERT_TRUE(u.parse_app_version_string("V1.2.3 & 20270101", v));
    // A missing suffix is stored as the word null, not left empty, and the rc of the previous
    // parse does not survive in the reused v.
    EXPECT_STREQ(v.build_suffix, "null");

    // In turn: no leading V, only two number parts, a date of seven digits, and no text at all.
    for (const char* bad : {"1.0.0 & 20260923D", "V1.0 & 20260923", "V1.0.0 & 2026092", ""})
        EXPECT_FALSE(u.parse_app_version_string(bad, v)) << bad;
    EXPECT_FALSE(u.parse_app_version_string(nullptr, v));
    EXPECT_TRUE(qv_test::log_has("错误: 版本字符串为空指针"));
}

TEST(AppVersion, Comparison)
{
    struct {
        app_version_info_t a, b;
        // 1 means a is newer, -1 means b is newer. Parts compare as numbers, so 1.10.0 beats
        // 1.9.9, and a missing part counts as 0. The version outranks the date: 2 beats 1.99.99
        // although its date is ten years older. Blanks around a date are ignored, which leaves B
        // against A to decide.
        int result;
    } cases[] = {
        {info("1.10.0", "20260101", "D"), info("1.9.9", "20260101", "D"), 1},
        {info("1.2", "20260101", "D"), info("1.2.0", "20260101", "D"), 0},
        {info("1.0.0", "20260923", ""), info("1.0.0", "20260923", "D"), -1},  // no suffix is older
        {info("1.0.0", "20260923", "D"), info("1.0.0", "20260923", ""), 1},
        {info("1.0.0", "20260923", "D"), info("1.0.0", "20260923", "D"), 0},
        {info("1.0.0", "20260923", ""), info("1.0.0", "20260923", ""), 0},
        {info("1.0.0", "20260924", "A"), info("1.0.0", "20260923", "D"), 1},  // the date before the suffix
        {info("1.0.0", " 20260923 ", "B"), info("1.0.0", "20260923", "A"), 1},
        {info("2", "20200101", "A"), info("1.99.99", "20300101", "Z"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app_updater::getInstance().app_compare_versions(c.a, c.b), c.result)
            << c.a.sem_ver << c.a.build_date << c.a.build_suffix << " vs " << c.b.sem_ver << c.b.build_date
            << c.b.build_suffix;
}

TEST(AppVersion, PackageRecordFile)
{
    param_fixture::fill_g();
    app_updater& u = app_updater::getInstance();
    const std::string path = std::string(k_package) + "app_version.dat";
    app_version_info_t v = {};
    // This has to come before the loop, while the file does not exist yet, to reach the open
    // error.
    EXPECT_FALSE(u.parse_appVersionFile(v));
    EXPECT_TRUE(qv_test::log_has("错误: 无法打开版本文件: " + path));

    struct {
        std::string bytes;
        bool ok;
        const char* log_line;
    } cases[] = {
        {record_bytes("1.1.0", "20270101", "D", 72), true, "版本号: 1.1.0"},
        {record_bytes("1.1.0", "20270101", "D", 80), true, "构建用户: builder"},
        {record_bytes("1.1.0", "20270101", "D", 70), false, "错误: 读取文件内容失败"},
        {record_bytes("1.1.0", "20270101", "D", 69), false, "错误: 文件大小不正确，期望至少70字节，实际: 69"},
        {record_bytes("", "20270101", "D", 72), false, "错误: 必需字段为空"},
        {record_bytes("1.1.0", "", "D", 72), false, "错误: 必需字段为空"},
        {std::string(72, 'x'), true, "版本号: xxxxxxxxxxxxxxx"},  // fields without terminators are cut
    };
    for (const auto& c : cases) {
        qv_test::write_file(path, c.bytes);
        EXPECT_EQ(u.parse_appVersionFile(v), c.ok) << c.log_line;
        EXPECT_TRUE(qv_test::log_has(c.log_line)) << c.log_line;
    }
    // Relies on the record of x bytes being the last case: with no terminator in the file, the
    // user is cut to 31 characters.
    EXPECT_EQ(strlen(v.build_user), 31u);
}

TEST(AppVersion, PackageCompletenessAndForceMarker)
{
    param_fixture::fill_g();
    app_updater& u = app_updater::getInstance();
    // The check stops at the first thing it misses, the executable before the folders, so the
    // package is completed one step at a time.
    EXPECT_FALSE(u.is_update_file_completed());
    EXPECT_TRUE(qv_test::log_has("Error: Executable file missing: /mnt/udisk/QV3KA90N/QV3KA90N"));
    qv_test::write_file(std::string(k_package) + "QV3KA90N", "program");
    // win_set/win_set_user is left out on purpose, so that the next error must name exactly that
    // folder.
    const char* folders[] = {"resources",
                             "share",
                             "top_trace",
                             "win_factory",
                             "win_main",
                             "win_pattern",
                             "win_set",
                             "win_set/win_set_engineer",
                             "win_set/win_set_frame",
                             "win_set/win_set_param",
                             "win_set/win_set_special_emb",
                             "win_set/win_set_statistic"};
    for (const char* f : folders)
        qv_test::make_dirs(std::string(k_package) + f);
    EXPECT_FALSE(u.is_update_file_completed());
    EXPECT_TRUE(qv_test::log_has("Error: Missing directory: /mnt/udisk/QV3KA90N/win_set/win_set_user"));
    // A plain file under the folder's name exists but must still be refused, with a message of its
    // own.
    qv_test::write_file(std::string(k_package) + "win_set/win_set_user", "a file");
    EXPECT_FALSE(u.is_update_file_completed());
    EXPECT_TRUE(qv_test::log_has("Error: Not a directory: /mnt/udisk/QV3KA90N/win_set/win_set_user"));
    // The file has to go before a folder of the same name can be made. unlink() is a system call,
    // so it needs the path from qv_path().
    unlink(qv_path(std::string(k_package) + "win_set/win_set_user").c_str());
    qv_test::make_dirs(std::string(k_package) + "win_set/win_set_user");
    EXPECT_TRUE(u.is_update_file_completed());

    const std::string marker = std::string(k_package) + "qv_forceupdate.txt";
    // Without a marker file nothing is forced.
    EXPECT_FALSE(u.force_update_marked(FORCE_UPDATE_MARKER_DEFAULT));
    // Only the first line counts: blanks and a carriage return at its end are dropped, further
    // lines are ignored, but a leading blank makes it differ.
    struct {
        const char* text;
        bool forced;
    } cases[] = {
        {"63870594", true},   {"63870594 \r\n", true}, {"63870594\nmore\n", true},
        {" 63870594", false}, {"63870595", false},     {"", false},
    };
    for (const auto& c : cases) {
        qv_test::write_file(marker, c.text);
        EXPECT_EQ(u.force_update_marked(FORCE_UPDATE_MARKER_DEFAULT), c.forced) << c.text;
    }
    // Stands last so that it covers the log of the accepted and the refused markers alike.
    EXPECT_FALSE(qv_test::log_has("63870594")) << "the marker is never logged";
}
