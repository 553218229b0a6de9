#include "services/remoteconfig/RemoteConfig.h"

#include <strings.h>

namespace tovira::services {

bool RemoteConfig::ReadsTrue(const std::string& value) {
    return value == "1" || strcasecmp(value.c_str(), "true") == 0;
}

}  // namespace tovira::services
