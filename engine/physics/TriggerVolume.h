#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

/// A box or sphere trigger volume on a scene object. Every volume is a trigger: overlaps are
/// reported (`Component::OnTrigger` on both objects, once when they begin), nothing is pushed
/// apart.
///
/// Centre and size are in the object's space, so the object's world position, rotation and
/// scale (through its parents) apply. A rotated box is tested as the world-aligned box that
/// encloses it: exact for the quarter turns a course uses, a little generous for other angles.
/// A sphere's radius grows with the largest scale axis.
///
/// The component's own enabled flag (`SetEnabled`) is the volume's: a disabled volume, one
/// on an inactive object and one destroyed take no part from that moment, even in the middle
/// of a step's contacts. A volume that is enabled again while it overlaps something reports
/// that contact anew.
///
/// The volume joins the scene's `PhysicsWorld` when it is enabled; add the world
/// (`Scene::AddSystem<PhysicsWorld>()`) before creating volumes.
class TriggerVolume : public Component {
public:
    enum class Shape { Box, Sphere };

    /// Where a volume is this moment, in world space. `min`/`max` bound both shapes.
    struct WorldShape {
        Shape shape = Shape::Box;
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
        glm::vec3 centre{0.0f};
        float radius = 0.0f;  // spheres only
    };

    /// A unit box centred on the object.
    TriggerVolume() = default;

    /// A box of full extent `size` around `centre`.
    TriggerVolume& SetBox(const glm::vec3& centre, const glm::vec3& size);
    /// A sphere of `radius` around `centre`.
    TriggerVolume& SetSphere(const glm::vec3& centre, float radius);

    Shape GetShape() const { return shape_; }
    const glm::vec3& Centre() const { return centre_; }
    /// The box's full extent (boxes only).
    const glm::vec3& Size() const { return size_; }
    /// The sphere's radius (spheres only).
    float Radius() const { return radius_; }

    /// Computes the volume's world shape from its object's transform now.
    WorldShape ComputeWorldShape() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    static constexpr std::size_t NoProxy = static_cast<std::size_t>(-1);

    Shape shape_ = Shape::Box;
    glm::vec3 centre_{0.0f};
    glm::vec3 size_{1.0f};
    float radius_ = 0.5f;

    // Kept by the world while the volume takes part.
    PhysicsWorld* world_ = nullptr;
    std::size_t proxy_ = NoProxy;
    std::uint32_t id_ = 0;
};

}  // namespace engine
