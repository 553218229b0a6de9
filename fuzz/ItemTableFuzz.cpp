// Mutated item tables: refused with one error, or drawn from without overflow or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/Scene.h"
#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "game/core/GameData.h"
#include "game/field/ItemGenerator.h"

using tovira::ItemGenerator;

namespace {
// Only four names resolve to a template, and anything else yields an empty one; the mutator also
// offers Item9 so that the unresolved case is reached. Rows that parse drive one generator through
// twenty drops beside a rock, and the children of the course are counted at the end.
engine::Template Lookup(const std::string& name) {
    if (name != "Item1" && name != "Item2" && name != "Item3" && name != "Item4") return {};
    return engine::Template(name, [name](engine::SceneObject& o) { o.SetTag(name); });
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return tovira::fuzz::MutateJson(data, size, maxSize, seed, {"Item1", "Item2", "Item3", "Item4", "Item9"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    auto rows = ItemGenerator::ParseTable(std::string(reinterpret_cast<const char*>(data), size),
                                          "items.json", &Lookup);
    if (!rows) return 0;
    engine::Scene scene;
    engine::SceneObject& course = scene.CreateObject("course");
    engine::SceneObject& rock = scene.CreateObject("rock", &course.GetTransform());
    auto& generator = scene.CreateObject("items").AddComponent<ItemGenerator>();
    generator.items = *rows;
    // Player HP is static state, so setting it here keeps one input from depending on the last.
    tovira::GameData::SetPlayerHp(3);
    for (int drop = 0; drop < 20; ++drop) generator.Generate(8, rock.GetTransform(), &course.GetTransform());
    // The rock is itself a child of the course, hence the 1; twenty calls asking for 8 allow 161
    // in all.
    if (course.GetTransform().ChildCount() > 1 + 20 * 8) __builtin_trap();
    return 0;
}
