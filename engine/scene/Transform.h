#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

/// Position, rotation and scale of a scene object, relative to its parent.
/// Rotations are quaternions inside; at the API Euler angles are in degrees, applied about
/// z, then x, then y.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return owner_; }

    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    glm::vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { localRotation_ = FromEuler(degrees); }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& worldPosition);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& worldRotation);
    glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
    /// The product of the scales up the hierarchy (ignores rotation, like a lossy scale).
    glm::vec3 LossyScale() const;

    /// Turns by `degrees` about the object's own axes.
    void Rotate(const glm::vec3& degrees) { SetLocalRotation(localRotation_ * FromEuler(degrees)); }
    void Translate(const glm::vec3& delta) { localPosition_ += delta; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    Transform* Parent() const { return parent_; }
    /// Re-parents; with `keepWorld` the world position, rotation and scale stay as they were.
    /// A parent inside this object's own subtree is refused.
    bool SetParent(Transform* parent, bool keepWorld = false);
    std::size_t ChildCount() const { return children_.size(); }
    Transform& Child(std::size_t i) const { return *children_[i]; }
    const std::vector<Transform*>& Children() const { return children_; }
    /// A live child by name, or a path of names separated by '/'. Null when none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    static glm::quat FromEuler(const glm::vec3& degrees);
    /// Euler angles in degrees, each in [0, 360).
    static glm::vec3 ToEuler(const glm::quat& q);

private:
    friend class Scene;
    void DetachFromParent();

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
