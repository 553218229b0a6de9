/*
 * Matches the highlight to the field's focus after the frame's updates, calling `SetActive` only
 * on a change.
 */
#include "game/screens/EditHighlight.h"

namespace tovira {

void EditHighlight::OnLateUpdate() {
    engine::SceneObject* shown = highlight.Get();
    if (!shown) return;
    const engine::InputField* edited = field.Get();
    const bool editing = edited && edited->IsFocused();
    if (shown->ActiveSelf() != editing) shown->SetActive(editing);
}

}  // namespace tovira
