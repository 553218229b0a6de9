#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// Shows or hides a referenced object; nothing happens once the object is gone, as a display
/// part may be destroyed before the controller that drives it.
inline void Show(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

}  // namespace tovira
