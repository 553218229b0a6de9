#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/TriggerVolume.h"
#include "engine/scene/SceneSystem.h"

namespace engine {

class PhysicsBody;
class SceneObject;

/// Trigger physics of one scene: add it with `Scene::AddSystem<PhysicsWorld>()` before the
/// first volume or body, find it with `Scene::GetSystem<PhysicsWorld>()`.
///
/// One fixed step: bodies move (see `PhysicsBody`), then every overlap between two volumes of
/// different objects that was not there on the previous step is reported to both objects
/// (`Scene::SendTrigger(a, b)`, then `(b, a)`), in the order the volumes joined. A pair is
/// reported again only after it has separated for at least one step. Before each delivery
/// both volumes are checked again, so a contact whose volume was destroyed, deactivated or
/// disabled by an earlier delivery of the same step is dropped.
///
/// The broad phase sorts the volumes along z (the axis a course runs along) and sweeps their
/// z intervals. The order is kept from step to step, so a nearly sorted course costs a pass
/// of insertion sort; a reshuffled one falls back to a full sort. Once its buffers have grown
/// to the scene's size a step allocates nothing.
class PhysicsWorld : public SceneSystem {
public:
    static constexpr float Gravity = -9.81f;

    struct RaycastHit {
        SceneObject* object = nullptr;
        TriggerVolume* volume = nullptr;
        /// Along the ray from its origin, in world units.
        float distance = 0.0f;
        glm::vec3 point{0.0f};
    };

    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    /// The first volume the ray meets within `maxDistance` (triggers included; every volume is
    /// one). As in common engines, a volume that holds the origin is not met, so a ray cast
    /// from inside an object's own volume sees what lies ahead of it. `direction` need not be
    /// of unit length; a zero direction meets nothing. Shapes are taken as they are now, not
    /// as of the last step. The hit's pointers are valid for the current frame only.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity()) const;

    /// Whether two volumes' shapes overlap now (touching counts).
    static bool Overlaps(const TriggerVolume::WorldShape& a, const TriggerVolume::WorldShape& b);

    std::size_t VolumeCount() const { return proxies_.size() - removed_; }
    std::size_t BodyCount() const { return bodies_.size(); }
    /// Pairs whose z intervals met in the last step's sweep (the narrow phase's work).
    std::size_t PairsTested() const { return pairsTested_; }
    /// Pairs overlapping at the end of the last step.
    std::size_t ContactCount() const { return contacts_.size(); }

private:
    friend class TriggerVolume;
    friend class PhysicsBody;

    struct Proxy {
        TriggerVolume::WorldShape shape;
        TriggerVolume* volume = nullptr;  // null once removed, until the next compaction
        std::uint32_t id = 0;
        bool live = false;  // takes part in this step
    };
    struct Pair {
        std::uint64_t key = 0;
        TriggerVolume* a = nullptr;
        TriggerVolume* b = nullptr;
    };

    void Add(TriggerVolume& volume);
    void Remove(TriggerVolume& volume);
    void Add(PhysicsBody& body);
    void Remove(PhysicsBody& body);

    void UpdateProxies();
    void SortProxies();
    void FindPairs();
    void Dispatch();
    static bool TakesPart(const TriggerVolume& volume);

    std::vector<Proxy> proxies_;  // sorted by shape.min.z after each step
    std::size_t removed_ = 0;
    std::uint32_t nextId_ = 1;
    std::vector<PhysicsBody*> bodies_;
    std::vector<Pair> overlaps_;           // this step, sorted by key
    std::vector<Pair> entered_;            // this step's new contacts
    std::vector<std::uint64_t> contacts_;  // keys of the last step's overlaps, sorted
    std::vector<std::uint64_t> previous_;
    std::size_t pairsTested_ = 0;
};

}  // namespace engine
