#pragma once

#include <filesystem>
#include <memory>

#include "services/store/DocumentStore.h"

namespace tovira::services {

/// The embedded default of the online services: one document store on this device that the
/// local sign-in and the local document database share.
class LocalCloud {
public:
    /// Opens `cloud.sqlite3` in the data folder `dir`. Whatever goes wrong (a damaged file moved
    /// aside, a folder that cannot be written) is logged as one error, and a store is returned
    /// all the same, in memory when the file cannot be used.
    static std::shared_ptr<store::DocumentStore> Open(const std::filesystem::path& dir);
};

}  // namespace tovira::services
