/*
 * Builds an analytics event from a name and an optional parameter, and returns its uuid only if
 * the delivery queue takes it, else an empty string.
 */
#include "services/analytics/LocalAnalytics.h"

namespace tovira::services {

std::string LocalAnalytics::LogEvent(const std::string& name, const std::optional<Parameter>& parameter) {
    nlohmann::json params = nlohmann::json::object();
    if (parameter) params[parameter->key] = parameter->value;
    AnalyticsEvent event = AnalyticsEvent::Make(session_, "analytics", name, std::move(params));
    return delivery_->Enqueue(event) ? event.uuid : std::string();
}

}  // namespace tovira::services
