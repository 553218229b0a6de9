#pragma once

#include <filesystem>

namespace tovira::app {

/// Chooses the online services' implementations: the local cloud in the data folder
/// (`cloud.sqlite3`). Call once, after the preferences are open.
void UseOnlineServices(const std::filesystem::path& dataDir);

}  // namespace tovira::app
