// The resource installer: the programs, modules and data the rest of the
// panel needs outside the program folder are shipped in the program's
// "resources/other/" folder (g.dir_other) and copied into place when the
// version compiled in for them is newer than the version recorded on the
// panel in "/opt/qv_ver_resources_other.dat". Also the program's own
// version text.
//
// A panel without a record copies nothing at that start: it writes a base
// record (every row at the base version), so installation by version starts
// with the next start.
//
// Threads: main thread, once per start, before any other thread exists.
#pragma once

#include <cstddef>

// One row of the table and of the record file (96 bytes): the installed
// path and the version text (six date digits, a letter, a line feed).
typedef struct _VER_ITEM {
    char path_des[80];
    char str_ver[16];
} VER_ITEM;
static_assert(sizeof(VER_ITEM) == 96, "version row is 96 bytes");

constexpr int VER_ITEM_TOL = 16;
extern const char* const VER_RECORD_FILE;
extern const char* const VER_BASE;  // the base version of a first record

// The built-in table, in record order. The first start without a record
// turns its versions into the base version for the rest of that run.
extern VER_ITEM g_ver[VER_ITEM_TOL];

// the program's own version text
extern const char* const g_p_str_version;

// The start-up entry: ver_resources_other_sync on the record with g_ver,
// twice (the second pass retries what failed in the first).
void sync_other_file();
// Compares the table with the record at path and installs (count rows).
void ver_resources_other_sync(const char* path, VER_ITEM* table, int count);
// Installs the rows whose paths match and whose table version is greater;
// true when any of them had its source file.
bool ver_cmp(const VER_ITEM* table, const VER_ITEM* record, int count);
// Installs the rows first .. end - 1; true when any had its source file.
bool ver_add(const VER_ITEM* table, int first, int end);
// Installs one row: false when its source is missing.
bool ver_opt_copy(const VER_ITEM& row, int index);
// Writes the record: the table's row for each row installed in this run,
// the old record row for the others.
void ver_file_write(const char* path, const VER_ITEM* table, const VER_ITEM* record, int count);
// Forgets which rows were installed (a new run; tests).
void ver_opt_clear();
