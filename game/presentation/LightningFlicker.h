#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// Each time its object is shown: a double flash that dies away, written into the overlay's
/// material and the bolt's colour, with the bolt moved to a new place in the sky.
class LightningFlicker : public engine::Component {
public:
    std::shared_ptr<engine::Material> overlay;
    engine::Color overlayColor{0.75f, 0.8f, 1.0f, 0.42f};
    engine::Ref<engine::SpriteRenderer> bolt;
    /// The bolt's range of places across the sky (x) in its parent's space.
    float boltRange = 4.0f;

    /// Brightness 0…1 `t` seconds after the flash began.
    static float Brightness(float t);

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Apply();
    float elapsed = 0.0f;
};

}  // namespace tovira
