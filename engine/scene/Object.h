#pragma once

#include <cstdint>

namespace engine {

/// Base of everything a `Ref` can point at (scene objects and components).
/// Each object owns a slot in a process-wide handle table; the slot's generation changes the
/// moment the object is destroyed, so every `Ref` to it reads empty from then on, even though
/// the memory is only freed at the end of the frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False from the moment `Destroy` is called on it (or on its owner).
    bool IsAlive() const { return alive_; }

    std::uint32_t HandleIndex() const { return index_; }
    std::uint32_t HandleGeneration() const { return generation_; }

    /// Resolves a handle; null when the slot was reused or its object is dead.
    static Object* Resolve(std::uint32_t index, std::uint32_t generation);

protected:
    /// Marks the object dead and invalidates its handles. Idempotent.
    void MarkDead();

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
    bool alive_ = true;
};

}  // namespace engine
