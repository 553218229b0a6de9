/*
 * Checks the game's tables in a fixed order and stops at the first that cannot be used, leaving
 * the later ones unchecked. Ships and texts answer only yes or no, so their message is caught from
 * the log while they load.
 */
#include "app/tovira/StartTables.h"

#include "content/screens/FieldContent.h"
#include "content/ships/ShipTable.h"
#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "game/presentation/LocalizeManager.h"
#include "services/advertising/HouseAds.h"

namespace tovira::app {
namespace {

// Runs `read` (true when the table can be used) and gives the first error it logged, or
// `otherwise` when it failed without one.
template <class Read>
std::optional<std::string> FirstError(Read read, const char* otherwise) {
    std::optional<std::string> first;
    const int id =
        engine::Log::Subscribe([&](std::string_view message, std::string_view, engine::LogType type) {
            if (type == engine::LogType::Error && !first) first = std::string(message);
        });
    const bool usable = read();
    // The listener writes to the local `first` by reference, so it must be gone before this
    // function returns.
    engine::Log::Unsubscribe(id);
    // An error logged by a table that can still be used is dropped here.
    if (usable) return std::nullopt;
    return first.value_or(otherwise);
}

}  // namespace

std::optional<std::string> StartTablesProblem() {
    if (auto problem = content::FieldContent::Problem()) return problem;
    if (auto problem =
            FirstError([] { return content::ShipTable::Get().has_value(); }, "ships.json was refused"))
        return problem;
    if (auto problem = FirstError(
            [] {
                const auto text = engine::Resources::LoadText("LocalizeData");
                return text && LocalizeManager::Parse(
                                   *text, engine::Resources::PathOf("LocalizeData").filename().string());
            },
            "LocalizeData.json was refused"))
        return problem;
    std::string error;
    if (!services::HouseAdConfig::Load(engine::Resources::PathOf("ads.json"), error)) {
        // The error comes back as text, and main relies on it having been logged.
        engine::Log::Error(error);
        return error;
    }
    return std::nullopt;
}

}  // namespace tovira::app
