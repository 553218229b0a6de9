#pragma once

#include <memory>
#include <string>

#include "services/analytics/Analytics.h"
#include "services/analytics/EventDelivery.h"

namespace tovira::services {

/// Analytics on this device: each event goes to the durable queue as service "analytics",
/// with its parameter (if any) as the one member of `params`.
class LocalAnalytics final : public Analytics {
public:
    LocalAnalytics(std::shared_ptr<EventDelivery> delivery, std::string session)
        : delivery_(std::move(delivery)), session_(std::move(session)) {}

    std::string LogEvent(const std::string& name, const std::optional<Parameter>& parameter) override;

private:
    std::shared_ptr<EventDelivery> delivery_;
    std::string session_;
};

}  // namespace tovira::services
