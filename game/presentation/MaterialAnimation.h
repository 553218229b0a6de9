#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

/// Gives `meshRenderer` the `materials` one after the other, `changeTime` seconds each, from
/// its start on and again after every later activation.
class MaterialAnimation : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::vector<std::shared_ptr<engine::Material>> materials;
    float changeTime = 1.0f;

    // Run time: index of the next material, carried over to the next activation.
    std::int32_t id = 0;

protected:
    void OnStart() override;
    void OnEnable() override;

private:
    void Begin();
    engine::Routine ChangeRoutine();

    bool started = false;
    engine::RoutineHandle changeRoutine;
};

}  // namespace tovira
