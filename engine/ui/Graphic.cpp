/*
 * Multiplies a graphic's alpha by that of each enabled canvas group from its own object up to the
 * root: 0.8 under a 0.5 group gives 0.4.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

float Graphic::EffectiveAlpha() const {
    float alpha = color.a;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        for (auto* group : t->Owner().GetComponents<CanvasGroup>())
            if (group->Enabled()) alpha *= group->alpha;
    return alpha;
}

}  // namespace engine
