/*
 * Runs SQL on an SQLite file through a connection of its own, opened and closed within the call,
 * and reports only whether everything succeeded.
 */
#include "tests/services/support/TempFolder.h"

#include <sqlite3.h>

namespace tovira::testing {

bool ExecSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}  // namespace tovira::testing
