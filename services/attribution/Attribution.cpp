/*
 * Gives the game its attribution service, falling back to one that drops each event, warns on the
 * first and returns an empty id.
 */
#include "services/attribution/Attribution.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Events go nowhere.
class NullAttribution final : public Attribution {
public:
    std::string TrackEvent(const std::string&, const Values&) override {
        notice_.Tell();
        return {};
    }

private:
    NullServiceNotice notice_{"Attribution"};
};

}  // namespace

Attribution& Attribution::Instance() {
    // The lambda runs only while no service is set; the null one it makes then stays until `Use`.
    return Locator<Attribution>::Get([] { return std::make_shared<NullAttribution>(); });
}

void Attribution::Use(std::shared_ptr<Attribution> service) { Locator<Attribution>::Use(std::move(service)); }

}  // namespace tovira::services
