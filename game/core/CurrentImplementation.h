#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

/// Base of an interface that lower game folders reach without naming the component that
/// implements it. The implementing component makes itself the current one; `Current()` reads
/// null from the moment that component is destroyed, like a `Ref`.
template <class Interface>
class CurrentImplementation {
public:
    /// The current implementation, or null when there is none (no play, or it has ended).
    static Interface* Current() { return owner.Get() ? current : nullptr; }

protected:
    CurrentImplementation() = default;
    ~CurrentImplementation() = default;

    /// Makes this implementation, carried by the component `self`, the current one.
    void BecomeCurrent(engine::Component& self) {
        owner = engine::Ref<engine::Component>(self);
        current = static_cast<Interface*>(this);
    }

private:
    static inline engine::Ref<engine::Component> owner;
    static inline Interface* current = nullptr;
};

}  // namespace tovira
