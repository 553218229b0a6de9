#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/SqliteStore.h"
#include "server/Store.h"

namespace tovira::server {

/// Where the store is: a PostgreSQL address, or else an SQLite file in a data folder.
struct StoreLocation {
    std::string database;           // "postgresql://…" or "postgres://…"; empty for SQLite
    std::filesystem::path dataDir;  // SQLite: the folder of tovira-server.sqlite3
    SqliteStore::Sync sync = SqliteStore::Sync::Normal;
};

/// The data folder when none is given: $XDG_DATA_HOME/tovira-server, or ~/.local/share/tovira-server.
std::filesystem::path DefaultDataDir();

/// Opens the store (creating the SQLite folder when needed) and applies pending migrations.
/// Throws `StoreError` with a message for the operator. `applied` receives the migrations run.
std::unique_ptr<Store> OpenStore(const StoreLocation& location, std::vector<int>* applied = nullptr);

}  // namespace tovira::server
