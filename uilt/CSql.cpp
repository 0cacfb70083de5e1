/*
 * Runs SQL text against one shared SQLite connection and gathers the rows as strings. exec and
 * exec_bind each open a sql_session, whose constructor takes the lock and opens the database if
 * needed, and whose destructor gives the lock back on return. Both feed rows through append_row,
 * exec by way of sql_callback and exec_bind from its own step loop. m_first_callback, set before a
 * statement runs, lets only the first row supply the column names; like the connection and the
 * folder, it is shared state under that lock.
 */
#include "uilt/CSql.h"

#include <sqlite3.h>

#include <cctype>
#include <new>

#include "platform/qv_root.h"
#include "uilt/log.h"

pthread_mutex_t CSql::m_lock_sql = PTHREAD_MUTEX_INITIALIZER;
CSql* CSql::pSqlInst = nullptr;
sqlite3* CSql::m_p_sql = nullptr;
bool CSql::m_first_callback = false;
std::string CSql::s_db_dir;

namespace
{

const char* const k_db_name = "language.db";

// One statement's hold on the connection: the lock from getInst to
// releaseInst, released on every way out.
class sql_session
{
public:
    sql_session() { CSql::getInst(); }
    ~sql_session() { CSql::releaseInst(); }
    sql_session(const sql_session&) = delete;
    sql_session& operator=(const sql_session&) = delete;
};

bool report(const std::string& sql, const char* err)
{
    log::d("数据库操作%s,%s fail", sql.c_str(), err ? err : "");
    return false;
}

// Decides whether the text SQLite left unread after the first statement holds more: " ; " passes,
// while " SELECT 2" or a trailing comment does not. Null counts as blank.
bool only_blanks(const char* s)
{
    for (; s && *s; s++) {
        if (!isspace(static_cast<unsigned char>(*s)) && *s != ';')
            return false;
    }
    return true;
}

}  // namespace

// ---- CSqlResult ----

CSqlResult::CSqlResult(int hangs, int lies)
{
    set_capacity(hangs, lies);
}

CSqlResult::~CSqlResult()
{
    Clean();
}

std::string CSqlResult::Get(int hang, int lie) const
{
    // The column is checked against this row's own length, not against Lies(), because rows
    // gathered by several statements may differ in width.
    if (hang < 0 || hang >= Hangs() || lie < 0 || static_cast<size_t>(lie) >= m_hangs[hang].size())
        return std::string();
    return m_hangs[hang][lie];
}

void CSqlResult::set_capacity(int hangs, int lies)
{
    Clean();
    m_hangs.reserve(hangs > 0 ? static_cast<size_t>(hangs) : 0);
    m_lies.reserve(lies > 0 ? static_cast<size_t>(lies) : 0);
}

void CSqlResult::Clean()
{
    std::vector<std::vector<std::string>>().swap(m_hangs);
    std::vector<std::string>().swap(m_lies);
}

// ---- CSql ----

void CSql::set_db_dir(const std::string& dir)
{
    pthread_mutex_lock(&m_lock_sql);
    // The old connection belongs to the old folder, so it is dropped under the lock, when no
    // statement is running on it.
    if (dir != s_db_dir && m_p_sql) {
        sqlite3_close(m_p_sql);
        m_p_sql = nullptr;
    }
    s_db_dir = dir;
    pthread_mutex_unlock(&m_lock_sql);
}

// Returns with the lock held even when the open failed, so each call needs its releaseInst.
CSql* CSql::getInst()
{
    static CSql s_inst;
    pthread_mutex_lock(&m_lock_sql);
    pSqlInst = &s_inst;
    if (!m_p_sql) {
        const std::string path = qv_path(s_db_dir + k_db_name);
        sqlite3* db = nullptr;
        // the database ships with the program: a missing file is an error,
        // not a new empty database
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            m_p_sql = db;
        } else {
            log::d("数据库打开失败%s\n", db ? sqlite3_errmsg(db) : "out of memory");
            // SQLite can hand back a handle from a failed open; it holds the message just logged
            // and must still be closed. Closing null does nothing.
            sqlite3_close(db);
        }
    }
    return pSqlInst;
}

void CSql::releaseInst()
{
    m_first_callback = false;
    pthread_mutex_unlock(&m_lock_sql);
}

sqlite3* CSql::get_db_hander()
{
    return m_p_sql;
}

void CSql::append_row(CSqlResult& result, int argc, const char* const* cells, const char* const* names)
{
    // A statement without rows never gets here, so it adds no names.
    if (m_first_callback) {
        for (int i = 0; i < argc; i++)
            result.m_lies.emplace_back(names[i] ? names[i] : "");
        m_first_callback = false;
    }
    std::vector<std::string> row;
    row.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; i++)
        row.emplace_back(cells[i] ? cells[i] : "");
    result.m_hangs.push_back(std::move(row));
}

int CSql::sql_callback(void* data, int argc, char** argv, char** names)
{
    // An exception must not unwind through SQLite's C code, so it becomes a return code.
    try {
        append_row(*static_cast<CSqlResult*>(data), argc, argv, names);
    } catch (const std::bad_alloc&) {
        return 1;  // SQLite stops the statement and reports it aborted
    }
    return 0;
}

bool CSql::exec(const std::string& sql, CSqlResult& result)
{
    sql_session session;
    if (!m_p_sql)
        return report(sql, "database not open");
    m_first_callback = true;
    char* err = nullptr;
    if (sqlite3_exec(m_p_sql, sql.c_str(), sql_callback, &result, &err) != SQLITE_OK) {
        report(sql, err ? err : sqlite3_errmsg(m_p_sql));
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool CSql::exec_bind(const std::string& sql, const std::vector<std::string>& params, CSqlResult& result)
{
    sql_session session;
    if (!m_p_sql)
        return report(sql, "database not open");
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_p_sql, sql.c_str(), -1, &st, &tail) != SQLITE_OK)
        return report(sql, sqlite3_errmsg(m_p_sql));
    bool ok = st != nullptr;
    const char* why = "empty statement";
    if (ok && !only_blanks(tail))
        ok = false, why = "more than one statement";
    // A parameter left unbound would be read as NULL without an error, so the counts must match
    // before anything is bound.
    if (ok && sqlite3_bind_parameter_count(st) != static_cast<int>(params.size()))
        ok = false, why = "wrong number of parameters";
    for (size_t i = 0; ok && i < params.size(); i++) {
        if (sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT) != SQLITE_OK)
            ok = false, why = sqlite3_errmsg(m_p_sql);
    }
    m_first_callback = true;
    std::vector<const char*> cells, names;
    int rc = SQLITE_DONE;
    try {
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            int n = sqlite3_column_count(st);
            cells.assign(static_cast<size_t>(n), nullptr);
            names.assign(static_cast<size_t>(n), nullptr);
            for (int i = 0; i < n; i++) {
                // These pointers are good only until the next step, so append_row copies the text
                // before the loop goes on.
                cells[i] = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                names[i] = sqlite3_column_name(st, i);
            }
            append_row(result, n, cells.data(), names.data());
        }
    } catch (const std::bad_alloc&) {
        ok = false, why = "out of memory";
    }
    if (ok && rc != SQLITE_DONE)
        ok = false, why = sqlite3_errmsg(m_p_sql);
    // Reported before the finalize, because why may point into the connection's own message
    // buffer, which a further call can overwrite.
    if (!ok)
        report(sql, why);
    sqlite3_finalize(st);
    return ok;
}
