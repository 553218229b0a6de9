#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "services/analytics/EventSink.h"

namespace tovira::app {

/// Chooses the online services' implementations: the local cloud in the data folder
/// (`cloud.sqlite3`), or, given a server address, tovira-server (with the player's token kept
/// in that same file). Call once, after the preferences are open.
void UseOnlineServices(const std::filesystem::path& dataDir, const std::optional<std::string>& server = {});

/// Starts the game's side of verified plays over the data folder: the tickets kept ahead
/// and the durable queue of uploads (`plays-queue.sqlite3`), for the server when one is given,
/// else for the device.
void StartVerifiedPlays(const std::filesystem::path& dataDir, const std::optional<std::string>& server);

/// Where the analytics go with a server: its sink, signed in as the player; null without one.
std::shared_ptr<services::EventSink> ServerEventSink();

/// Lets the online services go before the program ends, while the engine is still whole: a
/// server client sends what is still queued (the last save) for a few seconds at most.
void StopOnlineServices();

}  // namespace tovira::app
