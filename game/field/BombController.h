#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace tovira {

/// Every bomb, the player's and the enemies' alike. Its template carries a `PhysicsBody`, a
/// trigger volume and the tag "PlayerBomb", "EnemyBomb" or "BossBomb". Once fired it sails on
/// until it touches the boundary object named for its side or a bomb-blocking item ("Item4");
/// the targets it hits (rocks, ships) destroy it themselves.
class BombController : public engine::Component {
public:
    /// Remembers the boundary at which the bomb vanishes and gives its body one push of
    /// `zpower` along the world z axis (a force over one physics step).
    void Fire(float zpower, std::string collider);

    const std::string& ColliderName() const { return colliderName; }

protected:
    void OnTrigger(engine::SceneObject& other) override;

private:
    std::string colliderName;
};

}  // namespace tovira
