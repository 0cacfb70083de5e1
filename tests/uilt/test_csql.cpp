// The SQLite wrapper over a real database file built by the test: rows as
// text, NULL cells, results that append, errors with their log line and the
// lock free afterwards, bound parameters, a missing database, and
// statements from several threads at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/CSql.h"

namespace
{

const std::string k_db_dir = "/opt/QV3KA90N/resources/db/";

void make_database()
{
    // Suite-wide setup runs this once, so every test here reads the same rows; the expected counts
    // (three 'en' texts, four texts in all, two fonts) follow from the inserts below.
    qv_test::make_dirs(k_db_dir);
    const std::string path = qv_path(k_db_dir + "language.db");
    // A database left from an earlier run would make the first CREATE TABLE fail, and sqlite3_exec
    // stops at the first error.
    unlink(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* setup =
        "CREATE TABLE texts(id INTEGER, lang TEXT, txt TEXT);"
        "INSERT INTO texts VALUES(1, 'en', 'Start'), (1, 'zh', '开始'), (2, 'en', NULL), (3, 'en', 'Stop');"
        "CREATE TABLE fonts(size INTEGER, file TEXT);"
        "INSERT INTO fonts VALUES(24, 'a.ttf'), (32, 'b.ttf');";
    char* err = nullptr;
    // The message is read here, before it is freed below; on success err stays null, which
    // sqlite3_free accepts.
    EXPECT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

class CSqlTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        make_database();
        CSql::set_db_dir(k_db_dir);
    }
};

// The try never waits, so a lock still held shows as false and not as a hung test. A lock it did
// get is given back at once.
bool lock_is_free()
{
    if (pthread_mutex_trylock(&CSql::m_lock_sql) != 0)
        return false;
    pthread_mutex_unlock(&CSql::m_lock_sql);
    return true;
}

}  // namespace

TEST_F(CSqlTest, RowsAsTextWithNullAsEmpty)
{
    CSqlResult r(8, 4);
    ASSERT_TRUE(CSql::exec("SELECT id, lang, txt FROM texts WHERE lang = 'en' ORDER BY id", r));
    ASSERT_EQ(r.Hangs(), 3);
    ASSERT_EQ(r.Lies(), 3);
    // The sizes given to the constructor (8, 4) don't show in the counts; three rows and three
    // columns come from the statement alone.
    EXPECT_EQ(r.m_lies, (std::vector<std::string>{"id", "lang", "txt"}));
    EXPECT_EQ(r.Get(0, 0), "1");
    EXPECT_EQ(r.Get(0, 2), "Start");
    EXPECT_EQ(r.Get(1, 2), "") << "NULL";
    EXPECT_EQ(r.Get(2, 2), "Stop");
    // Rows and columns count from 0, so with three of each, index 3 is the first one outside.
    EXPECT_EQ(r.Get(3, 0), "") << "outside the rows";
    EXPECT_EQ(r.Get(0, 3), "") << "outside the columns";
}

TEST_F(CSqlTest, NoRowsLeavesTheResultAsItWas)
{
    CSqlResult r;
    ASSERT_TRUE(CSql::exec("SELECT size, file FROM fonts WHERE size = 24", r));
    ASSERT_EQ(r.Hangs(), 1);
    ASSERT_TRUE(CSql::exec("SELECT txt FROM texts WHERE id = 99", r));
    EXPECT_EQ(r.Hangs(), 1);
    // The empty statement adds no column name either: "txt" is absent.
    EXPECT_EQ(r.m_lies, (std::vector<std::string>{"size", "file"}));
}

TEST_F(CSqlTest, TwoStatementsIntoOneResultKeepBothSetsOfRows)
{
    CSqlResult r;
    ASSERT_TRUE(CSql::exec("SELECT txt FROM texts WHERE id = 1 ORDER BY lang", r));
    ASSERT_TRUE(CSql::exec("SELECT file FROM fonts ORDER BY size", r));
    ASSERT_EQ(r.Hangs(), 4);
    // 'en' sorts before 'zh', so the rows are Start, 开始, a.ttf, b.ttf; the second statement's rows
    // start at index 2.
    EXPECT_EQ(r.Get(1, 0), "开始");
    EXPECT_EQ(r.Get(2, 0), "a.ttf");
    EXPECT_EQ(r.m_lies, (std::vector<std::string>{"txt", "file"}));

    // Setting a capacity also empties the result, names included.
    r.set_capacity(2, 2);
    EXPECT_EQ(r.Hangs(), 0);
    EXPECT_EQ(r.Lies(), 0);
}

TEST_F(CSqlTest, ErrorsAreLoggedAndTheLockIsFreeAfterwards)
{
    CSqlResult r;
    EXPECT_FALSE(CSql::exec("SELEC txt FROM texts", r));
    EXPECT_TRUE(qv_test::log_has("数据库操作SELEC txt FROM texts,near \"SELEC\": syntax error fail"));
    EXPECT_TRUE(lock_is_free());

    // rows before the failing statement stay in the result
    EXPECT_FALSE(CSql::exec("SELECT file FROM fonts; SELECT x FROM missing", r));
    // Both font rows were added before the second statement failed, so a result with rows doesn't
    // mean success; only the return value tells.
    EXPECT_EQ(r.Hangs(), 2);
    EXPECT_TRUE(qv_test::log_has("no such table: missing fail"));
    EXPECT_TRUE(lock_is_free());

    EXPECT_FALSE(CSql::exec_bind("SELECT nothing FROM texts WHERE id = ?", {"1"}, r));
    EXPECT_TRUE(lock_is_free());
    ASSERT_TRUE(CSql::exec("SELECT 1", r)) << "the next statement runs";
}

TEST_F(CSqlTest, OutsideTextIsBoundNeverPartOfTheStatement)
{
    CSqlResult r;
    ASSERT_TRUE(CSql::exec_bind("SELECT txt FROM texts WHERE id = ? AND lang = ?", {"1", "zh"}, r));
    ASSERT_EQ(r.Hangs(), 1);
    EXPECT_EQ(r.Get(0, 0), "开始");

    // Results append, so without this the row from above would still be counted below.
    r.Clean();
    // Pasted between quotes, this value would give lang = 'en' OR '1'='1' and match all four rows;
    // bound, it is one odd language name that matches none.
    ASSERT_TRUE(CSql::exec_bind("SELECT txt FROM texts WHERE lang = ?", {"en' OR '1'='1"}, r));
    EXPECT_EQ(r.Hangs(), 0);
    EXPECT_FALSE(CSql::exec_bind("SELECT 1; DROP TABLE texts", {}, r)) << "one statement only";
    // SQLite itself would treat an unbound parameter as NULL and just find no rows, so the refusal
    // has to come from the wrapper.
    EXPECT_FALSE(CSql::exec_bind("SELECT txt FROM texts WHERE lang = ?", {}, r)) << "parameter missing";
    EXPECT_FALSE(CSql::exec_bind("SELECT txt FROM texts", {"en"}, r)) << "parameter too many";
    ASSERT_TRUE(CSql::exec("SELECT count(*) FROM texts", r));
    // Four rows prove that the DROP never ran, and finding the count at row 0 proves that the
    // refused calls added no rows.
    EXPECT_EQ(r.Get(0, 0), "4");
    EXPECT_TRUE(lock_is_free());
}

TEST_F(CSqlTest, MissingDatabaseIsReportedAndNotCreated)
{
    // The folder is shared by the whole suite, so it is put back below. The checks in between are
    // EXPECT, which carry on after a failure and still reach that line.
    CSql::set_db_dir("/opt/nowhere/");
    CSqlResult r;
    EXPECT_FALSE(CSql::exec("SELECT 1", r));
    EXPECT_TRUE(qv_test::log_has("数据库打开失败unable to open database file"));
    EXPECT_NE(access(qv_path("/opt/nowhere/language.db").c_str(), F_OK), 0);
    EXPECT_TRUE(lock_is_free());
    CSql::set_db_dir(k_db_dir);
    EXPECT_TRUE(CSql::exec("SELECT 1", r));
}

// Each statement's column names and rows belong to it alone.
TEST_F(CSqlTest, StatementsFromSeveralThreadsNeverMix)
{
    const int k_threads = 4, k_rounds = 150;
    // Each thread writes only its own element and the sums are read after the joins, so no lock is
    // needed.
    std::vector<int> bad(k_threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; t++) {
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < k_rounds; i++) {
                CSqlResult r;
                // Odd threads expect 2 rows of 1 column and even ones 3 rows of 2, so a row or
                // name strayed from another statement changes a count.
                bool ok = t % 2 ? CSql::exec("SELECT file FROM fonts ORDER BY size", r)
                                : CSql::exec_bind("SELECT id, txt FROM texts WHERE lang = ? ORDER BY id",
                                                  {"en"}, r);
                const int rows = t % 2 ? 2 : 3;
                const int cols = t % 2 ? 1 : 2;
                if (!ok || r.Hangs() != rows || r.Lies() != cols || r.Get(0, 0) != (t % 2 ? "a.ttf" : "1"))
                    bad[t]++;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < k_threads; t++)
        EXPECT_EQ(bad[t], 0) << "thread " << t;
}
