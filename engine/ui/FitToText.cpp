#include "engine/ui/FitToText.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine {

void FitToText::Fit() {
    const Text* label = text.Get();
    RectTransform* rect = Owner().GetComponent<RectTransform>();
    if (!label || !rect) return;
    // Laid out without a width, the text keeps to one line and tells how wide that is.
    const float width = TextLayout::Build(*label, glm::vec2(0.0f)).preferredSize.x;
    if (RectTransform* own = label->Owner().GetComponent<RectTransform>(); own && own != rect)
        own->SetSize({width + 1.0f, own->Size().y});  // a hair wider than the glyphs: no wrap
    rect->SetSize({std::max(minWidth, width + padding), rect->Size().y});
}

}  // namespace engine
