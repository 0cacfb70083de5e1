// The small state files: the Wi-Fi name and key files, the design path
// taken out of an old user parameter file, and the durable copy and
// owner-only replace they are written with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/durable_file.h"
#include "uilt/emb_path.h"
#include "uilt/user_xml.h"
#include "uilt/wifi_dat.h"

namespace
{

// Permission bits of a file under the test root. A file that cannot be examined gives 01000000,
// which lies outside the 07777 mask and so cannot equal an expected mode.
unsigned mode_of(const std::string& sys_path)
{
    struct stat st;
    return stat(qv_path(sys_path).c_str(), &st) == 0 ? (st.st_mode & 07777) : 01000000;
}

// A user parameter file as the parameter store writes it: one element a
// line, the design path element with its empty default and its value.
std::string user_file(const std::string& path_value)
{
    // The layout matters: a changed file is later compared byte for byte with user_file("").
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n"
           "  <屏幕旋转 default=\"90\" val=\"90\" min=\"0\" max=\"360\"/>\n"
           "  <当前花版文件路径 default=\"\" val=\"" +
           path_value +
           "\"/>\n"
           "  <按键音 default=\"on\" val=\"on\"/>\n"
           "</data>\n";
}

}  // namespace

TEST(DurableFile, CopyKeepsTheSourcesBitsAndReplaceModeHidesASecretFromTheStart)
{
    qv_test::write_file("/opt/tool", "#!/bin/sh\n");
    ASSERT_EQ(chmod(qv_path("/opt/tool").c_str(), 0755), 0);
    // The copy takes over the source's 0755 along with its text.
    ASSERT_TRUE(durable_copy("/opt/tool", "/opt/installed"));
    EXPECT_EQ(qv_test::read_file("/opt/installed"), "#!/bin/sh\n");
    EXPECT_EQ(mode_of("/opt/installed"), 0755u);
    EXPECT_FALSE(durable_copy("/opt/missing", "/opt/x"));
    // A failed copy must not leave an empty destination behind.
    EXPECT_EQ(access(qv_path("/opt/x").c_str(), F_OK), -1);
    EXPECT_FALSE(durable_copy("/opt", "/opt/x")) << "a folder is no source";

    qv_test::write_file("/opt/secret", "old");
    // The file starts readable by all, so 0600 afterwards has to come from the mode passed in and
    // not from the old file.
    ASSERT_EQ(chmod(qv_path("/opt/secret").c_str(), 0644), 0);
    ASSERT_TRUE(durable_replace_mode("/opt/secret", "new", 0600));
    EXPECT_EQ(mode_of("/opt/secret"), 0600u);
    EXPECT_EQ(qv_test::read_file("/opt/secret"), "new");
}

TEST(DurableFile, AFolderIsSyncedWithOrWithoutItsSlashAndAMissingOneIsReported)
{
    qv_test::make_dirs("/mnt/emb");
    EXPECT_TRUE(durable_sync_folder("/mnt/emb/"));
    EXPECT_TRUE(durable_sync_folder("/mnt/emb"));
    EXPECT_FALSE(durable_sync_folder("/mnt/none/"));
    // The failure is logged with the folder's path.
    EXPECT_TRUE(qv_test::log_has("/mnt/none"));
}

TEST(WifiFiles, NameAndOwnerOnlyKey)
{
    ASSERT_TRUE(set_wifi("Workshop net", "s3cret key"));
    EXPECT_EQ(get_wifi_name(), "Workshop net");
    EXPECT_EQ(get_wifi_key(), "s3cret key");
    EXPECT_EQ(mode_of(WIFI_KEY_FILE), 0600u);
    // The key must not reach the log.
    EXPECT_FALSE(qv_test::log_has("s3cret key"));

    // an open network: the key file stays, empty and owner-only
    ASSERT_TRUE(set_wifi("Open net", ""));
    EXPECT_EQ(get_wifi_name(), "Open net");
    EXPECT_EQ(qv_test::read_file(WIFI_KEY_FILE), "");
    EXPECT_EQ(mode_of(WIFI_KEY_FILE), 0600u);

    // A name is read up to 255 bytes; the remainder of a longer file is ignored.
    qv_test::write_file(WIFI_NAME_FILE, std::string(300, 'n'));
    EXPECT_EQ(get_wifi_name(), std::string(255, 'n'));
    unlink(qv_path(WIFI_NAME_FILE).c_str());
    unlink(qv_path(WIFI_KEY_FILE).c_str());
    // Missing files read as empty strings.
    EXPECT_EQ(get_wifi_name(), "");
    EXPECT_EQ(get_wifi_key(), "");
}

TEST(WifiFiles, AFileThatCannotBeWrittenIsReported)
{
    // a folder where the temporary file goes keeps that file from being written
    for (const char* blocked : {WIFI_NAME_FILE, WIFI_KEY_FILE}) {
        const std::string tmp = qv_path(std::string(blocked) + ".tmp");
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0) << blocked;
        EXPECT_FALSE(set_wifi("Hall 3", "hall3-key")) << blocked;
        const char* other = blocked == WIFI_NAME_FILE ? WIFI_KEY_FILE : WIFI_NAME_FILE;
        // set_wifi writes the other file even if one fails, so a false result does not mean that
        // nothing changed.
        EXPECT_EQ(qv_test::read_file(other), other == WIFI_NAME_FILE ? "Hall 3" : "hall3-key") << blocked;
        // Removing the blocking folder and the file that was written lets the next pass start from
        // nothing.
        ASSERT_EQ(rmdir(tmp.c_str()), 0);
        unlink(qv_path(other).c_str());
    }
    EXPECT_TRUE(set_wifi("Hall 3", "hall3-key"));
}

TEST(WifiFiles, TakenOutOfTheOldConfigurationFile)
{
    param_fixture::fill_g();
    const std::string config = g.dir_param + "param_config.xml";
    param_fixture::write_param(config, {{"屏幕亮度", "default=\"100\" val=\"80\""},
                                        {"已连wifi", "ssid=\"Hall 2\" val=\"hall-key\""}});
    // Parameter documents are kept in memory; dropping this one makes the calls below read the
    // file just written.
    user_xml::forget_file(config);
    // The name sits in ssid and the key in val of the same element. Each call returns its
    // attribute and empties it in the file.
    EXPECT_EQ(clear_wifi_name(), "Hall 2");
    EXPECT_EQ(clear_wifi_key(), "hall-key");
    const std::string text = qv_test::read_file(config);
    EXPECT_NE(text.find("ssid=\"\" val=\"\""), std::string::npos) << text;
    // Other rows keep their values through the rewrite.
    EXPECT_NE(text.find("val=\"80\""), std::string::npos);
    EXPECT_EQ(clear_wifi_name(), "") << "taken once";

    unlink(qv_path(config).c_str());
    // The backup twin goes too, leaving no copy to load.
    unlink(qv_path(config + ".bak").c_str());
    user_xml::forget_file(config);
    EXPECT_EQ(clear_wifi_key(), "");
    EXPECT_TRUE(qv_test::log_has("严重错误: param_config 加载失败，无法clear_wifi_key()！"));
}

TEST(EmbPath, TakenOutOfTheOldUserFile)
{
    const std::string user = "/opt/QV3KA90N_user/param_user.xml";
    // A value is taken from param_user.xml and its .bak twin, but not from another file name. The
    // closing "/> has to follow the value directly: the blank in the C.DST row leaves that file
    // alone, although the next line has such an ending. The last row adds 204,800 blanks to a
    // well-formed file, which is then too large to be touched.
    struct {
        const char* what;
        std::string path;
        std::string text;
        std::string value;  // returned
        // Whether the file is rewritten; if not, it has to keep its text unchanged.
        bool changed;
    } cases[] = {
        {"a value", user, user_file("/mnt/emb/ROSE.DST"), "/mnt/emb/ROSE.DST", true},
        {"the backup twin", user + ".bak", user_file("/mnt/emb/A.DST"), "/mnt/emb/A.DST", true},
        {"an empty value", user, user_file(""), "", false},
        {"another file", "/opt/QV3KA90N_param/param_config.xml", user_file("/mnt/emb/B.DST"), "", false},
        {"no element", user, "<data>\n  <按键音 default=\"on\" val=\"on\"/>\n</data>\n", "", false},
        {"a value not closed on its line", user,
         "<data>\n  <当前花版文件路径 default=\"\" val=\"/mnt/emb/C.DST\" />\n"
         "  <按键音 default=\"on\" val=\"on\"/>\n</data>\n",
         "", false},
        {"a file of 204,800 bytes", user, user_file("/mnt/emb/D.DST") + std::string(204800, ' '), "", false},
    };
    for (const auto& c : cases) {
        qv_test::write_file(c.path, c.text);
        EXPECT_EQ(clear_emb_path(c.path), c.value) << c.what;
        // The file is checked as well as the result, since a wrong rewrite can go with a right
        // return value.
        const std::string after = qv_test::read_file(c.path);
        if (c.changed)
            EXPECT_EQ(after, user_file("")) << c.what;
        else
            EXPECT_EQ(after, c.text) << c.what;
    }
    // A path in a missing folder gives an empty value, like a file without the element.
    EXPECT_EQ(clear_emb_path("/opt/QV3KA90N_user/missing/param_user.xml"), "");
}
