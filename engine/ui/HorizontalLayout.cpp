/*
 * Places active children in a centred row in two passes: the first collects them and sums their
 * widths, the second sets anchors and positions.
 */
#include "engine/ui/HorizontalLayout.h"

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalLayout::Arrange() {
    std::vector<RectTransform*> row;
    float width = 0.0f;
    for (Transform* child : GetTransform().Children()) {
        SceneObject& o = child->Owner();
        if (!o.IsAlive() || !o.ActiveSelf()) continue;
        if (auto* rect = o.GetComponent<RectTransform>()) {
            row.push_back(rect);
            width += rect->Size().x;
        }
    }
    if (row.empty()) return;
    width += spacing * static_cast<float>(row.size() - 1);
    float x = -width * 0.5f;
    for (RectTransform* rect : row) {
        const float w = rect->Size().x;
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        Transform& t = rect->GetTransform();
        // The local position is where the pivot goes, not the left edge. Widths 100 and 200 with
        // spacing 16 start at -158; with centred pivots the children land at -108 and 58.
        t.SetLocalPosition({x + w * rect->pivot.x, 0.0f, t.LocalPosition().z});
        x += w + spacing;
    }
}

}  // namespace engine
