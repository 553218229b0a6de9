#pragma once

#include "engine/scene/Component.h"

namespace tovira {

/// An item on the course. It vanishes at the clearing boundary ("EnemyOutside"); what a
/// touch does otherwise belongs to whatever touches it (the ship, an enemy ship, a bomb).
class ItemController : public engine::Component {
protected:
    void OnTrigger(engine::SceneObject& other) override;
};

}  // namespace tovira
