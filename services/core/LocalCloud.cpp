/*
 * Opens the document store on this device, logs the message that opening may leave, and passes the
 * store on with shared ownership.
 */
#include "services/core/LocalCloud.h"

#include "engine/app/Log.h"

namespace tovira::services {

std::shared_ptr<store::DocumentStore> LocalCloud::Open(const std::filesystem::path& dir) {
    auto opened = store::DocumentStore::Open(dir);
    if (!opened.message.empty()) engine::Log::Error(opened.message);
    return std::shared_ptr<store::DocumentStore>(std::move(opened.store));
}

}  // namespace tovira::services
