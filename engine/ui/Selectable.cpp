/*
 * Refuses interaction when the widget itself is off or when an enabled CanvasGroup on its own
 * object or an ancestor forbids it.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        for (auto* group : t->Owner().GetComponents<CanvasGroup>())
            if (group->Enabled() && !group->interactable) return false;
    return true;
}

}  // namespace engine
