#include "services/remoteconfig/RemoteConfig.h"

#include <strings.h>

#include "services/core/Locator.h"
#include "services/remoteconfig/LocalRemoteConfig.h"

namespace tovira::services {

RemoteConfig& RemoteConfig::Instance() {
    return Locator<RemoteConfig>::Get(
        [] { return std::make_shared<LocalRemoteConfig>(std::filesystem::path()); });
}

void RemoteConfig::Use(std::shared_ptr<RemoteConfig> service) {
    Locator<RemoteConfig>::Use(std::move(service));
}

bool RemoteConfig::ReadsTrue(const std::string& value) {
    return value == "1" || strcasecmp(value.c_str(), "true") == 0;
}

}  // namespace tovira::services
