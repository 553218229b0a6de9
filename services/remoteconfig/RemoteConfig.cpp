/*
 * Holds the one configuration service of the program, made on first use when none was given, and
 * the shared rule for reading text as a boolean.
 */
#include "services/remoteconfig/RemoteConfig.h"

#include <strings.h>

#include "services/remoteconfig/LocalRemoteConfig.h"

namespace tovira::services {

namespace {
std::shared_ptr<RemoteConfig>& Current() {
    static std::shared_ptr<RemoteConfig> current;
    return current;
}
}  // namespace

RemoteConfig& RemoteConfig::Instance() {
    if (!Current()) Current() = std::make_shared<LocalRemoteConfig>(std::filesystem::path());
    return *Current();
}

void RemoteConfig::Use(std::shared_ptr<RemoteConfig> service) { Current() = std::move(service); }

bool RemoteConfig::ReadsTrue(const std::string& value) {
    // "TRUE" and "1" read as true; "yes", "01" and an empty value as false.
    return value == "1" || strcasecmp(value.c_str(), "true") == 0;
}

}  // namespace tovira::services
