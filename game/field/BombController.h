#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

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

    /// Makes a copy of `tmpl` in `scene` under `parent`, at the world position `start`, and fires it. A
    /// template that is not set, or whose copy has no `BombController`, fires nothing: logged,
    /// naming `who`, and such a copy removed. Returns the bomb fired, or null.
    static engine::SceneObject* Launch(engine::Scene& scene, const engine::Template& tmpl,
                                       engine::Transform* parent, glm::vec3 start, float zpower,
                                       std::string collider, const char* who);

    const std::string& ColliderName() const { return colliderName; }

protected:
    void OnTrigger(engine::SceneObject& other) override;

private:
    std::string colliderName;
};

}  // namespace tovira
