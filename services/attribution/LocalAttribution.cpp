/*
 * Copies the map of texts into a JSON object, queues it as an event, and returns the uuid, or an
 * empty string when the queue refuses it.
 */
#include "services/attribution/LocalAttribution.h"

namespace tovira::services {

std::string LocalAttribution::TrackEvent(const std::string& name, const Values& values) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : values) params[key] = value;
    AnalyticsEvent event = AnalyticsEvent::Make(session_, "attribution", name, std::move(params));
    return delivery_->Enqueue(event) ? event.uuid : std::string();
}

}  // namespace tovira::services
