#include "services/plays/Plays.h"

#include "services/core/LocalCloud.h"
#include "services/core/Locator.h"
#include "services/plays/LocalPlays.h"

namespace tovira::services {

std::string Plays::CheckId(const std::string& id) {
    if (id.empty() || id.size() > MaxIdLength)
        return "an id of " + std::to_string(id.size()) + " characters (1 to 64 are taken)";
    for (unsigned char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return "an id holding a character other than letters, digits, '-' and '_'";
    return "";
}

Plays& Plays::Instance() {
    return Locator<Plays>::Get(
        [] { return std::make_shared<LocalPlays>(LocalCloud::Memory(), std::nullopt); });
}

void Plays::Use(std::shared_ptr<Plays> service) { Locator<Plays>::Use(std::move(service)); }

}  // namespace tovira::services
