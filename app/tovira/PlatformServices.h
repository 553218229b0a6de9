#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/tovira/Options.h"
#include "services/analytics/EventSink.h"

namespace tovira::app {

/// Chooses the platform services of this device: analytics and attribution into the durable
/// queue in the data folder, delivered to `sink` (given a server, its sink), or by default to
/// `analytics.jsonl` there; house ads from `data/ads.json`; no push messaging; notifications kept in the save
/// (a window run then wires the desktop's). Returns an error (the file and the field) when the ad table
/// cannot be used.
std::optional<std::string> UsePlatformServices(const std::filesystem::path& dataDir, AdsMode ads,
                                               std::shared_ptr<services::EventSink> sink = nullptr);

/// Delivers what is still queued (for a few seconds at most) and lets the services go.
void StopPlatformServices();

}  // namespace tovira::app
