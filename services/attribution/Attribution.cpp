#include "services/attribution/Attribution.h"

#include "services/core/Locator.h"

namespace tovira::services {
namespace {

/// Where events go when nothing is wired: nowhere.
class NoAttribution final : public Attribution {
public:
    std::string TrackEvent(const std::string&, const Values&) override { return {}; }
};

}  // namespace

Attribution& Attribution::Instance() {
    return Locator<Attribution>::Get([] { return std::make_shared<NoAttribution>(); });
}

void Attribution::Use(std::shared_ptr<Attribution> service) { Locator<Attribution>::Use(std::move(service)); }

}  // namespace tovira::services
