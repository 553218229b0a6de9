/*
 * Works out sizes and positions from the parent chain on each call and caches nothing, so a
 * changed anchor or ancestor shows at once. Size recurses upward through ParentSize, while
 * CanvasMatrix walks the chain itself and composes transforms from the top down; CanvasRect and
 * Contains combine that matrix with LocalRect. A direct parent without a RectTransform ends the
 * chain, and the canvas size is used from there.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    return parent ? parent->Owner().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
    if (RectTransform* p = ParentRect()) return p->Size();
    return Canvas::LogicalSize();
}

glm::vec2 RectTransform::Size() const { return ParentSize() * (anchorMax - anchorMin) + sizeDelta; }

// This fits the present parent size only: with anchors 0 to 1 in a parent 300 wide, a size of 280
// stores -20, and the width still follows the parent later.
void RectTransform::SetSize(glm::vec2 size) { sizeDelta = size - ParentSize() * (anchorMax - anchorMin); }

glm::vec4 RectTransform::LocalRect() const {
    const glm::vec2 size = Size();
    const glm::vec2 min = -size * pivot;
    return {min.x, min.y, size.x, size.y};
}

glm::mat4 RectTransform::CanvasMatrix() const {
    // Walk up once and lay out top-down, so that each level's size is worked out only once
    // (this runs every frame for widgets that follow others).
    const RectTransform* chain[64];
    int depth = 0;
    for (const RectTransform* r = this; r && depth < 64; r = r->ParentRect()) chain[depth++] = r;
    glm::vec2 parentSize = Canvas::LogicalSize();
    glm::vec2 parentPivot(0.5f);
    glm::mat4 m(1.0f);
    for (int i = depth - 1; i >= 0; --i) {
        const RectTransform& r = *chain[i];
        const glm::vec2 parentMin = -parentSize * parentPivot;
        // The pivot also picks the point between the anchors: a parent 200 wide with a centred
        // pivot, anchors 0 to 1 and pivot 0.25 give -100 + 200 * 0.25 = -50.
        const glm::vec2 anchor =
            parentMin + parentSize * (r.anchorMin + (r.anchorMax - r.anchorMin) * r.pivot);
        const Transform& t = r.GetTransform();
        glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(anchor, 0.0f) + t.LocalPosition());
        local *= glm::mat4_cast(t.LocalRotation());
        m *= glm::scale(local, t.LocalScale());
        parentSize = parentSize * (r.anchorMax - r.anchorMin) + r.sizeDelta;
        parentPivot = r.pivot;
    }
    return m;
}

glm::vec4 RectTransform::CanvasRect() const {
    const glm::vec4 r = LocalRect();
    const glm::mat4 m = CanvasMatrix();
    const glm::vec2 a = glm::vec2(m * glm::vec4(r.x, r.y, 0, 1));
    const glm::vec2 b = glm::vec2(m * glm::vec4(r.x + r.z, r.y + r.w, 0, 1));
    // A negative scale swaps the corners; sorting them keeps width and height from turning
    // negative.
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::Contains(glm::vec2 canvasPoint) const {
    const glm::vec4 r = LocalRect();
    const glm::vec2 p = glm::vec2(glm::inverse(CanvasMatrix()) * glm::vec4(canvasPoint, 0, 1));
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

}  // namespace engine
