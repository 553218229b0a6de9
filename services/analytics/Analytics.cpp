/*
 * Gives the game its analytics service through a `Locator`. Until one is passed to `Use`, a
 * fallback discards each event and returns an empty id, the sign that the event went nowhere.
 */
#include "services/analytics/Analytics.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Events go nowhere.
class NullAnalytics final : public Analytics {
public:
    std::string LogEvent(const std::string&, const std::optional<Parameter>&) override {
        notice_.Tell();
        return {};
    }

private:
    NullServiceNotice notice_{"Analytics"};
};

}  // namespace

Analytics& Analytics::Instance() {
    return Locator<Analytics>::Get([] { return std::make_shared<NullAnalytics>(); });
}

void Analytics::Use(std::shared_ptr<Analytics> service) { Locator<Analytics>::Use(std::move(service)); }

}  // namespace tovira::services
