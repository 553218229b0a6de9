// Mutated course tables: refused with one error, or laid out for a while without a hang and
// within a bounded number of objects per frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "game/core/PlayStats.h"
#include "game/field/RouteManager.h"

using tovira::RouteManager;

// Mutated tables draw their strings from the prefab names, so an edit often swaps one piece for
// another instead of only breaking the name. A table that parses is given to a RouteManager in a
// fresh scene, whose player object is moved forward frame by frame while the growth of the placed
// counter is held against a limit worked out from the table.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::vector<std::string> words;
    for (int i = 0; i < RouteManager::PrefabCount; ++i)
        words.emplace_back(RouteManager::PrefabName(static_cast<RouteManager::PrefabNo>(i)));
    return tovira::fuzz::MutateJson(data, size, maxSize, seed, words);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    auto tracks =
        RouteManager::ParseTable(std::string(reinterpret_cast<const char*>(data), size), "course.json");
    if (!tracks) return 0;
    // Time is static and outlives the scene, so it is reset for each input.
    engine::Time::Reset();
    engine::Scene scene;
    engine::SceneObject& course = scene.CreateObject("course");
    engine::SceneObject& carrier = scene.CreateObject("carrier", &course.GetTransform());
    RouteManager& route = scene.CreateObject("route").AddComponent<RouteManager>();
    // Every slot builds a bare object, which leaves the table alone to decide how much is placed.
    for (int i = 0; i < RouteManager::PrefabCount; ++i)
        route.buildTemplates[static_cast<std::size_t>(i)] =
            engine::Template("piece", [](engine::SceneObject&) {});
    route.routeParameters = *tracks;
    route.buildParent = &course;
    route.player = &carrier;
    std::size_t pieces = 0;
    // Finds the largest lottery group: groups of 2, 5 and 3 pieces give 5.
    for (const auto& track : *tracks)
        for (const auto& candidate : track.routeObject)
            for (const auto& group : candidate.lotteryGroups)
                pieces = std::max(pieces, group.routePieces.size());
    for (int frame = 0; frame < 30; ++frame) {
        // The counter keeps running across frames and inputs, so only its difference counts.
        const int before = tovira::PlayStats::placed;
        carrier.GetTransform().SetLocalPosition({0.0f, 0.0f, static_cast<float>(frame) * 20.0f});
        scene.Step(1.0 / 60.0);
        const auto placed = static_cast<std::size_t>(tovira::PlayStats::placed - before);
        // With 2 tracks and a largest group of 5, a frame may place 10 times MaxGroupsPerFilling.
        if (placed > tracks->size() * RouteManager::MaxGroupsPerFilling * pieces) __builtin_trap();
        if (course.GetTransform().ChildCount() > 200000) break;
    }
    return 0;
}
