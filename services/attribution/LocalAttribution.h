#pragma once

#include <memory>
#include <string>

#include "services/analytics/EventDelivery.h"
#include "services/attribution/Attribution.h"

namespace tovira::services {

/// Attribution on this device: each event goes to the durable queue as service
/// "attribution", its map as `params`.
class LocalAttribution final : public Attribution {
public:
    LocalAttribution(std::shared_ptr<EventDelivery> delivery, std::string session)
        : delivery_(std::move(delivery)), session_(std::move(session)) {}

    std::string TrackEvent(const std::string& name, const Values& values) override;

private:
    std::shared_ptr<EventDelivery> delivery_;
    std::string session_;
};

}  // namespace tovira::services
