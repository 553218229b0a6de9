#pragma once

#include <cstddef>
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

/// Moves its object by a velocity on the scene's fixed physics steps.
///
/// Each step, while the body is enabled on an active object: gravity (when on) adds
/// `PhysicsWorld::Gravity` × dt to the velocity's y; drag then scales the velocity by
/// 1 / (1 + drag × dt), which slows it without ever reversing it, whatever the drag; finally
/// the object's world position moves by velocity × dt. Bodies do not collide; pair them with a
/// `TriggerVolume` to get contacts.
///
/// The body joins the scene's `PhysicsWorld` when it is enabled; add the world before
/// creating bodies.
class PhysicsBody : public Component {
public:
    /// The smallest mass kept; a zero or negative mass would make a push infinite.
    static constexpr float MinMass = 1e-7f;

    float Mass() const { return mass_; }
    /// Masses below `MinMass` are raised to it, with a warning.
    void SetMass(float mass);
    float Drag() const { return drag_; }
    /// Negative drag is taken as 0.
    void SetDrag(float drag) { drag_ = drag < 0.0f ? 0.0f : drag; }
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { useGravity_ = on; }
    const glm::vec3& Velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& velocity) { velocity_ = velocity; }

    /// A force applied for one fixed step, at once: velocity += force × `Time::FixedStep` / mass.
    void Push(const glm::vec3& force);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

    void Integrate(float dt);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    bool useGravity_ = true;
    glm::vec3 velocity_{0.0f};

    PhysicsWorld* world_ = nullptr;
    std::size_t slot_ = NoSlot;
};

}  // namespace engine
