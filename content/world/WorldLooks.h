#pragma once

#include <vector>

#include "game/field/WorldManager.h"

namespace tovira::content {

/// The five looks the stages cycle through, in order: morning, noon, sunset, storm (rain and
/// lightning) and moonlit night. Each has its own sky gradient and sea material (the sea's
/// texture scrolls, so every play gets fresh materials); the fog matches the horizon so the sea
/// fades into the sky.
class WorldLooks {
public:
    static constexpr int Count = 5;
    static constexpr int StormIndex = 3;

    static std::vector<WorldManager::WorldSetting> Make();
};

}  // namespace tovira::content
