/*
 * Decides where the server keeps its data and opens it. A non-empty `database` selects PostgreSQL;
 * an empty one selects an SQLite file under `dataDir`. Both kinds then pass through the same
 * `Migrate` call before the caller receives the store.
 */
#include "server/StoreFactory.h"

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>

#include "server/PostgresStore.h"

namespace tovira::server {

std::filesystem::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "tovira-server";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local/share/tovira-server";
    }
    // Relative, so without either variable the folder depends on the directory the process was
    // started in.
    return "tovira-server-data";
}

std::unique_ptr<Store> OpenStore(const StoreLocation& location, std::vector<int>* applied) {
    std::unique_ptr<Store> store;
    if (!location.database.empty()) {
        if (!location.database.starts_with("postgresql://") &&
            !location.database.starts_with("postgres://")) {
            throw StoreError(
                fmt::format("--database must be a postgresql:// address (SQLite needs none: it lives in "
                            "--data-dir), not \"{}\"",
                            location.database.substr(0, 40)));
        }
        store = std::make_unique<PostgresStore>(location.database);
    } else {
        std::error_code error;
        // The `error_code` form lets a failure leave as a `StoreError` instead of a
        // `filesystem_error`; a folder that already exists is no error.
        std::filesystem::create_directories(location.dataDir, error);
        if (error) {
            throw StoreError(fmt::format("cannot create the data folder {}: {}", location.dataDir.string(),
                                         error.message()));
        }
        store = std::make_unique<SqliteStore>(location.dataDir / "tovira-server.sqlite3", location.sync);
    }
    auto done = store->Migrate();
    // Written only after `Migrate` has returned, so the caller's list is untouched if it throws.
    if (applied) {
        *applied = std::move(done);
    }
    return store;
}

}  // namespace tovira::server
