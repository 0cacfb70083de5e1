// The resource installer against real files in the test root: the sources
// in the program's "resources/other/" folder, the installed files and the
// version record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "qv_zpp/qv_ver.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/qv_gob.h"

namespace
{

// the table as built in, before a first start turns it into base versions
const std::vector<VER_ITEM> k_builtin(g_ver, g_ver + VER_ITEM_TOL);

std::string name_of(const char* path)
{
    return strrchr(path, '/') + 1;
}

bool exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

std::vector<VER_ITEM> record_rows()
{
    const std::string bytes = qv_test::read_file(VER_RECORD_FILE);
    std::vector<VER_ITEM> rows(bytes.size() / sizeof(VER_ITEM));
    memcpy(rows.data(), bytes.data(), rows.size() * sizeof(VER_ITEM));
    return rows;
}

void write_record(const std::vector<VER_ITEM>& rows)
{
    qv_test::write_file(VER_RECORD_FILE, std::string(reinterpret_cast<const char*>(rows.data()),
                                                     rows.size() * sizeof(VER_ITEM)));
}

// One start of the program: a fresh table and no rows installed yet.
class Installer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_fixture::fill_g();
        qv_test::make_dirs("/opt");
        qv_test::make_dirs("/etc");
    }
    // The next test finds no record, source or installed file of this one.
    void TearDown() override
    {
        for (const VER_ITEM& row : k_builtin) {
            unlink(qv_path(row.path_des).c_str());
            unlink(qv_path(g.dir_other + name_of(row.path_des)).c_str());
        }
        unlink(qv_path(VER_RECORD_FILE).c_str());
        unlink(qv_path("/etc/qv_touch_adjust.dat").c_str());
    }
    void start()
    {
        table = k_builtin;
        ver_opt_clear();
        for (int pass = 0; pass < 2; pass++)
            ver_resources_other_sync(VER_RECORD_FILE, table.data(), VER_ITEM_TOL);
    }
    // A source file for a row, its text naming the row.
    static void source(int row)
    {
        qv_test::write_file(g.dir_other + name_of(k_builtin[row].path_des),
                            std::string("new ") + k_builtin[row].path_des);
    }
    static bool installed(int row)
    {
        return qv_test::read_file(k_builtin[row].path_des) == std::string("new ") + k_builtin[row].path_des;
    }
    std::vector<VER_ITEM> table;
};

}  // namespace

TEST_F(Installer, FirstStartWritesTheBaseRecordAndTheNextInstalls)
{
    for (int i = 0; i < VER_ITEM_TOL; i++)
        if (i != 6)  // no Wi-Fi driver shipped
            source(i);
    start();
    for (int i = 0; i < VER_ITEM_TOL; i++)
        EXPECT_FALSE(exists(k_builtin[i].path_des)) << "nothing copied at the first start: " << i;
    std::vector<VER_ITEM> rec = record_rows();
    ASSERT_EQ(qv_test::read_file(VER_RECORD_FILE).size(), 1536u);
    for (int i = 0; i < VER_ITEM_TOL; i++) {
        EXPECT_STREQ(rec[i].path_des, k_builtin[i].path_des);
        EXPECT_STREQ(rec[i].str_ver, "250717a\n");
    }

    start();
    rec = record_rows();
    for (int i = 0; i < VER_ITEM_TOL; i++) {
        // rows 4 and 7 are installed, then removed by rows 13 and 12
        const bool removed = i == 4 || i == 7;
        EXPECT_EQ(installed(i), i != 6 && !removed) << i;
        EXPECT_EQ(exists(k_builtin[i].path_des), i != 6 && !removed) << i;
        EXPECT_STREQ(rec[i].str_ver, i == 6 ? "250717a\n" : k_builtin[i].str_ver) << i;
    }
    EXPECT_TRUE(qv_test::log_has("install /opt/QV3KA90N/resources/other/spimod.ko -> /opt/spimod.ko"));

    // the missing row is tried again at every start
    source(6);
    start();
    EXPECT_TRUE(installed(6));
    EXPECT_STREQ(record_rows()[6].str_ver, k_builtin[6].str_ver);
}

TEST_F(Installer, ARecordOfFourteenRowsInstallsRowsFourteenAndFifteen)
{
    std::vector<VER_ITEM> old(k_builtin.begin(), k_builtin.begin() + 14);
    write_record(old);
    for (int i = 0; i < VER_ITEM_TOL; i++)
        source(i);
    qv_test::write_file("/etc/qv_touch_adjust.dat", std::string(24, '\1'));
    start();
    for (int i = 0; i < VER_ITEM_TOL; i++)
        EXPECT_EQ(installed(i), i >= 14) << i;
    EXPECT_EQ(qv_test::read_file(VER_RECORD_FILE).size(), 1536u);
    EXPECT_STREQ(record_rows()[15].path_des, "/etc/profile");
    EXPECT_TRUE(exists("/etc/qv_touch_adjust.dat")) << "only a new ctrlmap.ko removes the calibration";
    EXPECT_TRUE(qv_test::log_has("ss.st_size < (sizeof(VER_ITEM)*tol )"));
}

TEST_F(Installer, ANewRowWithoutSourceIsInstalledLater)
{
    std::vector<VER_ITEM> old(k_builtin.begin(), k_builtin.begin() + 14);
    write_record(old);
    source(14);  // the profile of row 15 is not shipped yet
    start();
    EXPECT_TRUE(installed(14));
    EXPECT_STREQ(record_rows()[15].path_des, "/etc/profile") << "the row keeps its path";
    source(15);
    start();
    EXPECT_TRUE(installed(15));
}

TEST_F(Installer, OlderEqualLongerAndMismatchedRecords)
{
    std::vector<VER_ITEM> rec = k_builtin;
    snprintf(rec[1].str_ver, sizeof(rec[1].str_ver), "%s", "270101b\n");  // newer than built in
    snprintf(rec[3].path_des, sizeof(rec[3].path_des), "%s", "/opt/elsewhere.ko");
    snprintf(rec[3].str_ver, sizeof(rec[3].str_ver), "%s", "200101a\n");
    write_record(rec);
    for (int i = 0; i < VER_ITEM_TOL; i++)
        source(i);
    start();
    for (int i = 0; i < VER_ITEM_TOL; i++)
        EXPECT_FALSE(installed(i)) << "equal, older or another path: " << i;
    EXPECT_TRUE(qv_test::log_has("cmp_ver<=0,/opt/qv_update2,260807b"));

    rec.push_back(k_builtin[0]);  // a record from a later program
    write_record(rec);
    const std::string before = qv_test::read_file(VER_RECORD_FILE);
    start();
    EXPECT_EQ(qv_test::read_file(VER_RECORD_FILE), before);
    EXPECT_TRUE(qv_test::log_has(" VER_ITEM_TOL=%d > oldVER_ITEM_TOL warning !"));
}
