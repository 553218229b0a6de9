/*
 * Rebuilds the flat list of drawable widgets from the scene. Gather picks and sorts the outermost
 * canvases and sets up the canvas-to-screen matrix, then Walk descends each hierarchy and appends
 * an item per visible graphic. Items point at the scene's graphics without owning them, so they
 * may be used only while those graphics exist.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Unchecked cast: valid only when `kind` says Image, which Walk sets from a dynamic_cast. AsText
// relies on Kind::Text in the same way.
const Image& UiDrawList::Item::AsImage() const { return static_cast<const Image&>(*graphic); }
const Text& UiDrawList::Item::AsText() const { return static_cast<const Text&>(*graphic); }

UiDrawList::ImageArea UiDrawList::ImageGeometry(const Image& image, glm::vec4 rect) {
    ImageArea area{rect, image.sprite ? image.sprite->uvRect : glm::vec4(0, 0, 1, 1)};
    if (image.preserveAspect && image.sprite) {
        const glm::vec2 px = image.sprite->PixelSize();
        if (px.x > 0 && px.y > 0 && rect.z > 0 && rect.w > 0) {
            // The smaller ratio makes the whole sprite fit: 50 x 50 pixels in a 200 x 100
            // rectangle give min(4, 2) = 2, so 100 x 100, centred with 50 free on each side.
            const float fit = std::min(rect.z / px.x, rect.w / px.y);
            const glm::vec2 size = px * fit;
            area.rect = {rect.x + (rect.z - size.x) * 0.5f, rect.y + (rect.w - size.y) * 0.5f, size.x,
                         size.y};
        }
    }
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    // Rectangle and texture width shrink by the same factor, so the image is cut and not squeezed.
    // This comes after the fit, so the fill is a share of the drawn sprite's width.
    area.rect.z *= fill;
    area.uvRect.z *= fill;
    return area;
}

void UiDrawList::Gather(const Scene& scene, glm::vec2 screenSize) {
    items.clear();
    std::vector<Canvas*> canvases = scene.FindAll<Canvas>();
    // A canvas inside another one is drawn with its parent, in the parent's order.
    std::erase_if(canvases, [](Canvas* c) {
        const Transform* p = c->GetTransform().Parent();
        return p && p->Owner().GetComponentInParent<Canvas>() != nullptr;
    });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const float scale = Canvas::ScaleFactor();
    // Points are scaled first and then moved to the screen's centre: at scale 0.5 on a screen 540
    // wide, canvas x 100 lands at 270 + 50 = 320.
    glm::mat4 canvasToScreen = glm::translate(glm::mat4(1.0f), glm::vec3(screenSize * 0.5f, 0.0f));
    canvasToScreen = glm::scale(canvasToScreen, glm::vec3(scale, scale, 1.0f));
    for (const Canvas* c : canvases) Walk(c->GetTransform(), canvasToScreen, scale);
}

void UiDrawList::Walk(const Transform& t, const glm::mat4& canvasToScreen, float canvasScale) {
    const SceneObject& object = t.Owner();
    // Returning here drops the whole subtree, whereas an object without a RectTransform only adds
    // no items and its children are still visited.
    if (!object.IsAlive() || !object.ActiveSelf()) return;
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
        for (const auto& component : object.Components()) {
            auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (!graphic || !graphic->IsActiveAndEnabled()) continue;
            Item item;
            if (auto* text = dynamic_cast<const Text*>(graphic)) {
                if (text->text.empty()) continue;
                item.kind = Item::Kind::Text;
            } else if (auto* image = dynamic_cast<const Image*>(graphic)) {
                if (image->fillAmount <= 0.0f) continue;
                item.kind = Item::Kind::Image;
            } else {
                continue;
            }
            item.alpha = graphic->EffectiveAlpha();
            if (item.alpha <= 0.0f) continue;
            item.graphic = graphic;
            // CanvasMatrix already includes the ancestors, so the recursion passes canvasToScreen
            // on unchanged; multiplying in the parent's matrix as well would apply it twice.
            const glm::mat4 local = rect->CanvasMatrix();
            item.toScreen = canvasToScreen * local;
            item.rect = rect->LocalRect();
            // Column 1 is the image of the local y axis; its length is the accumulated scale along
            // that axis, whatever the rotation.
            item.pixelScale = canvasScale * glm::length(glm::vec3(local[1]));
            items.push_back(item);
        }
    }
    for (const Transform* child : t.Children()) Walk(*child, canvasToScreen, canvasScale);
}

}  // namespace engine
