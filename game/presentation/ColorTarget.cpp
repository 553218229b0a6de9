/*
 * Gathers the graphics of one object with Find, so that tweens can read a starting colour with
 * Current and write colours with Paint without knowing the kind of graphic.
 */
#include "game/presentation/ColorTarget.h"

#include "engine/render/MeshRenderer.h"

namespace tovira {

ColorTarget ColorTarget::Find(engine::SceneObject& object) {
    ColorTarget found;
    found.image = object.GetComponent<engine::Image>();
    found.text = object.GetComponent<engine::Text>();
    if (auto* renderer = object.GetComponent<engine::MeshRenderer>()) found.material = renderer->material;
    if (!found.material) found.spriteRenderer = object.GetComponent<engine::SpriteRenderer>();
    return found;
}

engine::Color ColorTarget::Current(const engine::Color& otherwise) const {
    engine::Color c = otherwise;
    if (image) c = image->color;
    if (text) c = text->color;
    if (material) c = material->color;
    if (spriteRenderer) c = spriteRenderer->color;
    return c;
}

// The method can be const because it writes through the references and the shared material, so
// whoever else holds that material sees the colour too.
void ColorTarget::Paint(const engine::Color& c) const {
    if (image) {
        image->color = c;
    } else if (text) {
        text->color = c;
    } else {
        if (material) material->color = c;
        if (spriteRenderer) spriteRenderer->color = c;
    }
}

}  // namespace tovira
