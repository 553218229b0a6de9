/*
 * Keeps the process-wide analytics service in one shared slot, which Use fills and Instance reads,
 * putting a service that discards events there when the slot is empty.
 */
#include "services/analytics/Analytics.h"

namespace tovira::services {
namespace {

/// Where events go when nothing is wired: nowhere.
class NoAnalytics final : public Analytics {
public:
    std::string LogEvent(const std::string&, const std::optional<Parameter>&) override { return {}; }
};

std::shared_ptr<Analytics>& Current() {
    static std::shared_ptr<Analytics> current;
    return current;
}

}  // namespace

Analytics& Analytics::Instance() {
    if (!Current()) Current() = std::make_shared<NoAnalytics>();
    return *Current();
}

// A null service empties the slot, so the next Instance call installs the discarding one again.
void Analytics::Use(std::shared_ptr<Analytics> service) { Current() = std::move(service); }

}  // namespace tovira::services
