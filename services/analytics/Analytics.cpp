#include "services/analytics/Analytics.h"

#include "services/core/Locator.h"

namespace tovira::services {
namespace {

/// Where events go when nothing is wired: nowhere.
class NoAnalytics final : public Analytics {
public:
    std::string LogEvent(const std::string&, const std::optional<Parameter>&) override { return {}; }
};

}  // namespace

Analytics& Analytics::Instance() {
    return Locator<Analytics>::Get([] { return std::make_shared<NoAnalytics>(); });
}

void Analytics::Use(std::shared_ptr<Analytics> service) { Locator<Analytics>::Use(std::move(service)); }

}  // namespace tovira::services
