#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Ease.h"
#include "game/presentation/RippleAnimation.h"
#include "game/presentation/TweenMove.h"

namespace tovira::content {

/// Small helpers for laying out world objects in code.
class SceneKit {
public:
    /// A new object under `parent` at a local position, rotation (Euler degrees) and scale.
    static engine::SceneObject& Child(engine::SceneObject& parent, std::string name,
                                      glm::vec3 position = glm::vec3(0.0f), glm::vec3 euler = glm::vec3(0.0f),
                                      glm::vec3 scale = glm::vec3(1.0f));
    static engine::MeshRenderer& AddMesh(engine::SceneObject& object, std::shared_ptr<engine::Mesh> mesh,
                                         std::shared_ptr<engine::Material> material);
    static engine::SpriteRenderer& AddSprite(
        engine::SceneObject& object, std::shared_ptr<engine::Sprite> sprite,
        engine::Color color = engine::colors::White, bool additive = false,
        engine::SpriteRenderer::Facing facing = engine::SpriteRenderer::Facing::Camera);
    /// A grow-and-fade that starts whenever the object is shown.
    struct Ripple {
        glm::vec3 fromScale{1.0f};
        glm::vec3 toScale{1.0f};
        float fromAlpha = 1.0f;
        float toAlpha = 0.0f;
        float time = 0.5f;
        float firstDelay = 0.0f;
        engine::Ease::Type ease = engine::Ease::Type::EaseOutQuad;
        bool loop = false;
        bool pingPong = false;
        bool destroyAtEnd = false;
        bool hideAtEnd = false;
    };
    static RippleAnimation& AddRipple(engine::SceneObject& object, const Ripple& ripple);
    /// A move from `from` to `to` (local) that starts whenever the object is shown.
    static TweenMove& AddMove(engine::SceneObject& object, glm::vec3 from, glm::vec3 to, float time,
                              engine::Ease::Type ease = engine::Ease::Type::EaseOutQuad, bool loop = false,
                              float delay = 0.0f);

    /// The shared material every vertex-coloured model uses: white, lit.
    static std::shared_ptr<engine::Material> VertexColourMaterial();
};

}  // namespace tovira::content
