#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace tovira {

/// Hands every trigger contact of its object to a callback: the player's ship relays the
/// contacts of its chosen model to the player controller this way.
class ColliderController : public engine::Component {
public:
    using Callback = std::function<void(engine::SceneObject& other)>;

    /// Called with the other object of each contact; while empty, contacts are ignored.
    Callback Action;

    void Setup(Callback action) { Action = std::move(action); }

protected:
    void OnTrigger(engine::SceneObject& other) override;
};

}  // namespace tovira
