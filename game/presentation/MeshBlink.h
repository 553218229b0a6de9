#pragma once

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

/// Blinks `meshRenderer`: every `wait` seconds it switches between drawn and hidden; the first
/// switch shows it. One full blink takes twice `wait`.
class MeshBlink : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    float wait = 0.0f;

    // Run time: seconds since the last switch, and whether the mesh is shown.
    float count = 0.0f;
    bool onoff = false;

protected:
    void OnUpdate() override;
};

}  // namespace tovira
