// The parameter backup on the factory partition under cuts: what a cut at
// each step leaves made whole by the next start, and backups killed (with
// the copy and removal programs they run) at every moment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "qv_win/param_backup.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/fs_opt.h"
#include "uilt/qv_gob.h"

namespace
{

const std::string k_staging = "/mnt/factory/temp_backup";
const std::string k_aside = "/mnt/factory/old_backup";
const int k_files = 26;

typedef std::vector<std::string> names;

bool present(const std::string& sys_path)
{
    struct stat st;
    return lstat(qv_path(sys_path).c_str(), &st) == 0;
}

names names_in(const std::string& dir)
{
    names out;
    const int n = dir_open(dir.c_str());
    for (int i = 0; i < n; i++) {
        FILINFO f;
        dir_inf(i, &f);
        out.push_back(reinterpret_cast<const char*>(f.fname));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A parameter set of k_files files of 20 KB, each marked with its set.
void fill_set(const std::string& dir, const std::string& mark, int count = k_files)
{
    qv_test::make_dirs(dir);
    for (int i = 0; i < count; i++)
        qv_test::write_file(dir + "/param_" + std::to_string(i) + ".xml", mark + std::string(20000, 'x'));
}

// The folder holds the whole set with that mark.
bool whole_set(const std::string& dir, const std::string& mark)
{
    if (names_in(dir + "/").size() != (size_t)k_files)
        return false;
    for (int i = 0; i < k_files; i++)
        if (qv_test::read_file(dir + "/param_" + std::to_string(i) + ".xml") !=
            mark + std::string(20000, 'x'))
            return false;
    return true;
}

class ParamBackupCut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param_fixture::fill_g();
        clear();
        fill_set(g.dir_param, "new");
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const std::string& d : {param_backup_folder(), k_staging, k_aside, g.dir_param})
            qv_remove_tree(qv_path(d));
        qv_test::make_dirs("/mnt/factory");
    }
};

}  // namespace

TEST_F(ParamBackupCut, WhatACutLeavesIsMadeWholeAtTheNextStart)
{
    const std::string backup = param_backup_folder();
    EXPECT_EQ(backup, "/mnt/factory/QV3KA90N_param");
    const struct {
        const char* what;
        int backup, aside, staging;  // files of each folder; -1 none
        const char* kept;            // the set left as the backup
        const char* log;
    } cases[] = {
        {"cut while the copy was made", k_files, -1, 7, "old",
         "the unfinished copy /mnt/factory/temp_backup removed"},
        {"cut between the old backup moved aside and the new one moved in", -1, k_files, k_files, "old",
         "a backup was cut short; the previous one is back in /mnt/factory/QV3KA90N_param"},
        {"cut before the old backup was removed", k_files, k_files, -1, "new",
         "the previous backup that a cut left in /mnt/factory/old_backup removed"},
        {"cut while the old backup was removed", k_files, 3, -1, "new",
         "the previous backup that a cut left in /mnt/factory/old_backup removed"},
        {"no cut", k_files, -1, -1, "old", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        fill_set(g.dir_param, "new");
        // the backup in place holds the new set only once the move is done
        if (c.backup >= 0)
            fill_set(backup, c.aside >= 0 ? "new" : "old", c.backup);
        if (c.aside >= 0)
            fill_set(k_aside, "old", c.aside);
        if (c.staging >= 0)
            fill_set(k_staging, "new", c.staging);
        const size_t lines = c.log ? qv_test::log_count(c.log) : 0;
        param_backup_settle();
        EXPECT_TRUE(whole_set(backup, c.kept));
        EXPECT_FALSE(present(k_aside));
        EXPECT_FALSE(present(k_staging));
        if (c.log) {
            EXPECT_EQ(qv_test::log_count(c.log), lines + 1);
        }
        // and the next backup starts from there
        ASSERT_TRUE(param_backup_copy());
        EXPECT_TRUE(whole_set(backup, "new"));
        EXPECT_FALSE(present(k_aside));
        EXPECT_FALSE(present(k_staging));
    }
}

// A child process makes backups over and over and is killed, with the copy,
// move and removal programs it runs, at a different moment of a backup each
// round; the next start (param_backup_settle) must find a whole backup, the
// old one or the new one. The parameter folder alternates between two sets,
// so a backup half replaced would show. The child logs nothing on these
// paths, so it is safe to fork.
TEST_F(ParamBackupCut, ABackupKilledAtAnyMomentLeavesAWholeBackup)
{
    const std::string backup = param_backup_folder();
    ASSERT_TRUE(param_backup_copy());
    // the span of one backup, to spread the kills over it
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(param_backup_copy());
    const long span_us = std::max<long>(
        1000,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    const int k_rounds = 40;
    int killed = 0;
    for (int round = 0; round < k_rounds; round++) {
        const std::string mark = round % 2 ? "odd" : "even";
        fill_set(g.dir_param, mark);
        const std::string before = round == 0 ? "new" : (round % 2 ? "even" : "odd");
        killed += qv_test::kill_while_running([](int) { return param_backup_copy(); },
                                              span_us * round / k_rounds, true)
                      ? 1
                      : 0;
        param_backup_settle();
        ASSERT_TRUE(whole_set(backup, mark) || whole_set(backup, before))
            << "no whole backup after round " << round << ": " << names_in(backup + "/").size() << " files";
        EXPECT_FALSE(present(k_aside)) << "round " << round;
        EXPECT_FALSE(present(k_staging)) << "round " << round;
        // a backup that the kill stopped is made again, as the operator would
        ASSERT_TRUE(param_backup_copy());
        ASSERT_TRUE(whole_set(backup, mark));
    }
    RecordProperty("killed", killed);
}
