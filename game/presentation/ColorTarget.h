#pragma once

#include <memory>
#include <tuple>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tovira {

/// The graphic a tween colours or fades on its object: an image, else a text, else its
/// material and sprite renderer together.
struct ColorTarget {
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    /// What `object` carries; its sprite renderer counts only when no mesh renderer brings a
    /// material.
    static ColorTarget Find(engine::SceneObject& object);

    /// The four graphics, for `std::tie` into a tween's own fields.
    std::tuple<engine::Ref<engine::Image>, engine::Ref<engine::Text>, std::shared_ptr<engine::Material>,
               engine::Ref<engine::SpriteRenderer>>
    Parts() const {
        return {image, text, material, spriteRenderer};
    }
    bool Any() const { return image || text || material || spriteRenderer; }
    /// The colour of the last graphic found, in the order image, text, material, sprite
    /// renderer; `otherwise` when there is none.
    engine::Color Current(const engine::Color& otherwise) const;
    void Paint(const engine::Color& c) const;
};

}  // namespace tovira
