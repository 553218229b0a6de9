/*
 * Sets the local height once from a reference rectangle; without one it logs an error and moves
 * nothing.
 */
#include "game/screens/AlignmentPos.h"

#include "engine/app/Log.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

void AlignmentPos::OnStart() {
    const engine::RectTransform* reference = tform.Get();
    if (!reference) {
        engine::Log::Error("AlignmentPos on \"" + Owner().Name() +
                           "\": tform is not set; set it to the reference rectangle");
        return;
    }
    size = reference->Size() * 0.5f;
    engine::Transform& t = GetTransform();
    // A reference 800 high with `yrate` 0.5 gives y = 400 * 0.5 = 200; z becomes 0.
    t.SetLocalPosition({t.LocalPosition().x, yrate * size.y, 0});
}

}  // namespace tovira
