// The text database "language.db": one process-wide SQLite connection,
// opened on first use and kept for the run, and statements run one at a
// time with every row collected as text into a CSqlResult.
//
// The database folder is given once at start-up (CSql::set_db_dir, the
// program's resources/db/ folder). A statement that carries outside text
// (a language name, a font key, anything an operator or a file supplied)
// passes it as a bound parameter through exec_bind, never inside the
// statement text.
//
// Threads: any thread. Every statement runs under m_lock_sql, held from
// getInst to releaseInst; exec and exec_bind take and release it
// themselves, so they are not called between getInst and releaseInst.
#pragma once

#include <pthread.h>

#include <string>
#include <vector>

struct sqlite3;

class CSqlResult
{
public:
    explicit CSqlResult(int hangs = 0, int lies = 0);
    ~CSqlResult();

    int Hangs() const { return static_cast<int>(m_hangs.size()); }
    int Lies() const { return static_cast<int>(m_lies.size()); }
    // A copy of one cell; "" outside the rows and names.
    std::string Get(int hang, int lie) const;
    // Clean, then room for that many rows and column names.
    void set_capacity(int hangs, int lies);
    // Drops every row and name and gives their storage back.
    void Clean();

    std::vector<std::vector<std::string>> m_hangs;  // rows, cells in column order
    std::vector<std::string> m_lies;                // column names
};

class CSql
{
public:
    // The folder of "language.db" (a system path ending in "/"). A change
    // closes a connection already open; the next statement opens anew.
    static void set_db_dir(const std::string& dir);

    // Takes m_lock_sql, opening the database on first use (an open failure
    // is logged; the next call tries again), and returns the instance.
    static CSql* getInst();
    static void releaseInst();
    // The connection (null while the database is not open); use it only
    // between getInst and releaseInst.
    static sqlite3* get_db_hander();

    // Runs the statement text and appends its rows to result (names with
    // the first row; NULL as ""). False, logged, on an error; rows before
    // it stay in result.
    static bool exec(const std::string& sql, CSqlResult& result);
    // One statement with "?" parameters bound to params in order, as text.
    static bool exec_bind(const std::string& sql, const std::vector<std::string>& params, CSqlResult& result);

    static pthread_mutex_t m_lock_sql;

private:
    static int sql_callback(void* data, int argc, char** argv, char** names);
    static void append_row(CSqlResult& result, int argc, const char* const* cells, const char* const* names);

    static CSql* pSqlInst;
    static sqlite3* m_p_sql;
    static bool m_first_callback;
    static std::string s_db_dir;
};
